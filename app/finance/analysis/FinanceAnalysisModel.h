// SPDX-License-Identifier: MIT
// The finance analysis screen: its range and the analysis of it (the last load started wins),
// the range another screen hands over and the way back, the owner chips over the range's
// expenses, and what a row's edit or delete sends. QtCore only.
#pragma once

#include "app/kit/analysis/AnalysisRange.h"
#include "app/kit/page/StoreAwait.h"
#include "core/appstate/AppState.h"
#include "core/finance/FinanceStore.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <optional>
#include <set>
#include <vector>

namespace kovalt {

class Clock;

//! The owner chips, in chip order.
enum class OwnerFilter { all, me, selka, shared };
inline constexpr std::array<OwnerFilter, 4> kOwnerFilters{OwnerFilter::all, OwnerFilter::me, OwnerFilter::selka,
                                                          OwnerFilter::shared};
//! "全部", "我", "老婆", "共同": the chip's label.
QString rawValue(OwnerFilter filter);
std::optional<OwnerFilter> ownerFilterFromRaw(const QString& raw);

//! The ledger side of the signed-in user: "Selka" for the user name "selka" in any case, else
//! (no user included) "Arvel".
QString viewerOwner(const std::optional<UserProfile>& user);
//! Whether a transaction of `owner` (none counts as "Arvel") shows under `filter` for `viewer`.
bool ownerSelected(OwnerFilter filter, const QString& viewer, const std::optional<QString>& owner);
//! `direction` when given, else income for an amount below 0: only "expense" is listed.
bool isAnalysisExpense(const Transaction& tx);

//! The range's expenses under the chip: transfers and balance adjustments left out, days read by
//! the ledger's reader, both bounds included, newest day first (a day keeps the store's order).
std::vector<Transaction> analysisTransactions(const std::vector<Transaction>& transactions, const AnalysisRange& range,
                                              OwnerFilter filter, const QString& viewer);
//! "全部消费 · 12 笔".
QString analysisListTitle(std::size_t count);

//! The row title: `description_cn` when not empty, else `description` (even empty), else "—".
QString analysisDisplayDesc(const Transaction& tx);
//! "yyyy-MM-dd" as "dd/MM/yyyy", the pieces between "-" taken as they are ("2025-3-7" gives
//! "7/3/2025"); none unless there are exactly three pieces (empty ones dropped).
std::optional<QString> analysisDmyFromYmd(const QString& text);
//! The edit sheet's copy of a row: its day as "yyyy-MM-dd" when it reads, its title as description.
FinanceDraft analysisDraft(const Transaction& tx);
//! What a save sends: category, spender, amount, the day as "dd/MM/yyyy" (the stored day when the
//! draft's does not convert), and both descriptions only when the user changed the text (never
//! the "—" placeholder), so an unrelated edit keeps the merchant text.
UpdateTransactionRequest analysisSaveRequest(const Transaction& tx, const FinanceDraft& edited);

class FinanceAnalysisModel : public QObject {
    Q_OBJECT
public:
    FinanceAnalysisModel(AppState& app, const Clock& clock, QObject* parent = nullptr);

    const AnalysisRange& range() const { return m_range; }
    //! A new range (from the range bar or a hand-over) loads at once; the same range does nothing.
    void setRange(const AnalysisRange& range);

    const std::optional<FinanceAnalysis>& data() const { return m_data; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    //! A load is running (the reload spinner shows while an analysis is on screen).
    bool isLoading() const { return m_loading; }
    //! Loads the analysis of the range; only the last load started applies its answer.
    QCoro::Task<void> load();
    //! load() without waiting ("重试").
    void reload();

    //! The screen came on screen (takes a hand-over, then loads) or went off (the way back goes).
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    //! Takes a finance hand-over: clears it and shows its range; true when the range changed.
    bool consumePending();

    //! The back bar shows while a return target is set.
    bool hasBackBar() const;
    //! "返回报告": clears the hand-over and the target, then asks to go to the target.
    void goBack();

    QString viewer() const;
    OwnerFilter ownerFilter() const { return m_ownerFilter; }
    void setOwnerFilter(OwnerFilter filter);
    std::vector<Transaction> transactions() const;

    const std::set<QString>& expandedGroups() const { return m_expanded; }
    void toggleGroup(const QString& name);

    //! The row's edit sheet saved `edited`: update, ledger refresh and reload run in that order.
    void save(const Transaction& tx, const FinanceDraft& edited);
    //! The delete alert's "删除": delete, ledger refresh and reload run in that order.
    void remove(const Transaction& tx);
    //! The same steps, awaitable.
    QCoro::Task<void> saveAndReload(std::int64_t id, UpdateTransactionRequest request, UnsavedEntry ifRefused = {});
    QCoro::Task<void> removeAndReload(std::int64_t id);

    FinanceStore& store() const { return m_app.finance(); }
    const Clock& clock() const { return m_clock; }

signals:
    void changed();

private:
    AppState& m_app;
    const Clock& m_clock;
    AnalysisRange m_range;
    std::optional<FinanceAnalysis> m_data;
    std::optional<QString> m_loadError;
    bool m_loading = false;
    LatestLoad m_loads;
    bool m_shown = false;
    OwnerFilter m_ownerFilter = OwnerFilter::all;
    std::set<QString> m_expanded;
};

} // namespace kovalt
