// SPDX-License-Identifier: MIT
// The codecs of these records, compiled once for every unit that codes them.
#include "core/client/PendingItem.h"

namespace kovalt {

KOVALT_JSON_CODEC_DEFINE(PendingItem);
KOVALT_JSON_CODEC_DEFINE(PendingCreate);
KOVALT_JSON_CODEC_DEFINE(PendingUpdate);

} // namespace kovalt
