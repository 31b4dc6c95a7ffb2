// SPDX-License-Identifier: MIT
// The finance section's "categories" sub-screen: every category with its colour and sort order in
// one card, created and edited in the kit's category editor; a row's context menu and the Delete
// key delete it without asking.
#pragma once

#include "app/finance/categories/FinanceCategoriesModel.h"
#include "app/kit/editors/CategoryEditorSheet.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kovalt {

class EmptyStateCard;
class KitLabel;
class Spinner;

class FinanceCategoriesView : public QWidget {
    Q_OBJECT
public:
    explicit FinanceCategoriesView(FinanceStore& store, QWidget* parent = nullptr);

    FinanceCategoriesModel& model() { return *m_model; }
    //! The open create or edit sheet, or null.
    CategoryEditorSheet* editorSheet() const { return m_sheet; }

    void openCreate();
    void openEdit(const FinanceCategory& category);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildAddRow();
    QWidget* categoryRow(const FinanceCategory& category, bool isLast);
    void refresh();
    void rebuildRows();
    void placeSpinner();

    FinanceCategoriesModel* m_model;
    KitLabel* m_count = nullptr;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_rows = nullptr;
    EmptyStateCard* m_empty = nullptr;
    Spinner* m_spinner = nullptr;
    std::vector<FinanceCategory> m_shown;
    QPointer<CategoryEditorSheet> m_sheet;
};

} // namespace kovalt
