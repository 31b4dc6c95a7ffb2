// SPDX-License-Identifier: MIT
// The account sheets: create or edit an account, and report an account's real balance. Both wait
// for the store's answer and close only on success.
#pragma once

#include "app/finance/accounts/FinanceAccountSheetsModel.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kovalt {

class ColorPresetRow;

//! A sheet takes its fixed size unless its host window is too narrow for it: then it fills the
//! host's width (the compact layout). Returns whether it is compact.
bool applySheetFrame(QDialog* sheet, QSize regular);

//! A window-modal sheet with a title bar (cancel, title, confirm) over a scrolling form.
class FormSheet : public QDialog {
    Q_OBJECT
public:
    FormSheet(const QString& title, const QString& confirmLabel, QSize regular, QWidget* parent);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool isCompact() const { return m_compact; }

protected:
    //! A titled group of the form; its layout takes the rows.
    QVBoxLayout* addSection(const QString& title);
    //! The error section ("exclamationmark.triangle.fill" and the text), hidden until set.
    void setErrorText(const std::optional<QString>& text);
    QLabel* errorLabel() const { return m_error; }
    QVBoxLayout* formLayout() const { return m_form; }

private:
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    QScrollArea* m_scroll;
    QVBoxLayout* m_form;
    QWidget* m_errorSection;
    QLabel* m_error;
    bool m_compact = false;
};

class AccountEditSheet : public FormSheet {
    Q_OBJECT
public:
    AccountEditSheet(FinanceStore& store, AccountEditModel::Mode mode, QWidget* parent = nullptr);

    const AccountEditModel& model() const { return *m_model; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* kindPicker() const { return m_kind; }
    QComboBox* currencyPicker() const { return m_currency; }
    QComboBox* ownerPicker() const { return m_owner; }
    QLineEdit* iconField() const { return m_icon; }
    ColorPresetRow* colorRow() const { return m_colors; }
    QLabel* colorWarning() const { return m_colorWarning; }
    QComboBox* capturePicker() const { return m_capture; }
    using FormSheet::errorLabel;

signals:
    //! The store took the account; the sheet closes.
    void saved();

private:
    void refresh();
    void fillOwners();

    AccountEditModel* m_model;
    QLineEdit* m_name;
    QComboBox* m_kind;
    QComboBox* m_currency;
    QComboBox* m_owner;
    QLineEdit* m_icon;
    QLabel* m_iconPreview;
    ColorPresetRow* m_colors;
    QLabel* m_colorWarning;
    QComboBox* m_capture;
};

class ReportBalanceSheet : public FormSheet {
    Q_OBJECT
public:
    ReportBalanceSheet(FinanceStore& store, const Account& account, QWidget* parent = nullptr);

    const ReportBalanceModel& model() const { return *m_model; }
    QLineEdit* balanceField() const { return m_balance; }
    QDateEdit* dateField() const { return m_date; }
    QLineEdit* noteField() const { return m_note; }
    //! The gap alert while it is open.
    QMessageBox* gapAlert() const { return m_alert; }
    using FormSheet::errorLabel;

signals:
    //! The balance was reported (the sheet closes, after the gap alert when there is one).
    void reported();

private:
    void refresh();
    void finish(const std::optional<QString>& gapAlert);

    ReportBalanceModel* m_model;
    QLineEdit* m_balance;
    QDateEdit* m_date;
    QLineEdit* m_note;
    QMessageBox* m_alert = nullptr;
};

} // namespace kovalt
