// SPDX-License-Identifier: MIT
#include "app/servers/dashboard/ServerHealthModel.h"

#include "core/store/Detach.h"
#include "core/store/WidgetCache.h"

#include <QPointer>

#include <algorithm>

namespace kovalt::servers {

// Loads the overview for the health card and turns it into rows and counts. While shown, each loop
// step awaits load() and then arms a single-shot timer, so the pause runs from the end of one load
// to the start of the next. m_loop numbers the showings, which lets a step left over from an
// earlier one end quietly. refresh() adds a load without touching the loop.
std::vector<WidgetHost> widgetHosts(const std::vector<ServerHost>& hosts)
{
    std::vector<WidgetHost> rows;
    rows.reserve(hosts.size());
    for (const ServerHost& host : hosts)
        rows.push_back({host.id, host.name, host.stale ? QStringLiteral("down") : host.status});
    return rows;
}

bool isOnline(const QString& status)
{
    return status == u"ok" || status == u"warn";
}

Tone rowTone(const QString& status)
{
    return statusTone(status);
}

std::optional<QString> rowLabel(const QString& status)
{
    if (status == u"ok")
        return std::nullopt;
    return status == u"warn" ? QStringLiteral("警告") : QStringLiteral("离线");
}

std::optional<QString> countText(std::int64_t online, std::int64_t total)
{
    if (total < 1)
        return std::nullopt;
    return QStringLiteral("服务器 ") + QString::number(online) + QLatin1Char('/') + QString::number(total) +
           QStringLiteral(" 在线");
}

Tone countTone(std::int64_t online, std::int64_t total)
{
    // 2 of 3 gives Expense, 3 of 3 Neutral; 0 of 0 is Neutral too.
    return online >= total ? Tone::Neutral : Tone::Expense;
}

ServerHealthModel::ServerHealthModel(ServersStore& store, QObject* parent, std::chrono::milliseconds interval)
    : QObject(parent), m_store(store)
{
    m_next.setSingleShot(true);
    m_next.setInterval(interval);
    connect(&m_next, &QTimer::timeout, this, [this] { detach(loopStep(m_loop), "server health refresh"); });
}

void ServerHealthModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // After a quick hide and show m_shown is true again, so only the new number keeps the older
    // step, still awaiting its load, from arming the timer as well.
    ++m_loop;
    m_next.stop();
    if (shown)
        detach(loopStep(m_loop), "server health refresh");
}

void ServerHealthModel::refresh()
{
    detach(load(), "server health refresh");
}

QCoro::Task<void> ServerHealthModel::loopStep(std::uint64_t loop)
{
    QPointer<ServerHealthModel> self(this);
    co_await load();
    // `self` is tested first because the model may be destroyed during the await.
    if (self && m_shown && m_loop == loop)
        m_next.start();
}

QCoro::Task<void> ServerHealthModel::load()
{
    QPointer<ServerHealthModel> self(this);
    m_loading = true;
    emit changed();
    StoreReply<ServerOverview> reply = co_await m_store.askOverview();
    if (!self)
        co_return;
    // A failed load keeps the last good rows and counts beside the error; a good one clears the
    // error.
    if (reply.value && reply.value->available && reply.value->hosts) {
        m_hosts = widgetHosts(*reply.value->hosts);
        m_online = std::count_if(m_hosts.begin(), m_hosts.end(), [](const WidgetHost& h) { return isOnline(h.status); });
        m_total = std::int64_t(m_hosts.size());
        m_error.reset();
        WidgetCache::saveSync(m_store.user().account, kServerHealthSnapshotKey,
                              ServerHealthSnapshot{m_hosts, m_online, m_total});
    } else if (reply.error) {
        m_error = reply.error;
    }
    m_loading = false;
    emit changed();
}

} // namespace kovalt::servers
