// SPDX-License-Identifier: MIT
// Moves money between two accounts, also across currencies: the two account menus, the amount,
// the rate and the arriving amount, an optional note.
#pragma once

#include "app/finance/accounts/TransferSheetModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kovalt {

class DSButton;

class TransferSheet : public QDialog {
    Q_OBJECT
public:
    explicit TransferSheet(FinanceStore& store, QWidget* parent = nullptr);

    TransferSheetModel& model() const { return *m_model; }
    QToolButton* fromPicker() const { return m_fromPicker; }
    QToolButton* toPicker() const { return m_toPicker; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* rateField() const { return m_rate; }
    QLineEdit* toAmountField() const { return m_toAmount; }
    QLineEdit* noteField() const { return m_note; }
    QLabel* rateError() const { return m_rateError; }
    QLabel* submitError() const { return m_submitError; }
    QWidget* crossSection() const { return m_cross; }
    DSButton* confirmButton() const { return m_confirm; }
    DSButton* cancelButton() const { return m_cancel; }
    bool isCompact() const { return m_compact; }

signals:
    //! The store took the transfer; the sheet closes.
    void transferred();

private:
    void refresh();
    void rebuildMenus();

    TransferSheetModel* m_model;
    QToolButton* m_fromPicker;
    QToolButton* m_toPicker;
    QLabel* m_amountLabel;
    QLabel* m_fromSymbol;
    QLineEdit* m_amount;
    QWidget* m_cross;
    QLabel* m_rateHint;
    QWidget* m_rateSpinner;
    QLabel* m_rateFromCode;
    QLineEdit* m_rate;
    QLabel* m_rateToCode;
    QLabel* m_rateError;
    QLabel* m_toSymbol;
    QLineEdit* m_toAmount;
    QLineEdit* m_note;
    QLabel* m_submitError;
    DSButton* m_cancel;
    DSButton* m_confirm;
    bool m_compact = false;
    //! The field the user is typing in: the sheet's own rewrites reach it once they leave it.
    QLineEdit* m_editing = nullptr;
};

} // namespace kovalt
