// SPDX-License-Identifier: MIT
// The window-modal sheet in which one diet entry is added for a day or changed: a fixed header
// and footer around the food, nutrition and meal cards. The diet page opens it:
//
//     DietEntryEditor::present(store, DietEditorMode::add(day), this, context);
//     DietEntryEditor::present(store, DietEditorMode::edit(entry), this, context);
//
// "保存" hands the request to the body store and closes at once; the page follows through the
// store's change counter. The close button, "取消" and Escape close without sending anything.
#pragma once

#include "app/body/diet/DietEntryEditorModel.h"

#include <QDialog>

#include <array>

class QAbstractButton;
class QLineEdit;

namespace kovalt {

class BodyStore;
class DSButton;
class KitLabel;
class Reveal;
class Spinner;
namespace dieteditor {
class FieldBox;
}

class DietEntryEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 620;
    static constexpr int kMinimumHeight = 560;
    using NumberField = DietEntryEditorModel::NumberField;

    DietEntryEditor(BodyStore& store, DietEditorMode mode, BodyScreenContext context = {}, QWidget* parent = nullptr);

    //! Opens a new editor window-modal over `parent`; it deletes itself once closed.
    static DietEntryEditor* present(BodyStore& store, DietEditorMode mode, QWidget* parent,
                                    BodyScreenContext context = {});
    //! The same, holding what `draft` holds (an entry not saved before).
    static DietEntryEditor* present(BodyStore& store, const DietEditorDraft& draft, QWidget* parent,
                                    BodyScreenContext context = {});

    DietEntryEditorModel& model() const { return *m_model; }

    KitLabel* titleLabel() const { return m_title; }
    KitLabel* subtitleLabel() const { return m_subtitle; }
    DSButton* closeButton() const { return m_close; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* quantityField() const { return m_quantity; }
    DSButton* estimateButton() const { return m_estimate; }
    Spinner* estimateSpinner() const { return m_spinner; }
    DSButton* manualButton() const { return m_manual; }
    QWidget* estimateWarning() const { return m_warning; }
    KitLabel* hintLabel() const { return m_hint; }
    //! The four nutrition inputs, shown once the section opens.
    QWidget* inputGrid() const { return m_grid; }
    QLineEdit* numberField(NumberField field) const { return m_numbers[std::size_t(field)]; }
    //! "请输入有效数字" under a number field.
    KitLabel* refusalLabel(NumberField field) const { return m_refusals[std::size_t(field)]; }
    //! The chip of a meal; they stand in meal order.
    QAbstractButton* mealChip(Meal meal) const { return m_chips[std::size_t(sortOrder(meal))]; }
    //! The footer's message, shown while there is one.
    QWidget* validationRow() const { return m_errorRow; }
    KitLabel* validationLabel() const { return m_error; }
    DSButton* cancelButton() const { return m_cancel; }
    DSButton* saveButton() const { return m_save; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFoodCard();
    QWidget* buildNutritionCard();
    QWidget* buildMealCard();
    QWidget* buildFooter();
    QLineEdit* textField(const QString& placeholder, const QString& accessibleName);
    void refresh();

    DietEntryEditorModel* m_model;
    bool m_populated = false;
    bool m_populating = false; //!< filling the sheet as it opens: nothing moves
    KitLabel* m_title = nullptr;
    KitLabel* m_subtitle = nullptr;
    DSButton* m_close = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_quantity = nullptr;
    DSButton* m_estimate = nullptr;
    Spinner* m_spinner = nullptr;
    DSButton* m_manual = nullptr;
    QWidget* m_warning = nullptr;
    KitLabel* m_hint = nullptr;
    QWidget* m_grid = nullptr;
    Reveal* m_warningReveal = nullptr;
    Reveal* m_hintReveal = nullptr;
    Reveal* m_gridReveal = nullptr;
    std::array<QLineEdit*, 4> m_numbers{};
    std::array<dieteditor::FieldBox*, 4> m_fieldBoxes{};
    std::array<KitLabel*, 4> m_refusals{};
    std::array<QAbstractButton*, 4> m_chips{};
    QWidget* m_errorRow = nullptr;
    KitLabel* m_error = nullptr;
    DSButton* m_cancel = nullptr;
    DSButton* m_save = nullptr;
};

} // namespace kovalt
