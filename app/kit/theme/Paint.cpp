// SPDX-License-Identifier: MIT
#include "app/kit/theme/Paint.h"

#include "app/kit/theme/Fonts.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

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

void followTheme(QWidget* widget)
{
    QObject::connect(&Theme::shared(), &Theme::changed, widget, qOverload<>(&QWidget::update));
}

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

KitLabel* uiLabel(const QString& text, int size, const DynamicColor& color, QWidget* parent, QFont::Weight weight)
{
    return new KitLabel(text, Fonts::ui(size, weight), color, parent);
}

} // namespace kovalt
