// SPDX-License-Identifier: MIT
#include "app/kit/cards/DashboardCard.h"

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Paint.h"

#include <QPainter>

namespace kovalt {

// Paints the shell card's surface and reports the widget's visibility to a callback: showEvent
// passes true, hideEvent passes false.
DashboardCard::DashboardCard(QWidget* parent, double borderWidth, double inset)
    : QWidget(parent), m_borderWidth(borderWidth), m_inset(inset)
{
    followTheme(this);
}

void DashboardCard::setActivation(std::function<void(bool)> activate)
{
    m_activate = std::move(activate);
    // A card already visible has had its show event, so a callback set now is told at once and
    // does not wait for the next one.
    if (m_activate && isVisible())
        m_activate(true);
}

void DashboardCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_activate)
        m_activate(true);
}

void DashboardCard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_activate)
        m_activate(false);
}

void DashboardCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintShellCard(painter, QRectF(rect()).adjusted(m_inset, m_inset, -m_inset, -m_inset), m_borderWidth);
}

} // namespace kovalt
