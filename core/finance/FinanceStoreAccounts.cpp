// SPDX-License-Identifier: MIT
// The account model: its loads, the account order, account and asset operations.
#include "core/finance/FinanceStore.h"

#include "core/finance/FinanceRetry.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/finance/Discard.h"
#include "core/store/Detach.h"
#include "core/store/InOrder.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace kovalt {

namespace {

//! The reported failure of a reorder save: its text is what the accounts screen shows.
class ReorderSaveFailed : public std::runtime_error {
public:
    ReorderSaveFailed() : std::runtime_error("排序保存失败") {}
};

} // namespace

// ---- loads -------------------------------------------------------------------------------------

QCoro::Task<void> FinanceStore::refreshAccountModel(QString month, bool /*quiet*/)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    const std::uint64_t request = ++m_accountModelRequest;
    OrvaneAPIClient* client = &api();

    InOrder join;
    auto accounts =
        withFinanceRetry(client, join.token(), [client](CancelToken c) { return client->financeAccounts(false, c); });
    auto physical = withFinanceRetry(client, join.token(), [client](CancelToken c) {
        return client->financePhysicalAssets(false, true, c);
    });
    auto financial =
        withFinanceRetry(client, join.token(), [client](CancelToken c) { return client->financeFinancialAssets(c); });
    auto netWorth = withFinanceRetry(client, join.token(), [client](CancelToken c) { return client->financeNetWorth(c); });
    auto cashFlow = withFinanceRetry(client, join.token(),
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
        handleAccountError(join.failure());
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
    persistAcctSnapshotToCache();
}

QCoro::Task<void> FinanceStore::reloadAccountsOnly()
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    try {
        const auto load = [client] { return client->financeAccounts(false); };
        std::vector<Account> list = co_await client->withRetry(kFinanceReadAttempts, load);
        if (!self || !isCurrent(generation))
            co_return;
        assign(m_accounts, std::move(list));
        edit(m_accountState, [this](LoadState& s) {
            s.errorMessage.reset();
            s.lastRefreshedAt = clock().now();
        });
        persistAcctSnapshotToCache();
    } catch (...) {
        if (self && isCurrent(generation))
            handleAccountError(std::current_exception());
    }
}

QCoro::Task<void> FinanceStore::reloadAccountModelQuietly()
{
    const QString month = m_cashFlow ? m_cashFlow->month : m_currentMonth;
    co_await refreshAccountModel(month, true);
}

void FinanceStore::sortAccounts(std::vector<Account>& accounts)
{
    std::stable_sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
        if (a.sort_order != b.sort_order)
            return a.sort_order < b.sort_order;
        return a.id < b.id;
    });
}

std::vector<Account> FinanceStore::accountsInOrder(const QString& owner) const
{
    std::vector<Account> list;
    for (const Account& a : m_accounts)
        if (a.owner == owner)
            list.push_back(a);
    sortAccounts(list);
    return list;
}

// ---- account operations --------------------------------------------------------------------------

QCoro::Task<bool> FinanceStore::createAccount(CreateAccountRequest request)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    try {
        CreatedResponse created = co_await client->financeCreateAccount(request);
        Q_UNUSED(created);
    } catch (...) {
        if (self && isCurrent(generation))
            handleAccountError(std::current_exception());
        co_return false;
    }
    if (self && isCurrent(generation))
        detach(reloadAccountsOnly(), "[FinanceStore] accounts after a new account");
    co_return true;
}

QCoro::Task<void> FinanceStore::sendAccountChange(QCoro::Task<void> send, std::uint64_t generation)
{
    QPointer<FinanceStore> self(this);
    bool failed = false;
    try {
        co_await std::move(send);
    } catch (...) {
        failed = true;
        if (self && isCurrent(generation))
            handleAccountError(std::current_exception());
    }
    if (!self || !isCurrent(generation))
        co_return;
    // Either way the backend's version replaces the local change.
    if (failed)
        co_await reloadAccountModelQuietly();
    else
        co_await reloadAccountsOnly();
}

bool FinanceStore::updateAccount(std::int64_t id, UpdateAccountRequest request)
{
    const auto it = std::find_if(m_accounts.begin(), m_accounts.end(), [id](const Account& a) { return a.id == id; });
    if (it != m_accounts.end()) {
        Account next = *it;
        next.name = request.name.value_or(next.name);
        next.kind = request.kind.value_or(next.kind);
        next.currency = request.currency.value_or(next.currency);
        next.owner = request.owner.value_or(next.owner);
        next.icon = request.icon.value_or(next.icon);
        next.color = request.color.value_or(next.color);
        next.capture_hint = request.capture_hint.value_or(next.capture_hint);
        next.sort_order = request.sort_order.value_or(next.sort_order);
        if (!(next == *it)) {
            *it = std::move(next);
            emit changed();
        }
        persistAcctSnapshotToCache();
    }
    detach(sendAccountChange(discardValue(api().financeUpdateAccount(id, std::move(request))), user().generation),
           "[FinanceStore] account update");
    return true;
}

bool FinanceStore::deleteAccount(std::int64_t id)
{
    std::vector<Account> kept;
    for (const Account& a : m_accounts)
        if (a.id != id)
            kept.push_back(a);
    assign(m_accounts, std::move(kept));
    persistAcctSnapshotToCache();
    detach(sendAccountChange(discardValue(api().financeDeleteAccount(id)), user().generation),
           "[FinanceStore] account delete");
    return true;
}

void FinanceStore::reorderAccounts(const QString& owner, const std::set<int>& from, int to)
{
    const std::vector<Account> list = accountsInOrder(owner);
    if (list.empty())
        return;
    std::vector<Account> moving;
    std::vector<Account> remaining;
    int movedBefore = 0;
    for (int i = 0; i < int(list.size()); ++i) {
        // Positions outside the list are not rows of it.
        if (from.count(i)) {
            moving.push_back(list[std::size_t(i)]);
            if (i < to)
                ++movedBefore;
        } else {
            remaining.push_back(list[std::size_t(i)]);
        }
    }
    const int at = std::clamp(to - movedBefore, 0, int(remaining.size()));
    remaining.insert(remaining.begin() + at, moving.begin(), moving.end());

    std::vector<std::pair<std::int64_t, std::int64_t>> saves;
    std::map<std::int64_t, std::int64_t> newOrder;
    for (std::size_t i = 0; i < remaining.size(); ++i) {
        const std::int64_t value = std::int64_t(i + 1) * 10;
        newOrder[remaining[i].id] = value;
        if (remaining[i].sort_order != value)
            saves.emplace_back(remaining[i].id, value);
    }
    edit(m_accounts, [&](std::vector<Account>& accounts) {
        for (Account& a : accounts)
            if (a.owner == owner && newOrder.count(a.id))
                a.sort_order = newOrder[a.id];
    });
    persistAcctSnapshotToCache();
    if (saves.empty())
        return;
    m_reorderQueue.push_back(std::move(saves));
    if (!m_savingReorders)
        detach(saveReorders(), "[FinanceStore] account order");
}

QCoro::Task<void> FinanceStore::saveReorders()
{
    // One reorder at a time, so two drags never interleave their saves.
    QPointer<FinanceStore> self(this);
    m_savingReorders = true;
    while (self && !m_reorderQueue.empty()) {
        const std::vector<std::pair<std::int64_t, std::int64_t>> saves = std::move(m_reorderQueue.front());
        m_reorderQueue.pop_front();
        const std::uint64_t generation = user().generation;
        OrvaneAPIClient* client = &api();
        bool failed = false;
        for (const auto& [id, value] : saves) {
            UpdateAccountRequest body;
            body.sort_order = value;
            try {
                CreatedResponse saved = co_await client->financeUpdateAccount(id, body);
                Q_UNUSED(saved);
            } catch (...) {
                failed = true;
            }
            if (failed || !self || !isCurrent(generation))
                break;
        }
        if (!self)
            co_return;
        if (failed && isCurrent(generation)) {
            handleAccountError(std::make_exception_ptr(ReorderSaveFailed()));
            if (self && isCurrent(generation))
                co_await reloadAccountModelQuietly();
        }
    }
    if (self)
        m_savingReorders = false;
}

QCoro::Task<bool> FinanceStore::reportBalance(std::int64_t accountID, ReportBalanceRequest request)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    try {
        CreatedResponse created = co_await client->financeReportBalance(accountID, request);
        Q_UNUSED(created);
    } catch (...) {
        if (self && isCurrent(generation))
            handleAccountError(std::current_exception());
        co_return false;
    }
    if (self && isCurrent(generation))
        co_await reloadAccountModelQuietly();
    co_return true;
}

QCoro::Task<std::vector<BalanceSnapshot>> FinanceStore::snapshots(std::int64_t accountID)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    try {
        const auto load = [client, accountID] { return client->financeAccountSnapshots(accountID); };
        std::vector<BalanceSnapshot> list = co_await client->withRetry(kFinanceReadAttempts, load);
        co_return list;
    } catch (...) {
        if (self && isCurrent(generation))
            handleAccountError(std::current_exception());
    }
    co_return std::vector<BalanceSnapshot>{};
}

QCoro::Task<bool> FinanceStore::settleAccount(std::int64_t id, double gapAmount, QString currency, QString note)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    SettleRequest request;
    request.gap_amount = gapAmount;
    request.currency = currency;
    request.note = note;
    try {
        SettleResponse settled = co_await client->financeSettleAccount(id, request);
        Q_UNUSED(settled);
    } catch (...) {
        if (self && isCurrent(generation))
            handleAccountError(std::current_exception());
        co_return false;
    }
    if (self && isCurrent(generation))
        co_await reloadAccountModelQuietly();
    if (self && isCurrent(generation))
        co_await refreshTransactions();
    co_return true;
}

QCoro::Task<bool> FinanceStore::gapToReview(std::int64_t accountID, double gapAmount, QString currency,
                                            std::optional<std::int64_t> baselineID, QString note)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    GapToReviewRequest request;
    request.gap_amount = gapAmount;
    request.currency = currency;
    request.baseline_id = baselineID;
    request.note = note;
    try {
        GapToReviewResponse sent = co_await client->financeGapToReview(accountID, request);
        Q_UNUSED(sent);
    } catch (...) {
        if (self && isCurrent(generation))
            handleAccountError(std::current_exception());
        co_return false;
    }
    if (self && isCurrent(generation))
        co_await reloadAccountModelQuietly();
    if (self && isCurrent(generation))
        co_await refreshPending(false);
    co_return true;
}

QCoro::Task<std::pair<bool, std::optional<std::int64_t>>> FinanceStore::resolveGap(std::int64_t pendingID,
                                                                                   QString action)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    ResolveGapRequest request;
    request.action = action;
    std::optional<std::int64_t> redirect;
    try {
        ResolveGapResponse resolved = co_await client->financeResolveGap(pendingID, request);
        redirect = resolved.redirect_account_id;
    } catch (...) {
        if (self && isCurrent(generation))
            handleAccountError(std::current_exception());
        co_return std::pair<bool, std::optional<std::int64_t>>{false, std::nullopt};
    }
    if (self && isCurrent(generation))
        co_await reloadAccountModelQuietly();
    if (self && isCurrent(generation))
        co_await refreshPending(false);
    co_return std::pair<bool, std::optional<std::int64_t>>{true, redirect};
}

// ---- assets ------------------------------------------------------------------------------------

QCoro::Task<bool> FinanceStore::assetChange(QCoro::Task<void> send)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    try {
        co_await std::move(send);
    } catch (...) {
        if (self && isCurrent(generation))
            handleAccountError(std::current_exception());
        co_return false;
    }
    if (self && isCurrent(generation))
        co_await reloadAccountModelQuietly();
    co_return true;
}

QCoro::Task<bool> FinanceStore::createPhysicalAsset(CreatePhysicalAssetRequest request)
{
    QCoro::Task<void> send = discardValue(api().financeCreatePhysicalAsset(std::move(request)));
    const bool ok = co_await assetChange(std::move(send));
    co_return ok;
}

QCoro::Task<bool> FinanceStore::updatePhysicalAsset(std::int64_t id, UpdatePhysicalAssetRequest request)
{
    QCoro::Task<void> send = discardValue(api().financeUpdatePhysicalAsset(id, std::move(request)));
    const bool ok = co_await assetChange(std::move(send));
    co_return ok;
}

QCoro::Task<bool> FinanceStore::archivePhysicalAsset(std::int64_t id)
{
    QCoro::Task<void> send = discardValue(api().financeArchivePhysicalAsset(id));
    const bool ok = co_await assetChange(std::move(send));
    co_return ok;
}

QCoro::Task<bool> FinanceStore::addAssetImage(std::int64_t assetID, QByteArray data, QString fileName, QString mimeType,
                                              QString kind)
{
    QCoro::Task<void> send = discardValue(
        api().financeAddAssetImage(assetID, std::move(data), std::move(fileName), std::move(mimeType), std::move(kind)));
    const bool ok = co_await assetChange(std::move(send));
    co_return ok;
}

QCoro::Task<bool> FinanceStore::deleteAssetImage(std::int64_t assetID, std::int64_t imageID)
{
    QCoro::Task<void> send = discardValue(api().financeDeleteAssetImage(assetID, imageID));
    const bool ok = co_await assetChange(std::move(send));
    co_return ok;
}

QCoro::Task<bool> FinanceStore::setFinancialAssets(FinancialAssetsRequest request)
{
    QCoro::Task<void> send = discardValue(api().financeSetFinancialAssets(std::move(request)));
    const bool ok = co_await assetChange(std::move(send));
    co_return ok;
}

} // namespace kovalt
