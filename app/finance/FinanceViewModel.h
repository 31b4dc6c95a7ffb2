// SPDX-License-Identifier: MIT
// The month ledger's state and logic: the viewed month and its transactions, the filters and sort,
// the statistics and chart data, the header texts, the draft queue actions, and what creating,
// editing and deleting a transaction sends. QtCore only.
#pragma once

#include "core/Clock.h"
#include "core/finance/FinanceStore.h"
#include "core/records/Models.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace kovalt {

class AppState;
class KovaltChatStore;

//! What the finance screens are made with besides the application state.
struct FinanceScreenContext {
    const Clock* clock = nullptr; //!< Clock::system() when null
    //! Watched for its finance activity counter; none watches nothing.
    KovaltChatStore* chat = nullptr;
    //! Opens the relay token sheet over `parent`; `onSaved` runs after a token was saved. The shell
    //! provides it; without it the entry opens nothing.
    std::function<void(QWidget* parent, std::function<void()> onSaved)> openRelayTokenSetup;
};

enum class TxSortMode { dateDesc, dateAsc, amtDesc, amtAsc };
enum class TxDateFilter { all, today, days3, week, days14 };
inline constexpr std::array kTxSortModes{TxSortMode::dateDesc, TxSortMode::dateAsc, TxSortMode::amtDesc, TxSortMode::amtAsc};
inline constexpr std::array kTxDateFilters{TxDateFilter::all, TxDateFilter::today, TxDateFilter::days3, TxDateFilter::week,
                                           TxDateFilter::days14};
QString label(TxSortMode mode);
QString label(TxDateFilter filter);

//! The list's filters and order, as the filter bar sets them.
struct TxFilters {
    TxSortMode sort = TxSortMode::dateDesc;
    std::optional<QString> category;
    std::optional<QString> spender; //!< "Arvel", "Selka" or "split" (which also keeps "公共")
    TxDateFilter date = TxDateFilter::all;

    //! Anything differs from the defaults, a sort order alone included.
    bool hasAny() const;
    bool operator==(const TxFilters&) const = default;
};

//! The sheet that edits one entry: what it starts from and what its buttons do. The sheet itself
//! is the transaction form; it is shown by whoever receives FinanceViewModel::sheetRequested.
struct TransactionEditSheetWrapper {
    FinanceDraft draft;
    std::vector<FinanceCategory> categories;
    QString title;
    QString saveLabel;
    //! Called with the edited entry; false keeps the sheet open.
    std::function<bool(const FinanceDraft&)> onSaveResult;
    std::function<void()> onCancel;
    //! Empty: the form offers no delete.
    std::function<void()> onDelete;
    std::optional<std::int64_t> transactionId;
};

namespace ledger {

inline constexpr int kRowCap = 200;

//! The rows of `all` at `positions`, in that order: a month of the ledger without a copy of it.
struct RowsAt {
    const std::vector<Transaction>& all;
    const std::vector<std::size_t>& positions;
    std::size_t size() const { return positions.size(); }
    const Transaction& operator[](std::size_t i) const { return all[positions[i]]; }
};

//! The transactions of a "yyyy-MM" month, in list order, leaving out "余额调整", "转账" and
//! unreadable dates. A month that is not exactly two whole numbers gives nothing.
std::vector<Transaction> computeMonthTx(const std::vector<Transaction>& transactions, const QString& month);
//! The positions in `transactions` of computeMonthTx's rows; `days`, when given, gets each one's day.
std::vector<std::size_t> monthRows(const std::vector<Transaction>& transactions, const QString& month,
                                   std::vector<QDate>* days = nullptr);
//! The month moved by `delta` months; unchanged when it does not read as "yyyy-MM".
QString shiftMonth(const QString& month, int delta);
//! "yyyy 年 M 月"; unchanged when it does not read as "yyyy-MM".
QString monthDisplayLabel(const QString& month);
QString currentMonth(const Clock& clock);
//! "刚刚同步", "N 分钟前", "N 小时前", "N 天前" or "未同步".
QString staleAgeText(const std::optional<QDateTime>& lastRefreshedAt, const QDateTime& now);

//! The date window test; `today` is the device's current day.
bool dateInRange(const Transaction& tx, TxDateFilter filter, const QDate& today);
std::vector<Transaction> applyTxFilterAndSort(const std::vector<Transaction>& list, const TxFilters& filters,
                                              const QDate& today);
//! The places in `rows` of applyTxFilterAndSort's rows, in its order, over rows whose days were
//! read before: `days[i]` is the day of `rows[i]`.
std::vector<std::size_t> txFilterAndSortOrder(const RowsAt& rows, const std::vector<QDate>& days, const TxFilters& filters,
                                              const QDate& today);

struct StatRollup {
    double total = 0;
    double arvel = 0;
    double selka = 0;
    double shared = 0;
    int count = 0;
    std::map<QString, int> byPerson;

    //! The detail line of a member's card ("Arvel" or "Selka").
    QString detail(const QString& person) const;
};
StatRollup computeStats(const std::vector<Transaction>& txs);
StatRollup computeStats(const RowsAt& rows);

struct DailyBucket {
    QDate day;
    double amount = 0;
    bool operator==(const DailyBucket&) const = default;
};
//! Today and the `days` − 1 days before it, oldest first; negative sums show as 0.
std::vector<DailyBucket> dailyBuckets(const std::vector<Transaction>& txs, int days, const QDate& today);
//! The same over rows whose days were read before: `txDays[i]` is the day of `txs[i]`.
std::vector<DailyBucket> dailyBuckets(const RowsAt& txs, const std::vector<QDate>& txDays, int days, const QDate& today);

struct CategorySlice {
    QString name;
    double amount = 0;
    std::optional<QString> colorHex; //!< none: drawn in gray400
};
//! Positive sums per category ("未分类" without one), largest first.
std::vector<CategorySlice> categorySlices(const std::vector<Transaction>& txs, const std::vector<FinanceCategory>& categories);
std::vector<CategorySlice> categorySlices(const RowsAt& rows, const std::vector<FinanceCategory>& categories);
//! The first category of that exact name.
std::optional<FinanceCategory> categoryNamed(const std::vector<FinanceCategory>& categories, const QString& name);

//! The colour text of a category record, when it has a non-empty one.
std::optional<QString> categoryColorHex(const std::optional<FinanceCategory>& category);

//! The card's count text and whether it is the filtered (indigo) form.
struct CountText {
    QString text;
    bool filtered = false;
};
CountText countText(std::size_t filteredCount, std::size_t monthCount, const QString& monthLabel);
//! The line under the capped list, or none when nothing was cut.
std::optional<QString> footerText(std::size_t filteredCount);

struct EmptyState {
    QString icon;
    QString title;
    QString message;
};
EmptyState emptyState(bool storeHasTransactions, const QString& monthLabel);

//! The delete alert's message: the description (or "—"), " · ", the amount.
QString deleteMessage(const Transaction& tx);
//! The entry a new transaction and an unknown draft start from.
FinanceDraft defaultDraft(const QDate& today);
FinanceDraft draftFromTx(const Transaction& tx);

//! What a transaction sheet held when the backend refused its write: the entry, and the
//! transaction it edits (none for a new one). Kept by the store as an unsaved entry.
struct LedgerDraft {
    FinanceDraft draft;
    std::optional<Transaction> editing;
};
//! The store's names for the unsaved entries of the new-transaction sheet and of the edit sheet.
inline const QString kUnsavedNew = QStringLiteral("transaction");
inline const QString kUnsavedEdit = QStringLiteral("transaction-edit");
//! The entry a transaction sheet leaves should its write be refused: named by its description.
UnsavedEntry unsavedEntry(FinanceDraft draft, std::optional<Transaction> editing);
//! The transaction a kept edit changes, as `listed` shows it now (as it was when it is gone).
std::optional<Transaction> editedNow(const LedgerDraft& kept, const std::vector<Transaction>& listed);

//! The queue's header, shown from two items on.
std::optional<QString> draftQueueHeader(std::size_t count);
//! A failed draft's message points to the relay token setup.
bool offersRelayTokenSetup(const QString& message);

} // namespace ledger

class FinanceViewModel final : public QObject {
    Q_OBJECT
public:
    FinanceViewModel(AppState& app, FinanceScreenContext context = {}, QObject* parent = nullptr);
    ~FinanceViewModel() override;

    FinanceStore& store() const;
    AppState& app() const { return m_app; }
    const Clock& clock() const { return *m_clock; }
    QDate today() const;

    const QString& viewedMonth() const { return m_viewedMonth; }
    QString monthDisplayLabel() const { return ledger::monthDisplayLabel(m_viewedMonth); }
    void shiftMonth(int delta);
    //! The month's transactions the screen draws from, copied out.
    std::vector<Transaction> displayMonthTx() const;
    //! The month list filtered and ordered, copied out.
    std::vector<Transaction> filteredTx() const;
    //! What the screen reads of those two without copying a long month: their counts, and the
    //! first `count` of the filtered list.
    std::size_t monthCount() const;
    std::size_t filteredCount() const;
    std::vector<Transaction> filteredHead(std::size_t count) const;
    //! The month's statistics, its last seven days' spending and its spending by category, kept
    //! until its rows change (and the days with today, the slices with the categories).
    const ledger::StatRollup& monthStats() const;
    const std::vector<ledger::DailyBucket>& weekTrend() const;
    const std::vector<ledger::CategorySlice>& monthSlices() const;
    //! The header subtitle: the store's error, or the count and the data age.
    QString subtitle() const;

    const TxFilters& filters() const { return m_filters; }
    void setSortMode(TxSortMode mode);
    void setDateFilter(TxDateFilter filter);
    void setCategoryFilter(std::optional<QString> category);
    void setSpenderFilter(std::optional<QString> spender);
    void resetFilters();

    //! The screen came on: a store with neither transactions nor categories is refreshed first; one
    //! that holds the message of a failed load is refreshed beside what it shows.
    void appear();
    //! "刷新" and pull to refresh.
    void refresh();

    // ---- sheets and the delete alert --------------------------------------------------------

    TransactionEditSheetWrapper newTransactionSheet();
    TransactionEditSheetWrapper transactionEditSheet(const Transaction& tx);
    TransactionEditSheetWrapper draftEditSheet(const QUuid& draftId);
    //! A row's tap: asks for the edit sheet of `tx`.
    void requestEdit(const Transaction& tx);
    void requestNewTransaction();
    void requestDraftEdit(const QUuid& draftId);
    //! A search result was picked: its edit sheet is asked for 350 ms later.
    void searchPicked(const Transaction& tx);
    //! Asks for the sheet `entry` came from, holding what it held: the new sheet, or the edit
    //! sheet of its transaction as the store shows it now. False for an entry of another sheet.
    bool requestUnsaved(const UnsavedEntry& entry);

    const std::optional<Transaction>& deletingTransaction() const { return m_deleting; }
    void requestDelete(const Transaction& tx);
    //! "删除": the store deletes; the alert closes at once.
    void confirmDelete();
    void cancelDelete();

    //! "导出 CSV": every transaction of the store.
    QString exportCSV() const;

    // ---- draft queue --------------------------------------------------------------------------

    void commitDraft(const QUuid& id);
    void discardDraft(const QUuid& id);
    void discardAllDrafts();
    //! The relay token sheet saved a token: failed drafts go.
    void relayTokenSaved();

signals:
    void changed();
    //! The transaction form is to be shown for this entry.
    void sheetRequested(const kovalt::TransactionEditSheetWrapper& sheet);
    void deletingChanged();

private:
    void onStoreChanged();
    void onChatChanged();
    void recomputeMonth();
    //! The viewed month's rows, their days and what was worked out of them.
    struct Month;
    //! The month, taken again when the store's transactions or the viewed month changed: from what
    //! the last view of the store took, when it is that month at that revision, else anew.
    Month& heldMonth() const;
    //! What the last view of `store` took, for the next one; it goes with the store.
    static std::shared_ptr<Month>& keptMonth(FinanceStore& store);
    ledger::RowsAt monthRowsAt() const;
    //! The filtered list's rows as places in the month, in list order.
    const std::vector<std::size_t>& filteredOrder() const;
    void setFilters(TxFilters filters);
    QCoro::Task<void> createTransaction(CreateTransactionRequest request, UnsavedEntry ifRefused);
    QCoro::Task<void> updateAndReload(std::int64_t id, UpdateTransactionRequest request, UnsavedEntry ifRefused);
    QCoro::Task<void> appearTask();

    AppState& m_app;
    const Clock* m_clock;
    QPointer<KovaltChatStore> m_chat;
    std::int64_t m_seenFinanceActivity = 0;

    QString m_viewedMonth;
    //! Shared with the store's other views of the same month and revision.
    mutable std::shared_ptr<Month> m_month;
    //! The day the screen was first drawn from this model.
    QDate m_madeOn;
    TxFilters m_filters;
    std::optional<Transaction> m_deleting;
    //! The categories when last seen, to tell when they changed.
    std::vector<FinanceCategory> m_seenCategories;
    QTimer m_searchPick;
    std::optional<Transaction> m_picked;
};

} // namespace kovalt
