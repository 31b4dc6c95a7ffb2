// SPDX-License-Identifier: MIT
// The spending report the ledger opens: the range picker, the key figures, the category ring,
// the daily bars and the five largest rows, worked out on the device from the ledger the finance
// store holds. It sends nothing and follows the store while it is shown.
#pragma once

#include "app/finance/reports/FinanceReportsModel.h"

#include <QScrollArea>

class QAbstractButton;
class QButtonGroup;
class QDialog;
class QHBoxLayout;

namespace kovalt {

class Card;

class FinanceReportsView : public QScrollArea {
    Q_OBJECT
public:
    FinanceReportsView(FinanceStore& store, const Clock& clock, QWidget* parent = nullptr);

    //! The report in a window-modal sheet "消费报告" over `parent`, closed by its "关闭" button.
    static QDialog* openSheet(FinanceStore& store, const Clock& clock, QWidget* parent);

    FinanceReportsModel& model() const { return *m_model; }
    //! The picker's segment of `range`.
    QAbstractButton* rangeButton(ReportRange range) const;

private:
    void refresh();
    void refreshTiles();
    void refreshCategories();
    void refreshTrend();
    void refreshTop();
    //! Puts `body` in place of the card's current body.
    static void replaceBody(Card* card, QWidget*& slot, QWidget* body);

    FinanceReportsModel* m_model;
    QButtonGroup* m_ranges;
    QHBoxLayout* m_tileRow = nullptr;
    Card* m_categoryCard = nullptr;
    Card* m_trendCard = nullptr;
    Card* m_topCard = nullptr;
    QWidget* m_categoryBody = nullptr;
    QWidget* m_trendBody = nullptr;
    QWidget* m_topBody = nullptr;
};

} // namespace kovalt
