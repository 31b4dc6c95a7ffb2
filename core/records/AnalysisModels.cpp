// SPDX-License-Identifier: MIT
#include "core/records/AnalysisModels.h"

namespace kovalt {

TimeEntry TimeAnalysisEntry::asTimeEntry() const
{
    return TimeEntry{.id = id,
                     .date = date,
                     .start_time = start.value_or(QStringLiteral("00:00")),
                     .end_time = end,
                     .duration_min = double(duration_min),
                     .activity = activity,
                     .category_id = category_id,
                     .source = source,
                     .confirmed = confirmed,
                     .raw_note = std::nullopt,
                     .rest_quality = std::nullopt,
                     .place = place};
}

} // namespace kovalt
