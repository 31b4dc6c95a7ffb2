// SPDX-License-Identifier: MIT
#include "tests/core/time/TimeRulesCases.h"

namespace kovalt::test {
namespace {

// The test process runs in UTC: at 01:00 in Melbourne it is still the previous day there.
TEST(TimePromptSelection, TodayIsTheMelbourneDayWhateverTheDevicesZone)
{
    const QDateTime now = melbourne("2026-03-10", "01:00:00");
    // Confirms the premise: Melbourne is at UTC+11 in March, so 01:00 on the 10th is 14:00 UTC on
    // the 9th. If both dates were equal, the test would prove nothing.
    ASSERT_EQ(now.toUTC().date(), QDate(2026, 3, 9));
    EXPECT_EQ(rules::todayString(now), QStringLiteral("2026-03-10"));

    const std::vector<TimeEntry> entries{seg(1, "2026-03-09", "22:00", "23:00", "Xcode"),
                                         seg(2, "2026-03-10", "00:10", "00:50", "Xcode"),
                                         seg(3, "2026-03-08", "10:00", "11:00", "Xcode")};
    // Entry 1 carries the UTC date and must be left out; taking today from the process's zone
    // would select it instead of 2.
    EXPECT_EQ(idsOf(rules::autoPromptEntries(entries, now)), (std::vector<std::int64_t>{2}));
    // Two days means today and yesterday, and the result keeps the order of the input.
    EXPECT_EQ(idsOf(rules::recentPromptEntries(entries, now, 2)), (std::vector<std::int64_t>{1, 2}));
    // A count of zero or less gives an empty list, not today.
    EXPECT_TRUE(rules::recentPromptEntries(entries, now, 0).empty());
    EXPECT_TRUE(rules::recentPromptEntries(entries, now, -3).empty());
}

TEST(TimePromptSelection, RecentDaysCountCalendarDaysAcrossDaylightSavingChanges)
{
    EXPECT_EQ(rules::recentDateStrings(melbourne("2026-10-04", "23:30:00"), 2),
              (TimeDaySet{QStringLiteral("2026-10-04"), QStringLiteral("2026-10-03")}));
    // 5 April has 25 hours, so going back 24 hours from 23:30 lands on 00:30 of the same day.
    // Stepping by elapsed time would give the 5th twice and lose the 3rd.
    EXPECT_EQ(rules::recentDateStrings(melbourne("2026-04-05", "23:30:00"), 3),
              (TimeDaySet{QStringLiteral("2026-04-05"), QStringLiteral("2026-04-04"), QStringLiteral("2026-04-03")}));
}

// One row of the table below. After the entry comes the expected end and then the expected start;
// nullopt means that no moment can be worked out.
struct BoundaryCase {
    const char* name;
    TimeEntry entry;
    std::optional<QDateTime> end;
    std::optional<QDateTime> start;
};

// An end earlier than the start belongs to the next day, while an equal end stays on the same day.
// A missing end falls back to the start, but an unreadable one gives no end at all. Without a
// readable start there is no end either, even if the end text is fine.
TEST(TimePromptSelection, SegmentsEndAndStartAtTheirWallTimesInMelbourne)
{
    // The checks after the loop address rows 7 and 10 by index, so new rows belong at the end.
    const BoundaryCase cases[] = {
        {"ordinary day", seg(1, "2026-03-10", "09:00", "09:30", "Xcode"), melbourne("2026-03-10", "09:30:00"),
         melbourne("2026-03-10", "09:00:00")},
        {"crosses midnight", seg(2, "2026-03-09", "23:30", "00:15", "Xcode"), melbourne("2026-03-10", "00:15:00"),
         melbourne("2026-03-09", "23:30:00")},
        {"end equals start", seg(3, "2026-03-10", "09:00", "09:00", "Xcode"), melbourne("2026-03-10", "09:00:00"),
         melbourne("2026-03-10", "09:00:00")},
        {"no end ends at the start", seg(4, "2026-03-10", "09:00", std::nullopt, "Xcode"),
         melbourne("2026-03-10", "09:00:00"), melbourne("2026-03-10", "09:00:00")},
        {"unparseable end", seg(5, "2026-03-10", "09:00", "9h", "Xcode"), std::nullopt, melbourne("2026-03-10", "09:00:00")},
        {"unparseable start", seg(6, "2026-03-10", "25:00", "09:30", "Xcode"), std::nullopt, std::nullopt},
        {"unparseable date", seg(7, "10/03/2026", "09:00", "09:30", "Xcode"), std::nullopt, std::nullopt},
        // Daylight saving starts on 4 October 2026 at 02:00 (clocks go to 03:00).
        {"after the spring change", seg(8, "2026-10-04", "03:30", "04:00", "Xcode"), melbourne("2026-10-04", "04:00:00"),
         melbourne("2026-10-04", "03:30:00")},
        {"inside the skipped hour moves forward", seg(9, "2026-10-04", "02:30", "03:30", "Xcode"),
         melbourne("2026-10-04", "03:30:00"), melbourne("2026-10-04", "03:30:00")},
        {"into the spring change over midnight", seg(10, "2026-10-03", "23:30", "00:30", "Xcode"),
         melbourne("2026-10-04", "00:30:00"), melbourne("2026-10-03", "23:30:00")},
        // Daylight saving ends on 5 April 2026 at 03:00 (clocks go back to 02:00).
        {"evening of the autumn change", seg(11, "2026-04-05", "22:00", "23:00", "Xcode"),
         melbourne("2026-04-05", "23:00:00"), melbourne("2026-04-05", "22:00:00")},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules::entryBoundaryDate(c.entry), c.end);
        EXPECT_EQ(rules::entryStartDate(c.entry), c.start);
    }
    // 04:00 on the spring day is 17:00 UTC the day before, not the 05:00 that elapsed minutes give.
    EXPECT_EQ(rules::entryBoundaryDate(cases[7].entry)->toUTC(), QDateTime(QDate(2026, 10, 3), QTime(17, 0), Qt::UTC));
    // At 23:00 the zone is back at UTC+10, which gives 13:00 UTC. Adding 23 elapsed hours to
    // midnight would give 12:00 UTC, an hour too early.
    EXPECT_EQ(rules::entryBoundaryDate(cases[10].entry)->toUTC(), QDateTime(QDate(2026, 4, 5), QTime(13, 0), Qt::UTC));
}

TEST(TimePromptSelection, AttentionKeepsTodayAndWhatEndedAfterTheCutoff)
{
    const QDateTime now = melbourne("2026-03-10", "09:30:00");
    const std::vector<TimeEntry> entries{
        seg(1, "2026-03-09", "23:30", "00:15", "Xcode"),   // ends today 00:15
        seg(2, "2026-03-10", "09:00", "9h", "Xcode"),      // no boundary, but today
        seg(3, "2026-03-09", "20:00", "9h", "Xcode"),      // no boundary, yesterday
        seg(4, "2026-03-09", "10:00", "11:00", "Xcode"),   // ended yesterday
        seg(5, "2026-03-10", "08:00", "08:30", "Xcode"),   // today and after the cutoff: once
    };
    // With the cutoff at midnight, 1 qualifies by its end at 00:15 and 2 by its date alone. Entry
    // 5 meets both conditions and must appear once.
    EXPECT_EQ(idsOf(rules::attentionPromptEntries(entries, now, melbourne("2026-03-10", "00:00:00"))),
              (std::vector<std::int64_t>{1, 2, 5}));
    // One minute past its end, entry 1 drops out; 2 and 5 stay because today's entries ignore the
    // cutoff.
    EXPECT_EQ(idsOf(rules::attentionPromptEntries(entries, now, melbourne("2026-03-10", "00:16:00"))),
              (std::vector<std::int64_t>{2, 5}));
    // The cutoff is inclusive, so an end at exactly 00:15 counts. Entry 2 is missing here because
    // this rule looks at the end and not at the date.
    EXPECT_EQ(idsOf(rules::entriesEndingOnOrAfter(entries, melbourne("2026-03-10", "00:15:00"))),
              (std::vector<std::int64_t>{1, 5}));
}

TEST(TimePromptSelection, AwayWindowNeedsALongIdleAndAFreshReport)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(3, 0), Qt::UTC);
    const QString fresh = QStringLiteral("2026-03-10T02:58:00Z"); // 120 s old
    // Fixes the time and both limits: at least 1800 seconds idle, and a report at most 180 seconds
    // old.
    const auto context = [&](const char* app, QString updated, std::optional<std::int64_t> idle,
                             std::optional<bool> live, std::optional<QString> liveStart) {
        return rules::offscreenLeisureContext(QString::fromUtf8(app), updated, idle, live, liveStart, now, 1800, 180.0);
    };
    const QDateTime updated = QDateTime(QDate(2026, 3, 10), QTime(2, 58), Qt::UTC);
    // Without live data the start is the report time less the idle time: 02:58:00 minus 1800
    // seconds is 02:28:00. The name comes back trimmed.
    EXPECT_EQ(context(" 抖音 ", fresh, 1800, std::nullopt, std::nullopt),
              (TimeOffscreenLeisureContext{QStringLiteral("抖音"), updated.addSecs(-1800)}));
    EXPECT_FALSE(context("抖音", fresh, 1799, std::nullopt, std::nullopt));
    // Exactly 180 seconds old is still fresh; the next line is one second older and fails.
    EXPECT_TRUE(context("抖音", QStringLiteral("2026-03-10T02:57:00Z"), 2000, std::nullopt, std::nullopt));
    EXPECT_FALSE(context("抖音", QStringLiteral("2026-03-10T02:56:59Z"), 2000, std::nullopt, std::nullopt));
    // A report from the future is refused, even by one second.
    EXPECT_FALSE(context("抖音", QStringLiteral("2026-03-10T03:00:01Z"), 2000, std::nullopt, std::nullopt));
    // Its age would be fine; the report time is refused because of its fractional seconds.
    EXPECT_FALSE(context("抖音", QStringLiteral("2026-03-10T02:58:00.500Z"), 2000, std::nullopt, std::nullopt));
    // A live flag of false overrules even a long idle time.
    EXPECT_FALSE(context("抖音", fresh, 5000, false, QStringLiteral("2026-03-10T01:00:00Z")));
    EXPECT_FALSE(context("抖音", fresh, 5000, true, std::nullopt));
    // A live start takes precedence over the idle time: 12:00 at +11:00 is 01:00 UTC, whereas 5000
    // idle seconds would have given 01:34:40.
    EXPECT_EQ(context("抖音", fresh, 5000, true, QStringLiteral("2026-03-10T12:00:00+11:00"))->offscreenStart,
              QDateTime(QDate(2026, 3, 10), QTime(1, 0), Qt::UTC));
    EXPECT_FALSE(context("  ", fresh, 5000, std::nullopt, std::nullopt));
    EXPECT_FALSE(context("抖音", fresh, std::nullopt, std::nullopt, std::nullopt));
}

} // namespace
} // namespace kovalt::test
