// SPDX-License-Identifier: MIT
#include "core/stores/DDLStore.h"

#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

DDLStore::DDLStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

void DDLStore::clearForUser()
{
    // The undo token only grows, so an offer of the previous user never matches a new one.
    for (auto& [id, write] : m_statusWrites)
        write.cancel();
    m_statusWrites.clear();
    m_items.clear();
    m_state = LoadState{};
    m_pendingUndo.reset();
}

QCoro::Task<void> DDLStore::refresh()
{
    std::optional<std::vector<DDLItem>> reply =
        co_await fetch<std::vector<DDLItem>>(m_state, [](OrvaneAPIClient& client) { return client.ddlList(); });
    if (!reply)
        co_return;
    assign(m_items, std::move(*reply));
    markLoaded(m_state);
}

} // namespace kovalt
