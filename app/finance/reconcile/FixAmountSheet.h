// SPDX-License-Identifier: MIT
// The sheet in which a near match is settled with a typed amount: both amounts side by side, the
// new amount (pre-filled with the bank's), and the presenter's fix behind "保存".
#pragma once

#include "app/finance/reconcile/ReconcileSheetFrame.h"
#include "core/finance/RowActionState.h"
#include "core/records/ReconcileModels.h"
#include "core/store/StoreReply.h"

#include <QCoroTask>

#include <functional>

class QLineEdit;

namespace kovalt {

class KitLabel;

class FixAmountSheet : public ReconcileSheetFrame {
    Q_OBJECT
public:
    using Confirm = std::function<QCoro::Task<StoreReply<RowActionState>>(double)>;

    FixAmountSheet(FuzzySuggestion suggestion, Confirm onConfirm, std::function<void()> onCancel,
                   QWidget* parent = nullptr);

    QLineEdit* amountField() const { return m_field; }
    std::optional<double> parsedAmount() const;
    //! "保存": hands the amount over; a failure keeps the sheet with its message.
    QCoro::Task<void> submit();

private:
    void refresh();

    FuzzySuggestion m_suggestion;
    Confirm m_onConfirm;
    std::function<void()> m_onCancel;
    QLineEdit* m_field;
    KitLabel* m_hint;
};

} // namespace kovalt
