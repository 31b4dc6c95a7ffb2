// SPDX-License-Identifier: MIT
#include "core/records/WeeklyTrendModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

#include <limits>

namespace kovalt {
namespace {

// Checks the weekly trend record: which fields may be missing, and the two values computed from
// it. This full week is the valid base that the mutation table alters one place at a time and that
// must also encode back unchanged. The tests for lost minutes and for the change in push minutes
// set fields on an empty record instead.
constexpr const char* kWeek = R"({
  "push_min_total": 900, "push_min_total_prev": 600,
  "daily": [{"date": "2026-03-09", "push_min": 120, "awake_min": 900, "rest_active_min": 30, "rest_lost_min": 0}],
  "lost_by_hour": [{"hour": 23, "minutes": 45}],
  "top_factor": {"factor": "sleep_min", "label": "睡眠时长", "r": 0.5, "n_pairs": 6},
  "weekly_insight": "推进比上周多"
})";

TEST(WeeklyTrend, EmptyObjectDecodesWithDefaults)
{
    const auto w = decode<WeeklyTrend>("{}");
    EXPECT_EQ(w.push_min_total, 0);
    EXPECT_EQ(w.push_min_total_prev, 0);
    EXPECT_TRUE(w.daily.empty());
    EXPECT_TRUE(w.lost_by_hour.empty());
    EXPECT_FALSE(w.top_factor.has_value());
    EXPECT_EQ(w.weekly_insight, "");
    EXPECT_FALSE(w.hasLostData());
    // The previous total defaults to 0, which gives no base for a percentage.
    EXPECT_FALSE(w.pushChangePct().has_value());
    // Defaults are written out, empty lists and text included; only the absent top factor has no
    // key.
    EXPECT_EQ(test::encoded(w), Json::parse(R"({"push_min_total": 0, "push_min_total_prev": 0, "daily": [],
        "lost_by_hour": [], "weekly_insight": ""})"));
}

TEST(WeeklyTrend, OnlyMissingOrNullTakesTheDefault)
{
    // Each row names a place by JSON pointer, its new text or nothing to remove it, and whether
    // decoding should succeed. Top-level fields accept null, but a wrong type still fails. Inside
    // a factor, day or hour bucket the listed keys are required.
    test::expectMutations<WeeklyTrend>(
        kWeek, {
                   {"totalNull", "/push_min_total", "null", true},
                   {"dailyNull", "/daily", "null", true},
                   {"insightNull", "/weekly_insight", "null", true},
                   {"topFactorNull", "/top_factor", "null", true},
                   {"totalText", "/push_min_total", R"("900")", false},
                   {"prevFraction", "/push_min_total_prev", "600.5", false},
                   {"dailyObject", "/daily", "{}", false},
                   {"insightNumber", "/weekly_insight", "1", false},
                   {"topFactorWithoutPairs", "/top_factor/n_pairs", std::nullopt, false},
                   {"dayWithoutLostMinutes", "/daily/0/rest_lost_min", std::nullopt, false},
                   {"bucketWithoutHour", "/lost_by_hour/0/hour", std::nullopt, false},
               });
    const auto w = decode<WeeklyTrend>(kWeek);
    EXPECT_EQ(w.top_factor->label, "睡眠时长");
    // A bucket is identified by its hour.
    EXPECT_EQ(w.lost_by_hour[0].id(), 23);
    EXPECT_EQ(test::encoded(w), Json::parse(kWeek));
}

TEST(WeeklyTrend, HasLostData)
{
    // Filled by position; the last member is the lost minutes, the one that varies.
    const auto day = [](std::int64_t lost) { return WeeklyTrendDay{"2026-03-09", 0, 0, 0, lost}; };
    struct Case {
        const char* name;
        std::vector<WeeklyTrendDay> daily;
        bool expected;
    };
    // A single minute on any day is enough, wherever it stands, while a negative count is not lost
    // time.
    const Case cases[] = {
        {"noDays", {}, false},
        {"allZero", {day(0), day(0), day(0)}, false},
        {"oneMinuteLast", {day(0), day(0), day(1)}, true},
        {"negativeOnly", {day(-5)}, false},
    };
    for (const Case& c : cases) {
        WeeklyTrend w;
        w.daily = c.daily;
        EXPECT_EQ(w.hasLostData(), c.expected) << c.name;
    }
}

TEST(WeeklyTrend, PushChangePct)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        std::int64_t total;
        std::int64_t prev;
        std::optional<double> expected;
    };
    // The change is (total - prev) / prev * 100: for 75 after 60 that is 15 / 60, or 25 percent.
    // It is not rounded, and a previous total of zero or less gives no value.
    const Case cases[] = {
        {"up", 150, 100, 50.0},
        {"upQuarter", 75, 60, 25.0},
        {"toZero", 0, 60, -100.0},
        {"notRounded", 1, 3, (1.0 - 3.0) / 3.0 * 100.0},
        {"noPreviousWeek", 500, 0, std::nullopt},
        {"negativePrevious", 500, -10, std::nullopt},
        // Differences that would overflow 64-bit integers are taken in double.
        {"hugeTotal", kMax, 1, (double(kMax) - 1.0) * 100.0},
        {"hugeNegativeTotal", kMin, kMax, (double(kMin) - double(kMax)) / double(kMax) * 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeeklyTrend w;
        w.push_min_total = c.total;
        w.push_min_total_prev = c.prev;
        const auto pct = w.pushChangePct();
        // Stops the case on a mismatch, so the expected value is present when dereferenced below.
        ASSERT_EQ(pct.has_value(), c.expected.has_value());
        if (pct) {
            EXPECT_DOUBLE_EQ(*pct, *c.expected);
        }
    }
}

} // namespace
} // namespace kovalt
