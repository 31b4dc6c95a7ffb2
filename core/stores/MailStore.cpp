// SPDX-License-Identifier: MIT
#include "core/stores/MailStore.h"

namespace kovalt {

// Holds one user's mail lists, opened details and per-mail loading and error marks, all emptied
// together by clearForUser.
MailStore::MailStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

void MailStore::clearForUser()
{
    m_items.clear();
    m_adItems.clear();
    m_detailCache.clear();
    m_loadingDetailIds.clear();
    m_detailErrorById.clear();
    m_state = LoadState{};
}

} // namespace kovalt
