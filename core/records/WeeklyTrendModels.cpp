// SPDX-License-Identifier: MIT
#include "core/records/WeeklyTrendModels.h"

#include <algorithm>

namespace kovalt {

bool WeeklyTrend::hasLostData() const
{
    return std::any_of(daily.begin(), daily.end(), [](const WeeklyTrendDay& d) { return d.rest_lost_min >= 1; });
}

std::optional<double> WeeklyTrend::pushChangePct() const
{
    if (push_min_total_prev < 1)
        return std::nullopt;
    // Note: in double, so totals near the 64-bit limits cannot overflow the difference.
    const double prev = double(push_min_total_prev);
    return (double(push_min_total) - prev) / prev * 100.0;
}

KOVALT_JSON_CODEC_DEFINE(WeeklyTrendDay);
KOVALT_JSON_CODEC_DEFINE(LostHourBucket);
KOVALT_JSON_CODEC_DEFINE(WeeklyTopFactor);
KOVALT_JSON_CODEC_DEFINE(WeeklyTrend);

} // namespace kovalt
