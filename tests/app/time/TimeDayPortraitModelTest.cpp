// SPDX-License-Identifier: MIT
// What the day portrait derives from one analysis: the leisure figures, the dimensions in their
// fixed order, the timeline's order and expansion, and which entries are offscreen segments.
#include "app/time/portrait/TimeDayPortraitModel.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// The day analysed. Entries that carry the date before it are the ones that began the previous
// evening.
const QString kPortraitDay = QStringLiteral("2025-03-11");

// Builds an entry as it comes in an analysis answer. The start is optional because an entry may
// come without one; no end is set, and each entry has the same 30 minutes, so neither can
// influence the order the tests expect.
TimeAnalysisEntry portraitEntry(std::int64_t id, const QString& date, std::optional<QString> start, const QString& activity,
                                const QString& source = QStringLiteral("app"))
{
    TimeAnalysisEntry e;
    e.id = id;
    e.date = date;
    e.start = std::move(start);
    e.activity = activity;
    e.source = source;
    e.duration_min = 30;
    return e;
}

// Wraps the entries in an analysis of a single day, where start and end are the same date. The
// slices and rest minutes are left for the tests that need them to fill in.
TimeAnalysis portraitAnalysis(std::vector<TimeAnalysisEntry> entries)
{
    TimeAnalysis a;
    a.start = kPortraitDay;
    a.end = kPortraitDay;
    a.entries = std::move(entries);
    return a;
}

// Takes TimeEntry and not TimeAnalysisEntry: the functions under test turn the answer's entries
// into the type the rows show, and the id is what ties the two together.
std::vector<std::int64_t> portraitIds(const std::vector<TimeEntry>& entries)
{
    std::vector<std::int64_t> ids;
    for (const TimeEntry& e : entries)
        ids.push_back(e.id);
    return ids;
}

// The name is read as UTF-8 because the dimensions are matched by their Chinese names. The
// percentage stays 0 in these tests, which check minutes only.
DimSlice dim(const char* name, std::int64_t minutes, double pct = 0)
{
    return DimSlice{QString::fromUtf8(name), minutes, pct};
}

TEST(TimeDayPortraitModel, LeisureFigures)
{
    struct Case {
        const char* name;
        std::vector<DimSlice> byDim;
        std::int64_t active;
        std::int64_t lost;
        PortraitLeisure expected;
        bool showsQuality;
    };
    // The expected triple is leisure, rated and unrated minutes. Rated is active plus lost, 30 +
    // 20 = 50, and unrated is what remains, 90 − 50 = 40. When the ratings exceed the leisure
    // slice, as in 30 − 50, the rest stops at 0. The name must match exactly, so a trailing blank
    // finds nothing, and of two slices only the first counts: 45, not 345.
    const Case cases[] = {
        {"no leisure slice", {dim("推进", 120)}, 0, 0, {0, 0, 0}, false},
        {"rated part of leisure", {dim("推进", 120), dim("消遣", 90)}, 30, 20, {90, 50, 40}, true},
        {"rated above leisure", {dim("消遣", 30)}, 40, 10, {30, 50, 0}, true},
        {"both rests 0", {dim("消遣", 60)}, 0, 0, {60, 0, 60}, false},
        {"one active minute", {dim("消遣", 60)}, 1, 0, {60, 1, 59}, true},
        {"one lost minute", {dim("消遣", 60)}, 0, 1, {60, 1, 59}, true},
        {"first leisure slice counts", {dim("消遣", 45), dim("消遣", 300)}, 0, 0, {45, 0, 45}, false},
        {"a name only near leisure", {dim("消遣 ", 80)}, 0, 0, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // A fresh analysis for each case, so that no slice or rest minutes carry over from the
        // case before.
        TimeAnalysis a = portraitAnalysis({});
        a.by_dim = c.byDim;
        a.rest_active_min = c.active;
        a.rest_lost_min = c.lost;
        const PortraitLeisure got = portraitLeisure(a);
        EXPECT_EQ(got, c.expected) << c.name << ": " << got.leisure << "/" << got.rated << "/" << got.unrated;
        // The quality part depends on rated minutes alone: one minute on either side is enough to
        // show it, while 60 minutes of leisure without any rating leave it hidden.
        EXPECT_EQ(got.showsQuality(), c.showsQuality) << c.name;
    }
}

TEST(TimeDayPortraitModel, DimensionsKeepTheirFixedOrderOncePerName)
{
    struct Case {
        const char* name;
        std::vector<DimSlice> byDim;
        std::vector<std::pair<const char*, std::int64_t>> expected;
    };
    // The result follows the fixed order 推进, 应付, 维持, 消遣 whatever order the slices arrive in. A
    // dimension without a slice is left out and not filled in with 0, and a repeated name neither
    // adds to the first nor replaces it.
    const Case cases[] = {
        {"backend order replaced",
         {dim("消遣", 40), dim("维持", 30), dim("推进", 120), dim("应付", 10)},
         {{"推进", 120}, {"应付", 10}, {"维持", 30}, {"消遣", 40}}},
        {"sleep and other names skipped", {dim("睡眠", 420), dim("未分类", 15), dim("推进", 60)}, {{"推进", 60}}},
        {"a repeat keeps the first", {dim("维持", 30), dim("维持", 99)}, {{"维持", 30}}},
        {"missing ones absent", {dim("应付", 5), dim("消遣", 25)}, {{"应付", 5}, {"消遣", 25}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<QString, std::int64_t>> got;
        for (const DimSlice& s : portraitDimensions(c.byDim))
            got.emplace_back(s.name, s.minutes);
        std::vector<std::pair<QString, std::int64_t>> expected;
        // The expected names are plain UTF-8 literals in the table, so they are converted to
        // QString here before the pairs can be compared.
        for (const auto& [name, minutes] : c.expected)
            expected.emplace_back(QString::fromUtf8(name), minutes);
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST(TimeDayPortraitModel, ExpandLabel)
{
    struct Case {
        const char* name;
        std::size_t count;
        bool expanded;
        std::optional<QString> expected;
    };
    // Six rows stay visible, and the label names only the hidden ones: 7 − 6 = 1 and 20 − 6 = 14.
    // Exactly six entries hide nothing and need no label, and neither does a list already
    // expanded.
    const Case cases[] = {
        {"no entries", 0, false, std::nullopt},
        {"six entries", 6, false, std::nullopt},
        {"seven entries", 7, false, QStringLiteral("展开 1 条")},
        {"twenty entries", 20, false, QStringLiteral("展开 14 条")},
        {"expanded", 7, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portraitExpandLabel(c.count, c.expanded), c.expected) << c.name;
}

TEST(TimeDayPortraitModel, TimelineOrder)
{
    struct Case {
        const char* name;
        std::vector<TimeAnalysisEntry> entries;
        std::vector<std::int64_t> expected;
        std::vector<QString> startTimes;
    };
    const QString yesterday = QStringLiteral("2025-03-10");
    // In the third case entries 2, 3 and 4 all sort as 00:00: one starts then, one has no start
    // and one began the day before. They must keep the order they came in, so the sort has to be
    // stable, and entry 1 at 08:00 moves from the front to the end.
    const Case cases[] = {
        {"by start",
         {portraitEntry(1, kPortraitDay, QStringLiteral("14:00"), QStringLiteral("b")),
          portraitEntry(2, kPortraitDay, QStringLiteral("09:00"), QStringLiteral("a"))},
         {2, 1},
         {QStringLiteral("09:00"), QStringLiteral("14:00")}},
        {"a previous-day entry keyed 00:00 comes first",
         {portraitEntry(1, kPortraitDay, QStringLiteral("00:30"), QStringLiteral("夜读")),
          portraitEntry(2, yesterday, QStringLiteral("23:10"), QStringLiteral("睡觉"))},
         {2, 1},
         {QStringLiteral("23:10"), QStringLiteral("00:30")}},
        {"no start reads 00:00 and keeps the backend order",
         {portraitEntry(1, kPortraitDay, QStringLiteral("08:00"), QStringLiteral("c")),
          portraitEntry(2, kPortraitDay, QStringLiteral("00:00"), QStringLiteral("a")),
          portraitEntry(3, kPortraitDay, std::nullopt, QStringLiteral("b")),
          portraitEntry(4, yesterday, QStringLiteral("22:00"), QStringLiteral("d"))},
         {2, 3, 4, 1},
         {QStringLiteral("00:00"), QStringLiteral("00:00"), QStringLiteral("22:00"), QStringLiteral("08:00")}},
        {"empty", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<TimeEntry> got = portraitTimeline(portraitAnalysis(c.entries), kPortraitDay);
        EXPECT_EQ(portraitIds(got), c.expected) << c.name;
        // The midnight used for sorting must not leak into the row: the entry from the day before
        // sorts first but still reads 23:10. Only a missing start is really filled in, as 00:00.
        std::vector<QString> starts;
        for (const TimeEntry& e : got)
            starts.push_back(e.start_time);
        EXPECT_EQ(starts, c.startTimes) << c.name << ": the rows keep their own start";
    }
}

TEST(TimeDayPortraitModel, OffscreenSelection)
{
    const QString tarnix = QStringLiteral("tarnix");
    struct Case {
        const char* name;
        std::vector<TimeAnalysisEntry> entries;
        std::vector<std::int64_t> expected;
    };
    // An entry qualifies when its source is tarnix and its activity, without blanks and tabs at
    // the ends, is empty or exactly 离屏. QString::trimmed() would strip a line break as well and
    // let the fourth case through. In the last case the missing start goes first, 2 and 3 keep
    // their order at 09:00, and the manual lunch is left out despite its early start.
    const Case cases[] = {
        {"offscreen with blanks and tabs", {portraitEntry(1, kPortraitDay, QStringLiteral("10:00"), QStringLiteral(" \t离屏 "), tarnix)}, {1}},
        {"blank activity", {portraitEntry(1, kPortraitDay, QStringLiteral("10:00"), QStringLiteral("  "), tarnix)}, {1}},
        {"only begins with 离屏", {portraitEntry(1, kPortraitDay, QStringLiteral("10:00"), QStringLiteral("离屏中…"), tarnix)}, {}},
        {"a line break is not trimmed", {portraitEntry(1, kPortraitDay, QStringLiteral("10:00"), QStringLiteral("离屏\n"), tarnix)}, {}},
        {"manual source", {portraitEntry(1, kPortraitDay, QStringLiteral("10:00"), QString(), QStringLiteral("manual"))}, {}},
        {"ordinary capture", {portraitEntry(1, kPortraitDay, QStringLiteral("10:00"), QStringLiteral("Xcode"), tarnix)}, {}},
        {"no start sorts first, equal starts keep their order",
         {portraitEntry(1, kPortraitDay, QStringLiteral("15:00"), QStringLiteral("离屏"), tarnix),
          portraitEntry(2, kPortraitDay, QStringLiteral("09:00"), QStringLiteral("离屏"), tarnix),
          portraitEntry(3, kPortraitDay, QStringLiteral("09:00"), QString(), tarnix),
          portraitEntry(4, kPortraitDay, std::nullopt, QStringLiteral("离屏"), tarnix),
          portraitEntry(5, kPortraitDay, QStringLiteral("08:00"), QStringLiteral("午饭"), QStringLiteral("manual"))},
         {4, 2, 3, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portraitIds(portraitOffscreen(portraitAnalysis(c.entries))), c.expected) << c.name;
}

} // namespace
} // namespace kovalt::test
