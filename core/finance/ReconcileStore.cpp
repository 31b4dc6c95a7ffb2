// SPDX-License-Identifier: MIT
#include "core/finance/ReconcileStore.h"

namespace kovalt {

ReconcileStore::ReconcileStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

void ReconcileStore::clearForUser()
{
    // The busy flags belong to requests still under way; their results are dropped when they end.
    m_matchResult.reset();
    m_lastUploadedFileName.reset();
    m_rowActions.clear();
    m_rules.clear();
    m_state = LoadState{};
}

} // namespace kovalt
