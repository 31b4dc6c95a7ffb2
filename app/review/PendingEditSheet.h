// SPDX-License-Identifier: MIT
// The window-modal sheet in which a pending item is corrected before it is confirmed: the time
// layout for time items, the finance layout for every other domain, the split rows, the error
// line and "取消" / "保存修改" / "保存并确认". All state and rules are PendingEditModel's.
#pragma once

#include "app/review/PendingEditModel.h"

#include <QDialog>

#include <map>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QVBoxLayout;

namespace kovalt {

class AdaptiveHMPicker;
class CapsuleButton;
class DSButton;
class KitLabel;
class Spinner;

class PendingEditSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    static constexpr int kMinWidth = 420;

    //! Shows `model` (populated here); the sheet does not own the model.
    explicit PendingEditSheet(PendingEditModel* model, QWidget* parent = nullptr);

    PendingEditModel* model() const { return m_model; }

    // Controls, for hosts' tests.
    QLineEdit* textField(const QString& key) const;
    QComboBox* picker(const QString& key) const;
    QComboBox* accountPicker() const { return m_account; }
    QAbstractButton* spenderButton(const QString& value) const;
    QWidget* splitEditor() const { return m_splitBox; }
    KitLabel* splitWarning() const { return m_splitWarning; }
    QAbstractButton* addRowButton() const;
    AdaptiveHMPicker* timePicker(const QString& key) const;
    QAbstractButton* automaticTimeButton(const QString& key) const;
    QAbstractButton* setAutomaticButton(const QString& key) const;
    QDateEdit* dateEdit() const { return m_date; }
    KitLabel* errorLabel() const { return m_error; }
    QAbstractButton* cancelButton() const;
    CapsuleButton* saveButton() const { return m_save; }
    CapsuleButton* saveAndConfirmButton() const { return m_saveAndConfirm; }
    //! The line edits and pickers of split row `index`.
    struct SplitRowControls {
        QComboBox* spender = nullptr;
        QLineEdit* amount = nullptr;
        QLineEdit* label = nullptr;
        QAbstractButton* remove = nullptr;
    };
    SplitRowControls splitRow(int index) const;

private:
    struct TimeField {
        QWidget* setAutomatic = nullptr;
        AdaptiveHMPicker* picker = nullptr;
        QWidget* automatic = nullptr;
    };

    QWidget* labelled(const QString& caption, QWidget* control, QWidget* trailing = nullptr, KitLabel** hint = nullptr);
    void addTextField(QVBoxLayout* column, const QString& caption, const QString& key, const QString& placeholder);
    void addPicker(QVBoxLayout* column, const QString& caption, const QString& key);
    void addTimeField(QVBoxLayout* column, const QString& caption, const QString& key);
    void buildFinance(QVBoxLayout* column);
    void buildTime(QVBoxLayout* column);
    void buildSplitEditor(QVBoxLayout* column);
    void refresh();
    void refreshSplitRows();
    void startSave(bool thenConfirm);

    PendingEditModel* m_model;
    QWidget* m_fieldsHost = nullptr;
    std::map<QString, QLineEdit*> m_texts;
    std::map<QString, QComboBox*> m_pickers;
    QComboBox* m_account = nullptr;
    KitLabel* m_accountHint = nullptr;
    QButtonGroup* m_spenders = nullptr;
    KitLabel* m_spenderHint = nullptr;
    QWidget* m_splitBox = nullptr;
    QVBoxLayout* m_splitRowsLayout = nullptr;
    std::vector<QUuid> m_splitRowIds;
    std::vector<SplitRowControls> m_splitRows;
    DSButton* m_addRow = nullptr;
    KitLabel* m_splitWarning = nullptr;
    QComboBox* m_timeCategory = nullptr;
    KitLabel* m_timeCategoryHint = nullptr;
    std::map<QString, TimeField> m_timeFields;
    QDateEdit* m_date = nullptr;
    KitLabel* m_error = nullptr;
    DSButton* m_cancel = nullptr;
    Spinner* m_spinner = nullptr;
    CapsuleButton* m_save = nullptr;
    CapsuleButton* m_saveAndConfirm = nullptr;
};

} // namespace kovalt
