// SPDX-License-Identifier: MIT
#include "app/servers/ServersPageModel.h"

#include "core/store/Detach.h"

#include <QPointer>

namespace kovalt::servers {

// Decides what the servers page shows and drives its refresh loop. An overview marked unavailable
// wins on both tabs; the resources tab comes next, since it handles a missing overview itself, and
// only then are loading, missing and incomplete data told apart. setShown starts a loop, loopStep
// awaits the store's refresh and then arms the timer, and the timer starts the next step.
ServersContent serversContent(const std::optional<ServerOverview>& overview, bool isLoading, int segment)
{
    if (overview && !overview->available)
        return ServersContent::Unavailable;
    if (segment == 1)
        return ServersContent::Resources;
    if (!overview)
        return isLoading ? ServersContent::Loading : ServersContent::NoData;
    if (!overview->summary || !overview->hosts)
        return ServersContent::Incomplete;
    return ServersContent::Hosts;
}

QString unavailableMessage(const std::optional<QString>& reason)
{
    return reason ? *reason : QStringLiteral("此功能仅 Arvel 可见");
}

HealthBanner healthBanner(const OverviewSummary& summary)
{
    HealthBanner banner;
    banner.warned = summary.warn > 0;
    banner.emoji = banner.warned ? QStringLiteral("⚠️") : QStringLiteral("✅");
    banner.headline = QString::number(summary.online) + QStringLiteral(" 台在线 · ") +
                      (banner.warned ? QString::number(summary.warn) + QStringLiteral(" 项需留意")
                                     : QStringLiteral("全部正常"));
    banner.detail = QString::number(summary.services_ok) + QLatin1Char('/') + QString::number(summary.services_total) +
                    QStringLiteral(" 服务正常 · ") + summary.headline;
    return banner;
}

ServersPageModel::ServersPageModel(ServersStore& store, QObject* parent, std::chrono::milliseconds interval)
    : QObject(parent), m_store(store)
{
    // Single shot, so the pause is counted from the end of a refresh and a slow one cannot pile up
    // others.
    m_next.setSingleShot(true);
    m_next.setInterval(interval);
    connect(&m_next, &QTimer::timeout, this, [this] { detach(loopStep(m_loop), "servers page refresh"); });
    connect(&m_store, &ServersStore::changed, this, &ServersPageModel::changed);
}

void ServersPageModel::setSegment(int segment)
{
    if (segment == m_segment)
        return;
    m_segment = segment;
    emit changed();
}

ServersContent ServersPageModel::content() const
{
    return serversContent(m_store.overview(), m_store.state().isLoading, m_segment);
}

void ServersPageModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Raised on hiding as well as showing. If the page is hidden and shown again during a refresh,
    // the old step finds a newer number and stops, so two loops never run side by side.
    ++m_loop;
    m_next.stop();
    if (shown)
        detach(loopStep(m_loop), "servers page refresh");
}

void ServersPageModel::refresh()
{
    detach(m_store.refresh(), "servers refresh");
}

QCoro::Task<void> ServersPageModel::loopStep(std::uint64_t loop)
{
    // The model may be destroyed while the refresh is awaited, so `self` must be tested before any
    // member is touched.
    QPointer<ServersPageModel> self(this);
    co_await m_store.refresh();
    // The next one counts from the end of this one, and only for the showing that started it.
    if (self && m_shown && m_loop == loop)
        m_next.start();
}

} // namespace kovalt::servers
