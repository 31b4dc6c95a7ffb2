// SPDX-License-Identifier: MIT
#include "app/kit/text/CapsuleLabel.h"

#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kovalt {

// Paints a capsule with one line of text, optionally led by a symbol and edged by an outline.
// sizeHint() and paintEvent() both reserve the symbol's room through leadWidth(), so measuring and
// drawing agree. The size policy is fixed, so layouts keep to the hint.
CapsuleLabel::CapsuleLabel(const QString& text, Look look, QWidget* parent)
    : QWidget(parent), m_text(text), m_look(std::move(look))
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this);
}

CapsuleLabel::CapsuleLabel(const QString& text, const QFont& font, QSize padding, Colors colors, QWidget* parent)
    : CapsuleLabel(text, Look{font, padding, std::move(colors)}, parent)
{
}

void CapsuleLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Has to come before updateGeometry(), or the layout would be given the old text's size again.
    m_sizeHint.reset();
    setAccessibleName(text);
    updateGeometry();
    update();
}

int CapsuleLabel::leadWidth() const
{
    // A symbolSize of 12 takes 14 pixels plus the gap; paintEvent() draws the symbol in a box of
    // the same 14.
    return m_look.symbol.isEmpty() ? 0 : m_look.symbolSize + 2 + ds::spacingTight;
}

QSize CapsuleLabel::sizeHint() const
{
    if (!m_sizeHint) {
        const QFontMetrics fm(m_look.font);
        const QSizeF padding = m_look.padding;
        // Rounded up so that fractions never clip the text: a height of 15 with a vertical padding
        // of 2.25 gives 19.5, hence 20.
        m_sizeHint = QSize(int(std::ceil(fm.horizontalAdvance(m_text) + leadWidth() + 2 * padding.width())),
                           int(std::ceil(fm.height() + 2 * padding.height())));
    }
    return *m_sizeHint;
}

void CapsuleLabel::paintEvent(QPaintEvent*)
{
    const auto [fill, text] = m_look.colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An outlined capsule is half a pixel smaller all round, so its 1 px line covers whole pixels.
    const QRectF r = m_look.outline ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    p.fillPath(capsulePath(r), fill);
    if (m_look.outline) {
        p.setPen(QPen(withAlpha((*m_look.outline)(), m_look.outlineOpacity), 1));
        p.drawPath(capsulePath(r));
    }
    // The symbol and the text are centred together; the text alone is centred as it was drawn.
    const int lead = leadWidth();
    if (lead > 0) {
        // Puts the symbol where the centred text below will leave its lead. With a width of 100, a
        // lead of 20 and a text of 50, x is 15; the text is centred in 20 to 100 and starts at 35,
        // exactly one lead further.
        const double x = (width() - lead - QFontMetricsF(m_look.font).horizontalAdvance(m_text)) / 2;
        Symbols::paint(p, QRectF(x, 0, m_look.symbolSize + 2, height()), m_look.symbol, m_look.symbolSize,
                       withAlpha(m_look.symbolInk(), m_look.symbolOpacity));
    }
    p.setFont(m_look.font);
    p.setPen(text);
    p.drawText(QRectF(lead, 0, width() - lead, height()), Qt::AlignCenter, m_text);
}

} // namespace kovalt
