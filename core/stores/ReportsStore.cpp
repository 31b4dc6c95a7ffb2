// SPDX-License-Identifier: MIT
#include "core/stores/ReportsStore.h"

namespace kovalt {

// Keeps one user's report texts and history in memory; clearForUser drops both with the load
// state.
ReportsStore::ReportsStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

void ReportsStore::clearForUser()
{
    m_memCache.clear();
    m_historyItems.clear();
    m_state = LoadState{};
}

} // namespace kovalt
