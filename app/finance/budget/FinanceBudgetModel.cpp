// SPDX-License-Identifier: MIT
#include "app/finance/budget/FinanceBudgetModel.h"

#include "app/finance/FinanceSubScreen.h"
#include "app/kit/text/ViewModifiers.h"
#include "app/review/PendingCardModel.h"
#include "core/store/Detach.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace kovalt {
namespace {

//! A whole piece read as a base-10 integer with at most one leading sign; ASCII digits only.
std::optional<int> readBudgetMonthPiece(QStringView piece)
{
    qsizetype at = 0;
    bool negative = false;
    // The sign uses up one of the piece's characters; a second sign fails the digit check below,
    // so "+-5" is refused.
    if (!piece.isEmpty() && (piece[0] == u'+' || piece[0] == u'-')) {
        negative = piece[0] == u'-';
        at = 1;
    }
    // No digits are left: the piece was empty or only a sign.
    if (at == piece.size())
        return std::nullopt;
    int value = 0;
    for (; at < piece.size(); ++at) {
        const QChar c = piece[at];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0'); // at most four characters: no overflow
    }
    return negative ? -value : value;
}

bool budgetNameBefore(const QString& a, const QString& b)
{
    // Code points, not UTF-16 units: an emoji sorts after every text of the basic plane.
    return a.toUcs4() < b.toUcs4();
}

bool isLeftOutOfSpending(const std::optional<QString>& category)
{
    // A transaction without a category is not left out; actualSpend files it under its own name.
    return category && (*category == QStringLiteral("余额调整") || *category == QStringLiteral("转账"));
}

} // namespace

bool isValidYM(const QString& text)
{
    // Empty parts are kept so that a stray dash counts: "2026-05-" gives three pieces and is
    // refused, where skipping empty parts would let it pass.
    const QStringList pieces = text.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    // The length check comes before the reading because readBudgetMonthPiece relies on short
    // pieces to stay within int. It also refuses "2026-5".
    if (pieces.size() != 2 || pieces[0].size() != 4 || pieces[1].size() != 2)
        return false;
    const std::optional<int> year = readBudgetMonthPiece(pieces[0]);
    const std::optional<int> month = readBudgetMonthPiece(pieces[1]);
    return year && *year >= 1970 && month && *month >= 1 && *month <= 12;
}

std::map<QString, double> actualSpend(const std::vector<Transaction>& transactions, const QString& month)
{
    std::map<QString, double> spent;
    for (const Transaction& t : transactions) {
        if (isLeftOutOfSpending(t.category))
            continue;
        const std::optional<QDate> day = readFinanceDay(t.date);
        // A transaction whose date cannot be read belongs to no month and is skipped.
        if (!day || DSDate::ym(*day) != month)
            continue;
        // The fallback applies only when amount_aud is absent. An amount_aud of 0 is used as it
        // stands, so the check below drops that transaction even if amount is 50.
        const double amount = t.amount_aud.value_or(t.amount);
        if (!(amount > 0)) // refunds, zero and NaN count nowhere
            continue;
        // A new map entry starts at 0, so the first amount of a category needs no special case.
        spent[t.category.value_or(QStringLiteral("未分类"))] += amount;
    }
    return spent;
}

std::vector<BudgetRow> buildRows(const std::vector<FinanceCategory>& categories, const std::map<QString, double>& budgets,
                                 const std::vector<Transaction>& transactions, const QString& month)
{
    const std::map<QString, double> spent = actualSpend(transactions, month);
    // The set merges the two sources, so a name that is both budgeted and spent in gets one row.
    std::set<QString> names;
    for (const auto& [name, amount] : budgets)
        names.insert(name);
    for (const auto& [name, amount] : spent)
        names.insert(name);
    // Categories are only a fallback. As soon as one name is budgeted or spent in, a category with
    // neither gets no row.
    if (names.empty())
        for (const FinanceCategory& c : categories)
            names.insert(c.name);
    // The set is ordered by QString's own comparison, which works on UTF-16 units, so the names
    // are copied out and sorted again by code point.
    std::vector<QString> ordered(names.begin(), names.end());
    std::sort(ordered.begin(), ordered.end(), budgetNameBefore);

    std::vector<BudgetRow> rows;
    rows.reserve(ordered.size());
    for (const QString& name : ordered) {
        BudgetRow row{name, QString::fromUtf16(kBudgetFallbackHex)};
        const auto category =
            std::find_if(categories.begin(), categories.end(), [&](const FinanceCategory& c) { return c.name == name; });
        // Only the first category of that name is asked. If it has no colour the fallback stays,
        // even if a later namesake has one.
        if (category != categories.end() && category->color)
            row.color = *category->color;
        // A name missing from either map keeps the default 0 for that amount.
        if (const auto b = budgets.find(name); b != budgets.end())
            row.budget = b->second;
        if (const auto s = spent.find(name); s != spent.end())
            row.actual = s->second;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool isOverBudget(double budget, double actual)
{
    // The first test keeps spending without a budget from counting as over: budget 0 with 40 spent
    // is false.
    return budget > 0 && actual > budget;
}

std::optional<double> budgetProgress(const BudgetRow& row)
{
    // Guards the division below against zero, and turns away negative and NaN budgets too.
    if (!(row.budget > 0))
        return std::nullopt;
    return std::min(row.actual / row.budget, 1.0);
}

// Spending in rows without a budget counts as well, so the total can be over when no single row
// is: 90 spent of 100 plus 20 spent of nothing makes 110 against 100.
BudgetTotals budgetTotals(const std::vector<BudgetRow>& rows)
{
    BudgetTotals totals;
    for (const BudgetRow& row : rows) {
        totals.actual += row.actual;
        totals.budget += row.budget;
    }
    return totals;
}

QString budgetMoney(double value)
{
    return DSFormat::amount(value, QStringLiteral("AUD"));
}

QString budgetTotalMoney(double value)
{
    // The number is formatted without its sign so that the minus can go before the currency
    // symbol: -1167.02 becomes "-A$1,167.02".
    const QString grouped = PendingCardModel::formattedAmount(std::fabs(value));
    return (value < 0 ? QStringLiteral("-") : QString()) + DSFormat::symbol(QStringLiteral("AUD")) + grouped;
}

QString budgetColumnText(const BudgetRow& row)
{
    return row.budget > 0 ? budgetMoney(row.budget) : QStringLiteral("—");
}

std::optional<QString> budgetSummaryLine(const BudgetTotals& totals)
{
    if (!(totals.budget > 0))
        return std::nullopt;
    return QStringLiteral("/ ") + budgetTotalMoney(totals.budget);
}

std::vector<QString> budgetMonthChoices(const std::vector<QString>& availableMonths)
{
    return {availableMonths.rbegin(), availableMonths.rend()};
}

QString initialBudgetMonth(const QDateTime& now)
{
    // The conversion to local time comes before the date is taken, because the month can differ:
    // 20:00 UTC on 30 April is already May at UTC+10.
    return QLocale().toString(now.toLocalTime().date(), QStringLiteral("yyyy-MM"));
}

FinanceBudgetModel::FinanceBudgetModel(BudgetStore& budgets, FinanceStore& finance, QString month, QObject* parent)
    : QObject(parent), m_budgets(&budgets), m_finance(&finance), m_month(std::move(month))
{
    // Both stores feed the same signal, which carries no detail; a listener reads rows, state and
    // error again from the getters.
    connect(&budgets, &StoreBase::changed, this, &FinanceBudgetModel::changed);
    connect(&finance, &StoreBase::changed, this, &FinanceBudgetModel::changed);
}

void FinanceBudgetModel::setMonth(const QString& month)
{
    // Also ends the round trip with the view, whose refresh may write the month into the field and
    // so call this again with the same text.
    if (month == m_month)
        return;
    // Stored before the load, which reads m_month.
    m_month = month;
    load();
    emit changed();
}

void FinanceBudgetModel::load()
{
    // Outdates the ticket of a load still running, so that run stops after its budgets and does
    // not go on to the ledger. This is done for an invalid month too.
    m_loads.drop();
    if (!m_budgets)
        return;
    if (!isValidYM(m_month)) {
        // The month asked for before is no longer typed: its answer, or its failure, must not land.
        m_budgets->dropLoads();
        // The format message is kept in the store's state, the same place load failures are read
        // from, so errorMessage has a single source.
        m_budgets->setErrorMessage(QString::fromUtf16(kBudgetMonthError));
        return;
    }
    // Clears a format message left by an earlier month text before the new load starts.
    m_budgets->setErrorMessage(std::nullopt);
    detach(runLoad(m_month), "budget load");
}

QCoro::Task<void> FinanceBudgetModel::runLoad(QString month)
{
    const LatestLoad::Ticket mine = m_loads.begin(this);
    QPointer<BudgetStore> budgets = m_budgets;
    QCoro::Task<void> loading = budgets->load(month, false);
    co_await std::move(loading);
    // A newer month took over: its own run refreshes the ledger if it needs to.
    if (!mine || !m_finance || !m_finance->transactions().empty())
        co_return;
    // Rows need transactions as well as budgets, so an empty ledger is fetched once the budgets
    // are done; a filled one is left as it is.
    QCoro::Task<void> ledger = m_finance->refreshTransactions();
    co_await std::move(ledger);
}

// Computed afresh from both stores on each call and not cached, so a caller that needs the rows
// more than once should keep the result.
std::vector<BudgetRow> FinanceBudgetModel::rows() const
{
    if (!m_budgets || !m_finance)
        return {};
    return buildRows(m_finance->categories(), m_budgets->budgets(), m_finance->transactions(), m_month);
}

bool FinanceBudgetModel::isLoading() const
{
    return m_budgets && m_budgets->state().isLoading;
}

std::optional<QString> FinanceBudgetModel::errorMessage() const
{
    return m_budgets ? m_budgets->state().errorMessage : std::nullopt;
}

bool FinanceBudgetModel::canEdit() const
{
    // While another month's budgets are shown (its load runs or failed), the sheet would open with
    // them and its save would replace the month shown with them.
    return m_finance && !m_finance->categories().empty() && m_budgets && m_budgets->loadedMonth() == m_month;
}

} // namespace kovalt
