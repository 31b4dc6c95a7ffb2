// SPDX-License-Identifier: MIT
#include "app/kit/theme/Paint.h"

#include "app/kit/layout/KeptHeights.h"
#include "app/kit/theme/Fonts.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace kovalt {

QString elideWords(const QFontMetrics& metrics, const QString& text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("…");
    // A word holds a letter or a digit; what holds neither only joins the words around it.
    const auto isWord = [](QStringView token) {
        return std::any_of(token.begin(), token.end(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    QString best;
    const QList<QStringView> tokens = QStringView(text).split(u' ', Qt::SkipEmptyParts);
    QString prefix;
    for (const QStringView token : tokens) {
        prefix += (prefix.isEmpty() ? QString() : QStringLiteral(" ")) + token.toString();
        if (!isWord(token))
            continue;
        if (metrics.horizontalAdvance(prefix + ellipsis) > width)
            break;
        best = prefix + ellipsis;
    }
    return best.isEmpty() ? metrics.elidedText(text, Qt::ElideRight, width) : best;
}

QPainterPath roundedPath(const QRectF& rect, double radius)
{
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsulePath(const QRectF& rect)
{
    return roundedPath(rect, std::min(rect.width(), rect.height()) / 2);
}

void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double width)
{
    if (width <= 0)
        return;
    const double half = width / 2;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    painter.drawPath(roundedPath(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
    painter.restore();
}

namespace {

//! A line as drawLine draws it, onto transparency, starting `fraction` into its first pixel.
struct KeptLine {
    QPen pen;
    double length;
    QPointF fraction;
    QImage image;
};

//! How far a line drawn in `pen` reaches beyond its ends and off its row: the caps, and the rows
//! its width covers above and below, with a pixel of antialiasing.
int lineReach(const QPen& pen)
{
    return int(std::ceil(pen.widthF() / 2)) + 1;
}

//! The line kept for `pen`, `length` and `fraction`, its start `lineReach(pen)` pixels in from the
//! image's top left corner.
const QImage& keptLine(const QPen& pen, double length, const QPointF& fraction)
{
    // Painted on the GUI thread only; a page's charts draw a handful of lines.
    static std::vector<KeptLine> kept;
    for (const KeptLine& line : kept)
        if (line.length == length && line.fraction == fraction && line.pen == pen)
            return line.image;
    if (kept.size() >= 32)
        kept.erase(kept.begin());
    const int reach = lineReach(pen);
    QImage image(int(std::ceil(fraction.x() + length)) + 2 * reach + 1, 2 * reach + 1,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    const QPointF start = fraction + QPointF(reach, reach);
    p.drawLine(start, start + QPointF(length, 0));
    p.end();
    kept.push_back({pen, length, fraction, std::move(image)});
    return kept.back().image;
}

} // namespace

void drawHorizontalLine(QPainter& painter, const QPointF& from, double length)
{
    const QTransform& t = painter.deviceTransform();
    const bool copies = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
                        t.type() <= QTransform::TxTranslate && painter.opacity() == 1.0 &&
                        painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                        painter.testRenderHint(QPainter::Antialiasing) && painter.pen().brush().style() == Qt::SolidPattern &&
                        length > 0 && length < 4096;
    if (!copies) {
        painter.drawLine(from, from + QPointF(length, 0));
        return;
    }
    const QPointF device = from + QPointF(t.dx(), t.dy());
    const QPointF whole(std::floor(device.x()), std::floor(device.y()));
    const int reach = lineReach(painter.pen());
    const QImage& line = keptLine(painter.pen(), length, device - whole);
    painter.drawImage(whole - QPointF(reach, reach) - QPointF(t.dx(), t.dy()), line);
}

namespace {

constexpr const char* kKeyboardFocus = "kovaltKeyboardFocus";

class KeyboardFocusFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            watched->setProperty(kKeyboardFocus, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                                                     || reason == Qt::ShortcutFocusReason);
        } else if (event->type() == QEvent::FocusOut) {
            watched->setProperty(kKeyboardFocus, false);
        }
        return false;
    }
};

} // namespace

void trackKeyboardFocus(QWidget* widget)
{
    static KeyboardFocusFilter* filter = new KeyboardFocusFilter(qApp);
    widget->installEventFilter(filter);
}

bool showsFocusRing(const QWidget* widget)
{
    return widget->hasFocus() && widget->property(kKeyboardFocus).toBool();
}

void paintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& rect, double radius)
{
    if (showsFocusRing(widget))
        strokeInside(painter, rect, radius, DSColor::indigoRing(), 2);
}

void followTheme(QWidget* widget)
{
    QObject::connect(&Theme::shared(), &Theme::changed, widget, qOverload<>(&QWidget::update));
}

namespace {

//! Everything a plain label's sizes depend on.
struct LabelSizeKey {
    QFont font;
    QString text;
    std::array<int, 17> numbers;
    bool operator==(const LabelSizeKey&) const = default;
};

size_t qHash(const LabelSizeKey& key, size_t seed = 0)
{
    // A page's labels share a few fonts: hashing each whole font (its families and every setting)
    // was most of a lookup. Equal fonts have equal sizes, weights and slants; the keys compare whole.
    const QFont& font = key.font;
    return qHashMulti(seed, key.text, font.pixelSize(), font.pointSizeF(), int(font.weight()), font.italic(),
                      qHashRange(key.numbers.begin(), key.numbers.end()));
}

//! The sizes of a label's text measured so far, shared by every KitLabel.
struct LabelSizes {
    QSize hint;
    QSize minimum;
    //! Heights at widths asked (a wrapping label is asked at a few).
    HeightsAtWidths<8> heights;
};

// Far more than the distinct texts of a page; past it the cache starts over.
constexpr qsizetype kLabelSizesKept = 4096;

//! The shared sizes of `label` as it is now, measured by the label itself when first asked; null
//! for a label without text (a picture, or nothing to measure).
LabelSizes* sharedSizes(const KitLabel& label)
{
    // A style may still set the font.
    label.ensurePolished();
    if (label.text().isEmpty() || label.buddy())
        return nullptr;
    const QMargins margins = label.contentsMargins();
    LabelSizeKey key{label.font(), label.text(),
                     {int(label.textFormat()), int(label.wordWrap()), int(label.alignment()),
                      int(label.textInteractionFlags()), label.margin(), label.indent(), label.frameWidth(),
                      margins.left(), margins.top(), margins.right(), margins.bottom(), label.minimumWidth(),
                      label.minimumHeight(), label.maximumWidth(), label.maximumHeight(), label.logicalDpiX(),
                      label.logicalDpiY()}};
    static QHash<LabelSizeKey, LabelSizes> sizes;
    if (auto found = sizes.find(key); found != sizes.end())
        return &*found;
    if (sizes.size() >= kLabelSizesKept)
        sizes.clear();
    return &*sizes.insert(std::move(key), LabelSizes{label.QLabel::sizeHint(), label.QLabel::minimumSizeHint(), {}});
}

} // namespace

KitLabel::KitLabel(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
    : QLabel(parent)
    , m_color(color)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    applyColor();
    connect(&Theme::shared(), &Theme::changed, this, &KitLabel::applyColor);
}

void KitLabel::setColor(const DynamicColor& color)
{
    m_color = color;
    applyColor();
}

void KitLabel::applyColor()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_color());
    p.setColor(QPalette::Text, m_color());
    setPalette(p);
}

QSize KitLabel::sizeHint() const
{
    const LabelSizes* sizes = sharedSizes(*this);
    return sizes ? sizes->hint : QLabel::sizeHint();
}

QSize KitLabel::minimumSizeHint() const
{
    const LabelSizes* sizes = sharedSizes(*this);
    return sizes ? sizes->minimum : QLabel::minimumSizeHint();
}

int KitLabel::heightForWidth(int width) const
{
    LabelSizes* sizes = sharedSizes(*this);
    if (!sizes)
        return QLabel::heightForWidth(width);
    return sizes->heights.height(width, [&] { return QLabel::heightForWidth(width); });
}

KitLabel* uiLabel(const QString& text, int size, const DynamicColor& color, QWidget* parent, QFont::Weight weight)
{
    return new KitLabel(text, Fonts::ui(size, weight), color, parent);
}

} // namespace kovalt
