// SPDX-License-Identifier: MIT
// The month ledger: header, statistics, charts, the draft queue and the month's transactions.
#pragma once

#include "app/finance/FinanceViewModel.h"

#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>

class QGridLayout;
class QMessageBox;
class QVBoxLayout;

namespace kovalt {

class DSButton;
class KitLabel;
class PageHeader;
class StatCard;
class TitledCard;
class TransactionEditSheet;
class TransactionList;
class TransactionListModel;

namespace charts {
class BarChart;
}

class FinanceView : public QScrollArea {
    Q_OBJECT
public:
    //! Narrower than this, the rows, statistics and charts take their compact layouts.
    static constexpr int kCompactBelow = 760;

    FinanceView(AppState& app, FinanceScreenContext context = {}, QWidget* parent = nullptr);

    FinanceViewModel& model() const { return *m_model; }
    PageHeader* header() const { return m_header; }
    bool isCompact() const;
    //! The delete alert while one is open.
    QMessageBox* deleteAlert() const { return m_deleteAlert; }
    //! The month's rows; shown while the filtered month has any.
    TransactionList* transactionList() const { return m_txList; }
    //! Opens the edit form `request` describes over `parent`, its buttons wired to the request.
    static TransactionEditSheet* openEditSheet(const TransactionEditSheetWrapper& request, FinanceStore& store,
                                               const Clock& clock, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshStats();
    void refreshCharts();
    void rebuildDrafts();
    void rebuildTransactions();
    void arrangeRows();
    void showDeleteAlert();
    QWidget* buildFilterBar();
    QWidget* buildToolbar();
    //! The transaction form for a new entry, a row or a draft.
    void openSheet(const TransactionEditSheetWrapper& request);
    void openRelayTokenSheet();
    //! The search sheet; a picked row opens its edit sheet shortly after.
    void openSearchSheet();
    void openCSVSheet();

    FinanceViewModel* m_model;
    std::function<void(QWidget*, std::function<void()>)> m_openRelayTokenSetup;
    QWidget* m_page;
    PageHeader* m_header;
    QWidget* m_statsBox;
    QGridLayout* m_statsGrid;
    std::array<StatCard*, 3> m_stats{};
    QWidget* m_chartsBox;
    TitledCard* m_trendCard;
    TitledCard* m_pieCard;
    charts::BarChart* m_trend;
    QWidget* m_pieBody = nullptr;
    QWidget* m_drafts;
    TitledCard* m_txCard;
    KitLabel* m_countText;
    QWidget* m_txBody = nullptr;
    TransactionListModel* m_txRows;
    TransactionList* m_txList;
    QPointer<QMessageBox> m_deleteAlert;
    bool m_appeared = false;
    bool m_lastCompact = false;
    //! The rows were left in the other layout while the screen was not yet shown.
    bool m_rowsStale = false;
};

} // namespace kovalt
