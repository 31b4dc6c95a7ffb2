// SPDX-License-Identifier: MIT
// The chat's multi-line text field. Return sends and Shift/Alt+Return break the line; while an
// input method composes, Return only confirms the composition. A pasted image (image data on the
// clipboard, or a copied local image file) becomes a PastedImage handed to the owner instead of
// text. The content height is measured after every change and reported, so the owner can grow
// the field between its bounds.
#pragma once

#include "app/chat/PastedImage.h"

#include <QByteArray>
#include <QPlainTextEdit>
#include <QThreadPool>

#include <functional>
#include <optional>

class QMimeData;

namespace kovalt {

class PasteAwareTextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    using ImageHandler = std::function<void(PastedImage)>;
    using SubmitHandler = std::function<void()>;

    explicit PasteAwareTextEditor(QWidget* parent = nullptr);

    //! Receives every pasted image. With none set, an image paste is still swallowed.
    void setOnPasteImage(ImageHandler handler) { m_onPasteImage = std::move(handler); }
    //! Called for Return. With none set, Return does nothing at all.
    void setOnSubmit(SubmitHandler handler) { m_onSubmit = std::move(handler); }

    QString text() const { return toPlainText(); }
    //! Replaces the text only when it differs, so caret and selection stay while the owner echoes
    //! what was typed.
    void setText(const QString& text);

    //! Input-method preedit text not yet confirmed.
    const QString& composingText() const { return m_composing; }
    //! The last content height reported (0 before the first report).
    int reportedHeight() const { return m_reportedHeight; }

    //! What a paste may turn into an image, taken from the clipboard on the GUI thread: PNG data,
    //! TIFF data, other image data, and the first local image file among the URLs when it is at
    //! most 20 MB (other URLs are never fetched).
    struct PasteSource {
        QByteArray png;
        QByteArray tiff;
        QImage image;
        QString filePath;
    };
    //! None when nothing on the clipboard can be an image: the paste inserts text at once.
    static std::optional<PasteSource> pasteSourceOf(const QMimeData* mime);
    //! The image of a paste, tried in the order above; the first source that decodes wins. Reads,
    //! decodes, scales and encodes, so it runs on a worker thread.
    static std::optional<PastedImage> imageFromSource(const PasteSource& source);
    //! Both steps at once.
    static std::optional<PastedImage> imageFromMimeData(const QMimeData* mime);

    //! Pastes whose image is still being prepared.
    int pastesInProgress() const { return m_pastesInProgress; }
    //! `image` as sent: downscaled to 1568 on its longer side, then encoded.
    static std::optional<PastedImage> makePastedImage(const QImage& decoded, bool asJpeg);

signals:
    //! The measured content height moved by more than half a point. Emitted from the event loop,
    //! never inside the measurement.
    void contentHeightChanged(int height);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    void confirmComposition();
    void measureHeight();

    ImageHandler m_onPasteImage;
    SubmitHandler m_onSubmit;
    QString m_composing;
    int m_reportedHeight = 0;
    int m_pastesInProgress = 0;
    //! One worker, so images arrive in paste order.
    QThreadPool m_pastePool;
};

} // namespace kovalt
