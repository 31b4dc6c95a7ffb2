// SPDX-License-Identifier: MIT
#include "app/chat/PasteAwareTextEditor.h"

#include "app/chat/PasteAwareModel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace kovalt {

namespace {

// Turns the key presses, pastes and layout changes of a plain text edit into submit calls, image
// hand-offs and height reports. A paste is copied off the clipboard on the GUI thread by
// pasteSourceOf, decoded and encoded by imageFromSource on the pool's worker, and delivered back
// on the GUI thread when the watcher finishes. Return is judged with the preedit text that
// inputMethodEvent last stored, so that copy has to follow each input-method event. Content, size
// and font changes all lead to measureHeight, which queues its report instead of signalling at
// once.
std::optional<QByteArray> encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QImage thumbnailOf(const QImage& decoded)
{
    // The exact size is rounded before the comparison, so an image already within the limit is
    // returned as it is, without a scaling pass.
    const QSizeF size = pasteaware::thumbnailSize(QSizeF(decoded.size()));
    if (size.toSize() == decoded.size())
        return decoded;
    return decoded.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}


} // namespace

PasteAwareTextEditor::PasteAwareTextEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("pasteAwareTextEditor"));
    setFrameShape(QFrame::NoFrame);
    setFont(Fonts::ui(ds::fontBody));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No background of its own: the input bar's box shows through.
    viewport()->setAutoFillBackground(false);
    applyColors();
    connect(&Theme::shared(), &Theme::changed, this, &PasteAwareTextEditor::applyColors);
    document()->setDocumentMargin(0);
    // The top and bottom margins must match the inset measuredHeight adds twice; otherwise the
    // reported height would not fit the text.
    setViewportMargins(2, int(pasteaware::kVerticalInset), 2, int(pasteaware::kVerticalInset));
    setAttribute(Qt::WA_InputMethodEnabled, true);
    m_pastePool.setMaxThreadCount(1);
    connect(document(), &QTextDocument::contentsChanged, this, &PasteAwareTextEditor::measureHeight);
}

void PasteAwareTextEditor::applyColors()
{
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, SystemColor::label());
    setPalette(p);
}

void PasteAwareTextEditor::setText(const QString& text)
{
    // setPlainText also drops the undo history, another reason to skip it for equal text.
    if (toPlainText() != text)
        setPlainText(text);
}

void PasteAwareTextEditor::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl+Shift+V pastes like Ctrl+V.
    if (event->key() == Qt::Key_V && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (!isReadOnly())
            paste();
        event->accept();
        return;
    }
    pasteaware::KeyPress key;
    key.isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    key.shift = mods & Qt::ShiftModifier;
    key.alt = mods & Qt::AltModifier;
    key.composing = !m_composing.isEmpty();
    key.hasSubmitHandler = bool(m_onSubmit);
    switch (pasteaware::decideReturn(key)) {
    case pasteaware::ReturnKey::standard:
        // Returns without the accept below, so the base class decides whether the event travels on
        // to the parent.
        QPlainTextEdit::keyPressEvent(event);
        return;
    case pasteaware::ReturnKey::confirmComposition:
        confirmComposition();
        break;
    case pasteaware::ReturnKey::lineBreak:
        // A plain paragraph break; the widget's own Shift+Return would insert U+2028.
        insertPlainText(QStringLiteral("\n"));
        break;
    case pasteaware::ReturnKey::submit:
        // Reached only with a handler set, because decideReturn gives ignore otherwise.
        m_onSubmit();
        break;
    case pasteaware::ReturnKey::ignore:
        break;
    }
    event->accept();
}

void PasteAwareTextEditor::inputMethodEvent(QInputMethodEvent* event)
{
    QPlainTextEdit::inputMethodEvent(event);
    // A committing event normally carries an empty preedit string, which ends the composing state
    // here.
    m_composing = event->preeditString();
}

void PasteAwareTextEditor::confirmComposition()
{
    // Take the composition as typed, then let the input method forget it, so it is not
    // committed a second time.
    QInputMethodEvent commit;
    commit.setCommitString(m_composing);
    // Goes straight to the base class; the event's own empty preedit removes the composition shown
    // on screen.
    QPlainTextEdit::inputMethodEvent(&commit);
    // From here the next Return submits instead of confirming again.
    m_composing.clear();
    QGuiApplication::inputMethod()->reset();
}

bool PasteAwareTextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    // Saying yes to URLs does not promise an image: insertFromMimeData decides, and hands the rest
    // to the base class.
    return source->hasImage() || source->hasFormat(QStringLiteral("image/png"))
        || source->hasFormat(QStringLiteral("image/tiff")) || source->hasUrls()
        || QPlainTextEdit::canInsertFromMimeData(source);
}

void PasteAwareTextEditor::insertFromMimeData(const QMimeData* source)
{
    // Everything needed later, the fallback text included, is copied before this method returns,
    // as the mime data may not outlive it.
    auto pasted = pasteSourceOf(source);
    if (!pasted) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Reading, decoding and scaling a large image would stall typing: a worker prepares it. When
    // nothing decodes, the clipboard's text is pasted after all.
    const QString fallback = source->text();
    ++m_pastesInProgress;
    auto* watcher = new QFutureWatcher<std::optional<PastedImage>>(this);
    // Connected before setFuture, so a job that ends quickly cannot finish unnoticed. With the
    // editor as context, the handler does not run once the editor is gone.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, fallback] {
        watcher->deleteLater();
        --m_pastesInProgress;
        std::optional<PastedImage> image = watcher->result();
        if (image) {
            if (m_onPasteImage)
                m_onPasteImage(std::move(*image));
        } else if (!fallback.isEmpty() && !isReadOnly()) {
            // Lands at the caret as it is when the worker ends, which may have moved since the
            // paste.
            insertPlainText(fallback);
        }
    });
    // The job owns its data and captures no editor, so the worker does not touch the widget.
    watcher->setFuture(QtConcurrent::run(&m_pastePool, [job = std::move(*pasted)] { return imageFromSource(job); }));
}

std::optional<PastedImage> PasteAwareTextEditor::makePastedImage(const QImage& decoded, bool asJpeg)
{
    QImage sent = decoded;
    if (const auto size = pasteaware::downscaledSize(decoded.size()))
        sent = decoded.scaled(*size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    PastedImage out;
    std::optional<QByteArray> bytes;
    if (asJpeg) {
        bytes = encode(sent, "JPEG", pasteaware::kJpegQuality);
        out.mediaType = QStringLiteral("image/jpeg");
    }
    // Serves both the non-JPEG case and a failed JPEG encoding; the media type is overwritten to
    // match the bytes really sent.
    if (!bytes) {
        bytes = encode(sent, "PNG");
        out.mediaType = QStringLiteral("image/png");
    }
    if (!bytes)
        return std::nullopt;
    out.base64 = QString::fromLatin1(bytes->toBase64());
    // Made from the full decoded image, not the reduced one, so it is scaled only once: 3136 ×
    // 2000 is sent at 1568 × 1000 and shown at 1024 × 653.
    out.thumbnail = thumbnailOf(decoded);
    return out;
}

std::optional<PasteAwareTextEditor::PasteSource> PasteAwareTextEditor::pasteSourceOf(const QMimeData* mime)
{
    if (!mime)
        return std::nullopt;
    PasteSource out;
    if (mime->hasFormat(QStringLiteral("image/png")))
        out.png = mime->data(QStringLiteral("image/png"));
    if (mime->hasFormat(QStringLiteral("image/tiff")))
        out.tiff = mime->data(QStringLiteral("image/tiff"));
    if (mime->hasImage())
        out.image = qvariant_cast<QImage>(mime->imageData());
    if (const auto url = pasteaware::imageFileUrl(mime->urls())) {
        const QFileInfo file(url->toLocalFile());
        // A folder named like an image fails isFile. Only the first matching URL is considered;
        // when it is refused, later ones are not tried.
        if (file.isFile() && pasteaware::mayReadFile(file.size()))
            out.filePath = file.filePath();
    }
    if (out.png.isEmpty() && out.tiff.isEmpty() && out.image.isNull() && out.filePath.isEmpty())
        return std::nullopt;
    return out;
}

std::optional<PastedImage> PasteAwareTextEditor::imageFromSource(const PasteSource& source)
{
    QImage data;
    if (!source.png.isEmpty())
        data = QImage::fromData(source.png, "PNG");
    if (data.isNull() && !source.tiff.isEmpty())
        data = QImage::fromData(source.tiff, "TIFF");
    if (data.isNull())
        data = source.image;
    // Clipboard image data takes precedence over a copied file and goes out as PNG, even when that
    // file is a JPEG.
    if (!data.isNull())
        // A failed encoding ends here: the file is not tried.
        return makePastedImage(data, false);

    if (source.filePath.isEmpty())
        return std::nullopt;
    QFile file(source.filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most one byte past the limit, in case the file grew since its size was taken.
    const QByteArray bytes = file.read(pasteaware::kMaxPastedFileBytes + 1);
    if (!pasteaware::mayReadFile(bytes.size()))
        return std::nullopt;
    // The format is detected from the content, not the extension. A failed read leaves no bytes
    // and so ends at the null check.
    const QImage decoded = QImage::fromData(bytes);
    if (decoded.isNull())
        return std::nullopt;
    // Only jpg and jpeg files stay JPEG; a GIF or WebP file is sent as PNG.
    return makePastedImage(decoded, pasteaware::mediaTypeForPath(source.filePath) == u"image/jpeg");
}

std::optional<PastedImage> PasteAwareTextEditor::imageFromMimeData(const QMimeData* mime)
{
    const auto source = pasteSourceOf(mime);
    return source ? imageFromSource(*source) : std::nullopt;
}

void PasteAwareTextEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps lines differently, so the height can change without any edit.
    measureHeight();
}

void PasteAwareTextEditor::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        measureHeight();
}

void PasteAwareTextEditor::measureHeight()
{
    double used = 0;
    // Summed block by block because a plain text edit's document size counts lines, not pixels.
    // Three lines of 17.2 make 51.6, and with the insets 59.6, reported as 60.
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        used += blockBoundingRect(block).height();
    const int height = pasteaware::measuredHeight(used, QFontMetricsF(font()).lineSpacing());
    // Reported from the event loop: the owner resizes the field, which must not happen inside
    // the layout that measured it.
    QMetaObject::invokeMethod(
        this,
        [this, height] {
            // Compared on delivery, so several queued measurements of one height emit a single
            // signal.
            if (pasteaware::heightChanged(m_reportedHeight, height)) {
                // Stored before emitting, so a resize made by the owner in response is compared
                // with the new height and does not repeat the report.
                m_reportedHeight = height;
                emit contentHeightChanged(height);
            }
        },
        Qt::QueuedConnection);
}

} // namespace kovalt
