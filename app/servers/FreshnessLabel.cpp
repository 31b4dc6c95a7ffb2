// SPDX-License-Identifier: MIT
#include "app/servers/FreshnessLabel.h"

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/servers/HostCardModel.h"
#include "core/Clock.h"

#include <QHBoxLayout>

namespace kovalt::servers {

// Shows how long ago the data was updated and keeps that age current while the widget is visible.
// setUpdatedAt, showEvent and the timer all go through tick, which formats the stored time against
// the clock. The clock is held by reference and must outlive the label.
FreshnessLabel::FreshnessLabel(const Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_text(new KitLabel(QString(), Fonts::figures(ds::fontCaption), DSColor::gray400, this))
{
    setObjectName(QStringLiteral("serversFreshness"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacingTight);
    row->addWidget(new SymbolLabel(QStringLiteral("clock"), ds::fontCaption, DSColor::gray400, this));
    row->addWidget(m_text);
    row->addStretch(1);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &FreshnessLabel::tick);
    tick();
}

void FreshnessLabel::setUpdatedAt(const std::optional<QString>& updatedAt)
{
    m_updatedAt = updatedAt;
    tick();
}

QString FreshnessLabel::text() const
{
    return m_text->text();
}

void FreshnessLabel::tick()
{
    const QString text = freshnessText(m_updatedAt, m_clock.now());
    // Most ticks change nothing once the age is counted in minutes: from 60 to 119 seconds the
    // text stays the same.
    if (text != m_text->text())
        m_text->setText(text);
}

void FreshnessLabel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The age went stale while hidden, and the timer's first timeout is a second away.
    tick();
    m_tick.start();
}

void FreshnessLabel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_tick.stop();
}

} // namespace kovalt::servers
