// SPDX-License-Identifier: MIT
#include "core/state/ServersStore.h"

#include "core/client/OrvaneAPIClient.h"

#include <QPointer>

namespace kovalt {

namespace {

// Keeps the server overview in memory only: clearForUser() drops it, and it stays empty until a
// refresh() succeeds. The request gets up to three attempts, and its outcome is applied only if
// the store still exists and the user is the same.
constexpr int kAttempts = 3;

} // namespace

ServersStore::ServersStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

void ServersStore::clearForUser()
{
    m_overview.reset();
    m_state = LoadState{};
}

QCoro::Task<void> ServersStore::refresh()
{
    // Becomes null if the store is destroyed while the request is awaited, so it is tested before
    // any member is touched.
    QPointer<ServersStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    edit(m_state, [](LoadState& s) { s.isLoading = true; });

    std::optional<ServerOverview> overview;
    std::exception_ptr failure;
    try {
        ServerOverview value = co_await client->withRetry(kAttempts, [client] { return client->serversOverview(); });
        overview = std::move(value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure) {
        handle(failure, m_state);
        if (isCurrent(generation))
            edit(m_state, [](LoadState& s) { s.isLoading = false; });
        co_return;
    }
    assign(m_overview, std::move(overview));
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
        s.isLoading = false;
    });
}

} // namespace kovalt
