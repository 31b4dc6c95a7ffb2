// SPDX-License-Identifier: MIT
// The codecs of these records, compiled once for every unit that codes them.
#include "core/records/DietHabitModels.h"

namespace kovalt {

KOVALT_JSON_CODEC_DEFINE(DietHabitProfile);
KOVALT_JSON_CODEC_DEFINE(DietRescuePlan);
KOVALT_JSON_CODEC_DEFINE(DietSignalSummary);

} // namespace kovalt
