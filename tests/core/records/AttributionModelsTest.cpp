// SPDX-License-Identifier: MIT
#include "core/records/AttributionModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// A complete body shared by the mutation, all-null and round-trip tests. Mutation rows address it
// by path, such as /correlations/1/n, so it must keep at least two correlations, one point and the
// threshold.
constexpr const char* kFull = R"({
  "attribution_hint": "睡眠越长推进越多", "n_days": 14,
  "correlations": [{"factor": "sleep_min", "r": 0.42, "n": 14}, {"factor": "steps", "r": -0.1, "n": 12}],
  "sleep_vs_push": [{"date": "2026-03-01", "sleep_h": 7.5, "push_min": 240}],
  "sleep_threshold": {"threshold_h": 6.5, "low_sleep_avg_push": 120, "normal_sleep_avg_push": 260, "low_sleep_days": 3}
})";

TEST(AttributionResponse, EmptyObjectTakesEveryDefault)
{
    const auto r = decode<AttributionResponse>("{}");
    EXPECT_EQ(r.attribution_hint, "");
    EXPECT_EQ(r.n_days, 0);
    EXPECT_TRUE(r.correlations.empty());
    EXPECT_TRUE(r.sleep_vs_push.empty());
    EXPECT_FALSE(r.sleep_threshold.has_value());
    // Defaults are written out as zero or empty lists, but the unset sleep_threshold leaves no key
    // at all.
    EXPECT_EQ(test::encoded(r),
              Json::parse(R"({"attribution_hint": "", "n_days": 0, "correlations": [], "sleep_vs_push": []})"));
}

TEST(AttributionResponse, NullsDefaultButWrongTypesFail)
{
    // Null is accepted for the top-level members, but not inside an element: a null r or date
    // fails, and so does a missing n. A wrong type isn't turned into a default either, so the text
    // "14" for n_days fails while null gives 0.
    test::expectMutations<AttributionResponse>(
        kFull, {
                   {"hintNull", "/attribution_hint", "null", true},
                   {"nDaysNull", "/n_days", "null", true},
                   {"correlationsNull", "/correlations", "null", true},
                   {"pointsNull", "/sleep_vs_push", "null", true},
                   {"thresholdNull", "/sleep_threshold", "null", true},
                   {"nDaysText", "/n_days", R"("14")", false},
                   {"hintNumber", "/attribution_hint", "3", false},
                   {"correlationsObject", "/correlations", "{}", false},
                   {"oneCorrelationWithoutN", "/correlations/1/n", std::nullopt, false},
                   {"correlationNullR", "/correlations/0/r", "null", false},
                   {"pointWithoutSleep", "/sleep_vs_push/0/sleep_h", std::nullopt, false},
                   {"pointNullDate", "/sleep_vs_push/0/date", "null", false},
                   {"thresholdWithoutLowDays", "/sleep_threshold/low_sleep_days", std::nullopt, false},
               });

    Json nulls = Json::parse(kFull);
    // Assigning through value changes the document in place and keeps the keys, so the decode
    // meets five nulls at once, not five missing keys.
    for (auto& [key, value] : nulls.items())
        value = nullptr;
    const auto r = decode<AttributionResponse>(json::dump(nulls));
    EXPECT_EQ(r.n_days, 0);
    EXPECT_TRUE(r.correlations.empty());
    EXPECT_FALSE(r.sleep_threshold.has_value());
}

TEST(AttributionResponse, FullBodyDecodesAndEncodesBack)
{
    const auto r = decode<AttributionResponse>(kFull);
    EXPECT_EQ(r.n_days, 14);
    // Guards the index 1 accesses below.
    ASSERT_EQ(r.correlations.size(), 2u);
    // A correlation is identified by its factor, while a sleep point, checked further down, is
    // identified by its date.
    EXPECT_EQ(r.correlations[1].id(), "steps");
    // Exact comparison works because the JSON text and the C++ literal -0.1 round to the same
    // double.
    EXPECT_EQ(r.correlations[1].r, -0.1);
    ASSERT_TRUE(r.sleep_threshold.has_value());
    EXPECT_EQ(r.sleep_threshold->low_sleep_days, 3);
    EXPECT_EQ(r.sleep_vs_push[0].id(), "2026-03-01");
    EXPECT_EQ(test::encoded(r), Json::parse(kFull));
}

TEST(AttributionResponse, FactorLabels)
{
    // The lookup is exact and case-sensitive: steps has a label, while Steps comes back unchanged,
    // as does the unlisted vo2max. An unknown factor therefore still yields something to show.
    const std::pair<const char*, const char*> cases[] = {
        {"sleep_min", "睡眠时长"}, {"exercise_min", "运动时长"}, {"steps", "步数"},
        {"resting_hr_bpm", "静息心率"}, {"hrv_ms", "HRV"}, {"Steps", "Steps"}, {"vo2max", "vo2max"}, {"", ""},
    };
    // The labels hold UTF-8 text, so both sides are converted explicitly before comparing.
    for (const auto& [factor, label] : cases)
        EXPECT_EQ(factorLabel(QString::fromUtf8(factor)), QString::fromUtf8(label)) << factor;
}

} // namespace
} // namespace kovalt
