// SPDX-License-Identifier: MIT
#include "core/finance/AssetsStore.h"

#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

namespace {

const QString kSnapshotKey = QStringLiteral("assets-store");

} // namespace

AssetsStore::AssetsStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent)
{
    restoreSnapshot();
}

void AssetsStore::restoreSnapshot()
{
    // With no snapshot stored, m_items stays as it was, so a caller that wants an empty list must
    // clear it first.
    if (auto snapshot = loadSnapshot<Snapshot>(kSnapshotKey))
        m_items = std::move(snapshot->items);
}

void AssetsStore::clearForUser()
{
    // Emptied before the restore, or the previous user's pages would stay whenever no snapshot
    // loads.
    m_items.clear();
    m_state = LoadState{};
    restoreSnapshot();
}

QCoro::Task<void> AssetsStore::refresh()
{
    std::optional<AssetsListResponse> reply =
        co_await fetch<AssetsListResponse>(m_state, [](OrvaneAPIClient& client) { return client.assetsList(); });
    if (!reply)
        co_return;
    assign(m_items, std::move(reply->items));
    // Taken from m_items, because the reply's own list has been moved away.
    saveSnapshot(kSnapshotKey, Snapshot{m_items});
    markLoaded(m_state);
}

} // namespace kovalt
