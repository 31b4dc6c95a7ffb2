// SPDX-License-Identifier: MIT
// The codecs of these records, compiled once for every unit that codes them.
#include "core/records/DietV2Models.h"

namespace kovalt {

KOVALT_JSON_CODEC_DEFINE(DietMealPlanItem);
KOVALT_JSON_CODEC_DEFINE(DietDayPlan);
KOVALT_JSON_CODEC_DEFINE(DietShoppingItem);
KOVALT_JSON_CODEC_DEFINE(DietShoppingPlan);
KOVALT_JSON_CODEC_DEFINE(DietInventoryItem);
KOVALT_JSON_CODEC_DEFINE(DietDashboardV2);

} // namespace kovalt
