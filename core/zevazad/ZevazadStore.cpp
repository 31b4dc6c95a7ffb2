// SPDX-License-Identifier: MIT
#include "core/zevazad/ZevazadStore.h"

namespace kovalt {

// Hands context and parent to StoreBase; refresh is a coroutine that finishes without suspending.
ZevazadStore::ZevazadStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

QCoro::Task<void> ZevazadStore::refresh()
{
    co_return;
}

} // namespace kovalt
