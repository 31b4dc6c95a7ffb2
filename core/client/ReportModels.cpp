// SPDX-License-Identifier: MIT
// The codecs of these records, compiled once for every unit that codes them.
#include "core/client/ReportModels.h"

namespace kovalt {

KOVALT_JSON_CODEC_DEFINE(ReportListItem);
KOVALT_JSON_CODEC_DEFINE(RegenResult);

} // namespace kovalt
