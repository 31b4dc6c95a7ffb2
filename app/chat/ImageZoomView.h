// SPDX-License-Identifier: MIT
// The images a user sent with a message: the row of 80 px thumbnails above the message, and the
// sheet that shows one large on black with pinch or Ctrl+wheel zoom, a double-click toggle
// between 1x and 2x, and a close button bound to Escape.
#pragma once

#include "app/chat/ImageZoomModel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QWidget>

#include <vector>

class QLabel;
class QVariantAnimation;

namespace kovalt {

//! One thumbnail: the image filling an 80 px rounded square (grey when it does not decode).
class ImageThumbnailButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 80;
    static constexpr int kRadius = 10;

    explicit ImageThumbnailButton(QByteArray data, QWidget* parent = nullptr);
    const QByteArray& data() const { return m_data; }
    bool decoded() const { return !m_image.isNull(); }
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray m_data;
    QImage m_image;
};

class ImageThumbnailRow : public QWidget {
    Q_OBJECT
public:
    explicit ImageThumbnailRow(const std::vector<QByteArray>& images, QWidget* parent = nullptr);
    const std::vector<ImageThumbnailButton*>& buttons() const { return m_buttons; }

signals:
    void clicked(const QByteArray& data);

private:
    std::vector<ImageThumbnailButton*> m_buttons;
};

//! The image on black, scaled to fit inside a 20 px margin and magnified about its centre; a
//! double click's change of magnification runs on a spring (response 0.5 s, critically damped).
class ImageZoomView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 20;

    explicit ImageZoomView(const QByteArray& data, QWidget* parent = nullptr);

    const ImageZoomModel& model() const { return m_model; }
    bool decoded() const { return !m_image.isNull(); }
    QLabel* failureLabel() const { return m_failure; }
    QAbstractButton* closeButton() const { return m_close; }
    //! Where the image is drawn at the magnification shown now.
    QRectF imageRect() const;
    //! The magnification shown now: the model's, or on the way to it.
    double shownScale() const { return m_shownScale; }

signals:
    void closeRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF contentRect() const;
    void showScaleNow();

    QImage m_image;
    ImageZoomModel m_model;
    QVariantAnimation* m_zoom;
    double m_shownScale = 1;
    double m_pinch = 1; //!< the running native pinch's magnification
    QLabel* m_failure = nullptr;
    QAbstractButton* m_close = nullptr;
};

//! The window-modal sheet around an ImageZoomView, at least 400 × 400.
class ImageZoomSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimumSide = 400;

    explicit ImageZoomSheet(const QByteArray& data, QWidget* parent = nullptr);
    ImageZoomView* view() const { return m_view; }

private:
    ImageZoomView* m_view;
};

} // namespace kovalt
