// SPDX-License-Identifier: MIT
#include "core/records/AttributionModels.h"

namespace kovalt {

// Maps correlation factor keys to fixed display labels by exact, case-sensitive comparison, and
// compiles the codecs of the attribution records.
QString factorLabel(const QString& factor)
{
    if (factor == QLatin1String("sleep_min"))
        return QStringLiteral("睡眠时长");
    if (factor == QLatin1String("exercise_min"))
        return QStringLiteral("运动时长");
    if (factor == QLatin1String("steps"))
        return QStringLiteral("步数");
    if (factor == QLatin1String("resting_hr_bpm"))
        return QStringLiteral("静息心率");
    if (factor == QLatin1String("hrv_ms"))
        return QStringLiteral("HRV");
    // A factor without a branch above, even an empty one, shows under its raw key.
    return factor;
}

KOVALT_JSON_CODEC_DEFINE(CorrelationItem);
KOVALT_JSON_CODEC_DEFINE(SleepPushPoint);
KOVALT_JSON_CODEC_DEFINE(SleepThreshold);
KOVALT_JSON_CODEC_DEFINE(AttributionResponse);

} // namespace kovalt
