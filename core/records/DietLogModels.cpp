// SPDX-License-Identifier: MIT
#include "core/records/DietLogModels.h"

namespace kovalt {

QString displayName(Meal meal)
{
    switch (meal) {
    case Meal::Breakfast: return QStringLiteral("早餐");
    case Meal::Lunch: return QStringLiteral("午餐");
    case Meal::Dinner: return QStringLiteral("晚餐");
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
    return int(meal);
}

Meal DietEntry::mealType() const
{
    return json::fromText<Meal>(meal).value_or(Meal::Snack);
}

} // namespace kovalt
