// SPDX-License-Identifier: MIT
// "补录": books an unmatched bank row as a new transaction with a category, a spender and an
// optional Chinese description and note; the presenter sends it.
#pragma once

#include "app/finance/reconcile/ReconcileSheetFrame.h"
#include "core/finance/RowActionState.h"
#include "core/records/Models.h"
#include "core/records/ReconcileModels.h"
#include "core/store/StoreReply.h"

#include <QCoroTask>

#include <functional>

class QComboBox;
class QLineEdit;

namespace kovalt {

class CreateFromBankSheet : public ReconcileSheetFrame {
    Q_OBJECT
public:
    using Create = std::function<QCoro::Task<StoreReply<RowActionState>>(ReconcileCreateFromBankRequest)>;

    CreateFromBankSheet(UnmatchedRow row, const QString& defaultSpender, const std::vector<FinanceCategory>& categories,
                        Create onCreate, std::function<void()> onCancel, QWidget* parent = nullptr);

    QComboBox* categoryPicker() const { return m_category; }
    QComboBox* spenderPicker() const { return m_spender; }
    QLineEdit* descriptionField() const { return m_description; }
    QLineEdit* noteField() const { return m_note; }
    //! The request "补录" would send now.
    ReconcileCreateFromBankRequest request() const;
    QCoro::Task<void> submit();

private:
    UnmatchedRow m_row;
    Create m_onCreate;
    std::function<void()> m_onCancel;
    QComboBox* m_category;
    QComboBox* m_spender;
    QLineEdit* m_description;
    QLineEdit* m_note;
};

} // namespace kovalt
