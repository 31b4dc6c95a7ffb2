// SPDX-License-Identifier: MIT
#include "app/body/BodyWidgets.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kovalt {

// Paints a line of text that adapts to its width, and a tinted shape with an optional symbol. The
// setters store their value and ask for a repaint; setText also calls updateGeometry, because
// sizeHint is measured from the text. Each paint picks the font again through pixelSizeAt and
// fontAt, so a resize leaves nothing stale. A pixel size that is not finite becomes 1, others are
// clamped to 1 to 512.
FittedText::FittedText(const QString& text, double pixelSize, QFont::Weight weight, bool figures,
                       const DynamicColor& color, double minimumScale, QWidget* parent)
    : QWidget(parent), m_text(text), m_pixelSize(std::isfinite(pixelSize) ? std::clamp(pixelSize, 1.0, 512.0) : 1.0),
      m_weight(weight), m_figures(figures), m_color(color), m_minimumScale(std::clamp(minimumScale, 0.1, 1.0))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followTheme(this);
}

void FittedText::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void FittedText::setColor(const DynamicColor& color)
{
    m_color = color;
    update();
}

void FittedText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QFont FittedText::fontAt(int pixelSize) const
{
    return m_figures ? Fonts::figures(pixelSize, m_weight) : Fonts::ui(pixelSize, m_weight);
}

int FittedText::pixelSizeAt(int width) const
{
    const int full = std::max(1, int(std::lround(m_pixelSize)));
    // Rounded up so that the text stays at or above the allowed scale: 17 at 0.6 gives 10.2, so 11
    // is the smallest size.
    const int smallest = std::max(1, int(std::ceil(m_pixelSize * m_minimumScale)));
    // Tries whole sizes downwards. The smallest is returned unmeasured, since eliding deals with
    // what still does not fit; at a scale of 1.0 the loop does not run.
    for (int px = full; px > smallest; --px)
        if (QFontMetricsF(fontAt(px)).horizontalAdvance(m_text) <= width)
            return px;
    return smallest;
}

QSize FittedText::sizeHint() const
{
    const QFontMetrics fm(baseFont());
    // The extra pixel makes up for the fraction lost when the advance is rounded to whole pixels.
    return {fm.horizontalAdvance(m_text) + 1, fm.height()};
}

QSize FittedText::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout squeeze the text, which then shrinks and elides.
    return {0, QFontMetrics(baseFont()).height()};
}

void FittedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFont font = fontAt(pixelSizeAt(width()));
    p.setFont(font);
    p.setPen(m_color());
    p.drawText(rect(), int(m_alignment), QFontMetrics(font).elidedText(m_text, Qt::ElideRight, width()));
}

TintBadge::TintBadge(int side, double radius, const DynamicColor& color, double opacity, const QString& symbol,
                     int symbolSize, QWidget* parent)
    : QWidget(parent), m_side(side), m_radius(radius), m_color(color), m_opacity(opacity), m_symbol(symbol),
      m_symbolSize(symbolSize)
{
    setFixedSize(side, side);
    followTheme(this);
}

void TintBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const QColor color = m_color();
    p.fillPath(m_radius < 0 ? capsulePath(r) : roundedPath(r, m_radius), withAlpha(color, m_opacity));
    if (!m_symbol.isEmpty())
        Symbols::paint(p, r, m_symbol, m_symbolSize, m_symbolColor ? (*m_symbolColor)() : color);
}

void TintBadge::setSymbolColor(const DynamicColor& color)
{
    m_symbolColor = color;
    update();
}

} // namespace kovalt
