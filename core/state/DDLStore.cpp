// SPDX-License-Identifier: MIT
#include "core/state/DDLStore.h"

#include "core/client/OrvaneAPIClient.h"

#include <QPointer>

namespace kovalt {

namespace {

// Holds the DDL items of the current user in memory, with no snapshot, so after a change of user
// the list is empty until refresh() succeeds. refresh() notes the user's generation before it
// waits and drops the reply if that has changed. A failure goes to m_state and leaves the items as
// they were.
constexpr int kAttempts = 3;

} // namespace

DDLStore::DDLStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

void DDLStore::clearForUser()
{
    // The undo token only grows, so an offer of the previous user never matches a new one.
    for (auto& [id, write] : m_statusWrites)
        write.cancel();
    // Cancelled first, since emptying the map drops the handles through which the writes can be
    // called off.
    m_statusWrites.clear();
    m_items.clear();
    m_state = LoadState{};
    m_pendingUndo.reset();
}

QCoro::Task<void> DDLStore::refresh()
{
    QPointer<DDLStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    edit(m_state, [](LoadState& s) { s.isLoading = true; });

    std::optional<std::vector<DDLItem>> items;
    std::exception_ptr failure;
    try {
        std::vector<DDLItem> value = co_await client->withRetry(kAttempts, [client] { return client->ddlList(); });
        items = std::move(value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure) {
        handle(failure, m_state);
        // handle() may end in a change of user, so the generation is compared again before m_state
        // is edited.
        if (isCurrent(generation))
            edit(m_state, [](LoadState& s) { s.isLoading = false; });
        co_return;
    }
    assign(m_items, std::move(*items));
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
        s.isLoading = false;
    });
}

} // namespace kovalt
