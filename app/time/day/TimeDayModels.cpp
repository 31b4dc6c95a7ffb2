// SPDX-License-Identifier: MIT
#include "app/time/day/TimeDayModels.h"

#include "app/time/review/TimePendingReviewCore.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace kovalt {
namespace {

// Works out what a day's time entries amount to on that one day, where an entry may cross midnight
// and belong to two days. anchorDaySpanOf() reads the clock times, and anchorDayMinutes() and
// spillsIntoNextDay() apply the midnight rule that the merged list, the longest stretch and the
// summary all build on. The functions keep no state. None checks that an entry of another date is
// from the day before, so callers must pass only the day's own and the previous day's entries. The
// last functions turn pending entries and counts into short texts.
constexpr int kAnchorDayMinutes = 1440;

// Kept as read: an end smaller than the start is the mark of an entry that crosses midnight, so it
// must not be normalised here.
struct AnchorDaySpan {
    int start = 0;
    int end = 0;
};

//! Start and end in minutes after midnight; none when either does not read or there is no end.
std::optional<AnchorDaySpan> anchorDaySpanOf(const TimeEntry& entry)
{
    const std::optional<std::int64_t> start = parseHM(entry.start_time);
    if (!start || !entry.end_time)
        return std::nullopt;
    const std::optional<std::int64_t> end = parseHM(*entry.end_time);
    if (!end)
        return std::nullopt;
    return AnchorDaySpan{int(*start), int(*end)};
}

// Clock times are compared as strings, which gives the right order only when they are zero-padded:
// "09:05" sorts before "10:00", "9:05" would not.
QString dayTimelineKey(const TimeEntry& entry, const QString& ymd)
{
    return entry.date == ymd ? entry.start_time : QStringLiteral("00:00");
}

} // namespace

// For 23:30 to 00:45 the span is 1410 to 45: on its own date that gives 1440 - 1410 = 30 minutes,
// on the next day 45, together 75. An end equal to the start counts as 0, not as a full day.
int anchorDayMinutes(const TimeEntry& entry, const QString& ymd)
{
    const std::optional<AnchorDaySpan> span = anchorDaySpanOf(entry);
    if (!span)
        return 0;
    if (entry.date == ymd)
        return span->end >= span->start ? span->end - span->start : kAnchorDayMinutes - span->start;
    // Any date other than ymd is taken as the day before. An end at 00:00 leaves nothing on this
    // day, and an entry that ended before midnight counts 0 as well.
    return span->end < span->start && span->end > 0 ? span->end : 0;
}

// Uses the same test as the last line of anchorDayMinutes(), so an entry passes exactly when it
// has minutes on the following day; keep the two in step.
bool spillsIntoNextDay(const TimeEntry& entry)
{
    const std::optional<AnchorDaySpan> span = anchorDaySpanOf(entry);
    return span && span->end > 0 && span->end < span->start;
}

std::vector<TimeEntry> dayEntriesOf(const std::vector<TimeEntry>& own, const std::vector<TimeEntry>& prev)
{
    std::vector<TimeEntry> entries;
    std::copy_if(prev.begin(), prev.end(), std::back_inserter(entries), spillsIntoNextDay);
    entries.insert(entries.end(), own.begin(), own.end());
    return entries;
}

std::vector<TimeEntry> sortedDayEntries(const std::vector<TimeEntry>& entries, const QString& ymd)
{
    std::vector<TimeEntry> sorted = entries;
    // Entries from the day before share the key "00:00" and come first, next to own entries that
    // start at midnight; the id then decides between them.
    std::stable_sort(sorted.begin(), sorted.end(), [&ymd](const TimeEntry& a, const TimeEntry& b) {
        const QString ka = dayTimelineKey(a, ymd);
        const QString kb = dayTimelineKey(b, ymd);
        if (ka != kb)
            return ka < kb;
        return a.id < b.id;
    });
    return sorted;
}

std::optional<TimeDayLongest> longestOnDay(const std::vector<TimeEntry>& entries, const QString& ymd)
{
    std::optional<TimeDayLongest> best;
    for (const TimeEntry& entry : entries) {
        const int minutes = anchorDayMinutes(entry, ymd);
        // The strict comparison keeps the first of equals, and the lower limit of 1 keeps out
        // entries without an end, which count 0 minutes.
        if (minutes >= 1 && (!best || minutes > best->minutes))
            best = TimeDayLongest{entry, minutes};
    }
    return best;
}

TimeSummary storeDaySummary(const std::vector<TimeEntry>& own, const std::vector<TimeEntry>& prev, const QString& ymd)
{
    double total = 0;
    std::vector<TimeCategoryMinutes> rows;
    const auto count = [&](const TimeEntry& entry) {
        const int minutes = anchorDayMinutes(entry, ymd);
        // Stops an entry without minutes from opening a category row of 0.
        if (minutes <= 0)
            return;
        // Added before the category test, so the total can exceed the sum of the category rows.
        total += minutes;
        if (!entry.category_id)
            return;
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const TimeCategoryMinutes& r) {
            return r.category_id == entry.category_id;
        });
        if (row == rows.end())
            rows.push_back(TimeCategoryMinutes{entry.category_id, double(minutes)});
        else
            row->minutes += minutes;
    };
    // Rows appear in the order their category is first met, hence the own entries' categories come
    // first.
    std::for_each(own.begin(), own.end(), count);
    std::for_each(prev.begin(), prev.end(), count);
    const auto spilling = std::count_if(prev.begin(), prev.end(), spillsIntoNextDay);
    TimeSummary summary = TimeSummary::empty(ymd, ymd);
    summary.days = {TimeSummaryDay{ymd, total, rows}};
    summary.category_totals = rows;
    summary.total_min = total;
    // Own entries count even with 0 minutes, such as one still without an end: 3 own and 2
    // previous, one of them spilling, give 4.
    summary.entry_count = std::int64_t(own.size()) + std::int64_t(spilling);
    return summary;
}

TimeDayCategoryLook timeDayCategoryLook(const std::vector<TimeCategory>& categories, std::optional<std::int64_t> id)
{
    if (id) {
        const auto found = std::find_if(categories.begin(), categories.end(),
                                        [&](const TimeCategory& c) { return c.id == *id; });
        if (found != categories.end())
            return {found->name, *found};
    }
    return {QStringLiteral("无分类"), std::nullopt};
}

QString pendingDayTitle(bool isToday, const std::vector<TimeEntry>& pending)
{
    return (isToday ? QStringLiteral("今日待确认") : QStringLiteral("这天待确认")) + QLatin1Char(' ') +
        QString::number(pending.size()) + QStringLiteral(" 段 · ") + timeHM(totalMinutes(pending));
}

// Adds up each entry's recorded duration, not its share of the day; a missing duration adds 0 but
// the activity still forms a group.
QString pendingDaySummary(const std::vector<TimeEntry>& pending)
{
    std::map<QString, double> byActivity;
    for (const TimeEntry& entry : pending)
        byActivity[entry.activity] += entry.duration_min.value_or(0);
    std::vector<std::pair<QString, double>> groups(byActivity.begin(), byActivity.end());
    // Names are unique after grouping, so breaking ties by name makes the order, and with it the
    // choice of three, repeatable.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return lessByScalarValues(a.first, b.first);
    });
    QStringList parts;
    for (std::size_t i = 0; i < groups.size() && i < 3; ++i)
        parts << groups[i].first + QLatin1Char(' ') + timeHM(groups[i].second);
    const QString digest = parts.isEmpty() ? QStringLiteral("待判定") : parts.join(QStringLiteral(" · "));
    return digest + QStringLiteral("；正式统计暂未计入");
}

// Counts of 12, 0 and 1 give "确认12 + 删误采1".
std::optional<QString> recommendedActionTitle(std::size_t confirmCount, std::size_t duplicateCount,
                                              std::size_t mistakeCount)
{
    QStringList parts;
    if (confirmCount > 0)
        parts << QStringLiteral("确认") + QString::number(confirmCount);
    if (duplicateCount > 0)
        parts << QStringLiteral("删重复") + QString::number(duplicateCount);
    if (mistakeCount > 0)
        parts << QStringLiteral("删误采") + QString::number(mistakeCount);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" + "));
}

} // namespace kovalt
