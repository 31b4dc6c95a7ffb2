// SPDX-License-Identifier: MIT
#include "app/kit/cards/TintedPanel.h"

#include "app/kit/theme/Paint.h"

#include <QPainter>

namespace kovalt {

// Paints a rounded rectangle in a single colour from a Look, which the constructor or setLook
// supplies and paintEvent evaluates at each paint.
TintedPanel::TintedPanel(QWidget* parent) : TintedPanel(Look{}, parent) {}

TintedPanel::TintedPanel(Look look, QWidget* parent) : QWidget(parent), m_look(std::move(look))
{
    followTheme(this);
}

void TintedPanel::setLook(Look look)
{
    m_look = std::move(look);
    update();
}

void TintedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    painter.fillPath(roundedPath(r, m_look.radius), withAlpha(m_look.fill(), m_look.fillOpacity));
    // Fill and outline share the colour and differ in opacity; the default look, with 1.0 and 0,
    // draws the fill alone.
    if (m_look.strokeOpacity > 0)
        strokeInside(painter, r, m_look.radius, withAlpha(m_look.fill(), m_look.strokeOpacity), 1);
}

} // namespace kovalt
