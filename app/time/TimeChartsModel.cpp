// SPDX-License-Identifier: MIT
#include "app/time/TimeChartsModel.h"

#include "core/records/TrimBlanks.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kovalt {

// Turns time entries and category totals into plain values for drawing: arc fractions, bar
// lengths, percentages and row texts. The functions keep no state and do not call one another, so
// they can run in any order. Clock texts go through parseHM and are divided by a 1440-minute day,
// while lengths of time become text through timeHM. Optional texts stay unset when their source is
// missing, which lets a row leave that piece out.
std::vector<TimeRingArc> timeRingArcs(const std::vector<TimeEntry>& entries, const std::optional<QString>& anchorDate)
{
    constexpr double kDay = 1440;
    std::vector<TimeRingArc> arcs;
    for (const TimeEntry& e : entries) {
        std::int64_t start = 0;
        std::int64_t end = 0;
        // Only the part after midnight belongs to the anchor day, so start stays 0: an end of
        // 01:30 is 90 minutes and gives an arc from 0 to 0.0625. An end of exactly 00:00 leaves no
        // tail.
        if (anchorDate && e.date != *anchorDate) {
            const std::optional<std::int64_t> tail = e.end_time ? parseHM(*e.end_time) : std::nullopt;
            if (!tail || *tail <= 0)
                continue;
            end = *tail;
        } else {
            const std::optional<std::int64_t> from = parseHM(e.start_time);
            const std::optional<std::int64_t> to = e.end_time ? parseHM(*e.end_time) : std::nullopt;
            // Equal start and end count as an empty entry, not as a full turn of the ring.
            if (!from || !to || *from == *to)
                continue;
            start = *from;
            // An end before the start means the entry crossed midnight: 23:00 to 01:00 becomes
            // 1380 to 1440 here, and its last hour appears when the next day is the anchor.
            end = *to < *from ? std::int64_t(kDay) : *to;
        }
        arcs.push_back({e.id, double(start) / kDay, double(end) / kDay, e.category_id});
    }
    return arcs;
}

std::vector<TimeBreakdownRow> timeBreakdownRows(const std::vector<TimeCategoryMinutes>& items, double totalMin)
{
    // Bars and percentages have different bases: 90 and 30 minutes of a total of 120 give
    // fractions 1 and 0.33 but 75 % and 25 %. Without a positive maximum the fractions are 0,
    // which avoids dividing by zero.
    double max = 0;
    for (const TimeCategoryMinutes& item : items)
        max = std::max(max, item.minutes);
    std::vector<TimeBreakdownRow> rows;
    for (const TimeCategoryMinutes& item : items) {
        const double fraction = max > 0 ? item.minutes / max : 0;
        // Halves away from zero: 12.5 % reads 13 %.
        const double percent = totalMin > 0 ? std::round(item.minutes / totalMin * 100) : 0;
        // Converting a double outside the range of int is undefined, so the value is clamped
        // first, and NaN or infinity becomes 0.
        const int shown = std::isfinite(percent) ? int(std::clamp(percent, -1e9, 1e9)) : 0;
        rows.push_back({item.id(), item.category_id, item.minutes, fraction, shown});
    }
    return rows;
}

double timeCategoryBarFill(double trackWidth, double fraction)
{
    return std::max(trackWidth * fraction, 6.0);
}

QString timeDayBarText(double minutes)
{
    return minutes > 0 ? timeHM(minutes) : QStringLiteral(" ");
}

double timeDayBarHeight(double fraction, double maxBarHeight)
{
    // A fraction of 0.02 with a tallest bar of 80 would be 1.6 px and is raised to 3, as is a day
    // without any time.
    return std::max(fraction * maxBarHeight, 3.0);
}

TimeEntryRowTexts timeEntryRowTexts(const TimeEntry& entry, const std::optional<TimeCategory>& category,
                                    std::optional<double> dayPortionMinutes)
{
    TimeEntryRowTexts t;
    t.title = entry.activity.isEmpty() ? QStringLiteral("（未命名）") : entry.activity;
    t.range = entry.start_time + QStringLiteral(" \u2013 ") + entry.end_time.value_or(QStringLiteral("进行中"));
    if (category)
        t.category = category->name;
    // Presence decides, not size: a day portion of 0 still wins over the entry's full duration.
    const std::optional<double> minutes = dayPortionMinutes ? dayPortionMinutes : entry.duration_min;
    if (minutes)
        t.duration = timeHM(*minutes);
    return t;
}

OffscreenRowTexts offscreenRowTexts(const TimeEntry& entry)
{
    // The places the phone reports, by exact key.
    static const std::pair<const char*, std::pair<const char*, const char16_t*>> places[] = {
        {"home", {"house", u"在家"}},
        {"supermarket", {"cart", u"超市"}},
        {"restaurant", {"fork.knife", u"餐厅"}},
        {"school", {"building.columns", u"学校"}},
        {"office", {"briefcase", u"办公室"}},
        {"gym", {"figure.walk", u"健身房"}},
    };
    OffscreenRowTexts t;
    t.start = entry.start_time;
    t.end = entry.end_time.value_or(QStringLiteral("?"));
    // Blanks alone count as no activity here, whereas timeEntryRowTexts replaces only an empty
    // one.
    t.titleDimmed = trimBlanks(entry.activity).isEmpty();
    t.title = t.titleDimmed ? QStringLiteral("离屏") : entry.activity;
    if (entry.duration_min)
        t.duration = timeHM(*entry.duration_min);
    if (entry.place && !entry.place->isEmpty()) {
        // An unknown key keeps its own text and the general symbol. Symbol and label are set
        // together, and OffscreenTimelineRow relies on that when it draws.
        t.placeSymbol = QStringLiteral("location");
        t.placeLabel = *entry.place;
        for (const auto& [key, place] : places)
            if (*entry.place == QLatin1String(key)) {
                t.placeSymbol = QString::fromLatin1(place.first);
                t.placeLabel = QString::fromUtf16(place.second);
            }
    }
    // A value other than 0 and 1 gives neither the darker dot nor the badge.
    t.confirmedDot = entry.confirmed == 1;
    t.pendingBadge = entry.confirmed == 0;
    return t;
}

} // namespace kovalt
