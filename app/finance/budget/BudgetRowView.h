// SPDX-License-Identifier: MIT
// One line of the budget screen: the category's dot and name, spent and budget, and under them a
// bar of the budget used, red once the budget is overspent.
#pragma once

#include "app/finance/budget/FinanceBudgetModel.h"

#include <QWidget>

namespace kovalt {

class KitLabel;

//! The used share of a budget: a grey track and a fill from the leading edge.
class BudgetBar : public QWidget {
    Q_OBJECT
public:
    BudgetBar(double fraction, QColor fill, QWidget* parent = nullptr);
    double fraction() const { return m_fraction; }
    const QColor& fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    QColor m_fill;
};

class BudgetRowView : public QWidget {
    Q_OBJECT
public:
    explicit BudgetRowView(const BudgetRow& row, QWidget* parent = nullptr);
    const BudgetRow& row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BudgetRow m_row;
};

//! The width of the spent and budget columns, header included.
inline constexpr int kBudgetColumnWidth = 72;

} // namespace kovalt
