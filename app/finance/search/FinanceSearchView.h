// SPDX-License-Identifier: MIT
// The ledger's search sheet: a query bar, the filter panel, a count of the results and the result
// rows. It searches the transactions the finance store holds, sends nothing, and hands the row the
// user picks back to the ledger before it closes.
#pragma once

#include "app/finance/search/FinanceSearchModel.h"

#include <QDialog>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace kovalt {

class FinanceSearchFilters;

class FinanceSearchView : public QDialog {
    Q_OBJECT
public:
    using PickHandler = std::function<void(const Transaction&)>;

    //! `clock` dates the preset range (the system clock when null).
    FinanceSearchView(FinanceStore& store, PickHandler onPickRow, QWidget* parent = nullptr, const Clock* clock = nullptr);

    FinanceSearchModel& model() const { return *m_model; }
    QListView* resultList() const { return m_list; }
    //! Hands the result at `row` to the ledger, then closes.
    void pick(int row);
    FinanceSearchFilters* filters() const { return m_filters; }
    QScrollArea* filterScroll() const { return m_filterScroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void fitFilters();

    FinanceSearchModel* m_model;
    PickHandler m_onPickRow;
    QPushButton* m_clear = nullptr;
    QLineEdit* m_query = nullptr;
    QAbstractButton* m_queryClear = nullptr;
    FinanceSearchFilters* m_filters = nullptr;
    QScrollArea* m_filterScroll = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_filtered = nullptr;
    QStackedWidget* m_results = nullptr;
    QListView* m_list = nullptr;
    bool m_picked = false;
};

} // namespace kovalt
