// SPDX-License-Identifier: MIT
#include "app/time/TimeChartsModel.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Builds the minimal entry these tests vary. An absent end leaves end_time unset, which is how a
// running entry is expressed. The category is ten times the id (entry 4 gets category 40), so a
// result that mixed up the two fields would not compare equal. Activity and duration_min are not
// set here; a test that needs them assigns them afterwards.
TimeEntry timeEntry(std::int64_t id, const char* date, const char* start, std::optional<const char*> end)
{
    TimeEntry e;
    e.id = id;
    e.date = QString::fromLatin1(date);
    e.start_time = QString::fromLatin1(start);
    if (end)
        e.end_time = QString::fromLatin1(*end);
    e.category_id = id * 10;
    return e;
}

TEST(TimeChartsModelTest, RingArcs)
{
    const std::optional<QString> anchor = QStringLiteral("2025-03-09");
    struct Case {
        const char* name;
        TimeEntry entry;
        std::optional<QString> anchor;
        // Expected start and end as fractions of a 1440-minute day; nullopt means the entry must
        // yield no arc at all.
        std::optional<std::pair<double, double>> arc;
    };
    // With an anchor, an entry is clipped to that day. 23:00 to 01:30 dated the day before leaves
    // minutes 0 to 90, so the arc ends at 90 / 1440 = 0.0625; the same times dated on the anchor
    // start at minute 1380 and stop at 1.0. Ending exactly at midnight leaves nothing for the next
    // day. Equal start and end mean no arc rather than a full circle, while a single minute still
    // gets one.
    const Case cases[] = {
        {"yesterday's entry into the day", timeEntry(1, "2025-03-08", "23:00", "01:30"), anchor, std::pair{0.0, 90 / 1440.0}},
        {"yesterday's entry ending at midnight", timeEntry(2, "2025-03-08", "23:00", "00:00"), anchor, std::nullopt},
        {"yesterday's running entry", timeEntry(3, "2025-03-08", "23:00", std::nullopt), anchor, std::nullopt},
        {"the day's entry past midnight", timeEntry(4, "2025-03-09", "23:00", "01:30"), anchor, std::pair{1380 / 1440.0, 1.0}},
        {"no anchor: from its own start", timeEntry(5, "2025-03-01", "22:00", "06:00"), std::nullopt, std::pair{1320 / 1440.0, 1.0}},
        {"running", timeEntry(6, "2025-03-09", "09:00", std::nullopt), anchor, std::nullopt},
        {"unreadable start", timeEntry(7, "2025-03-09", "9h", "10:00"), anchor, std::nullopt},
        {"hour 24", timeEntry(8, "2025-03-09", "09:00", "24:00"), anchor, std::nullopt},
        {"equal ends", timeEntry(9, "2025-03-09", "09:00", "09:00"), anchor, std::nullopt},
        {"one minute", timeEntry(10, "2025-03-09", "09:00", "09:01"), anchor, std::pair{540 / 1440.0, 541 / 1440.0}},
    };
    for (const Case& c : cases) {
        // Each entry goes in alone, so an empty result can only mean that this entry was dropped.
        const std::vector<TimeRingArc> arcs = timeRingArcs({c.entry}, c.anchor);
        if (!c.arc) {
            EXPECT_TRUE(arcs.empty()) << c.name;
            continue;
        }
        // Has to be an ASSERT: calling front() on an empty vector is undefined, so the test must
        // stop here when the arc is absent.
        ASSERT_EQ(arcs.size(), 1u) << c.name;
        EXPECT_EQ(arcs.front(), (TimeRingArc{c.entry.id, c.arc->first, c.arc->second, c.entry.category_id})) << c.name;
    }
    // Drawing order is the given order, so a later overlapping entry paints over an earlier one.
    const std::vector<TimeRingArc> both =
        timeRingArcs({timeEntry(2, "2025-03-09", "10:00", "12:00"), timeEntry(1, "2025-03-09", "09:00", "11:00")}, anchor);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].id, 2);
    EXPECT_EQ(both[1].id, 1);
}

TEST(TimeChartsModelTest, BreakdownScalesToTheLargestAndRoundsHalvesUp)
{
    // The minutes add up to 210 while the total passed in is 240. That separates the two scales:
    // percent is taken from the given total (120 of 240 is 50, where 120 of 210 would be 57), and
    // the bar fraction from the largest item, so 60 of 120 gives 0.5.
    const std::vector<TimeCategoryMinutes> items{{1, 120}, {std::nullopt, 60}, {3, 30}};
    const std::vector<TimeBreakdownRow> rows = timeBreakdownRows(items, 240);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (TimeBreakdownRow{1, 1, 120, 1.0, 50}));
    // Minutes without a category keep their nullopt category and take -1 as the row's first value.
    EXPECT_EQ(rows[1], (TimeBreakdownRow{-1, std::nullopt, 60, 0.5, 25}));
    // 30 of 240 is 12.5 percent, the half that must round up to 13.
    EXPECT_EQ(rows[2], (TimeBreakdownRow{3, 3, 30, 0.25, 13}));
    // A total of zero must give 0 percent in each row instead of a division by zero.
    for (const TimeBreakdownRow& row : timeBreakdownRows(items, 0))
        EXPECT_EQ(row.percent, 0);
    // Here the largest item is itself zero. Dividing by it would give NaN, which compares unequal
    // to 0, so the expectation also rules that out.
    const std::vector<TimeBreakdownRow> zero = timeBreakdownRows({{1, 0}}, 10);
    EXPECT_EQ(zero.front().fraction, 0);
    EXPECT_TRUE(timeBreakdownRows({}, 240).empty());
}

TEST(TimeChartsModelTest, BarsKeepAStub)
{
    // A zero fraction still yields 6 of 200, and the day bar below 3 of 80. The stub is a minimum
    // and not an addition: half of 200 is 100, not 106.
    EXPECT_EQ(timeCategoryBarFill(200, 0), 6);
    EXPECT_EQ(timeCategoryBarFill(200, 0.5), 100);
    // Zero minutes give a single space, not an empty string and not "0m".
    EXPECT_EQ(timeDayBarText(0), " ");
    EXPECT_EQ(timeDayBarText(95), "1h35m");
    EXPECT_EQ(timeDayBarHeight(0, 80), 3);
    EXPECT_EQ(timeDayBarHeight(0.5, 80), 40);
}

TEST(TimeChartsModelTest, EntryRowTexts)
{
    TimeCategory work{7, QStringLiteral("工作"), QStringLiteral("#4F46E5"), std::nullopt, std::nullopt};
    // The stored duration covers the whole entry, 150 minutes, while the part after midnight is
    // 90. The first two cases use this gap: with a portion of 90 the text is 1h30m, and without
    // one it falls back to 2h30m.
    TimeEntry spill = timeEntry(1, "2025-03-08", "23:00", "01:30");
    spill.activity = QStringLiteral("写代码");
    spill.duration_min = 150;
    TimeEntry running = timeEntry(2, "2025-03-09", "09:00", std::nullopt);
    TimeEntry blanks = timeEntry(3, "2025-03-09", "09:00", "09:30");
    // Whitespace counts as a given activity here and is kept as it is; only the entry with no
    // activity gets the placeholder name. This entry also has both times but no duration_min, so
    // its expected duration is nullopt: the text is not worked out from start and end.
    blanks.activity = QStringLiteral("  ");
    struct Case {
        const char* name;
        TimeEntry entry;
        std::optional<TimeCategory> category;
        std::optional<double> portion;
        TimeEntryRowTexts expected;
    };
    const Case cases[] = {
        {"day portion wins", spill, work, 90,
         {QStringLiteral("写代码"), QStringLiteral("23:00 – 01:30"), QStringLiteral("工作"), QStringLiteral("1h30m")}},
        {"duration without a portion", spill, std::nullopt, std::nullopt,
         {QStringLiteral("写代码"), QStringLiteral("23:00 – 01:30"), std::nullopt, QStringLiteral("2h30m")}},
        {"running, unnamed, no duration", running, std::nullopt, std::nullopt,
         {QStringLiteral("（未命名）"), QStringLiteral("09:00 – 进行中"), std::nullopt, std::nullopt}},
        {"blanks stay blanks", blanks, std::nullopt, std::nullopt,
         {QStringLiteral("  "), QStringLiteral("09:00 – 09:30"), std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeEntryRowTexts(c.entry, c.category, c.portion), c.expected) << c.name;
}

TEST(TimeChartsModelTest, OffscreenRowTexts)
{
    struct Case {
        const char* name;
        const char* activity;
        std::optional<QString> place;
        std::int64_t confirmed;
        std::optional<const char*> end;
        std::optional<QString> symbol;
        std::optional<QString> label;
    };
    // Place names match case-sensitively, so "Home" gets the generic symbol and its own text as
    // label. An empty place that is present must behave like an absent one. The confirmed values
    // cover 0, 1 and 2, because 2 must show neither the dot nor the pending badge.
    const Case cases[] = {
        {"home", "散步", QStringLiteral("home"), 0, "10:00", QStringLiteral("house"), QStringLiteral("在家")},
        {"gym", "散步", QStringLiteral("gym"), 1, "10:00", QStringLiteral("figure.walk"), QStringLiteral("健身房")},
        {"Home is not home", "散步", QStringLiteral("Home"), 2, "10:00", QStringLiteral("location"), QStringLiteral("Home")},
        {"unknown place", "散步", QStringLiteral("park"), 0, std::nullopt, QStringLiteral("location"), QStringLiteral("park")},
        {"empty place", " \t", QString(), 0, "10:00", std::nullopt, std::nullopt},
        {"no place", "", std::nullopt, 1, "10:00", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        TimeEntry e = timeEntry(1, "2025-03-09", "09:00", c.end);
        e.activity = QString::fromUtf8(c.activity);
        e.place = c.place;
        e.confirmed = c.confirmed;
        const OffscreenRowTexts t = offscreenRowTexts(e);
        EXPECT_EQ(t.placeSymbol, c.symbol) << c.name;
        EXPECT_EQ(t.placeLabel, c.label) << c.name;
        // An entry that has no end shows a question mark, unlike the row texts tested above, which
        // show a running label.
        EXPECT_EQ(t.end, c.end ? QString::fromLatin1(*c.end) : QStringLiteral("?")) << c.name;
        EXPECT_EQ(t.confirmedDot, c.confirmed == 1) << c.name;
        EXPECT_EQ(t.pendingBadge, c.confirmed == 0) << c.name;
        // Whether a title is blank is decided on the trimmed text, but a title that isn't blank is
        // expected back untrimmed. Blank ones get the placeholder and are dimmed.
        const bool blank = QString::fromUtf8(c.activity).trimmed().isEmpty();
        EXPECT_EQ(t.title, blank ? QStringLiteral("离屏") : QString::fromUtf8(c.activity)) << c.name;
        EXPECT_EQ(t.titleDimmed, blank) << c.name;
    }
    TimeEntry timed = timeEntry(1, "2025-03-09", "09:00", "09:45");
    timed.duration_min = 45;
    // Below one hour the hour part is left out, so 45 gives "45m" and not "0h45m".
    EXPECT_EQ(offscreenRowTexts(timed).duration, "45m");
}

} // namespace
} // namespace kovalt
