// SPDX-License-Identifier: MIT
// The budget screen: the month check, each category's spending of a month against its budget,
// the rows, totals and their texts, and the loads the month field starts. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "core/finance/BudgetStore.h"
#include "core/finance/FinanceStore.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <map>
#include <optional>
#include <vector>

namespace kovalt {

inline constexpr char16_t kBudgetMonthError[] = u"月份格式应为 YYYY-MM（如 2026-05）";
//! The row colour of a name no category gives one.
inline constexpr char16_t kBudgetFallbackHex[] = u"#9CA3AF";

//! Two pieces at "-": four characters reading as a year ≥ 1970, two reading as a month 1–12.
//! Each reads as a whole with at most one leading sign ("+5" is 5). No bound against today.
bool isValidYM(const QString& text);

//! AUD spent per category name in `month` ("yyyy-MM"): transfers and balance adjustments left
//! out, days read by the ledger's reader, `amount_aud` else `amount`, only amounts above 0, no
//! category counted as "未分类".
std::map<QString, double> actualSpend(const std::vector<Transaction>& transactions, const QString& month);

struct BudgetRow {
    QString categoryName;
    QString color; //!< "#RRGGBB" text of the dot and bar
    double budget = 0;
    double actual = 0;
    bool operator==(const BudgetRow&) const = default;
};

//! One row per name budgeted or spent in (every category when there is neither), in code-point
//! order; the colour of the first category of that name, else "#9CA3AF".
std::vector<BudgetRow> buildRows(const std::vector<FinanceCategory>& categories, const std::map<QString, double>& budgets,
                                 const std::vector<Transaction>& transactions, const QString& month);

//! Spent more than a budget above 0 (equal is not over).
bool isOverBudget(double budget, double actual);
//! The bar's fill, actual over budget capped at 1; none without a budget above 0 (no bar).
std::optional<double> budgetProgress(const BudgetRow& row);

struct BudgetTotals {
    double actual = 0;
    double budget = 0;
    bool over() const { return isOverBudget(budget, actual); }
};
BudgetTotals budgetTotals(const std::vector<BudgetRow>& rows);

//! "A$12.50", "-A$3.00".
QString budgetMoney(double value);
//! The summary row's money text: as budgetMoney, with the thousands grouped ("A$1,167.02").
QString budgetTotalMoney(double value);
//! The row's budget column: its money text, or "—" without a budget above 0.
QString budgetColumnText(const BudgetRow& row);
//! The summary's second line, "/ A$…", only while the total budget is above 0.
std::optional<QString> budgetSummaryLine(const BudgetTotals& totals);
//! The month menu's choices: the known months, last first. The month list is never filled, so
//! the screen always shows the text field; the menu is kept for when it is.
std::vector<QString> budgetMonthChoices(const std::vector<QString>& availableMonths);
//! The month the screen opens on: "yyyy-MM" of `now` in the device's zone and locale.
QString initialBudgetMonth(const QDateTime& now);

class FinanceBudgetModel : public QObject {
    Q_OBJECT
public:
    FinanceBudgetModel(BudgetStore& budgets, FinanceStore& finance, QString month, QObject* parent = nullptr);

    const QString& month() const { return m_month; }
    //! Every change of the text starts a load (or shows the format message and sends nothing).
    void setMonth(const QString& month);
    //! The load of the month shown: budgets unless held, then the ledger while it is empty.
    void load();

    std::vector<BudgetRow> rows() const;
    bool isLoading() const;
    std::optional<QString> errorMessage() const;
    //! "设预算" needs at least one category and the budgets of the month shown.
    bool canEdit() const;

    BudgetStore* budgetStore() const { return m_budgets; }
    FinanceStore* financeStore() const { return m_finance; }

signals:
    void changed();

private:
    QCoro::Task<void> runLoad(QString month);

    QPointer<BudgetStore> m_budgets;
    QPointer<FinanceStore> m_finance;
    QString m_month;
    //! The month typed last wins: an earlier one's load refreshes nothing.
    LatestLoad m_loads;
};

} // namespace kovalt
