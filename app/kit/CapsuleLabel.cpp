// SPDX-License-Identifier: MIT
#include "app/kit/CapsuleLabel.h"

#include "app/kit/Paint.h"

#include <QPainter>

namespace kovalt {

// Draws one line of text centred on a filled capsule, at a fixed size computed from text, font and
// padding. The colours are asked for at each paint, so only a new text has to refresh the
// accessible name and the size.
CapsuleLabel::CapsuleLabel(const QString& text, const QFont& font, QSize padding, Colors colors, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_padding(padding), m_colors(std::move(colors))
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this);
}

void CapsuleLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // With a fixed size policy, a longer text gets its room only once the layout reads sizeHint()
    // again.
    updateGeometry();
    update();
}

QSize CapsuleLabel::sizeHint() const
{
    const QFontMetrics fm(m_font);
    return {fm.horizontalAdvance(m_text) + 2 * m_padding.width(), fm.height() + 2 * m_padding.height()};
}

void CapsuleLabel::paintEvent(QPaintEvent*)
{
    const auto [fill, text] = m_colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(capsulePath(rect()), fill);
    p.setFont(m_font);
    p.setPen(text);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace kovalt
