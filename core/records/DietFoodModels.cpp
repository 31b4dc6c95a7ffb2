// SPDX-License-Identifier: MIT
#include "core/records/DietFoodModels.h"

namespace kovalt {

// Turns the enums of the food records into display texts and holds the codec definitions of those
// records. In each of the three functions one enumerator breaks out of the switch, so its text
// also serves a value outside the enum: here Manual and a stray value both give "手动".
QString displayName(DietNutritionSource source)
{
    switch (source) {
    case DietNutritionSource::Label: return QStringLiteral("包装标签");
    case DietNutritionSource::Fsanz: return QStringLiteral("FSANZ");
    case DietNutritionSource::Ausnut: return QStringLiteral("AUSNUT");
    case DietNutritionSource::EatForHealth: return QStringLiteral("Eat For Health");
    case DietNutritionSource::LlmEstimate: return QStringLiteral("AI 估算");
    case DietNutritionSource::Manual: break;
    }
    return QStringLiteral("手动");
}

QString displayName(DietFactStatus status)
{
    switch (status) {
    case DietFactStatus::Verified: return QStringLiteral("已精确");
    case DietFactStatus::NeedsLabel: return QStringLiteral("待拍标签");
    // Estimated shares the last return, so an unexpected status is never displayed as verified.
    case DietFactStatus::Estimated: break;
    }
    return QStringLiteral("估算中");
}

QString displayName(DietTemplateKind kind)
{
    switch (kind) {
    case DietTemplateKind::HomeCook: return QStringLiteral("厨房餐品");
    case DietTemplateKind::OutsideFood: return QStringLiteral("外食模板");
    // A new kind added without a case would also read "救场方案".
    case DietTemplateKind::Rescue: break;
    }
    return QStringLiteral("救场方案");
}

KOVALT_JSON_CODEC_DEFINE(DietFoodComposition);
KOVALT_JSON_CODEC_DEFINE(DietFoodItem);
KOVALT_JSON_CODEC_DEFINE(DietMealComponent);
KOVALT_JSON_CODEC_DEFINE(DietMealTemplate);
KOVALT_JSON_CODEC_DEFINE(DietFoodItemRequest);
KOVALT_JSON_CODEC_DEFINE(DietMealTemplateRequest);
KOVALT_JSON_CODEC_DEFINE(DietLabelParseRequest);

} // namespace kovalt
