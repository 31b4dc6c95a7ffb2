// SPDX-License-Identifier: MIT
#include "core/store/StoreLog.h"

namespace kovalt {

Q_LOGGING_CATEGORY(lcStore, "kovalt.store", QtInfoMsg)

} // namespace kovalt
