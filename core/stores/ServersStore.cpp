// SPDX-License-Identifier: MIT
#include "core/stores/ServersStore.h"

#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

// Keeps the last server overview for one user; refresh replaces it and clearForUser removes it.
ServersStore::ServersStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

void ServersStore::clearForUser()
{
    m_overview.reset();
    m_state = LoadState{};
}

QCoro::Task<void> ServersStore::refresh()
{
    std::optional<ServerOverview> reply =
        co_await fetch<ServerOverview>(m_state, [](OrvaneAPIClient& client) { return client.serversOverview(); });
    // Without a reply the earlier overview stays on show, and the state is not marked loaded.
    if (!reply)
        co_return;
    assign(m_overview, std::move(*reply));
    markLoaded(m_state);
}

} // namespace kovalt
