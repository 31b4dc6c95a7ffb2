// SPDX-License-Identifier: MIT
#include "core/records/DietLogModels.h"

namespace kovalt {

// Gives each meal its label, icon and sort position, maps an entry's meal text to a case, and
// compiles the diet log's codecs.
QString displayName(Meal meal)
{
    switch (meal) {
    case Meal::Breakfast: return QStringLiteral("早餐");
    case Meal::Lunch: return QStringLiteral("午餐");
    case Meal::Dinner: return QStringLiteral("晚餐");
    // Snack leaves the switch, so the return below serves it and any value outside the enum.
    case Meal::Snack: break;
    }
    return QStringLiteral("加餐");
}

QString systemImage(Meal meal)
{
    switch (meal) {
    case Meal::Breakfast: return QStringLiteral("sunrise");
    case Meal::Lunch: return QStringLiteral("sun.max");
    case Meal::Dinner: return QStringLiteral("sunset");
    case Meal::Snack: break;
    }
    return QStringLiteral("carrot");
}

int sortOrder(Meal meal)
{
    // The declaration order in Meal is the sort order: Breakfast gives 0, Snack 3. Reordering the
    // cases changes it.
    return int(meal);
}

Meal DietEntry::mealType() const
{
    return json::fromText<Meal>(meal).value_or(Meal::Snack);
}

KOVALT_JSON_CODEC_DEFINE(NutritionTotals);
KOVALT_JSON_CODEC_DEFINE(DietEntry);
KOVALT_JSON_CODEC_DEFINE(DietDay);
KOVALT_JSON_CODEC_DEFINE(DietSummaryDay);
KOVALT_JSON_CODEC_DEFINE(DietSummary);
KOVALT_JSON_CODEC_DEFINE(CreateDietRequest);
KOVALT_JSON_CODEC_DEFINE(UpdateDietRequest);
KOVALT_JSON_CODEC_DEFINE(DietEstimateRequest);
KOVALT_JSON_CODEC_DEFINE(DietEstimate);

} // namespace kovalt
