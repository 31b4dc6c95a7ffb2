// SPDX-License-Identifier: MIT
// The budgets of one month. Its screen loads it; the application state creates and resets it.
#pragma once

#include "core/state/StoreBase.h"

#include <QString>

#include <map>

namespace kovalt {

class BudgetStore final : public StoreBase {
    Q_OBJECT
public:
    explicit BudgetStore(const StoreContext& context = {}, QObject* parent = nullptr);

    //! Amount per category name.
    const std::map<QString, double>& budgets() const { return m_budgets; }
    //! "yyyy-MM" of the budgets held; empty before the first load.
    const QString& loadedMonth() const { return m_loadedMonth; }
    const LoadState& state() const { return m_state; }
    bool isSaving() const { return m_isSaving; }

private:
    void clearForUser() override;

    std::map<QString, double> m_budgets;
    QString m_loadedMonth;
    LoadState m_state;
    bool m_isSaving = false;
};

} // namespace kovalt
