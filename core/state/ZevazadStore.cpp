// SPDX-License-Identifier: MIT
#include "core/state/ZevazadStore.h"

namespace kovalt {

// A store without data of its own: refresh() completes at once and requests nothing.
ZevazadStore::ZevazadStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

QCoro::Task<void> ZevazadStore::refresh()
{
    co_return;
}

} // namespace kovalt
