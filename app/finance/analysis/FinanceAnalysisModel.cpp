// SPDX-License-Identifier: MIT
#include "app/finance/analysis/FinanceAnalysisModel.h"

#include "app/finance/FinanceSubScreen.h"
#include "app/finance/FinanceViewModel.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/Clock.h"
#include "core/store/Detach.h"

#include <algorithm>

namespace kovalt {

namespace {

// Backs the analysis screen with free functions that pick, title and convert ledger rows, and a
// model that holds the range, the loaded analysis, the owner filter and the unfolded groups. A
// range change or a first showing starts a load, whose answer is stored and announced through
// changed(). The expense list is not stored: it is worked out from the store's rows at each call.
// Edits and deletes go to the store first, then the ledger is refreshed, then the analysis is
// loaded again. Ranges handed over by other screens arrive through AppState and are taken only
// while the screen is shown.
const QString kViewerArvel = QStringLiteral("Arvel");
const QString kViewerSelka = QStringLiteral("Selka");
const QString kOwnerShared = QStringLiteral("shared");
const QString kNoDescription = QStringLiteral("—");

} // namespace

QString rawValue(OwnerFilter filter)
{
    switch (filter) {
    case OwnerFilter::all: return QStringLiteral("全部");
    case OwnerFilter::me: return QStringLiteral("我");
    case OwnerFilter::selka: return QStringLiteral("老婆");
    case OwnerFilter::shared: return QStringLiteral("共同");
    }
    return QString();
}

// Searches through rawValue(), so a label changed there is recognised here without a second table.
std::optional<OwnerFilter> ownerFilterFromRaw(const QString& raw)
{
    for (OwnerFilter f : kOwnerFilters)
        if (rawValue(f) == raw)
            return f;
    return std::nullopt;
}

QString viewerOwner(const std::optional<UserProfile>& user)
{
    // && binds tighter than ?:, so a missing user falls to the last branch and is never
    // dereferenced.
    return user && user->username.toLower() == QStringLiteral("selka") ? kViewerSelka : kViewerArvel;
}

bool ownerSelected(OwnerFilter filter, const QString& viewer, const std::optional<QString>& owner)
{
    const QString o = owner.value_or(kViewerArvel);
    switch (filter) {
    case OwnerFilter::all: return o == viewer || o == kOwnerShared;
    case OwnerFilter::me: return o == viewer;
    // This chip means the other side, not a fixed name: for the viewer "Selka" it picks the rows
    // of "Arvel".
    case OwnerFilter::selka: return o == (viewer == kViewerArvel ? kViewerSelka : kViewerArvel);
    case OwnerFilter::shared: return o == kOwnerShared;
    }
    return false;
}

bool isAnalysisExpense(const Transaction& tx)
{
    if (tx.direction)
        return *tx.direction == QStringLiteral("expense");
    // Without a direction, an amount of 0 counts as an expense.
    return !(tx.amount < 0);
}

std::vector<Transaction> analysisTransactions(const std::vector<Transaction>& transactions, const AnalysisRange& range,
                                              OwnerFilter filter, const QString& viewer)
{
    // Holds pointers into `transactions`, so rows are copied only once they are kept and sorted.
    // The day read by the filter is stored beside each one, which spares the sort from parsing
    // dates again.
    std::vector<std::pair<QDate, const Transaction*>> kept;
    if (!range.from.isValid() || !range.to.isValid())
        return {};
    for (const Transaction& tx : transactions) {
        if (tx.isReconcileBookkeeping() || tx.isTransfer() || !isAnalysisExpense(tx)
            || !ownerSelected(filter, viewer, tx.owner))
            continue;
        const std::optional<QDate> day = readFinanceDay(tx.date);
        if (day && *day >= range.from && *day <= range.to)
            kept.emplace_back(*day, &tx);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Transaction> out;
    out.reserve(kept.size());
    for (const auto& [day, tx] : kept)
        out.push_back(*tx);
    return out;
}

QString analysisListTitle(std::size_t count)
{
    return QStringLiteral("全部消费 · %1 笔").arg(count);
}

QString analysisDisplayDesc(const Transaction& tx)
{
    if (tx.desc_cn && !tx.desc_cn->isEmpty())
        return *tx.desc_cn;
    return tx.desc.value_or(kNoDescription);
}

std::optional<QString> analysisDmyFromYmd(const QString& text)
{
    // The pieces are not checked as a date: "a-b-c" gives "c/b/a", while "2025-3" has two pieces
    // and gives none.
    const QStringList pieces = text.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    return pieces[2] + QLatin1Char('/') + pieces[1] + QLatin1Char('/') + pieces[0];
}

FinanceDraft analysisDraft(const Transaction& tx)
{
    FinanceDraft d;
    d.amount = tx.amount;
    d.currency = tx.currency;
    d.category = tx.category;
    d.spender = tx.spender;
    const std::optional<QDate> day = readFinanceDay(tx.date);
    // A stored date that does not read goes into the draft as it is, so the row can still be
    // edited.
    d.date = day ? DSDate::iso(*day) : tx.date;
    d.description = analysisDisplayDesc(tx);
    return d;
}

UpdateTransactionRequest analysisSaveRequest(const Transaction& tx, const FinanceDraft& edited)
{
    UpdateTransactionRequest r;
    r.category = edited.category;
    r.spender = edited.spender;
    r.amount = edited.amount;
    const std::optional<QString> dmy = edited.date ? analysisDmyFromYmd(*edited.date) : std::nullopt;
    r.date = dmy.value_or(tx.date);
    const std::optional<QString>& text = edited.description;
    // The draft was filled with the displayed title, so that title is what the text is compared
    // with. A row with `desc` "ABC 12" and `desc_cn` "午餐" sends no description while the text
    // stays "午餐"; changing it to "晚餐" sends "晚餐" in both fields.
    if (text && *text != analysisDisplayDesc(tx) && *text != kNoDescription) {
        r.description = text;
        r.description_cn = text;
    }
    return r;
}

// Starts on the current month without loading; the first load comes from setShown(true) or a call
// from outside.
FinanceAnalysisModel::FinanceAnalysisModel(AppState& app, const Clock& clock, QObject* parent)
    : QObject(parent), m_app(app), m_clock(clock),
      m_range(AnalysisRange::preset(AnalysisRange::Preset::ThisMonth, AnalysisDate::today(clock)))
{
    // A range handed over while the screen is off stays pending in AppState until setShown(true)
    // takes it.
    connect(&app, &AppState::pendingAnalysisRangeChanged, this, [this] {
        if (m_shown)
            consumePending();
    });
    connect(&app, &AppState::analysisReturnChanged, this, &FinanceAnalysisModel::changed);
    connect(&app, &AppState::currentUserChanged, this, &FinanceAnalysisModel::changed);
    // transactions() reads the store directly, so views must hear of ledger changes to ask for the
    // rows again.
    connect(&app.finance(), &StoreBase::changed, this, &FinanceAnalysisModel::changed);
}

void FinanceAnalysisModel::setRange(const AnalysisRange& range)
{
    if (range == m_range)
        return;
    // The range must be set before reload(), because load() reads its bounds from m_range.
    m_range = range;
    emit changed();
    reload();
}

// The previous analysis stays in m_data while a load runs and also when it fails, so the screen
// keeps something to show. The old error is dropped at the start, and changed() is emitted once
// for the start and once for the applied answer.
QCoro::Task<void> FinanceAnalysisModel::load()
{
    m_loading = true;
    m_loadError.reset();
    emit changed();
    auto asking = store().financeAnalysis(AnalysisDate::iso(m_range.from), AnalysisDate::iso(m_range.to));
    auto loading = m_loads.run(this, std::move(asking));
    std::optional<StoreReply<FinanceAnalysis>> reply = co_await std::move(loading);
    // A later load owns the screen now: this answer is for a range no longer asked for.
    if (!reply)
        co_return;
    m_loading = false;
    if (reply->value)
        m_data = std::move(reply->value);
    else if (reply->error)
        m_loadError = reply->error;
    emit changed();
}

void FinanceAnalysisModel::reload()
{
    detach(load(), "finance analysis load");
}

void FinanceAnalysisModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (!shown) {
        // Leaving the screen drops the way back, so the back bar does not reappear on a later,
        // unrelated visit.
        m_app.setAnalysisReturn(std::nullopt);
        return;
    }
    // When consumePending() returns true, setRange() has already started a load; a reload here
    // would ask for the same range twice.
    if (!consumePending())
        reload();
}

bool FinanceAnalysisModel::consumePending()
{
    const std::optional<AppState::AnalysisRange> pending = m_app.pendingAnalysisRange();
    if (!pending || pending->domain != QStringLiteral("finance"))
        return false;
    // Cleared before the range is looked at, so a payload that does not convert is dropped rather
    // than tried again, and a nested call finds nothing left to take.
    m_app.setPendingAnalysisRange(std::nullopt);
    const std::optional<AnalysisRange> next = AnalysisRange::fromPayload(*pending);
    // The range already shown also gives false, which lets setShown() do its usual reload.
    if (!next || *next == m_range)
        return false;
    setRange(*next);
    return true;
}

bool FinanceAnalysisModel::hasBackBar() const
{
    return m_app.analysisReturn().has_value();
}

void FinanceAnalysisModel::goBack()
{
    // The target is copied first, since the calls below clear it in AppState before it is passed
    // on.
    const std::optional<AppState::NavIntent> target = m_app.analysisReturn();
    m_app.setPendingAnalysisRange(std::nullopt);
    m_app.setAnalysisReturn(std::nullopt);
    m_app.setNavIntent(target);
}

QString FinanceAnalysisModel::viewer() const
{
    return viewerOwner(m_app.currentUser());
}

void FinanceAnalysisModel::setOwnerFilter(OwnerFilter filter)
{
    if (filter == m_ownerFilter)
        return;
    m_ownerFilter = filter;
    emit changed();
}

std::vector<Transaction> FinanceAnalysisModel::transactions() const
{
    return analysisTransactions(store().transactions(), m_range, m_ownerFilter, viewer());
}

void FinanceAnalysisModel::toggleGroup(const QString& name)
{
    // erase() returns how many names it removed: 0 means the group was folded, so it is unfolded
    // now.
    if (!m_expanded.erase(name))
        m_expanded.insert(name);
    emit changed();
}

void FinanceAnalysisModel::save(const Transaction& tx, const FinanceDraft& edited)
{
    // The request and the unsaved entry are both built from the row as it was when the sheet
    // opened.
    detach(saveAndReload(tx.id, analysisSaveRequest(tx, edited), ledger::unsavedEntry(edited, tx)),
           "finance analysis save");
}

void FinanceAnalysisModel::remove(const Transaction& tx)
{
    detach(removeAndReload(tx.id), "finance analysis delete");
}

QCoro::Task<void> FinanceAnalysisModel::saveAndReload(std::int64_t id, UpdateTransactionRequest request,
                                                      UnsavedEntry ifRefused)
{
    // The model and the store can each go away during a wait, so each has its own guard. The
    // ledger is refreshed even when this model is gone; only the final load() needs it.
    QPointer<FinanceAnalysisModel> self(this);
    QPointer<FinanceStore> finance(&store());
    auto updating = finance->updateTransaction(id, std::move(request), std::move(ifRefused));
    co_await std::move(updating);
    if (!finance)
        co_return;
    auto refreshing = finance->refreshTransactions();
    co_await std::move(refreshing);
    if (!self)
        co_return;
    auto loading = load();
    co_await std::move(loading);
}

QCoro::Task<void> FinanceAnalysisModel::removeAndReload(std::int64_t id)
{
    // Guarded as in saveAndReload(): after the first wait only the store is needed, after the
    // second only this model.
    QPointer<FinanceAnalysisModel> self(this);
    QPointer<FinanceStore> finance(&store());
    auto deleting = finance->deleteTransaction(id);
    co_await std::move(deleting);
    if (!finance)
        co_return;
    auto refreshing = finance->refreshTransactions();
    co_await std::move(refreshing);
    if (!self)
        co_return;
    auto loading = load();
    co_await std::move(loading);
}

} // namespace kovalt
