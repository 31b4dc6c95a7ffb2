// SPDX-License-Identifier: MIT
#include "core/client/ClientLog.h"

namespace kovalt {

Q_LOGGING_CATEGORY(lcClient, "kovalt.client", QtInfoMsg)

} // namespace kovalt
