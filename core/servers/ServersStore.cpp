// SPDX-License-Identifier: MIT
#include "core/servers/ServersStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/WidgetCache.h"

#include <memory>

namespace kovalt {

namespace {

const QString kServersSnapshotKey = QStringLiteral("servers-overview");
constexpr int kOverviewAttempts = 3;

} // namespace

ServersStore::ServersStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent)
{
    restoreSnapshot();
}

void ServersStore::restoreSnapshot()
{
    if (auto snapshot = loadSnapshot<Snapshot>(kServersSnapshotKey))
        m_overview = std::move(snapshot->overview);
    ++m_overviewRevision;
}

void ServersStore::clearForUser()
{
    m_overview.reset();
    m_state = LoadState{};
    restoreSnapshot();
}

QCoro::Task<void> ServersStore::refresh()
{
    std::optional<ServerOverview> reply =
        co_await fetch<ServerOverview>(m_state, [](OrvaneAPIClient& client) { return client.serversOverview(); });
    if (!reply)
        co_return;
    const bool available = reply->available;
    ++m_overviewRevision;
    assign(m_overview, std::move(reply));
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
    // An unavailable overview is shown but not kept: the next launch shows the last good one.
    if (available)
        saveSnapshotInBackground();
    edit(m_state, [](LoadState& s) { s.isLoading = false; });
}

void ServersStore::saveSnapshotInBackground() const
{
    // Hundreds of hosts take longer to code than a frame lasts: coded and written on the cache's
    // thread, from a copy that shares its texts with the store's.
    const std::optional<QString> file = WidgetCache::snapshotFile(user().account, kServersSnapshotKey);
    if (!file)
        return;
    auto snapshot = std::make_shared<const Snapshot>(Snapshot{*m_overview});
    WidgetCache::runInOrder(*file, [account = user().account, snapshot] {
        WidgetCache::saveSync(account, kServersSnapshotKey, *snapshot);
    });
}

QCoro::Task<void> ServersStore::probe()
{
    co_return;
}

QCoro::Task<StoreReply<ServerOverview>> ServersStore::askOverview()
{
    return ask<ServerOverview>(
        [](OrvaneAPIClient& client) {
            return client.withRetry(kOverviewAttempts, [&client] { return client.serversOverview(); });
        },
        OnAuthFailure::ShowOnly);
}

} // namespace kovalt
