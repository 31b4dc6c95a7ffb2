// SPDX-License-Identifier: MIT
// The finance section's "analysis" sub-screen: the range bar, the five analysis cards and the
// range's expenses under the owner chips, with the row's edit sheet and the delete alert.
#pragma once

#include "app/finance/analysis/FinanceAnalysisModel.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QMessageBox;
class QStackedWidget;
class QVBoxLayout;

namespace kovalt {

class AnalysisBackBar;
class AnalysisCard;
class AnalysisRangeBar;
class KitLabel;
class Spinner;
class TransactionEditSheet;
class TransactionList;
class TransactionListModel;

//! One owner chip: its label on a capsule, indigo while selected.
class AnalysisOwnerChip : public QAbstractButton {
    Q_OBJECT
public:
    AnalysisOwnerChip(OwnerFilter filter, QWidget* parent = nullptr);
    OwnerFilter filter() const { return m_filter; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont chipFont() const;
    OwnerFilter m_filter;
    bool m_selected = false;
};

class FinanceAnalysisView : public QWidget {
    Q_OBJECT
public:
    FinanceAnalysisView(AppState& app, const Clock& clock, QWidget* parent = nullptr);

    FinanceAnalysisModel& model() const { return *m_model; }
    AnalysisRangeBar* rangeBar() const { return m_rangeBar; }
    AnalysisBackBar* backBar() const { return m_backBar; }
    TransactionList* list() const { return m_list; }
    AnalysisOwnerChip* ownerChip(OwnerFilter filter) const;
    //! The edit sheet or delete alert while it is on screen, or null.
    TransactionEditSheet* editSheet() const;
    QMessageBox* deleteAlert() const;

    //! The edit sheet of `tx`, starting from `draft` when given (an entry not saved before).
    void openEdit(const Transaction& tx, std::optional<FinanceDraft> draft = std::nullopt);
    void askDelete(const Transaction& tx);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildPlaceholders();
    AnalysisCard* buildListCard();
    void refresh();
    void rebuildCards();
    void placeSpinner();

    FinanceAnalysisModel* m_model;
    AnalysisBackBar* m_backBar;
    AnalysisRangeBar* m_rangeBar;
    QStackedWidget* m_placeholders = nullptr;
    KitLabel* m_errorMessage = nullptr;
    QWidget* m_sections;
    QVBoxLayout* m_cards;
    AnalysisCard* m_listCard = nullptr;
    KitLabel* m_listTitle = nullptr;
    std::vector<AnalysisOwnerChip*> m_chips;
    TransactionListModel* m_rows = nullptr;
    TransactionList* m_list = nullptr;
    KitLabel* m_listEmpty = nullptr;
    Spinner* m_reloading;
    //! What the cards were built from; they are rebuilt only when it changes.
    std::optional<FinanceAnalysis> m_cardsData;
    std::set<QString> m_cardsExpanded;
    std::vector<FinanceCategory> m_cardsCategories;
    QPointer<TransactionEditSheet> m_sheet;
    QPointer<QMessageBox> m_alert;
};

} // namespace kovalt
