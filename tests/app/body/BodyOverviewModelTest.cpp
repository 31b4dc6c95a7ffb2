// SPDX-License-Identifier: MIT
// The health organ's router keys and the overview page's figures: rings, balance, tiles, meals,
// workout dividers and the day line, as tables of named cases.
#include "app/body/BodyViewModel.h"
#include "app/body/overview/BodyOverviewModel.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt {
namespace {

//! An overview of a day with nothing in it but the targets given.
BodyOverview overviewWith(double calorieTarget, double exerciseTarget = 30)
{
    BodyOverview o;
    o.date = QStringLiteral("2025-03-05");
    // Assigns the whole set of targets, so it must come before the two lines that override single
    // ones; after them it would wipe out the arguments.
    o.targets = BodyTargets::defaults();
    o.targets.calorie_target_kcal = calorieTarget;
    o.targets.exercise_target_min = exerciseTarget;
    return o;
}

// Pins the number format for tests that compare grouped texts such as "1,850 kcal". The default
// locale belongs to the process, and TearDown sets the C locale rather than the one found before,
// so a test without this fixture must not count on English grouping.
class EnglishLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Matching is exact, with case and trailing blanks counted, so "Metrics" and "diet " both miss. A
// miss is no error: it leads to the overview page.
TEST(BodyViewRouterKeys, ThreeNamesMatchWholeAndEverythingElseIsTheOverview)
{
    struct Case {
        const char* name;
        QString sub;
        BodyPage page;
    };
    const Case cases[] = {
        {"overview", QStringLiteral("overview"), BodyPage::overview},
        {"empty", QString(), BodyPage::overview},
        {"other case", QStringLiteral("Metrics"), BodyPage::overview},
        {"unknown", QStringLiteral("x"), BodyPage::overview},
        {"trailing blank", QStringLiteral("diet "), BodyPage::overview},
        {"metrics", QStringLiteral("metrics"), BodyPage::metrics},
        {"diet", QStringLiteral("diet"), BodyPage::diet},
        {"fitness", QStringLiteral("fitness"), BodyPage::fitness},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bodyPageFor(c.sub), c.page) << c.name;
}

TEST(BodyOverviewRings, ProgressOfIntakeMoveAndExercise)
{
    struct Case {
        const char* name;
        double calorieTarget;
        double exerciseTarget;
        double inKcal;
        std::optional<double> active;
        std::optional<double> exercise;
        double intake, move, minutes;
    };
    // The move target is a quarter of the calorie target but at least 300: 2000 gives 500, so 250
    // burnt is 0.5, while 1000 gives 300 and not 250. The floor also covers a calorie target of
    // zero or less, so the move ring still works there while the intake ring, which would divide
    // by that target, stays at 0. Absent readings and an exercise target of 0 give 0 as well.
    const Case cases[] = {
        {"target 2000: move target 500", 2000, 30, 1000, 250, 15, 0.5, 0.5, 0.5},
        {"target 1000: move target 300, not 250", 1000, 30, 0, 150, std::nullopt, 0, 0.5, 0},
        {"target 0: intake 0, move on 300", 0, 30, 800, 300, 30, 0, 1, 1},
        {"negative target", -100, 30, 800, 60, 30, 0, 0.2, 1},
        {"intake above target, not capped", 2000, 30, 3000, 1000, 60, 1.5, 2, 2},
        {"no active energy: move 0", 2000, 30, 500, std::nullopt, 10, 0.25, 0, 1.0 / 3},
        {"no exercise minutes: exercise 0", 2000, 40, 500, 100, std::nullopt, 0.25, 0.2, 0},
        {"exercise target 0", 2000, 0, 500, 100, 45, 0.25, 0.2, 0},
    };
    for (const Case& c : cases) {
        BodyOverview o = overviewWith(c.calorieTarget, c.exerciseTarget);
        o.energy_balance.in_kcal = c.inKcal;
        o.today_metrics.active_energy_kcal = c.active;
        o.today_metrics.exercise_min = c.exercise;
        // The rings are read by position: intake, move, exercise. Their progress may exceed 1, as
        // 3000 of 2000 gives 1.5, so code that draws them has to limit the sweep itself.
        const auto rings = energyRings(o);
        EXPECT_DOUBLE_EQ(rings[0].progress, c.intake) << c.name;
        EXPECT_DOUBLE_EQ(rings[1].progress, c.move) << c.name;
        EXPECT_DOUBLE_EQ(rings[2].progress, c.minutes) << c.name;
        EXPECT_EQ(rings[0].role, BodyRole::Intake);
        EXPECT_EQ(rings[1].role, BodyRole::Move);
        EXPECT_EQ(rings[2].role, BodyRole::Exercise);
    }
    EXPECT_EQ(moveTarget(1200), 300) << "a quarter equal to 300 is not above it";
    EXPECT_EQ(moveTarget(1204), 301);
}

TEST_F(EnglishLocale, BodyOverviewNetLabelRoundsHalvesAwayFromZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double value;
        const char* text;
    };
    // Halves go away from zero, so 2.5 gives +3 and -2500.5 gives -2,501, unlike the ties to even
    // in kcalText. The sign follows the rounded number: -0.4 shows a plain 0.
    // 9223372036854775808.0 is 2^63, the first double too large for a signed 64-bit integer.
    // Converting it or anything beyond, or NaN, would be undefined behaviour, so such values must
    // be caught first and shown as a dash.
    const Case cases[] = {
        {"zero", 0, "0"},
        {"negative zero", -0.0, "0"},
        {"half up", 0.5, "+1"},
        {"half down", -0.5, "-1"},
        {"below a half", 0.4, "0"},
        {"just below zero", -0.4, "0"},
        {"grouped", 1234.6, "+1,235"},
        {"negative grouped", -2500.5, "-2,501"},
        {"two and a half", 2.5, "+3"},
        {"huge", 1e300, "—"},
        {"huge negative", -1e300, "—"},
        {"just past the range", 9223372036854775808.0, "—"},
        {"not a number", std::nan(""), "—"},
        {"infinite", inf, "—"},
        {"negative infinite", -inf, "—"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(netLabel(c.value), QString::fromUtf8(c.text)) << c.name;
}

TEST_F(EnglishLocale, BodyOverviewLegendShowsKcalAndMinutes)
{
    BodyOverview o = overviewWith(2000);
    // The third number is the first less the second. The legend shows the first two, rounded to
    // whole kcal: 2310.6 becomes 2,311.
    o.energy_balance = {1850.4, 2310.6, -460.2};
    const auto without = energyLegend(o);
    EXPECT_EQ(without[0].label, QStringLiteral("摄入"));
    EXPECT_EQ(without[0].value, QStringLiteral("1,850 kcal"));
    EXPECT_EQ(without[1].label, QStringLiteral("消耗"));
    EXPECT_EQ(without[1].value, QStringLiteral("2,311 kcal"));
    EXPECT_EQ(without[2].label, QStringLiteral("运动"));
    EXPECT_EQ(without[2].value, QStringLiteral("0m")) << "absent minutes count as 0";
    // Set after the first legend was built, so that one covers absent minutes and the fresh call
    // below covers 75 minutes, shown as 1h15m.
    o.today_metrics.exercise_min = 75;
    EXPECT_EQ(energyLegend(o)[2].value, QStringLiteral("1h15m"));
}

TEST_F(EnglishLocale, BodyOverviewKeyTilesInOrderWithTheirTexts)
{
    OverviewMetrics m;
    m.steps = 8214;
    m.weight_kg = 72;
    m.sleep_min = 450;
    // Only three of the five readings are set. The tiles for active energy and resting heart rate
    // must still appear in their places, so the row does not shift when data is missing.
    const std::vector<KeyTile> tiles = keyTiles(m);
    QStringList keys;
    for (const KeyTile& t : tiles)
        keys << t.id();
    EXPECT_EQ(keys, (QStringList{"steps", "active_energy_kcal", "weight_kg", "resting_hr_bpm", "sleep_min"}));

    struct Case {
        const char* name;
        KeyTile tile;
        const char* value;
        const char* unit;
    };
    // An absent reading shows a dash and no unit. Sleep has no unit either, because its value
    // already carries the hours and minutes: 450 gives 7h30m. Weight keeps a decimal when it has
    // one, whereas energy is rounded to whole kcal, 412.6 to 413.
    const Case cases[] = {
        {"absent", {MetricType::restingHR(), std::nullopt}, "—", ""},
        {"absent sleep", {MetricType::sleep(), std::nullopt}, "—", ""},
        {"sleep", {MetricType::sleep(), 450}, "7h30m", ""},
        {"whole weight", {MetricType::weight(), 72}, "72", "kg"},
        {"fractional weight", {MetricType::weight(), 72.5}, "72.5", "kg"},
        {"steps grouped", {MetricType::steps(), 8214}, "8,214", "步"},
        {"fractional kcal stays whole", {MetricType::activeEnergy(), 412.6}, "413", "kcal"},
        {"heart rate", {MetricType::restingHR(), 58}, "58", "bpm"},
    };
    for (const Case& c : cases) {
        const TileText text = tileText(c.tile);
        EXPECT_EQ(text.value, QString::fromUtf8(c.value)) << c.name;
        EXPECT_EQ(text.unit, QString::fromUtf8(c.unit)) << c.name;
    }

    // Roles are looked up by the same ids that keyTiles gives out, so the two must change
    // together. An id outside the five, such as hrv_ms, yields nullopt.
    EXPECT_EQ(tileRole(QStringLiteral("steps")), BodyRole::Steps);
    EXPECT_EQ(tileRole(QStringLiteral("active_energy_kcal")), BodyRole::Move);
    EXPECT_EQ(tileRole(QStringLiteral("weight_kg")), BodyRole::Weight);
    EXPECT_EQ(tileRole(QStringLiteral("resting_hr_bpm")), BodyRole::Heart);
    EXPECT_EQ(tileRole(QStringLiteral("sleep_min")), BodyRole::Sleep);
    EXPECT_EQ(tileRole(QStringLiteral("hrv_ms")), std::nullopt);
}

TEST_F(EnglishLocale, BodyOverviewWeightGoalLabel)
{
    BodyTargets t = BodyTargets::defaults();
    // The default targets carry no weight goal, and then there is no label at all.
    EXPECT_EQ(weightGoalLabel(t), std::nullopt);
    t.weight_goal_kg = 68;
    EXPECT_EQ(weightGoalLabel(t), QStringLiteral("目标 68 kg"));
    t.weight_goal_kg = 67.5;
    EXPECT_EQ(weightGoalLabel(t), QStringLiteral("目标 67.5 kg"));
}

TEST(BodyOverviewMeals, RemainderNeverBelowZeroAndRingStopsAtOne)
{
    struct Case {
        const char* name;
        double kcal;
        double target;
        bool empty;
        double remainder;
        double progress;
    };
    // What remains is target less intake, never below 0, and the progress stops at 1: 2600 of 2000
    // gives 0 and 1. With a target of 0 the progress is 0, not a division by zero. Intake that is
    // not above zero counts as an empty day. NaN belongs there too, and a check written as kcal <=
    // 0 would miss it. In the empty rows the last two numbers are not compared.
    const Case cases[] = {
        {"half way", 1000, 2000, false, 1000, 0.5},
        {"target 0", 800, 0, false, 0, 0},
        {"above target", 2600, 2000, false, 0, 1},
        {"exactly the target", 2000, 2000, false, 0, 1},
        {"nothing eaten", 0, 2000, true, 0, 0},
        {"negative calories", -50, 2000, true, 0, 0},
        {"not a number", std::nan(""), 2000, true, 0, 0},
    };
    for (const Case& c : cases) {
        BodyOverview o = overviewWith(c.target);
        o.diet_totals.calories_kcal = c.kcal;
        const std::optional<MealsFigures> f = mealsFigures(o);
        // Stops the test on a mismatch, so the figures below are read only when both sides agree
        // that there are some.
        ASSERT_EQ(!f.has_value(), c.empty) << c.name;
        if (!f)
            continue;
        EXPECT_DOUBLE_EQ(f->kcal, c.kcal) << c.name;
        EXPECT_DOUBLE_EQ(f->target, c.target) << c.name;
        EXPECT_DOUBLE_EQ(f->remainder, c.remainder) << c.name;
        EXPECT_DOUBLE_EQ(f->progress, c.progress) << c.name;
    }
}

TEST(BodyOverviewWorkouts, ADividerFollowsEachRowButTheLastEntrysId)
{
    // Only the id is filled in, since the dividers are decided by comparing ids.
    const auto entry = [](std::int64_t id) {
        FitnessEntry e;
        e.id = id;
        return e;
    };
    // The result has one flag per row, so no rows give an empty list and a single row gives one
    // false.
    EXPECT_EQ(workoutDividers({}), std::vector<bool>{});
    EXPECT_EQ(workoutDividers({entry(4)}), std::vector<bool>{false});
    EXPECT_EQ(workoutDividers({entry(1), entry(2), entry(3)}), (std::vector<bool>{true, true, false}));
    // Rows sharing the last entry's id carry none either.
    EXPECT_EQ(workoutDividers({entry(3), entry(2), entry(3)}), (std::vector<bool>{false, true, false}));
}

TEST(BodyOverviewSubtitle, TheDayInTheDevicesZoneInChinese)
{
    // 01:30 UTC lies on different days in the two zones. Melbourne is 11 hours ahead in early
    // March, so it is 12:30 on Wednesday the 5th there.
    const QDateTime now(QDate(2025, 3, 5), QTime(1, 30), QTimeZone::utc());
    EXPECT_EQ(todaySubtitle(now, QTimeZone(QByteArrayLiteral("Australia/Melbourne"))), QStringLiteral("今天 · 3月5日 星期三"));
    // New York is 5 hours behind, so it is still 20:30 on Tuesday the 4th. Date and weekday must
    // both come from the converted time; taking either from UTC would fail here.
    EXPECT_EQ(todaySubtitle(now, QTimeZone(QByteArrayLiteral("America/New_York"))), QStringLiteral("今天 · 3月4日 星期二"));
}

} // namespace
} // namespace kovalt
