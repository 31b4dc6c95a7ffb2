// SPDX-License-Identifier: MIT
#include "standin/DayRange.h"

#include "standin/ApiError.h"
#include "standin/Dates.h"

namespace kovalt::standin {

// Reads two required query values as strict days and returns them as a range that includes both
// ends.
DayRange dayRange(const Call& call, const char* fromKey, const char* toKey, int maxDays)
{
    const auto from = dates::parseDay(call.requireParam(fromKey));
    const auto to = dates::parseDay(call.requireParam(toKey));
    if (!from || !to)
        badInput(std::string(fromKey) + " 和 " + toKey + " 应为 yyyy-MM-dd");
    if (*from > *to)
        badInput(std::string(fromKey) + " 不能晚于 " + toKey);
    // daysTo leaves out the first day: with 366, a difference of 365 passes.
    if (from->daysTo(*to) >= maxDays)
        badInput("日期范围最多 " + std::to_string(maxDays) + " 天");
    return {*from, *to};
}

} // namespace kovalt::standin
