// SPDX-License-Identifier: MIT
#include "core/records/AnalysisModels.h"

namespace kovalt {

// Converts an analysis row into a plain time entry and compiles the JSON codecs of the finance and
// time analysis records.
TimeEntry TimeAnalysisEntry::asTimeEntry() const
{
    // The duration is copied, not worked out from start and end. A missing end stays missing, but
    // a missing start can no longer be told from a real midnight one. The note and rest quality
    // stay empty because the analysis row carries neither.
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

KOVALT_JSON_CODEC_DEFINE(NatureSlice);
KOVALT_JSON_CODEC_DEFINE(GroupSlice);
KOVALT_JSON_CODEC_DEFINE(CatSlice);
KOVALT_JSON_CODEC_DEFINE(IncomeSlice);
KOVALT_JSON_CODEC_DEFINE(DaySpend);
KOVALT_JSON_CODEC_DEFINE(FinanceAnalysis);
KOVALT_JSON_CODEC_DEFINE(DimSlice);
KOVALT_JSON_CODEC_DEFINE(TimeCatSlice);
KOVALT_JSON_CODEC_DEFINE(DailyPolaris);
KOVALT_JSON_CODEC_DEFINE(TimeAnalysisEntry);
KOVALT_JSON_CODEC_DEFINE(TimeAnalysis);

} // namespace kovalt
