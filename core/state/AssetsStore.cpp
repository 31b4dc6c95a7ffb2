// SPDX-License-Identifier: MIT
#include "core/state/AssetsStore.h"

#include "core/client/OrvaneAPIClient.h"

#include <QPointer>

namespace kovalt {

namespace {

// Loads the current user's assets and keeps the last good list in a snapshot. The constructor and
// clearForUser() fill the list from that snapshot, then refresh() replaces it with the server's
// reply and writes the snapshot anew. A failed refresh leaves both the list and the snapshot as
// they were.
const QString kSnapshotKey = QStringLiteral("assets-store");
constexpr int kAttempts = 3;

} // namespace

AssetsStore::AssetsStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent)
{
    restoreSnapshot();
}

void AssetsStore::restoreSnapshot()
{
    // Without a snapshot m_items is left untouched, which is why clearForUser() empties it first.
    if (auto snapshot = loadSnapshot<Snapshot>(kSnapshotKey))
        m_items = std::move(snapshot->items);
}

void AssetsStore::clearForUser()
{
    m_items.clear();
    m_state = LoadState{};
    restoreSnapshot();
}

QCoro::Task<void> AssetsStore::refresh()
{
    QPointer<AssetsStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    edit(m_state, [](LoadState& s) { s.isLoading = true; });

    std::optional<AssetsListResponse> reply;
    std::exception_ptr failure;
    try {
        AssetsListResponse value = co_await client->withRetry(kAttempts, [client] { return client->assetsList(); });
        reply = std::move(value);
    } catch (...) {
        failure = std::current_exception();
    }
    // After a change of user the new user's state is fresh; nothing of this belongs to it.
    if (!self || !isCurrent(generation))
        co_return;
    if (failure) {
        handle(failure, m_state);
        // Checked a second time because the user may have changed while handle() ran, and the flag
        // would then belong to the new user's state.
        if (isCurrent(generation))
            edit(m_state, [](LoadState& s) { s.isLoading = false; });
        co_return;
    }
    assign(m_items, std::move(reply->items));
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
    saveSnapshot(kSnapshotKey, Snapshot{m_items});
    edit(m_state, [](LoadState& s) { s.isLoading = false; });
}

} // namespace kovalt
