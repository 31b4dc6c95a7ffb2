// SPDX-License-Identifier: MIT
// The day page's figures without widgets: an entry's minutes on the day shown, the longest
// stretch, the timeline's order, the summary built from the store's entries, category names and
// colours, and the texts of the pending card.
#include "app/kit/theme/Theme.h"
#include "app/time/TimeColor.h"
#include "app/time/day/TimeDayModels.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// The day on show in each test of this file. An entry dated kDay counts its part before midnight,
// and one dated kDayBefore counts its part after it, so the same pair of clock times gives
// different minutes depending on which of the two dates it carries.
const QString kDay = QStringLiteral("2025-03-12");
const QString kDayBefore = QStringLiteral("2025-03-11");

// Builds a confirmed app entry from clock texts. It leaves duration_min alone, so the minutes
// expected from these entries have to come from start and end. Texts that do not read as a time go
// in unchanged, which the unreadable cases rely on.
TimeEntry dayEntry(std::int64_t id, const QString& date, const char* start, std::optional<const char*> end,
                   std::optional<std::int64_t> category = std::nullopt, const char* activity = "活动")
{
    TimeEntry e;
    e.id = id;
    e.date = date;
    e.start_time = QString::fromLatin1(start);
    // Without an end the field stays unset, and that is what marks an entry as still running. An
    // empty text would be a different case.
    if (end)
        e.end_time = QString::fromLatin1(*end);
    e.activity = QString::fromUtf8(activity);
    e.category_id = category;
    e.source = QStringLiteral("app");
    e.confirmed = 1;
    return e;
}

// The clock times are 09:00 to 09:30 whatever minutes are passed, so a segment given 10 minutes,
// or none, shows that the pending texts add up duration_min and not the 30 minutes between start
// and end.
TimeEntry pendingSegment(std::int64_t id, const char* activity, std::optional<double> minutes)
{
    TimeEntry e = dayEntry(id, kDay, "09:00", "09:30", std::nullopt, activity);
    e.duration_min = minutes;
    e.source = QStringLiteral("tarnix");
    e.confirmed = 0;
    return e;
}

// Reduces entries to their ids in list order, so that one comparison checks both which entries
// were kept and how they were ordered.
std::vector<std::int64_t> idsIn(const std::vector<TimeEntry>& entries)
{
    std::vector<std::int64_t> ids;
    for (const TimeEntry& e : entries)
        ids.push_back(e.id);
    return ids;
}

TEST(TimeDayMinutes, EachEntryCountsOnlyItsPartOfTheDayShown)
{
    struct Case {
        const char* name;
        TimeEntry entry;
        int minutes;
        bool spills;
    };
    // Two cases split one stretch over its two days: 23:30–01:15 leaves 1440 − 1410 = 30 minutes
    // on its own day and 60 + 15 = 75 on the next, 105 together. An end of 00:00 is the border:
    // nothing falls on the next day, so the entry has 0 minutes there and does not count as
    // spilling over. Equal start and end mean zero minutes, not a full day.
    const Case cases[] = {
        {"own entry within the day", dayEntry(1, kDay, "09:00", "10:30"), 90, false},
        {"own entry past midnight keeps its part before", dayEntry(1, kDay, "23:00", "01:30"), 60, true},
        {"own entry 23:30–01:15 counts 1440 − start", dayEntry(1, kDay, "23:30", "01:15"), 30, true},
        {"previous day's past midnight counts its part after", dayEntry(1, kDayBefore, "23:00", "01:30"), 90, true},
        {"previous day's 23:30–01:15", dayEntry(1, kDayBefore, "23:30", "01:15"), 75, true},
        {"previous day's ending at 00:00", dayEntry(1, kDayBefore, "22:00", "00:00"), 0, false},
        {"previous day's not crossing midnight", dayEntry(1, kDayBefore, "09:00", "10:00"), 0, false},
        {"no end: a running entry", dayEntry(1, kDay, "09:00", std::nullopt), 0, false},
        {"end that does not read", dayEntry(1, kDay, "09:00", "9h"), 0, false},
        {"start that does not read", dayEntry(1, kDay, "nine", "10:00"), 0, false},
        {"start equal to end", dayEntry(1, kDay, "10:00", "10:00"), 0, false},
    };
    for (const Case& c : cases) {
        // The minutes depend on the day passed in, while the spill flag is a property of the entry
        // alone: 23:00–01:30 spills in both its cases, but gives 60 minutes on its own day and 90
        // on the next.
        EXPECT_EQ(anchorDayMinutes(c.entry, kDay), c.minutes) << c.name;
        EXPECT_EQ(spillsIntoNextDay(c.entry), c.spills) << c.name;
    }
}

TEST(TimeDayMinutes, TheDayHoldsThePreviousDaysSpillOverFirstThenItsOwn)
{
    // Only entry 2 has minutes after midnight. Entry 1 ends on its own day, entry 3 ends exactly
    // at 00:00 and entry 4 has no end, so these three must drop out.
    const std::vector<TimeEntry> prev{dayEntry(1, kDayBefore, "09:00", "10:00"), dayEntry(2, kDayBefore, "23:00", "06:40"),
                                      dayEntry(3, kDayBefore, "22:00", "00:00"), dayEntry(4, kDayBefore, "21:00", std::nullopt)};
    // The later start and the higher id come first on purpose: any sorting here would turn 9, 8
    // into 8, 9. The running entry must stay although it has no minutes yet.
    const std::vector<TimeEntry> own{dayEntry(9, kDay, "12:00", std::nullopt), dayEntry(8, kDay, "08:00", "09:00")};
    EXPECT_EQ(idsIn(dayEntriesOf(own, prev)), (std::vector<std::int64_t>{2, 9, 8})) << "own entries unfiltered, in order";
}

TEST(TimeDayMinutes, TheLongestIsTheFirstOfEqualsAndNeedsAMinute)
{
    struct Case {
        const char* name;
        std::vector<TimeEntry> entries;
        std::optional<std::int64_t> id;
        int minutes;
    };
    // In the tie the winner has the higher id, 5 against 2, so position in the list decides and
    // not the id. The night of 23:00–07:00 lasts 480 minutes but counts 420 on this day, which
    // still beats the 360 of 09:00–15:00. A running entry has 0 minutes and therefore gives no
    // result at all.
    const Case cases[] = {
        {"first of equals wins",
         {dayEntry(5, kDay, "09:00", "10:00"), dayEntry(2, kDay, "11:00", "12:00"), dayEntry(3, kDay, "13:00", "13:30")},
         5,
         60},
        {"a later longer one replaces it",
         {dayEntry(5, kDay, "09:00", "10:00"), dayEntry(2, kDay, "11:00", "12:01")},
         2,
         61},
        {"the spill-over counts its part after midnight",
         {dayEntry(1, kDayBefore, "23:00", "07:00"), dayEntry(2, kDay, "09:00", "15:00")},
         1,
         420},
        {"a running entry is never the longest", {dayEntry(1, kDay, "00:10", std::nullopt)}, std::nullopt, 0},
        {"no entries", {}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const std::optional<TimeDayLongest> longest = longestOnDay(c.entries, kDay);
        // This check has to be fatal: the block below dereferences c.id as soon as a longest entry
        // exists, so both must be present or both absent before it runs.
        ASSERT_EQ(longest.has_value(), c.id.has_value()) << c.name;
        if (longest) {
            EXPECT_EQ(longest->entry.id, *c.id) << c.name;
            EXPECT_EQ(longest->minutes, c.minutes) << c.name;
        }
    }
}

TEST(TimeDayMinutes, TheTimelineSortsTheSpillOverAsMidnightThenById)
{
    // Entry 9 starts at 23:00 the day before but sorts as 00:00, where it ties with entry 3, and
    // the lower id goes first. Entries 4 and 7 tie at 09:00 in the same way, listed here in the
    // opposite order so that a sort by time alone would show.
    const std::vector<TimeEntry> entries{dayEntry(7, kDay, "09:00", "10:00"), dayEntry(3, kDay, "00:00", "00:30"),
                                         dayEntry(9, kDayBefore, "23:00", "01:00"), dayEntry(4, kDay, "09:00", "09:30"),
                                         dayEntry(2, kDay, "08:15", std::nullopt)};
    EXPECT_EQ(idsIn(sortedDayEntries(entries, kDay)), (std::vector<std::int64_t>{3, 9, 2, 4, 7}));
}

TEST(TimeDayStoreSummary, SumsTheDaysMinutesAndCountsTheSpillOver)
{
    // The four own entries cover a plain one, one without a category, one cut at midnight and one
    // still running. Entry 3 adds 60 minutes here, not its full 150.
    const std::vector<TimeEntry> own{dayEntry(1, kDay, "09:00", "10:00", 1), dayEntry(2, kDay, "10:00", "10:45"),
                                     dayEntry(3, kDay, "23:00", "01:30", 1), dayEntry(4, kDay, "12:00", std::nullopt, 3)};
    // Of these only entry 5 reaches into the day, with 75 minutes. Entry 7 shares its category 10
    // but ends at 00:00, so it must add neither minutes nor a count.
    const std::vector<TimeEntry> prev{dayEntry(5, kDayBefore, "23:30", "01:15", 10),
                                      dayEntry(6, kDayBefore, "20:00", "21:00", 3),
                                      dayEntry(7, kDayBefore, "22:00", "00:00", 10)};
    const TimeSummary summary = storeDaySummary(own, prev, kDay);
    EXPECT_EQ(summary.from, kDay);
    EXPECT_EQ(summary.to, kDay);
    EXPECT_EQ(summary.total_min, 60 + 45 + 60 + 75) << "the uncategorised 45 minutes count in the total";
    EXPECT_EQ(summary.entry_count, 4 + 1) << "every own entry, the running one too, and one spill-over";
    // Category 1 gets 60 from entry 1 and 60 from entry 3, category 10 the 75 after midnight. The
    // rows add up to 195 and the total is 240; the difference is the 45 uncategorised minutes.
    // Comparing vectors fixes the order of the rows too.
    const std::vector<TimeCategoryMinutes> rows{{1, 120}, {10, 75}};
    EXPECT_EQ(summary.category_totals, rows) << "no row for the uncategorised minutes, none for the running entry";
    // Fatal, because the lines after it read days[0]. The summary of one day holds exactly one
    // day, with the same total and rows as the summary itself.
    ASSERT_EQ(summary.days.size(), 1u);
    EXPECT_EQ(summary.days[0].date, kDay);
    EXPECT_EQ(summary.days[0].total_min, summary.total_min);
    EXPECT_EQ(summary.days[0].by_category, rows);

    // A previous-day entry that ends before midnight leaves no trace: no minutes, no count and no
    // category row.
    const TimeSummary empty = storeDaySummary({}, {dayEntry(6, kDayBefore, "20:00", "21:00", 3)}, kDay);
    EXPECT_EQ(empty.total_min, 0);
    EXPECT_EQ(empty.entry_count, 0);
    EXPECT_TRUE(empty.category_totals.empty());
}

TEST(TimeDayCategories, NamesAndColoursComeFromTheStoresCategories)
{
    // Id 1 appears twice, and the first one must win for name and colour alike. "teal" is a colour
    // name QColor itself understands, so the entry with id 11 shows that a named colour is not
    // accepted here and the palette steps in.
    const std::vector<TimeCategory> categories{
        TimeCategory{1, QStringLiteral("工作"), QStringLiteral("#4F46E5"), std::nullopt, QStringLiteral("推进")},
        TimeCategory{11, QStringLiteral("阅读"), QStringLiteral("teal"), std::nullopt, QStringLiteral("推进")},
        TimeCategory{-4, QStringLiteral("负号"), std::nullopt, std::nullopt, std::nullopt},
        TimeCategory{1, QStringLiteral("重复的工作"), QStringLiteral("#10B981"), std::nullopt, std::nullopt}};
    struct Case {
        const char* name;
        std::optional<std::int64_t> id;
        const char* shown;
        QColor color;
    };
    // The palette is picked by the id's size: 11 mod 9 is 2 and |−4| mod 9 is 4. Taking the
    // absolute value first matters because in C++ the remainder of a negative number is negative,
    // which would be no valid index. An unknown id and a missing one look the same.
    const Case cases[] = {
        {"own valid colour", 1, "工作", QColor(0x4F, 0x46, 0xE5)},
        {"not a colour: palette at id mod 9", 11, "阅读", QColor(0x10, 0xB9, 0x81)},
        {"negative id: palette at |id| mod 9", -4, "负号", QColor(0xEF, 0x44, 0x44)},
        {"unknown id", 99, "无分类", DSColor::gray300()},
        {"no id", std::nullopt, "无分类", DSColor::gray300()},
    };
    for (const Case& c : cases) {
        const TimeDayCategoryLook look = timeDayCategoryLook(categories, c.id);
        EXPECT_EQ(look.name, QString::fromUtf8(c.shown)) << c.name;
        EXPECT_EQ(timeColor(look.category), c.color) << c.name;
    }
}

TEST(TimeDayPendingTexts, TitleDigestAndRecommendation)
{
    // Six segments of four activities: A 30 + 20 = 50, B 20 + 10 = 30, C 10 and D 5, which makes
    // 95 minutes. D is the fourth biggest and drops out of the digest, but its 5 minutes still
    // count in the title's 1h35m.
    const std::vector<TimeEntry> four{pendingSegment(1, "C", 10), pendingSegment(2, "A", 30), pendingSegment(3, "B", 20),
                                      pendingSegment(4, "A", 20), pendingSegment(5, "D", 5), pendingSegment(6, "B", 10)};
    struct DigestCase {
        const char* name;
        std::vector<TimeEntry> pending;
        const char* digest;
    };
    // Z and 乙 both have 30 minutes, and 乙 comes first in the list, so the expected Z before 乙
    // shows that the name breaks the tie and not the input order. 丙 is left out as the fourth. An
    // empty list still yields a text, with 待判定 in place of the activities.
    const DigestCase digests[] = {
        {"three biggest of four, summed by activity", four, "A 50m · B 30m · C 10m；正式统计暂未计入"},
        {"equal minutes by name",
         {pendingSegment(1, "乙", 30), pendingSegment(2, "甲", 50), pendingSegment(3, "Z", 30), pendingSegment(4, "丙", 10)},
         "甲 50m · Z 30m · 乙 30m；正式统计暂未计入"},
        {"a missing duration counts 0", {pendingSegment(1, "微信", std::nullopt)}, "微信 0m；正式统计暂未计入"},
        {"nothing pending", {}, "待判定；正式统计暂未计入"},
    };
    for (const DigestCase& c : digests)
        EXPECT_EQ(pendingDaySummary(c.pending), QString::fromUtf8(c.digest)) << c.name;

    // The title counts segments, 6 here, and not the four activities. The flag chooses between 今日
    // and 这天, and a full hour is written 1h with no 0m after it.
    EXPECT_EQ(pendingDayTitle(true, four), QStringLiteral("今日待确认 6 段 · 1h35m"));
    EXPECT_EQ(pendingDayTitle(false, {pendingSegment(1, "A", 60)}), QStringLiteral("这天待确认 1 段 · 1h"));
    EXPECT_EQ(pendingDayTitle(false, {pendingSegment(1, "A", 61)}), QStringLiteral("这天待确认 1 段 · 1h1m"));

    struct TitleCase {
        const char* name;
        std::size_t confirm, duplicates, mistakes;
        std::optional<QString> title;
    };
    // A part whose count is 0 disappears together with its plus sign. With three zeros there is no
    // title at all, which callers must tell apart from an empty text.
    const TitleCase titles[] = {
        {"confirm and duplicates", 12, 3, 0, QStringLiteral("确认12 + 删重复3")},
        {"all three", 1, 2, 3, QStringLiteral("确认1 + 删重复2 + 删误采3")},
        {"mistakes alone", 0, 0, 2, QStringLiteral("删误采2")},
        {"nothing to recommend", 0, 0, 0, std::nullopt},
    };
    for (const TitleCase& c : titles)
        EXPECT_EQ(recommendedActionTitle(c.confirm, c.duplicates, c.mistakes), c.title) << c.name;
}

} // namespace
} // namespace kovalt::test
