// SPDX-License-Identifier: MIT
#include "core/records/FitnessModels.h"

namespace kovalt {

QString displayName(WorkoutIntensity intensity)
{
    switch (intensity) {
    case WorkoutIntensity::Low: return QStringLiteral("轻松");
    case WorkoutIntensity::Medium: return QStringLiteral("中等");
    // Leaves the switch for the shared return below, so the function returns on every path and a
    // value outside the enum also reads as 高强度.
    case WorkoutIntensity::High: break;
    }
    return QStringLiteral("高强度");
}

std::optional<WorkoutIntensity> FitnessEntry::intensityType() const
{
    if (!intensity)
        return std::nullopt;
    // "low" gives Low, while a text outside the three, such as "extreme", gives none, just like an
    // absent one.
    return json::fromText<WorkoutIntensity>(*intensity);
}

KOVALT_JSON_CODEC_DEFINE(FitnessEntry);
KOVALT_JSON_CODEC_DEFINE(FitnessSummaryDay);
KOVALT_JSON_CODEC_DEFINE(FitnessTypeStat);
KOVALT_JSON_CODEC_DEFINE(FitnessSummary);
KOVALT_JSON_CODEC_DEFINE(CreateFitnessRequest);
KOVALT_JSON_CODEC_DEFINE(UpdateFitnessRequest);

} // namespace kovalt
