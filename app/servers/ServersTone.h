// SPDX-License-Identifier: MIT
// The colour of each tone of the servers screens.
#pragma once

#include "app/kit/theme/Theme.h"
#include "app/servers/HostCardModel.h"

namespace kovalt::servers {

const DynamicColor& toneColor(Tone tone);

} // namespace kovalt::servers
