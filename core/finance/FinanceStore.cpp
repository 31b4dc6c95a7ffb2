// SPDX-License-Identifier: MIT
#include "core/finance/FinanceStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/state/InOrder.h"

#include <QPointer>

#include <algorithm>

namespace kovalt {

namespace {

constexpr int kAttempts = 3;

// Runs `operation(cancel)` under the client's retry.
template <class F>
auto withRetry(OrvaneAPIClient* client, const CancelToken& cancel, F operation)
{
    return client->withRetry(kAttempts, [operation, cancel] { return operation(cancel); }, cancel);
}

} // namespace

FinanceStore::FinanceStore(const StoreContext& context, QObject* parent)
    : StoreBase(context, parent),
      m_currentMonth(clock().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM")))
{
}

void FinanceStore::clearForUser()
{
    if (m_refreshTask)
        m_refreshTask->cancel();
    m_categories.clear();
    m_transactions.clear();
    m_pendingImports.clear();
    m_state = LoadState{};
    m_summary.clear();
    m_trend.clear();
    m_availableMonths.clear();
    m_accounts.clear();
    m_physicalAssets.clear();
    m_financialAssets.reset();
    m_netWorth.reset();
    m_cashFlow.reset();
    m_accountState = LoadState{};
    m_drafts.clear();
    m_relayHealthy.reset();
    m_relayLastChecked.reset();
}

QCoro::Task<void> FinanceStore::refreshAll()
{
    if (m_refreshTask)
        m_refreshTask->cancel();
    m_refreshTask.emplace();
    const CancelToken cancel = m_refreshTask->token();
    co_await performRefreshAll(cancel);
}

QCoro::Task<void> FinanceStore::performRefreshAll(CancelToken cancel)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();

    InOrder join(cancel);
    auto categories = withRetry(client, join.token(), [client](CancelToken c) { return client->financeCategories(c); });
    auto transactions = withRetry(client, join.token(), [client](CancelToken c) {
        return client->financeTransactions(std::nullopt, std::nullopt, c);
    });
    auto pending = withRetry(client, join.token(), [client](CancelToken c) { return client->financePending(c); });
    auto accounts =
        withRetry(client, join.token(), [client](CancelToken c) { return client->financeAccounts(false, c); });
    std::optional<std::vector<FinanceCategory>> gotCategories = co_await join.take(std::move(categories));
    std::optional<std::vector<Transaction>> gotTransactions = co_await join.take(std::move(transactions));
    std::optional<PendingListResponse> gotPending = co_await join.take(std::move(pending));
    // The ledger loads without the accounts; their failure only keeps the old list.
    std::optional<std::vector<Account>> gotAccounts = co_await join.takeOptional(std::move(accounts));

    if (!self || !isCurrent(generation) || cancel.isCancelled())
        co_return;
    if (join.failure()) {
        handle(join.failure(), m_state);
        co_return;
    }
    std::stable_sort(gotTransactions->begin(), gotTransactions->end(),
                     [](const Transaction& a, const Transaction& b) { return a.id > b.id; });
    assign(m_categories, std::move(*gotCategories));
    assign(m_transactions, std::move(*gotTransactions));
    assign(m_pendingImports, std::move(gotPending->items));
    // A refresh that worked also ends the banner of an earlier failure.
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
    if (gotAccounts)
        assign(m_accounts, std::move(*gotAccounts));
}

QCoro::Task<void> FinanceStore::refreshAccountModel(QString month, bool /*quiet*/)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    const std::uint64_t request = ++m_accountModelRequest;
    OrvaneAPIClient* client = &api();

    InOrder join;
    auto accounts =
        withRetry(client, join.token(), [client](CancelToken c) { return client->financeAccounts(false, c); });
    auto physical = withRetry(client, join.token(), [client](CancelToken c) {
        return client->financePhysicalAssets(false, true, c);
    });
    auto financial =
        withRetry(client, join.token(), [client](CancelToken c) { return client->financeFinancialAssets(c); });
    auto netWorth = withRetry(client, join.token(), [client](CancelToken c) { return client->financeNetWorth(c); });
    auto cashFlow = withRetry(client, join.token(),
                              [client, month](CancelToken c) { return client->financeCashFlow(month, c); });
    std::optional<std::vector<Account>> gotAccounts = co_await join.take(std::move(accounts));
    std::optional<std::vector<PhysicalAsset>> gotPhysical = co_await join.take(std::move(physical));
    std::optional<FinancialAssets> gotFinancial = co_await join.take(std::move(financial));
    std::optional<NetWorth> gotNetWorth = co_await join.take(std::move(netWorth));
    std::optional<CashFlow> gotCashFlow = co_await join.take(std::move(cashFlow));

    // A newer refresh, perhaps of another month, decides what the model shows.
    if (!self || !isCurrent(generation) || request != m_accountModelRequest)
        co_return;
    if (join.failure()) {
        handle(join.failure(), m_accountState);
        co_return;
    }
    assign(m_accounts, std::move(*gotAccounts));
    assign(m_physicalAssets, std::move(*gotPhysical));
    assign(m_financialAssets, std::move(gotFinancial));
    assign(m_netWorth, std::move(gotNetWorth));
    assign(m_cashFlow, std::move(gotCashFlow));
    edit(m_accountState, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
}

} // namespace kovalt
