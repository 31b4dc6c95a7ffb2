// SPDX-License-Identifier: MIT
// The finance section's "budget" sub-screen: a month's budget against what was spent, per
// category and in total, and the sheet that sets the month's budgets.
#pragma once

#include "app/finance/budget/BudgetEditSheet.h"
#include "app/finance/budget/FinanceBudgetModel.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace kovalt {

class AppState;
class Clock;
class DSButton;
class EmptyStateCard;
class KitLabel;

class FinanceBudgetView : public QWidget {
    Q_OBJECT
public:
    FinanceBudgetView(AppState& app, const Clock& clock, QWidget* parent = nullptr);

    FinanceBudgetModel& model() { return *m_model; }
    //! The open edit sheet, or null.
    BudgetEditSheet* editSheet() const { return m_sheet; }
    void openEditSheet();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildMonthRow();
    QWidget* buildListHeader();
    QWidget* buildSummary();
    void refresh();

    FinanceBudgetModel* m_model;
    DSButton* m_editButton = nullptr;
    QLineEdit* m_month = nullptr;
    QWidget* m_loadingRow = nullptr;
    KitLabel* m_error = nullptr;
    EmptyStateCard* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_summary = nullptr;
    KitLabel* m_totalActual = nullptr;
    KitLabel* m_totalBudget = nullptr;
    std::vector<BudgetRow> m_shown;
    QPointer<BudgetEditSheet> m_sheet;
};

} // namespace kovalt
