// SPDX-License-Identifier: MIT
// The sheet that sets one month's budget of every category at once; it waits for the save and
// stays open with the message when the save fails.
#pragma once

#include "app/finance/budget/BudgetEditSheetModel.h"
#include "app/finance/accounts/FinanceAccountSheets.h"

class QLineEdit;

namespace kovalt {

class Spinner;

class BudgetEditSheet : public FormSheet {
    Q_OBJECT
public:
    BudgetEditSheet(BudgetStore& store, const QString& month, std::vector<FinanceCategory> categories,
                    const std::map<QString, double>& budgets, QWidget* parent = nullptr);

    BudgetEditSheetModel& model() { return *m_model; }
    //! The amount field of a category, or null.
    QLineEdit* field(const QString& category) const;
    using FormSheet::errorLabel;

public slots:
    void reject() override;

private:
    void refresh();

    BudgetEditSheetModel* m_model;
    std::vector<QLineEdit*> m_fields;
    Spinner* m_spinner;
};

} // namespace kovalt
