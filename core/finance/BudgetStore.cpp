// SPDX-License-Identifier: MIT
#include "core/finance/BudgetStore.h"

namespace kovalt {

BudgetStore::BudgetStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

void BudgetStore::clearForUser()
{
    // A save under way keeps its flag: it belongs to the request, not to the user's data.
    m_budgets.clear();
    m_loadedMonth.clear();
    m_state = LoadState{};
}

} // namespace kovalt
