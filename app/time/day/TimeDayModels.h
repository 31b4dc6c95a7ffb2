// SPDX-License-Identifier: MIT
// What the day page derives from one day's entries and the day's unconfirmed segments: each
// entry's minutes on the shown day, the timeline's order, the summary built from the store's own
// entries, the longest stretch and the texts of the pending card. Pure functions; QtCore only.
#pragma once

#include "core/records/Models.h"
#include "core/records/TimeDomainModels.h"

#include <QString>

#include <optional>
#include <vector>

namespace kovalt {

//! The whole minutes `entry` spends on the day `ymd`: its own part before midnight when it is
//! dated `ymd`, its part after midnight when it began the day before, 0 when a time does not read
//! or it has no end.
int anchorDayMinutes(const TimeEntry& entry, const QString& ymd);
//! Began the day before and runs past midnight into the next: an end that reads, after 00:00 and
//! before the start.
bool spillsIntoNextDay(const TimeEntry& entry);
//! The previous day's entries that spill into the day, then all of the day's own, each in order.
std::vector<TimeEntry> dayEntriesOf(const std::vector<TimeEntry>& own, const std::vector<TimeEntry>& prev);
//! The timeline's order: by start time ("00:00" for an entry of another date), then by id.
std::vector<TimeEntry> sortedDayEntries(const std::vector<TimeEntry>& entries, const QString& ymd);

struct TimeDayLongest {
    TimeEntry entry;
    int minutes = 0;
};
//! The entry with the most minutes on the day (the first of equals); none when none has a minute.
std::optional<TimeDayLongest> longestOnDay(const std::vector<TimeEntry>& entries, const QString& ymd);

//! The day's summary from the store's entries, before the backend answers: minutes on the day
//! summed in total and per category (entries without one count in the total only); the count
//! takes every own entry and the previous day's that spill over.
TimeSummary storeDaySummary(const std::vector<TimeEntry>& own, const std::vector<TimeEntry>& prev, const QString& ymd);

//! A category's name with the category itself; the view colours it ("无分类" has none).
struct TimeDayCategoryLook {
    QString name;
    std::optional<TimeCategory> category;
    bool operator==(const TimeDayCategoryLook&) const = default;
};
//! The first category of `categories` with that id, or "无分类" for none or an unknown id.
TimeDayCategoryLook timeDayCategoryLook(const std::vector<TimeCategory>& categories, std::optional<std::int64_t> id);

// ---- the pending card ------------------------------------------------------------------------------

//! "今日待确认 5 段 · 1h35m", or "这天待确认 …" on another day.
QString pendingDayTitle(bool isToday, const std::vector<TimeEntry>& pending);
//! The three activities with most minutes, "A 50m · B 30m · C 10m" (equal minutes by name), or
//! "待判定" without any, followed by "；正式统计暂未计入".
QString pendingDaySummary(const std::vector<TimeEntry>& pending);
//! "确认12 + 删重复3 + 删误采1", each part only when its count is above 0; none without a part.
std::optional<QString> recommendedActionTitle(std::size_t confirmCount, std::size_t duplicateCount,
                                              std::size_t mistakeCount);

} // namespace kovalt
