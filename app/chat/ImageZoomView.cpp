// SPDX-License-Identifier: MIT
#include "app/chat/ImageZoomView.h"

#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace kovalt {

// ---- thumbnails ---------------------------------------------------------------------------------

ImageThumbnailButton::ImageThumbnailButton(QByteArray data, QWidget* parent)
    : QAbstractButton(parent)
    , m_data(std::move(data))
    , m_image(QImage::fromData(m_data))
{
    setObjectName(QStringLiteral("thumbnail"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("查看图片"));
    trackKeyboardFocus(this);
    followTheme(this);
}

void ImageThumbnailButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(rect());
    const QPainterPath clip = roundedPath(r, kRadius);
    p.save();
    p.setClipPath(clip);
    if (m_image.isNull()) {
        p.fillPath(clip, DSColor::gray200());
    } else {
        // Fill the square keeping the aspect ratio; the overflow is cut off.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        // A 160 × 80 image already covers the 80 px square, so it is drawn 160 wide from x = -40
        // and loses 40 px on either side.
        const QRectF target(r.center().x() - scaled.width() / 2, r.center().y() - scaled.height() / 2, scaled.width(),
                            scaled.height());
        p.drawImage(target, m_image);
    }
    // The clip ends here, so the border and the focus ring are drawn without being cut by the
    // rounded path.
    p.restore();
    strokeInside(p, r, kRadius, withAlpha(Qt::white, 0.3), 1.0);
    paintFocusRing(p, this, r, kRadius);
}

ImageThumbnailRow::ImageThumbnailRow(const std::vector<QByteArray>& images, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("thumbnailRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const QByteArray& data : images) {
        auto* button = new ImageThumbnailButton(data, this);
        // The row passes on the button's own bytes, so a listener can open the image without
        // knowing which button was pressed.
        connect(button, &QAbstractButton::clicked, this, [this, button] { emit clicked(button->data()); });
        row->addWidget(button);
        m_buttons.push_back(button);
    }
}

// ---- zoom view ----------------------------------------------------------------------------------

namespace {

//! A white symbol at 80 %, padded 16 px, in the top trailing corner.
class CloseButton : public QAbstractButton {
public:
    static constexpr int kSymbol = 22;
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(kSymbol + 32, kSymbol + 32);
        setCursor(Qt::PointingHandCursor);
        trackKeyboardFocus(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(p, QRectF(rect()), u"xmark.circle.fill", kSymbol, withAlpha(Qt::white, 0.8));
        // The button is 54 px wide, so the symbol starts at 16. Grown by 4 on each side, the
        // ring's square is 30 px with radius 15, which makes it a circle around the symbol.
        const QRectF symbol((width() - kSymbol) / 2.0, (height() - kSymbol) / 2.0, kSymbol, kSymbol);
        paintFocusRing(p, this, symbol.adjusted(-4, -4, 4, 4), kSymbol / 2.0 + 4);
    }
};

} // namespace

ImageZoomView::ImageZoomView(const QByteArray& data, QWidget* parent)
    : QWidget(parent)
    , m_image(QImage::fromData(data))
    , m_zoom(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("imageZoomView"));
    // Painting follows m_shownScale, not the model. The model takes its final scale at once, and
    // the animation carries the shown value there step by step.
    connect(m_zoom, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shownScale = v.toDouble();
        update();
    });
    // The image is decoded once, in the initialiser list, so whether the label exists is settled
    // here. Code that uses m_failure must allow for null.
    if (m_image.isNull()) {
        m_failure = new QLabel(QStringLiteral("无法加载图片"), this);
        m_failure->setTextFormat(Qt::PlainText);
        m_failure->setFont(Fonts::ui(ds::fontCallout));
        m_failure->setAlignment(Qt::AlignCenter);
        QPalette p = m_failure->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        m_failure->setPalette(p);
    }
    m_close = new CloseButton(this);
    m_close->setObjectName(QStringLiteral("closeZoom"));
    m_close->setToolTip(QStringLiteral("关闭 (Esc)"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    connect(m_close, &QAbstractButton::clicked, this, &ImageZoomView::closeRequested);
    SheetKeyboard::setAction(m_close, SheetKeyboard::Action::Close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With the window as context, Escape works wherever the keyboard focus is in the sheet, not
    // just on this view.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &ImageZoomView::closeRequested);
}

QRectF ImageZoomView::contentRect() const
{
    return QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
}

// In an 840 × 640 view the area is 800 × 600 with its centre at (420, 320). A 1600 × 800 image
// fits as 800 × 400. At scale 2 it is 1600 × 800 from (-380, -80), so it runs past the margin and
// the widget's edges.
QRectF ImageZoomView::imageRect() const
{
    const QRectF area = contentRect();
    if (m_image.isNull() || area.isEmpty())
        return {};
    const QSizeF fitted = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatio) * m_shownScale;
    return {area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2, fitted.width(),
            fitted.height()};
}

bool ImageZoomView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinch = 1;
            break;
        case Qt::ZoomNativeGesture:
            // Each event carries the change since the previous one.
            m_pinch += gesture->value();
            // m_pinch keeps adding up even when the model refuses a step that is too small. Three
            // events of 0.004 give 1.004, 1.008 and 1.012, and the third one moves the image.
            if (m_model.pinchChanged(m_pinch))
                showScaleNow();
            break;
        case Qt::EndNativeGesture:
            m_model.pinchEnded();
            m_pinch = 1;
            break;
        default:
            break;
        }
        // Every native gesture counts as handled here, including the kinds the switch passes over.
        return true;
    }
    return QWidget::event(event);
}

void ImageZoomView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double clicks in the 20 px margin do not zoom. Inside it, the black area beside the image
    // counts as well as the image itself.
    if (!contentRect().contains(event->position())) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_model.doubleClicked();
    // The spring starts from what is on screen. A second double click while the image is at 1.5 on
    // its way to 2 finds the model at 2, sets it to 1 and runs back from 1.5 without a jump.
    m_zoom->setStartValue(m_shownScale);
    m_zoom->setEndValue(m_model.scale());
    Motion::start(*m_zoom, MotionCurve::spring(0.5, 1));
}

void ImageZoomView::showScaleNow()
{
    // The fingers and the wheel move the image themselves: a running spring gives way.
    m_zoom->stop();
    m_shownScale = m_model.scale();
    update();
}

void ImageZoomView::wheelEvent(QWheelEvent* event)
{
    // A turn without Ctrl goes to the base class, so it does not zoom.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QWidget::wheelEvent(event);
        return;
    }
    // One notch (120) zooms by 10 %.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0) {
        // The power makes turns multiply: two notches give 1.21, and one notch back gives 1 / 1.1.
        // A fine wheel that reports 60 counts as half a notch, about 1.049.
        m_model.wheelZoom(std::pow(1.1, notches));
        showScaleNow();
    }
    event->accept();
}

void ImageZoomView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_failure)
        m_failure->setGeometry(contentRect().toRect());
    m_close->move(width() - m_close->width(), 0);
    // The failure label covers the content area, which overlaps the button's corner, so the button
    // has to stay on top to be clicked.
    m_close->raise();
}

void ImageZoomView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Without an image only the black ground is painted; the label is a child widget and draws
    // itself.
    if (m_image.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageRect(), m_image);
}

ImageZoomSheet::ImageZoomSheet(const QByteArray& data, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("imageZoomSheet"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(kMinimumSide, kMinimumSide);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ImageZoomView(data, this);
    layout->addWidget(m_view);
    // Both the close button and Escape arrive as closeRequested. Ending in reject() makes the
    // dialog emit finished(), which is what the chat view waits for to forget the sheet.
    connect(m_view, &ImageZoomView::closeRequested, this, &QDialog::reject);
}

} // namespace kovalt
