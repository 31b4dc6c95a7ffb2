// SPDX-License-Identifier: MIT
// The account model: its loads, the account order, account and asset operations.
#include "core/finance/FinanceStore.h"

#include "core/finance/FinanceRetry.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"
#include "core/store/InOrder.h"

#include <QPointer>

#include <algorithm>

namespace kovalt {

namespace {

//! What the accounts screen shows for any failed reorder save.
const QString kReorderSaveFailed = QStringLiteral("排序保存失败");

} // namespace

// ---- loads -------------------------------------------------------------------------------------

QCoro::Task<void> FinanceStore::refreshAccountModel(QString month, bool /*quiet*/)
{
    // Taken before the first suspension, so the check after the awaits compares with the state at
    // the time of the call.
    const Guard current = guard();
    // Overlapping calls are told apart by number. If call 4 is still waiting when call 5 starts,
    // the counter reads 5, so call 4 returns without writing even if its answers arrive last.
    const std::uint64_t request = ++m_accountModelRequest;
    OrvaneAPIClient* client = &api();

    // The five reads are created before the first one is awaited, so none has to wait for another
    // to finish. They share this join's token, and its failure() covers them together.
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
    // The results stay in optionals until failure() has been ruled out below; dereferencing one
    // earlier could read an empty value.
    std::optional<std::vector<Account>> gotAccounts = co_await join.take(std::move(accounts));
    std::optional<std::vector<PhysicalAsset>> gotPhysical = co_await join.take(std::move(physical));
    std::optional<FinancialAssets> gotFinancial = co_await join.take(std::move(financial));
    std::optional<NetWorth> gotNetWorth = co_await join.take(std::move(netWorth));
    std::optional<CashFlow> gotCashFlow = co_await join.take(std::move(cashFlow));

    // A newer refresh, perhaps of another month, decides what the model shows.
    if (!current || request != m_accountModelRequest)
        co_return;
    // Nothing has been assigned yet, so one failed read out of five leaves the earlier model whole
    // instead of half replaced. An outdated call has already returned, so its error is not
    // reported.
    if (join.failure()) {
        handleAccountError(join.failure());
        co_return;
    }
    assign(m_accounts, std::move(*gotAccounts));
    assign(m_physicalAssets, std::move(*gotPhysical));
    assign(m_financialAssets, std::move(gotFinancial));
    assign(m_netWorth, std::move(gotNetWorth));
    assign(m_cashFlow, std::move(gotCashFlow));
    // The old error is cleared and the time moved on only here, after all five parts have arrived.
    edit(m_accountState, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
    // Has to follow the assignments, so that the cached snapshot holds the new values.
    persistAcctSnapshotToCache();
}

QCoro::Task<void> FinanceStore::reloadAccountsOnly()
{
    // Fetches the account list alone and leaves assets, net worth and cash flow as they were. A
    // failure is recorded through send against m_accountState and the old list stays.
    OrvaneAPIClient* client = &api();
    const auto load = [client] { return client->financeAccounts(false); };
    auto request = client->withRetry(kFinanceReadAttempts, load);
    Settled<std::vector<Account>> list = co_await send(std::move(request), m_accountState);
    if (!list)
        co_return;
    assign(m_accounts, std::move(*list));
    edit(m_accountState, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
    persistAcctSnapshotToCache();
}

QCoro::Task<void> FinanceStore::reloadAccountModelQuietly()
{
    // Keeps the month of the loaded cash flow, so a reload after a write does not switch the
    // screen to another month. m_currentMonth serves only while no cash flow is loaded.
    const QString month = m_cashFlow ? m_cashFlow->month : m_currentMonth;
    co_await refreshAccountModel(month, true);
}

void FinanceStore::sortAccounts(std::vector<Account>& accounts)
{
    // The id breaks ties, so accounts with equal sort_order come out the same way each time. With
    // (order 10, id 7), (order 10, id 3) and (order 5, id 9) the result is ids 9, 3, 7.
    std::stable_sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
        if (a.sort_order != b.sort_order)
            return a.sort_order < b.sort_order;
        return a.id < b.id;
    });
}

std::vector<Account> FinanceStore::accountsInOrder(const QString& owner) const
{
    // Sorts a copy, so m_accounts keeps its own sequence. An owner without accounts gets an empty
    // list.
    std::vector<Account> list;
    for (const Account& a : m_accounts)
        if (a.owner == owner)
            list.push_back(a);
    sortAccounts(list);
    return list;
}

// ---- account operations --------------------------------------------------------------------------

QCoro::Task<StoreReply<CreatedResponse>> FinanceStore::createAccount(CreateAccountRequest request)
{
    // No row is added locally; the new account shows up through the reload. That reload is
    // detached, so the caller has its reply without waiting for the list.
    auto create = api().financeCreateAccount(request);
    StoreReply<CreatedResponse> created = co_await write(std::move(create), m_accountState);
    if (created.value)
        detach(reloadAccountsOnly(), "[FinanceStore] accounts after a new account");
    co_return created;
}

QCoro::Task<void> FinanceStore::sendAccountChange(QCoro::Task<CreatedResponse> request, Undo undo,
                                                  UnsavedEntry ifRefused)
{
    // Common tail of an account update and delete, whose local change is already in the model.
    // Success is followed by the short list reload, a refusal by the full one.
    Settled<CreatedResponse> sent = co_await send(std::move(request), m_accountState, std::move(undo));
    // An answer that is no longer current ends here, with no unsaved entry kept and no reload
    // started.
    if (!sent.current())
        co_return;
    // Called after success as well as refusal; the outcome is passed along so that keepUnsaved can
    // tell them apart.
    keepUnsaved(std::move(ifRefused), sent);
    // Either way the backend's version replaces the local change.
    if (sent)
        co_await reloadAccountsOnly();
    else
        co_await reloadAccountModelQuietly();
}

bool FinanceStore::updateAccount(std::int64_t id, UpdateAccountRequest request, UnsavedEntry ifRefused)
{
    // Changes the local row first and sends the request in the background, so true comes back
    // before the backend has answered. An id not found in m_accounts is still sent, with an empty
    // undo.
    Undo undo;
    const auto it = std::find_if(m_accounts.begin(), m_accounts.end(), [id](const Account& a) { return a.id == id; });
    if (it != m_accounts.end()) {
        // A field absent from the request keeps its present value. A request with only a name
        // changes the name and leaves currency, owner and the rest alone.
        Account next = *it;
        next.name = request.name.value_or(next.name);
        next.kind = request.kind.value_or(next.kind);
        next.currency = request.currency.value_or(next.currency);
        next.owner = request.owner.value_or(next.owner);
        next.icon = request.icon.value_or(next.icon);
        next.color = request.color.value_or(next.color);
        next.capture_hint = request.capture_hint.value_or(next.capture_hint);
        next.sort_order = request.sort_order.value_or(next.sort_order);
        // The reload after a refusal drops the change too, but it may fail as the write did.
        undo = [this, before = *it, after = next] {
            // Works from copies of both row versions instead of the iterator, because a reload may
            // have replaced the vector by the time this runs. The cache is rewritten only if the
            // revert changed something.
            if (editIfChanged(m_accounts, [&](auto& accounts) { return revertRow(accounts, before, after); }))
                persistAcctSnapshotToCache();
        };
        // The undo has to be built before this point, since the move empties next. The row is
        // written directly, not through edit, so the signal is emitted by hand, and only for a
        // real difference.
        if (!(next == *it)) {
            *it = std::move(next);
            emit changed();
        }
        persistAcctSnapshotToCache();
    }
    // The request is moved away here, so its fields must be read before this line.
    detach(sendAccountChange(api().financeUpdateAccount(id, std::move(request)), std::move(undo), std::move(ifRefused)),
           "[FinanceStore] account update");
    return true;
}

bool FinanceStore::deleteAccount(std::int64_t id)
{
    // The row leaves the model before the backend confirms. No undo is passed: after a refusal the
    // full reload brings the account back.
    std::vector<Account> kept;
    for (const Account& a : m_accounts)
        if (a.id != id)
            kept.push_back(a);
    assign(m_accounts, std::move(kept));
    persistAcctSnapshotToCache();
    detach(sendAccountChange(api().financeDeleteAccount(id)), "[FinanceStore] account delete");
    return true;
}

void FinanceStore::reorderAccounts(const QString& owner, const std::set<int>& from, int to)
{
    // The positions in from and to count rows of this sorted list for one owner, not of
    // m_accounts.
    const std::vector<Account> list = accountsInOrder(owner);
    if (list.empty())
        return;
    std::vector<Account> moving;
    std::vector<Account> remaining;
    // Counts the moved rows that stood before the target, because taking them out shifts the
    // target left. For A B C D with from {0} and to 3, the remaining rows are B C D, movedBefore
    // is 1, and A goes in at 2: B C A D.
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
    // A target past either end is pulled to the nearest one: with three remaining rows, -1 becomes
    // 0 and 99 becomes 3. Moving every row leaves the range 0 to 0.
    const int at = std::clamp(to - movedBefore, 0, int(remaining.size()));
    remaining.insert(remaining.begin() + at, moving.begin(), moving.end());

    // newOrder holds a number for each row of the owner, while saves holds only those whose number
    // changes and so need a request.
    std::vector<std::pair<std::int64_t, std::int64_t>> saves;
    std::map<std::int64_t, std::int64_t> newOrder;
    for (std::size_t i = 0; i < remaining.size(); ++i) {
        // Numbers run 10, 20, 30. If A B C D had 10 to 40 and became B C A D, then B gets 10, C 20
        // and A 30, while D keeps 40, which makes three saves.
        const std::int64_t value = std::int64_t(i + 1) * 10;
        newOrder[remaining[i].id] = value;
        if (remaining[i].sort_order != value)
            saves.emplace_back(remaining[i].id, value);
    }
    // The list above was a copy, so the new numbers are written back to m_accounts by id. This
    // happens before any save, so the screen shows the new order at once.
    edit(m_accounts, [&](std::vector<Account>& accounts) {
        for (Account& a : accounts)
            if (a.owner == owner && newOrder.count(a.id))
                a.sort_order = newOrder[a.id];
    });
    persistAcctSnapshotToCache();
    // Empty only when each row already has its number. Dropping a row where it was can still
    // renumber rows that were not at multiples of ten.
    if (saves.empty())
        return;
    // Queued before the flag is tested: a running saveReorders finds the batch on its next pass,
    // and otherwise one is started.
    m_reorderQueue.push_back(std::move(saves));
    if (!m_savingReorders)
        detach(saveReorders(), "[FinanceStore] account order");
}

QCoro::Task<void> FinanceStore::saveReorders()
{
    // One reorder at a time, so two drags never interleave their saves.
    QPointer<FinanceStore> self(this);
    // Set before the first suspension. A QCoro task runs at once up to that point, so a second
    // reorder already sees the flag and does not start another loop.
    m_savingReorders = true;
    // self turns null when the store is destroyed during an await, so it must be tested before the
    // queue, which is a member.
    while (self && !m_reorderQueue.empty()) {
        // Moved into this coroutine's frame, because reorderAccounts may append to the queue while
        // a save is awaited.
        const std::vector<std::pair<std::int64_t, std::int64_t>> saves = std::move(m_reorderQueue.front());
        m_reorderQueue.pop_front();
        OrvaneAPIClient* client = &api();
        std::optional<Settled<CreatedResponse>> failed;
        for (const auto& [id, value] : saves) {
            // Carries sort_order only, so the request names no other field of the account.
            UpdateAccountRequest body;
            body.sort_order = value;
            auto request = client->financeUpdateAccount(id, body);
            Settled<CreatedResponse> saved = co_await settle(std::move(request));
            if (!saved) {
                // The first failure ends the batch. If the second of three saves is refused, the
                // first stays saved and the third is not sent; the reload then fetches what the
                // backend holds.
                failed = std::move(saved);
                break;
            }
        }
        // A finished batch and an outdated answer both go back to the loop condition, which tests
        // self before any member is used.
        if (!failed || !failed->current())
            continue;
        // The client's own error is dropped: the screen says only that the order was not saved
        // (the reload that follows reports a refused token).
        edit(m_accountState, [](LoadState& s) { s.errorMessage = kReorderSaveFailed; });
        // Awaited with the flag still set, so the next queued batch starts only after this reload.
        co_await reloadAccountModelQuietly();
    }
    // There is no suspension between the last look at the queue and this line, so no reorder can
    // slip in unseen.
    if (self)
        m_savingReorders = false;
}

QCoro::Task<StoreReply<CreatedResponse>> FinanceStore::reportBalance(std::int64_t accountID,
                                                                     ReportBalanceRequest request)
{
    // Reloads the full model after success, since the net worth and cash flow are read separately
    // from the account list. The caller resumes once that reload has ended.
    auto balance = api().financeReportBalance(accountID, request);
    StoreReply<CreatedResponse> reported = co_await write(std::move(balance), m_accountState);
    if (reported.value)
        co_await reloadAccountModelQuietly();
    co_return reported;
}

QCoro::Task<StoreReply<std::vector<BalanceSnapshot>>> FinanceStore::snapshots(std::int64_t accountID)
{
    // The snapshots go to the caller and are not stored in the model. As a read this may be
    // repeated, so it goes through withRetry, unlike the changes around it.
    OrvaneAPIClient* client = &api();
    const auto load = [client, accountID] { return client->financeAccountSnapshots(accountID); };
    auto request = client->withRetry(kFinanceReadAttempts, load);
    co_return co_await write(std::move(request), m_accountState);
}

QCoro::Task<StoreReply<SettleResponse>> FinanceStore::settleAccount(std::int64_t id, double gapAmount,
                                                                    QString currency, QString note)
{
    SettleRequest request;
    request.gap_amount = gapAmount;
    request.currency = currency;
    request.note = note;
    auto settleGap = api().financeSettleAccount(id, request);
    StoreReply<SettleResponse> settled = co_await write(std::move(settleGap), m_accountState);
    if (settled.value) {
        // Guards the second reload: the first one suspends, and transactions are refreshed only if
        // the guard still holds afterwards. The reply is returned in either case.
        const Guard current = guard();
        co_await reloadAccountModelQuietly();
        if (current)
            co_await refreshTransactions();
    }
    co_return settled;
}

QCoro::Task<StoreReply<GapToReviewResponse>> FinanceStore::gapToReview(std::int64_t accountID, double gapAmount,
                                                                       QString currency,
                                                                       std::optional<std::int64_t> baselineID,
                                                                       QString note)
{
    // baselineID may be empty and is passed on that way. Success reloads the account model and
    // then the pending list.
    GapToReviewRequest request;
    request.gap_amount = gapAmount;
    request.currency = currency;
    request.baseline_id = baselineID;
    request.note = note;
    auto review = api().financeGapToReview(accountID, request);
    StoreReply<GapToReviewResponse> sent = co_await write(std::move(review), m_accountState);
    if (sent.value)
        co_await reloadThenPending();
    co_return sent;
}

QCoro::Task<StoreReply<ResolveGapResponse>> FinanceStore::resolveGap(std::int64_t pendingID, QString action)
{
    // Ends with the same two reloads as gapToReview, and skips both if the write failed.
    ResolveGapRequest request;
    request.action = action;
    auto resolve = api().financeResolveGap(pendingID, request);
    StoreReply<ResolveGapResponse> resolved = co_await write(std::move(resolve), m_accountState);
    if (resolved.value)
        co_await reloadThenPending();
    co_return resolved;
}

QCoro::Task<void> FinanceStore::reloadThenPending()
{
    // The guard is taken before the reload suspends, so the pending list is not refreshed for a
    // state that has since ended.
    const Guard current = guard();
    co_await reloadAccountModelQuietly();
    if (current)
        co_await refreshPending(false);
}

// ---- assets ------------------------------------------------------------------------------------

template <class T>
QCoro::Task<StoreReply<T>> FinanceStore::assetChange(QCoro::Task<T> request)
{
    // Takes a request its caller has already made, whereas askAssetChange takes a callable and
    // leaves the call to ask. Both reload the model only after success.
    StoreReply<T> changed = co_await write(std::move(request), m_accountState);
    if (changed.value)
        co_await reloadAccountModelQuietly();
    co_return changed;
}

template <class F>
QCoro::Task<StoreReply<CreatedResponse>> FinanceStore::askAssetChange(F operation)
{
    auto asking = ask<CreatedResponse>(std::move(operation));
    StoreReply<CreatedResponse> reply = co_await std::move(asking);
    if (reply.value)
        co_await reloadAccountModelQuietly();
    co_return reply;
}

QCoro::Task<StoreReply<CreatedResponse>> FinanceStore::createPhysicalAsset(CreatePhysicalAssetRequest request)
{
    // The request is moved into the lambda because this function returns before the task is done.
    // The lambda only reads it, so the operation can be called more than once.
    return askAssetChange([request = std::move(request)](OrvaneAPIClient& client) {
        return client.financeCreatePhysicalAsset(request);
    });
}

QCoro::Task<StoreReply<CreatedResponse>> FinanceStore::updatePhysicalAsset(std::int64_t id,
                                                                           UpdatePhysicalAssetRequest request)
{
    // id and request are captured by value, as a reference to a parameter would dangle after the
    // return.
    return askAssetChange([id, request = std::move(request)](OrvaneAPIClient& client) {
        return client.financeUpdatePhysicalAsset(id, request);
    });
}

QCoro::Task<StoreReply<CreatedResponse>> FinanceStore::archivePhysicalAsset(std::int64_t id)
{
    return askAssetChange([id](OrvaneAPIClient& client) { return client.financeArchivePhysicalAsset(id); });
}

QCoro::Task<StoreReply<AssetImage>> FinanceStore::addAssetImage(std::int64_t assetID, QByteArray data,
                                                                 QString fileName, QString mimeType, QString kind)
{
    // The image bytes and strings are moved into this one request, so it could not be built a
    // second time from the same arguments.
    auto request = api().financeAddAssetImage(assetID, std::move(data), std::move(fileName), std::move(mimeType),
                                              std::move(kind));
    co_return co_await assetChange(std::move(request));
}

QCoro::Task<StoreReply<CreatedResponse>> FinanceStore::deleteAssetImage(std::int64_t assetID, std::int64_t imageID)
{
    auto request = api().financeDeleteAssetImage(assetID, imageID);
    co_return co_await assetChange(std::move(request));
}

QCoro::Task<StoreReply<CreatedResponse>> FinanceStore::setFinancialAssets(FinancialAssetsRequest request)
{
    return askAssetChange([request = std::move(request)](OrvaneAPIClient& client) {
        return client.financeSetFinancialAssets(request);
    });
}

const QUrl& FinanceStore::imageBase() const
{
    return api().baseURL();
}

QCoro::Task<StoreReply<QByteArray>> FinanceStore::assetImage(QUrl url)
{
    // A refusal counts against the sign-in only if the client sends its token to this address. An
    // image host that gets no token says nothing about the session, so its failure is only shown.
    const OnAuthFailure onAuth = api().sendsTokenTo(url) ? OnAuthFailure::SignOut : OnAuthFailure::ShowOnly;
    // Comes from the store's shared m_imageDownloads, and is captured by value so that it lasts as
    // long as the download.
    const CancelToken cancel = m_imageDownloads.token();
    auto asking = ask<QByteArray>(
        [url, cancel](OrvaneAPIClient& client) { return client.downloadImage(url, kMaxImageBytes, cancel); }, onAuth);
    co_return co_await std::move(asking);
}

} // namespace kovalt
