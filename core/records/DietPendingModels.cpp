// SPDX-License-Identifier: MIT
#include "core/records/DietPendingModels.h"

namespace kovalt {

// Sums a pending card's lines into one set of nutrition figures and compiles the pending records'
// codecs.
NutritionTotals DietPendingCard::totals() const
{
    // Starts at zero, so a card without lines totals zero. A figure added to NutritionTotals needs
    // its own addition below.
    NutritionTotals sum;
    for (const DietPendingLineItem& line : line_items) {
        sum.calories_kcal += line.nutrition.calories_kcal;
        sum.protein_g += line.nutrition.protein_g;
        sum.carb_g += line.nutrition.carb_g;
        sum.fat_g += line.nutrition.fat_g;
        sum.fiber_g += line.nutrition.fiber_g;
        sum.sodium_mg += line.nutrition.sodium_mg;
    }
    return sum;
}

KOVALT_JSON_CODEC_DEFINE(DietParseRequest);
KOVALT_JSON_CODEC_DEFINE(DietPendingLineItem);
KOVALT_JSON_CODEC_DEFINE(DietPendingCard);
KOVALT_JSON_CODEC_DEFINE(DietPendingCommitRequest);

} // namespace kovalt
