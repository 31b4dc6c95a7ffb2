// SPDX-License-Identifier: MIT
// The codecs of these records, compiled once for every unit that codes them.
#include "core/records/FXModels.h"

namespace kovalt {

KOVALT_JSON_CODEC_DEFINE(FXRate);

} // namespace kovalt
