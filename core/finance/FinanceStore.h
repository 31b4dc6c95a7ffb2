// SPDX-License-Identifier: MIT
// The finance ledger shared by the owner and a bound member: categories, transactions, pending
// imports, the account model of one month, the one-line draft queue and the relay's health.
//
// The operations never throw: outcomes show in the fields, failures in state() (ledger) or
// accountState() (accounts and assets), draft failures on their queue item.
#pragma once

#include "core/client/CancelToken.h"
#include "core/client/LedgerChanges.h"
#include "core/client/TransferModels.h"
#include "core/finance/DraftQueueItem.h"
#include "core/finance/FinanceRelay.h"
#include "core/records/AnalysisModels.h"
#include "core/records/FXModels.h"
#include "core/records/FinanceAccountModels.h"
#include "core/records/Models.h"
#include "core/records/ReconcileModels.h"
#include "core/store/SnapshotWrites.h"
#include "core/store/StoreBase.h"

#include <QCoroTask>
#include <QIODevice>
#include <QFuture>
#include <QPromise>
#include <QUuid>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kovalt {

class FinanceStore final : public StoreBase {
    Q_OBJECT
public:
    //! The ledger snapshot, widget-cache key "finance-store".
    struct TxSnapshot {
        std::vector<Transaction> transactions;
        std::vector<FinanceCategory> categories;
        std::vector<PendingImport> pendingImports;
        //! Where the transactions stand in the backend's change log, when it keeps one.
        std::optional<QString> ledgerCursor;

        static auto jsonFields()
        {
            using T = TxSnapshot;
            return json::fields(json::field("transactions", &T::transactions),
                              json::field("categories", &T::categories),
                              json::field("pendingImports", &T::pendingImports),
                              json::field("ledgerCursor", &T::ledgerCursor));
        }
        bool operator==(const TxSnapshot&) const = default;
    };
    //! The account snapshot, widget-cache key "finance-accounts".
    struct AcctSnapshot {
        std::vector<Account> accounts;
        std::vector<PhysicalAsset> physicalAssets;
        std::optional<FinancialAssets> financialAssets;
        std::optional<NetWorth> netWorth;
        std::optional<CashFlow> cashFlow;

        static auto jsonFields()
        {
            using T = AcctSnapshot;
            return json::fields(json::field("accounts", &T::accounts), json::field("physicalAssets", &T::physicalAssets),
                              json::field("financialAssets", &T::financialAssets),
                              json::field("netWorth", &T::netWorth), json::field("cashFlow", &T::cashFlow));
        }
    };

    //! Restores the signed-in account's two snapshots; sends nothing. The account snapshot shows
    //! at once; the ledger snapshot, which grows with the ledger, is read off the GUI thread.
    explicit FinanceStore(const StoreContext& context = {}, QObject* parent = nullptr);

    //! Writes the ledger snapshot to `out` one transaction at a time, so a ledger of years never
    //! becomes one JSON tree nor one buffer; false when a piece is not written or a value has no
    //! JSON form, and then what was written is no whole snapshot.
    static bool writeLedgerSnapshot(const TxSnapshot& snapshot, QIODevice& out);
    //! The ledger snapshot as written, in one buffer. Throws EncodeError.
    static QByteArray encodeLedgerSnapshot(const TxSnapshot& snapshot);
    //! A ledger snapshot read list by list, never as one JSON tree; the same rules as decode<TxSnapshot>.
    //! Throws DecodeError.
    static TxSnapshot decodeLedgerSnapshot(const QByteArray& bytes);

    //! The relay used for drafts and the health probe. Without one the relay counts as
    //! unhealthy and drafts fail.
    void setRelay(std::shared_ptr<FinanceRelay> relay) { m_relay = std::move(relay); }

    const std::vector<FinanceCategory>& categories() const { return m_categories; }
    //! Larger ids first.
    const std::vector<Transaction>& transactions() const { return m_transactions; }
    //! Moves on before any change of transactions() (and their observers hear of it): rows taken
    //! from them at one revision need not be looked at again while it stays.
    std::uint64_t transactionsRevision() const { return m_transactionsRevision; }
    const std::vector<PendingImport>& pendingImports() const { return m_pendingImports; }
    const LoadState& state() const { return m_state; }
    const std::map<QString, AnyCodableValue>& summary() const { return m_summary; }
    const std::map<QString, AnyCodableValue>& trend() const { return m_trend; }
    const std::vector<QString>& availableMonths() const { return m_availableMonths; }
    //! The month the finance screens show, "yyyy-MM"; at first the device's current month.
    const QString& currentMonth() const { return m_currentMonth; }
    const std::vector<Account>& accounts() const { return m_accounts; }
    const std::vector<PhysicalAsset>& physicalAssets() const { return m_physicalAssets; }
    const std::optional<FinancialAssets>& financialAssets() const { return m_financialAssets; }
    const std::optional<NetWorth>& netWorth() const { return m_netWorth; }
    const std::optional<CashFlow>& cashFlow() const { return m_cashFlow; }
    //! The load state of the account model.
    const LoadState& accountState() const { return m_accountState; }
    //! Oldest first; memory only.
    const std::vector<DraftQueueItem>& drafts() const { return m_drafts; }
    const std::optional<bool>& relayHealthy() const { return m_relayHealthy; }
    const std::optional<QDateTime>& relayLastChecked() const { return m_relayLastChecked; }
    //! The ledger snapshot is still being read: its transactions, categories and pending imports
    //! are not shown yet. A load that ends first wins over it.
    bool isRestoringLedger() const { return m_restoringLedger; }
    //! At least one draft is at the relay.
    bool hasParsingDraft() const;

    //! The ledger drops failed drafts once a relay token has been saved.
    void removeFailedDrafts();

    // ---- ledger loads ---------------------------------------------------------------------------

    //! Reloads categories, all transactions, pending imports and accounts together (three
    //! attempts each); writes both snapshots and then probes the relay. One runs at a time: a
    //! call while one runs waits for that one instead of asking again. Returns when it has ended.
    QCoro::Task<void> refreshAll();
    //! Reloads the transactions (three attempts): what changed since the last load when the
    //! backend keeps a change log, else all of them.
    QCoro::Task<void> refreshTransactions();
    //! Where the transactions stand in the backend's change log; none before a load from a
    //! backend that keeps one.
    const std::optional<QString>& ledgerCursor() const { return m_ledgerCursor; }
    //! Reloads the pending imports (three attempts); `quiet` leaves isLoading alone. Once they
    //! load, the ledger's message of an earlier failure goes.
    QCoro::Task<void> refreshPending(bool quiet);
    //! Asks the relay whether it is up and records the answer and the time.
    QCoro::Task<void> checkRelayHealth();

    // ---- one-line drafts ------------------------------------------------------------------------

    //! Queues `text` (trimmed of blanks and tabs) and has the relay parse it.
    QCoro::Task<void> submitDraft(QString text);
    //! Changes the editable copy of a draft that has one; the state stays.
    void updateDraftField(const QUuid& id, const std::function<void(FinanceDraft&)>& change);
    //! Books a ready draft as a new transaction, once. A failure stays on the item as well; a
    //! rejected token does not sign out. No answer for a draft that is gone or not ready (one
    //! being booked already).
    QCoro::Task<StoreReply<CreateTransactionResponse>> commitDraft(QUuid id);
    void discardDraft(const QUuid& id);
    void discardAllDrafts();

    // ---- ledger edits ---------------------------------------------------------------------------

    // The writes a screen awaits answer with a StoreReply; their failure's message is in state()
    // (or accountState()) as well, and a rejected token signs out. A write whose sheet has closed
    // already passes the sheet's entry: a refusal keeps it (unsaved()).

    //! Books a new transaction.
    QCoro::Task<StoreReply<CreateTransactionResponse>> createTransaction(CreateTransactionRequest request,
                                                                          UnsavedEntry ifRefused = {});
    //! Confirms a review row (the row stays listed after a failure unless a refresh took it away
    //! meanwhile).
    QCoro::Task<StoreReply<GenericOK>> confirmPending(PendingImport row, ConfirmPendingRequest edits);
    //! Takes the review row off the list at once; a failure lists it again at the end.
    QCoro::Task<StoreReply<GenericOK>> skipPending(PendingImport row);
    //! Shows the change at once; a failure puts the old row back while the row still shows it. A
    //! row the ledger does not list is not sent: no answer.
    QCoro::Task<StoreReply<GenericOK>> updateTransaction(std::int64_t id, UpdateTransactionRequest request,
                                                         UnsavedEntry ifRefused = {});
    //! Removes the row at once; a failure puts back only the removed rows, at their places.
    QCoro::Task<StoreReply<GenericOK>> deleteTransaction(std::int64_t id);
    //! The category writes: the list reloads after one the backend took (a failed reload shows
    //! only in state()).
    QCoro::Task<StoreReply<GenericOK>> createCategory(QString name, QString color);
    QCoro::Task<StoreReply<GenericOK>> updateCategory(std::int64_t id, UpdateCategoryRequest request);
    QCoro::Task<StoreReply<GenericOK>> deleteCategory(std::int64_t id);

    // ---- requests whose screen shows the outcome (one attempt; see StoreReply) -------------------

    //! The line items of a stored transaction, in the order received.
    QCoro::Task<StoreReply<std::vector<TransactionItem>>> transactionItems(std::int64_t id);
    //! The transactions dated from `startDate` to `endDate` ("yyyy-MM-dd"); the store does not keep them.
    QCoro::Task<StoreReply<std::vector<Transaction>>> transactionsBetween(QString startDate, QString endDate);
    //! Uploads a bill; its rows for review come with the next refreshPending.
    QCoro::Task<StoreReply<ImportResponse>> importStatement(QByteArray data, QString fileName, QString spender,
                                                            QString currency, std::optional<double> fxRate);
    //! The backend's latest CNY→AUD rate.
    QCoro::Task<StoreReply<FxRateLatest>> latestFxRate(OnAuthFailure onAuth = OnAuthFailure::SignOut);
    //! The live quote of `to` per one `from` (the dashboard's rate card). A rejected token is only
    //! the message, as for the three settings requests below.
    QCoro::Task<StoreReply<FXRate>> liveFxRate(QString from, QString to);
    //! The backend's spending analysis of the days `start` to `end` ("yyyy-MM-dd"); a rejected
    //! token signs out.
    QCoro::Task<StoreReply<FinanceAnalysis>> financeAnalysis(QString start, QString end);
    //! The backend's CNY→AUD setting: manual or the automatic market rate.
    QCoro::Task<StoreReply<FxRateSetting>> fxRateSetting();
    //! A manual rate, or none to return to the automatic market rate.
    QCoro::Task<StoreReply<FxRateSetting>> setFxRate(std::optional<double> rate);
    //! Hands the backend new ledger-database credentials; they go to the backend and nowhere else.
    QCoro::Task<StoreReply<TursoConfigResponse>> setTursoConfig(TursoConfigRequest request);
    //! Confirms, or skips, the review rows `ids` in one request.
    QCoro::Task<StoreReply<GenericOK>> confirmPendingBatch(std::vector<std::int64_t> ids);
    QCoro::Task<StoreReply<GenericOK>> skipPendingBatch(std::vector<std::int64_t> ids);

    // ---- reports --------------------------------------------------------------------------------

    //! Loads summary, trend and the list of months for `month` (default currentMonth()), all or
    //! nothing.
    QCoro::Task<void> refreshReports(std::optional<QString> month = std::nullopt);
    //! The first category of that exact name.
    std::optional<FinanceCategory> category(const std::optional<QString>& name) const;
    //! The transactions dated in the clock's current month (device zone), in list order.
    std::vector<Transaction> thisMonthTransactions() const;

    // ---- account model --------------------------------------------------------------------------

    //! Reloads the accounts, physical assets, financial assets, net worth and the cash flow of
    //! `month` together; all or nothing, and only the newest refresh is applied. `quiet` changes
    //! nothing.
    QCoro::Task<void> refreshAccountModel(QString month, bool quiet);
    //! `owner`'s accounts in the order the screens show them: sort_order, then id.
    std::vector<Account> accountsInOrder(const QString& owner) const;
    //! sort_order, then id, stable.
    static void sortAccounts(std::vector<Account>& accounts);

    // ---- account operations ---------------------------------------------------------------------

    QCoro::Task<StoreReply<CreatedResponse>> createAccount(CreateAccountRequest request);
    //! Optimistic; always true. The outcome shows in accountState() and the reload; a refusal
    //! takes the change back (while the account still shows it) and keeps `ifRefused`.
    bool updateAccount(std::int64_t id, UpdateAccountRequest request, UnsavedEntry ifRefused = {});
    //! Optimistic; always true.
    bool deleteAccount(std::int64_t id);
    bool archiveAccount(std::int64_t id) { return deleteAccount(id); }
    //! Moves the rows at `from` (positions in accountsInOrder(owner)) before the row at `to`,
    //! renumbers the owner's list 10, 20, 30, … and saves the changed values one by one. Reorders
    //! are saved one after another. Positions outside the list are ignored.
    void reorderAccounts(const QString& owner, const std::set<int>& from, int to);
    QCoro::Task<StoreReply<CreatedResponse>> reportBalance(std::int64_t accountID, ReportBalanceRequest request);
    //! The balance history (three attempts).
    QCoro::Task<StoreReply<std::vector<BalanceSnapshot>>> snapshots(std::int64_t accountID);
    QCoro::Task<StoreReply<SettleResponse>> settleAccount(std::int64_t id, double gapAmount, QString currency,
                                                          QString note);
    QCoro::Task<StoreReply<GapToReviewResponse>> gapToReview(std::int64_t accountID, double gapAmount,
                                                             QString currency, std::optional<std::int64_t> baselineID,
                                                             QString note);
    //! Its answer names the account to import a statement for, if any.
    QCoro::Task<StoreReply<ResolveGapResponse>> resolveGap(std::int64_t pendingID, QString action);

    // ---- assets ---------------------------------------------------------------------------------

    //! The sheets' writes: the reply or the failure's message (the account state keeps none of
    //! it); the model reloads quietly after one that worked, before the answer is given.
    QCoro::Task<StoreReply<CreatedResponse>> createPhysicalAsset(CreatePhysicalAssetRequest request);
    QCoro::Task<StoreReply<CreatedResponse>> updatePhysicalAsset(std::int64_t id, UpdatePhysicalAssetRequest request);
    QCoro::Task<StoreReply<CreatedResponse>> archivePhysicalAsset(std::int64_t id);
    //! Photos go in the background: a failure shows in accountState().
    QCoro::Task<StoreReply<AssetImage>> addAssetImage(std::int64_t assetID, QByteArray data, QString fileName,
                                                              QString mimeType, QString kind);
    QCoro::Task<StoreReply<CreatedResponse>> deleteAssetImage(std::int64_t assetID, std::int64_t imageID);
    QCoro::Task<StoreReply<CreatedResponse>> setFinancialAssets(FinancialAssetsRequest request);
    //! The backend's base address: relative asset image addresses resolve against it.
    const QUrl& imageBase() const;
    //! The largest asset picture downloaded.
    static constexpr qint64 kMaxImageBytes = 10 * 1024 * 1024;
    //! The bytes of the picture at `url`, an http(s) address (one attempt): the token goes only to
    //! the backend's own origin, no redirect is followed, nothing over kMaxImageBytes is taken.
    //! Called off when the user changes; another origin's refusal never signs out.
    QCoro::Task<StoreReply<QByteArray>> assetImage(QUrl url);

    // ---- transfers ------------------------------------------------------------------------------

    //! The backend's current rate (three attempts); a failure is reported nowhere (a rejected
    //! token does not sign out).
    QCoro::Task<StoreReply<FXRateResponse>> fetchFXRate(QString from, QString to);
    //! Moves the balances at once and records the transfer in the background; always true. The
    //! same request while it is still being sent (a double click) is not sent again. A refusal
    //! moves the balances back (unless a reload has replaced them) and keeps `ifRefused`.
    bool submitTransfer(const AccountTransferRequest& request, UnsavedEntry ifRefused = {});

signals:
    //! The backend took a new manual rate or went back to the automatic one: every shown rate is
    //! out of date.
    void fxRateChanged();

private:
    void clearForUser() override;
    //! The ledger fields a load has assigned since the ledger snapshot began to be read.
    struct LedgerLoaded {
        bool transactions = false;
        bool categories = false;
        bool pendingImports = false;
    };
    //! The full refresh that runs now; joined by a second call.
    struct FullRefresh;

    void restoreSnapshots();
    //! Reads the ledger snapshot; `restored` ends once it is applied or made moot.
    QCoro::Task<void> restoreLedgerSnapshot(QString file, std::uint64_t run, std::shared_ptr<QPromise<void>> restored);
    //! Writes the ledger snapshot when its fields changed since it was last written or read: after
    //! the full refresh, and after every load or write the backend answered that changed them, so
    //! that a start without the backend shows what it last confirmed. While the snapshot is still
    //! being read, once it has been.
    void persistTxSnapshot();
    //! `undo` of a ledger edit shown now, and the ledger snapshot written again when another
    //! change wrote it meanwhile.
    Undo undoKeepingLedger(Undo undo);
    //! A change of a field the ledger snapshot holds: the snapshot is out of date when `changed`.
    bool markLedger(bool changed)
    {
        m_ledgerSnapshotStale = m_ledgerSnapshotStale || changed;
        return changed;
    }
    //! m_transactions, to be changed: every change goes through it.
    std::vector<Transaction>& transactionsToChange()
    {
        ++m_transactionsRevision;
        return m_transactions;
    }
    template <class T, class V>
    bool assignLedger(T& field, V&& value)
    {
        return markLedger(assign(field, std::forward<V>(value)));
    }
    template <class T, class F>
    bool editLedger(T& field, F&& change)
    {
        return markLedger(editIfChanged(field, std::forward<F>(change)));
    }
    void persistAcctSnapshotToCache() const;
    //! Hands the memory a whole-ledger decode left free back to the system.
    static void releaseFreedMemory();

    QCoro::Task<void> performRefreshAll(CancelToken cancel);
    //! Takes in a ledger reply to a question asked with the cursor `since`.
    void applyLedgerChanges(TransactionChanges changes, const QString& since);
    //! Merges changed and deleted rows into `rows` (larger ids first); whether anything changed.
    static bool mergeLedgerChanges(std::vector<Transaction>& rows, TransactionChanges& changes);
    void startRelayProbe();
    //! Changes the draft of `id`, if it is still queued.
    void mutateDraft(const QUuid& id, const std::function<void(DraftQueueItem&)>& change);
    QCoro::Task<void> reloadCategories();
    //! A category write, then the server's list after one the server took.
    QCoro::Task<StoreReply<GenericOK>> changeCategories(QCoro::Task<GenericOK> request);

    QCoro::Task<void> reloadAccountsOnly();
    QCoro::Task<void> reloadAccountModelQuietly();
    void handleAccountError(std::exception_ptr error) { handle(std::move(error), m_accountState); }
    //! One account write after an optimistic change: the backend's version comes back either way.
    //! `undo` takes back the change a refusal leaves; `ifRefused` is kept then.
    QCoro::Task<void> sendAccountChange(QCoro::Task<CreatedResponse> request, Undo undo = {},
                                        UnsavedEntry ifRefused = {});
    QCoro::Task<void> saveReorders();
    //! An asset write followed by the quiet reload.
    template <class T>
    QCoro::Task<StoreReply<T>> assetChange(QCoro::Task<T> request);
    //! ask(), then the quiet reload of the account model after a write that worked.
    template <class F>
    QCoro::Task<StoreReply<CreatedResponse>> askAssetChange(F operation);
    //! After a gap went to review or was resolved: the quiet reload, then the pending imports.
    QCoro::Task<void> reloadThenPending();
    QCoro::Task<void> recordTransfer(QCoro::Task<AccountTransferResponse> request, QByteArray key, Undo undo,
                                     UnsavedEntry ifRefused);
    void patchBalance(std::int64_t id, double delta);
    //! A pending row the backend has confirmed or skipped: lists sent before now no longer show it.
    void settlePending(std::int64_t id);
    //! Shows a pending list sent when `m_pendingWrites` was `sentAt`, without the rows settled since.
    void assignPendingImports(std::vector<PendingImport> rows, std::uint64_t sentAt);

    std::vector<FinanceCategory> m_categories;
    std::vector<Transaction> m_transactions;
    std::uint64_t m_transactionsRevision = 0;
    std::optional<QString> m_ledgerCursor;
    std::vector<PendingImport> m_pendingImports;
    //! Counts settled pending rows; each settled row keeps the count it was settled at.
    std::uint64_t m_pendingWrites = 0;
    std::map<std::int64_t, std::uint64_t> m_settledPending;
    LoadState m_state;
    std::map<QString, AnyCodableValue> m_summary;
    std::map<QString, AnyCodableValue> m_trend;
    std::vector<QString> m_availableMonths;
    QString m_currentMonth;
    std::vector<Account> m_accounts;
    std::vector<PhysicalAsset> m_physicalAssets;
    std::optional<FinancialAssets> m_financialAssets;
    std::optional<NetWorth> m_netWorth;
    std::optional<CashFlow> m_cashFlow;
    LoadState m_accountState;
    std::vector<DraftQueueItem> m_drafts;
    std::optional<bool> m_relayHealthy;
    std::optional<QDateTime> m_relayLastChecked;
    std::shared_ptr<FullRefresh> m_fullRefresh;
    CancelSource m_imageDownloads; //!< called off with the user
    bool m_restoringLedger = false;
    //! Ends when the ledger snapshot being read has been applied; a full refresh asks with its cursor.
    QFuture<void> m_ledgerRestored;
    //! The ledger's fields differ from its snapshot file.
    bool m_ledgerSnapshotStale = false;
    //! Counts the ledger snapshot writes asked for: only the last one's failure matters.
    SnapshotWrites m_ledgerSnapshotWrites;
    //! A write of the ledger snapshot was asked for while it was being read.
    bool m_ledgerSaveWaiting = false;
    //! Counts ledger snapshot reads; only the latest one is applied.
    std::uint64_t m_ledgerRestoreRun = 0;
    LedgerLoaded m_ledgerLoaded;
    //! Only the newest account-model refresh is applied.
    std::uint64_t m_accountModelRequest = 0;
    std::shared_ptr<FinanceRelay> m_relay;
    //! sort_order saves waiting, each a list of (account id, new value); saved one list at a time.
    std::deque<std::vector<std::pair<std::int64_t, std::int64_t>>> m_reorderQueue;
    bool m_savingReorders = false;
    //! The encoded bodies of transfers being sent.
    std::set<QByteArray> m_transfersInFlight;
};

} // namespace kovalt
