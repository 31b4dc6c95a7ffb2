// SPDX-License-Identifier: MIT
#include "core/finance/BudgetStore.h"

#include "core/client/OrvaneAPIClient.h"

#include <QPointer>

namespace kovalt {
namespace {

constexpr int kBudgetLoadAttempts = 3;

} // namespace

BudgetStore::BudgetStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

void BudgetStore::clearForUser()
{
    // A save under way keeps its flag: it belongs to the request, not to the user's data.
    m_budgets.clear();
    m_loadedMonth.clear();
    m_state = LoadState{};
}

void BudgetStore::setErrorMessage(std::optional<QString> message)
{
    edit(m_state, [&](LoadState& s) { s.errorMessage = std::move(message); });
}

QCoro::Task<void> BudgetStore::load(QString month, bool force)
{
    if (!force && month == m_loadedMonth && !m_budgets.empty()) {
        // The month held is wanted again: a load for another month still running is not.
        ++m_loadsStarted;
        if (m_state.isLoading)
            edit(m_state, [](LoadState& s) { s.isLoading = false; });
        co_return;
    }
    const Guard sameUser = guard();
    const std::uint64_t savesBefore = m_savesEnded;
    const std::uint64_t generation = ++m_loadsStarted;
    edit(m_state, [](LoadState& s) {
        s.errorMessage.reset();
        s.isLoading = true;
    });
    OrvaneAPIClient* client = &api();
    auto attempt = [client, month] { return client->financeBudgets(month); };
    QCoro::Task<BudgetResponse> request = client->withRetry(kBudgetLoadAttempts, attempt);
    // Only the latest load speaks: an answer, or a failure, for a month typed over changes nothing.
    QPointer<BudgetStore> self(this);
    StillCurrent latest = [self, generation] { return self && self->m_loadsStarted == generation; };
    QCoro::Task<Settled<BudgetResponse>> settling = settle(std::move(request), std::move(latest));
    Settled<BudgetResponse> reply = co_await std::move(settling);
    if (!reply.current())
        co_return;
    if (!reply) {
        handle(reply.failure(), m_state);
        if (sameUser)
            edit(m_state, [](LoadState& s) { s.isLoading = false; });
        co_return;
    }
    if (m_savesEnded != savesBefore) {
        // The backend may have answered with the map from before that save.
        edit(m_state, [](LoadState& s) { s.isLoading = false; });
        co_return;
    }
    assign(m_budgets, std::move(reply->budgets));
    assign(m_loadedMonth, month);
    edit(m_state, [this](LoadState& s) {
        s.lastRefreshedAt = clock().now();
        s.isLoading = false;
    });
}

void BudgetStore::dropLoads()
{
    ++m_loadsStarted;
    if (m_state.isLoading)
        edit(m_state, [](LoadState& s) { s.isLoading = false; });
}

QCoro::Task<StoreReply<std::map<QString, double>>> BudgetStore::save(QString month, std::map<QString, double> budgets)
{
    assign(m_isSaving, true);
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    const BudgetUpdateRequest body{month, budgets};
    auto request = api().financeUpdateBudgets(body);
    Settled<GenericOK> saved = co_await send(std::move(request), m_state);
    if (!saved.alive())
        co_return {};
    // A load that began before this save may answer with the map from before it.
    if (saved.accepted())
        ++m_savesEnded;
    StoreReply<std::map<QString, double>> reply;
    if (saved) {
        assign(m_budgets, budgets);
        assign(m_loadedMonth, month);
        reply.value = std::move(budgets);
    } else {
        const StoreReply<GenericOK> failed = replyOf(std::move(saved));
        reply.error = failed.error;
        reply.failure = failed.failure;
    }
    assign(m_isSaving, false);
    co_return reply;
}

} // namespace kovalt
