// SPDX-License-Identifier: MIT
// Construction, snapshots, the ledger loads and the relay probe.
#include "core/finance/FinanceStore.h"

#include "core/finance/FinanceRetry.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"
#include "core/store/InOrder.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <algorithm>
#include <iterator>
#include <set>

namespace kovalt {

struct FinanceStore::FullRefresh {
    CancelSource cancel;
    QPromise<void> ended;
};

FinanceStore::FinanceStore(const StoreContext& context, QObject* parent)
    : StoreBase(context, parent),
      m_currentMonth(clock().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM")))
{
    restoreSnapshots();
}

void FinanceStore::clearForUser()
{
    // The next user's first refresh starts afresh instead of joining this one.
    if (m_fullRefresh) {
        m_fullRefresh->cancel.cancel();
        m_fullRefresh.reset();
    }
    m_imageDownloads.cancel();
    m_imageDownloads = CancelSource();
    m_categories.clear();
    transactionsToChange().clear();
    m_ledgerCursor.reset();
    m_pendingImports.clear();
    m_settledPending.clear();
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
    // Saves of the previous user's order are not sent under the next user's token.
    m_reorderQueue.clear();
    restoreSnapshots();
}

bool FinanceStore::hasParsingDraft() const
{
    return std::any_of(m_drafts.begin(), m_drafts.end(), [](const DraftQueueItem& item) {
        return std::holds_alternative<DraftQueueItem::Parsing>(item.state);
    });
}

void FinanceStore::removeFailedDrafts()
{
    std::vector<DraftQueueItem> kept;
    for (const DraftQueueItem& item : m_drafts)
        if (!std::holds_alternative<DraftQueueItem::Failed>(item.state))
            kept.push_back(item);
    assign(m_drafts, std::move(kept));
}

// ---- full refresh -------------------------------------------------------------------------------

QCoro::Task<void> FinanceStore::refreshAll()
{
    // One whole-ledger load at a time. The one running asked moments ago, so a second caller (the
    // window coming to the front while the start-up refresh runs) waits for it; calling it off
    // and asking again would leave a large ledger never loaded under repeated calls.
    if (m_fullRefresh) {
        QFuture<void> running = m_fullRefresh->ended.future();
        co_await running;
        co_return;
    }
    QPointer<FinanceStore> self(this);
    const auto run = std::make_shared<FullRefresh>();
    run->ended.start();
    m_fullRefresh = run;
    const CancelToken cancel = run->cancel.token();
    co_await performRefreshAll(cancel);
    if (self && m_fullRefresh == run)
        m_fullRefresh.reset();
    run->ended.finish();
}

QCoro::Task<void> FinanceStore::performRefreshAll(CancelToken cancel)
{
    const Guard current = guard();
    OrvaneAPIClient* client = &api();
    // The ledger is asked for what changed since the copy in its snapshot: one still being read is
    // waited for, or the whole ledger would come again.
    if (m_restoringLedger) {
        QFuture<void> restored = m_ledgerRestored;
        co_await restored;
        if (!current || cancel.isCancelled())
            co_return;
    }
    const std::uint64_t pendingSentAt = m_pendingWrites;

    InOrder join(cancel);
    auto categories = withFinanceRetry(client, join.token(), [client](CancelToken c) { return client->financeCategories(c); });
    const QString since = m_ledgerCursor.value_or(QString());
    auto transactions = withFinanceRetry(client, join.token(), [client, since](CancelToken c) {
        return client->financeTransactionChanges(since, c);
    });
    auto pending = withFinanceRetry(client, join.token(), [client](CancelToken c) { return client->financePending(c); });
    auto accounts =
        withFinanceRetry(client, join.token(), [client](CancelToken c) { return client->financeAccounts(false, c); });
    std::optional<std::vector<FinanceCategory>> gotCategories = co_await join.take(std::move(categories));
    std::optional<TransactionChanges> gotTransactions = co_await join.take(std::move(transactions));
    std::optional<PendingListResponse> gotPending = co_await join.take(std::move(pending));
    // The ledger loads without the accounts; their failure only keeps the old list.
    std::optional<std::vector<Account>> gotAccounts = co_await join.takeOptional(std::move(accounts));

    // A refresh called off by a newer one, or by a change of user, shows nothing and probes nothing.
    if (!current || cancel.isCancelled())
        co_return;
    if (join.failure()) {
        handle(join.failure(), m_state);
        if (current && !cancel.isCancelled())
            startRelayProbe();
        co_return;
    }
    m_ledgerLoaded = LedgerLoaded{true, true, true};
    assignLedger(m_categories, std::move(*gotCategories));
    applyLedgerChanges(std::move(*gotTransactions), since);
    assignPendingImports(std::move(gotPending->items), pendingSentAt);
    // A refresh that worked also ends the banner of an earlier failure.
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
    persistTxSnapshot();
    if (gotAccounts) {
        assign(m_accounts, std::move(*gotAccounts));
        persistAcctSnapshotToCache();
    }
    releaseFreedMemory();
    startRelayProbe();
}

QCoro::Task<void> FinanceStore::refreshTransactions()
{
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    const QString since = m_ledgerCursor.value_or(QString());
    const auto load = [since](OrvaneAPIClient& client) { return client.financeTransactionChanges(since); };
    std::optional<TransactionChanges> changes = co_await fetch<TransactionChanges>(m_state, load);
    if (!changes)
        co_return;
    applyLedgerChanges(std::move(*changes), since);
    edit(m_state, [this](LoadState& s) {
        s.lastRefreshedAt = clock().now();
        s.isLoading = false;
    });
}

void FinanceStore::applyLedgerChanges(TransactionChanges changes, const QString& since)
{
    if (changes.full) {
        m_ledgerLoaded.transactions = true;
        markLedger(m_ledgerCursor != changes.cursor);
        m_ledgerCursor = std::move(changes.cursor);
        assignLedger(transactionsToChange(), std::move(changes.transactions));
        return;
    }
    // Changes count only on the copy they were asked for: a load that ended first, or another
    // user's rows, are not that copy.
    if (m_ledgerCursor.value_or(QString()) != since || since.isEmpty())
        return;
    m_ledgerLoaded.transactions = true;
    markLedger(m_ledgerCursor != changes.cursor);
    m_ledgerCursor = std::move(changes.cursor);
    editLedger(transactionsToChange(), [&](std::vector<Transaction>& rows) { return mergeLedgerChanges(rows, changes); });
}

bool FinanceStore::mergeLedgerChanges(std::vector<Transaction>& rows, TransactionChanges& changes)
{
    const auto newerFirst = [](const Transaction& row, std::int64_t id) { return row.id > id; };
    bool changed = false;
    std::set<std::int64_t> gone(changes.deleted.begin(), changes.deleted.end());
    std::vector<Transaction> added;
    for (Transaction& row : changes.transactions) {
        const auto at = std::lower_bound(rows.begin(), rows.end(), row.id, newerFirst);
        if (at == rows.end() || at->id != row.id) {
            added.push_back(std::move(row));
        } else if (!(*at == row)) {
            *at = std::move(row);
            changed = true;
        }
    }
    if (!gone.empty())
        changed = std::erase_if(rows, [&](const Transaction& row) { return gone.contains(row.id); }) > 0 || changed;
    if (added.empty())
        return changed;
    // Both lists are newest first: one pass puts the new rows in their places.
    std::vector<Transaction> merged;
    merged.reserve(rows.size() + added.size());
    std::merge(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()), std::back_inserter(merged),
               [](const Transaction& a, const Transaction& b) { return a.id > b.id; });
    rows = std::move(merged);
    return true;
}

QCoro::Task<void> FinanceStore::refreshPending(bool quiet)
{
    OrvaneAPIClient* client = &api();
    if (!quiet)
        edit(m_state, [](LoadState& s) { s.isLoading = true; });
    const std::uint64_t sentAt = m_pendingWrites;
    const auto load = [client] { return client->financePending(); };
    auto request = client->withRetry(kFinanceReadAttempts, load);
    Settled<PendingListResponse> reply = co_await send(std::move(request), m_state);
    if (!reply.current())
        co_return;
    if (reply) {
        m_ledgerLoaded.pendingImports = true;
        assignPendingImports(std::move(reply->items), sentAt);
    }
    // A list that loaded ends the message of the failure before it, as a full refresh does.
    const bool clears = reply && m_state.errorMessage;
    if (clears || !quiet) {
        edit(m_state, [clears, quiet](LoadState& s) {
            if (clears)
                s.errorMessage.reset();
            if (!quiet)
                s.isLoading = false;
        });
    }
}

void FinanceStore::settlePending(std::int64_t id)
{
    m_settledPending[id] = ++m_pendingWrites;
    editLedger(m_pendingImports, [&](auto& list) { return !takeOutRows(list, id).empty(); });
}

void FinanceStore::assignPendingImports(std::vector<PendingImport> rows, std::uint64_t sentAt)
{
    // A list the backend answered before a confirm or skip of ours went through may still hold the row.
    std::erase_if(rows, [&](const PendingImport& row) {
        const auto settled = m_settledPending.find(row.id);
        return settled != m_settledPending.end() && settled->second > sentAt;
    });
    assignLedger(m_pendingImports, std::move(rows));
}

// ---- relay probe -------------------------------------------------------------------------------

void FinanceStore::startRelayProbe()
{
    // Not part of the refresh: a newer refresh does not call it off.
    detach(checkRelayHealth(), "[FinanceStore] relay probe");
}

QCoro::Task<void> FinanceStore::checkRelayHealth()
{
    QPointer<FinanceStore> self(this);
    const std::shared_ptr<FinanceRelay> relay = m_relay;
    bool healthy = false;
    if (relay)
        healthy = co_await relay->health();
    if (!self)
        co_return;
    assign(m_relayHealthy, std::optional<bool>(healthy));
    assign(m_relayLastChecked, std::optional<QDateTime>(clock().now()));
}

// ---- reports -----------------------------------------------------------------------------------

QCoro::Task<void> FinanceStore::refreshReports(std::optional<QString> month)
{
    const Guard current = guard();
    OrvaneAPIClient* client = &api();
    const QString target = month.value_or(m_currentMonth);
    assign(m_currentMonth, target);

    InOrder join;
    auto summary = client->financeSummary(target, join.token());
    auto trend = client->financeTrend(QStringLiteral("month"), target, join.token());
    auto months = client->financeMonths(join.token());
    std::optional<AnyDict> gotSummary = co_await join.take(std::move(summary));
    std::optional<AnyDict> gotTrend = co_await join.take(std::move(trend));
    std::optional<std::vector<QString>> gotMonths = co_await join.take(std::move(months));
    if (!current)
        co_return;
    if (join.failure()) {
        handle(join.failure(), m_state);
        co_return;
    }
    assign(m_summary, std::move(*gotSummary));
    assign(m_trend, std::move(*gotTrend));
    assign(m_availableMonths, std::move(*gotMonths));
}

std::optional<FinanceCategory> FinanceStore::category(const std::optional<QString>& name) const
{
    if (!name)
        return std::nullopt;
    for (const FinanceCategory& c : m_categories)
        if (c.name == *name)
            return c;
    return std::nullopt;
}

namespace {

int digits(const QString& text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The calendar day of a row: the two exact forms directly, anything else as parseFinanceDate reads it.
QDate dayOf(const QString& text)
{
    if (text.size() == 10) {
        if (text[2] == QLatin1Char('/') && text[5] == QLatin1Char('/')) {
            const QDate d(digits(text, 6, 4), digits(text, 3, 2), digits(text, 0, 2));
            if (d.isValid() && digits(text, 6, 4) >= 0 && digits(text, 3, 2) >= 0 && digits(text, 0, 2) >= 0)
                return d;
        } else if (text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
            const QDate d(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
            if (d.isValid() && digits(text, 0, 4) >= 0 && digits(text, 5, 2) >= 0 && digits(text, 8, 2) >= 0)
                return d;
        }
    }
    // The start of the row's day in the device zone is on that same calendar day.
    const std::optional<QDateTime> day = parseFinanceDate(text);
    return day ? day->date() : QDate();
}

} // namespace

std::vector<Transaction> FinanceStore::thisMonthTransactions() const
{
    const QDate today = clock().now().toLocalTime().date();
    std::vector<Transaction> rows;
    for (const Transaction& t : m_transactions) {
        const QDate d = dayOf(t.date);
        if (d.isValid() && d.year() == today.year() && d.month() == today.month())
            rows.push_back(t);
    }
    return rows;
}

} // namespace kovalt
