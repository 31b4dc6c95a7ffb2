// SPDX-License-Identifier: MIT
#include "app/time/review/prompt/TimePendingPromptSnapshots.h"

namespace kovalt {

// Formats times as UTC text with milliseconds cut, not rounded (05:06:07.890 ends in 07Z), and
// defines both records' JSON codecs.
QString promptSnapshotTime(const QDateTime& at)
{
    QDateTime utc = at.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

KOVALT_JSON_CODEC_DEFINE(TimePendingPromptDebugSnapshot);
KOVALT_JSON_CODEC_DEFINE(TimePendingPromptSheetDebugSnapshot);

} // namespace kovalt
