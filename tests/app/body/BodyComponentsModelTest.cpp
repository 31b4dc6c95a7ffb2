// SPDX-License-Identifier: MIT
#include "app/body/BodyComponentsModel.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt {
namespace {

// Feeds the rows for input that is not finite. NaN is unequal even to itself, so it is used as
// input here and never as an expected value.
constexpr double kModelNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kModelInf = std::numeric_limits<double>::infinity();

// Keeps the points in the order given, without sorting, dropping or checking the date. Keys such
// as "a" are therefore allowed where a test looks at the values alone. Keys pass through
// fromLatin1, so keep them plain ASCII.
std::vector<SeriesPoint> series(std::initializer_list<std::pair<const char*, double>> points)
{
    std::vector<SeriesPoint> out;
    for (const auto& [date, value] : points)
        out.push_back({QString::fromLatin1(date), value});
    return out;
}

TEST(ActivityRingViewGeometry, RadiiAndTheCentreSquare)
{
    // 140 / 15 / 6, one ring.
    EXPECT_DOUBLE_EQ(ringRadius(140, 15, 6, 0), 62.5);
    // 140 / 9 / 4, three rings.
    EXPECT_DOUBLE_EQ(ringRadius(140, 9, 4, 0), 65.5);
    // The radius runs to the middle of the stroke. The outer ring is (140 - 9) / 2 = 65.5, and a
    // step inward takes off one line and one gap: 65.5 - (9 + 4) = 52.5, then 39.5.
    EXPECT_DOUBLE_EQ(ringRadius(140, 9, 4, 1), 52.5);
    EXPECT_DOUBLE_EQ(ringRadius(140, 9, 4, 2), 39.5);
    // Here (40 - 15) / 2 = 12.5, less two steps of 21, gives -29.5. The result is not raised to 0,
    // so a caller can tell from the sign that there is no room for the ring.
    EXPECT_LE(ringRadius(40, 15, 6, 2), 0) << "a ring past the middle is not drawn";

    struct Case {
        const char* name;
        double diameter, line, spacing;
        int rings;
        RingCenter expected;
    };
    // `inner` is the free radius inside the innermost stroke: 62.5 - 7.5 = 55 for one ring. The
    // side is twice that less 6, so 104, and the fonts are 0.36 and 0.15 of the side, 37.44 and
    // 15.6. With 60 / 12 / 4 and two rings, inner is 8 - 6 = 2 and the side would be -2, so the
    // floors of 24, 14 and 9 take over. `inner` itself has no floor, as -37 in the last row shows.
    const Case cases[] = {
        {"one ring", 140, 15, 6, 1, {55, 104, 37.44, 15.6}},
        {"three rings", 140, 9, 4, 3, {35, 64, 23.04, 9.6}},
        {"no rings count as one", 140, 15, 6, 0, {55, 104, 37.44, 15.6}},
        {"a small middle keeps 24 and the least fonts", 60, 12, 4, 2, {2, 24, 14, 9}},
        {"rings past the middle", 40, 15, 6, 3, {-37, 24, 14, 9}},
    };
    for (const Case& c : cases) {
        const RingCenter got = ringCenter(c.diameter, c.line, c.spacing, c.rings);
        EXPECT_DOUBLE_EQ(got.inner, c.expected.inner) << c.name;
        EXPECT_DOUBLE_EQ(got.side, c.expected.side) << c.name;
        EXPECT_DOUBLE_EQ(got.valueFont, c.expected.valueFont) << c.name;
        EXPECT_DOUBLE_EQ(got.captionFont, c.expected.captionFont) << c.name;
    }
}

TEST(ActivityRingViewGeometry, ProgressSweep)
{
    // The sweep is progress times 360, held between 0 and 360: 0.25 gives 90 and 1.4 stops at a
    // full circle. NaN needs its own care, because it fails every ordered comparison and a plain
    // clamp can hand it back unchanged.
    const std::pair<double, double> cases[] = {{1.4, 360}, {1, 360}, {0.25, 90}, {0, 0},   {-0.2, 0},
                                               {kModelNaN, 0},  {kModelInf, 360}, {-kModelInf, 0}, {1e300, 360}};
    for (const auto& [progress, sweep] : cases) {
        EXPECT_DOUBLE_EQ(ringSweep(progress), sweep) << progress;
    }
}

TEST(MetricTileDelta, BadgeArrowFigureAndTone)
{
    const auto decreaseIsGood = [](double d) { return d < 0; };
    struct Case {
        const char* name;
        std::optional<double> delta;
        bool decreaseGood;
        std::optional<DeltaBadge> expected;
    };
    // A change must be larger than 0.0001 in size to get a badge; exactly 0.0001 gets none. The
    // figure carries no sign, since `up` tells the direction. Below ten it has at most one
    // decimal, from ten on none, so 2.34 gives "2.3" and 12.6 gives "13". The tie in 1234.5 goes
    // to the even 1,234. A drop of 0.0002 passes the threshold and still rounds to "0".
    const Case cases[] = {
        {"no change", std::nullopt, false, std::nullopt},
        {"too small", 0.00005, false, std::nullopt},
        {"exactly the threshold", 0.0001, false, std::nullopt},
        {"not a number", kModelNaN, false, std::nullopt},
        {"small drop shows 0", -0.0002, false, DeltaBadge{false, QStringLiteral("0"), false}},
        {"rise", 2.34, false, DeltaBadge{true, QStringLiteral("2.3"), true}},
        {"drop", -2.34, false, DeltaBadge{false, QStringLiteral("2.3"), false}},
        {"drop that is good", -2.34, true, DeltaBadge{false, QStringLiteral("2.3"), true}},
        {"from ten on no decimals", 12.6, false, DeltaBadge{true, QStringLiteral("13"), true}},
        {"grouped", -1234.5, false, DeltaBadge{false, QStringLiteral("1,234"), false}},
    };
    for (const Case& c : cases) {
        // nullptr becomes an empty std::function, which stands for the default reading: a rise is
        // good and a drop is not. The predicate turns that round, so -2.34 comes out good in one
        // row and not in the other.
        const std::optional<DeltaBadge> got =
            deltaBadge(c.delta, c.decreaseGood ? std::function<bool(double)>(decreaseIsGood) : nullptr);
        // ASSERT_EQ leaves the test on a mismatch. Past the check below, both optionals hold a
        // value and can be dereferenced.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (!got)
            continue;
        EXPECT_EQ(got->up, c.expected->up) << c.name;
        EXPECT_EQ(got->figure, c.expected->figure) << c.name;
        EXPECT_EQ(got->good, c.expected->good) << c.name;
    }
    // Far outside: a badge, never a crash.
    for (double huge : {kModelInf, -kModelInf, 1e300}) {
        // The badge's presence is all that is pinned here; the text of such a figure is left open.
        EXPECT_TRUE(deltaBadge(huge).has_value()) << huge;
    }
}

TEST(TrendChartCardDomain, PaddingOfTheValueRange)
{
    struct Case {
        const char* name;
        std::vector<SeriesPoint> points;
        double min, max;
    };
    // A range with a span is padded by 12 % of it on both sides: 60 to 70 gets 1.2, so 58.8 to
    // 71.2. A flat series has no span and takes 5 % of its value instead, 3.5 for 70, but at least
    // 1, which is why 0.5 gives -0.5 to 1.5 and -5 gives -6 to -4. Without points the range 0 to 1
    // is padded the same way.
    const Case cases[] = {
        {"flat 70", series({{"2025-03-01", 70}, {"2025-03-02", 70}}), 66.5, 73.5},
        {"flat 0.5 gets at least 1", series({{"2025-03-01", 0.5}, {"2025-03-02", 0.5}}), -0.5, 1.5},
        {"12 % of the span", series({{"2025-03-01", 60}, {"2025-03-02", 70}}), 58.8, 71.2},
        {"flat negative", series({{"2025-03-01", -5}, {"2025-03-02", -5}}), -6, -4},
        {"no points", {}, -0.12, 1.12},
        {"a value that is not finite is left out",
         series({{"2025-03-01", 60}, {"2025-03-02", kModelNaN}, {"2025-03-03", kModelInf}, {"2025-03-04", 70}}), 58.8, 71.2},
    };
    for (const Case& c : cases) {
        const TrendDomain d = trendDomain(c.points);
        // Factors such as 0.12 have no exact binary form, so the bounds are compared with a
        // tolerance.
        EXPECT_NEAR(d.min, c.min, 1e-9) << c.name;
        EXPECT_NEAR(d.max, c.max, 1e-9) << c.name;
    }
    // Values at the doubles' ends still give a finite, ordered range.
    const double most = std::numeric_limits<double>::max();
    // The span from -max to max overflows to infinity when subtracted directly, and padding a flat
    // series at max would push the bound past the largest double. Either would leave a chart with
    // no usable scale.
    for (const auto& points : {series({{"a", -most}, {"b", most}}), series({{"a", most}, {"b", most}}),
                               series({{"a", -most}, {"b", -most}}), series({{"a", 1e300}, {"b", 0}})}) {
        const TrendDomain d = trendDomain(points);
        EXPECT_TRUE(std::isfinite(d.min) && std::isfinite(d.max));
        EXPECT_LT(d.min, d.max);
    }
    // Points with NaN or an infinity are dropped, which leaves the values 1 and 2.
    EXPECT_EQ(drawablePoints(series({{"a", 1}, {"b", kModelNaN}, {"c", -kModelInf}, {"d", 2}})).size(), 2u);
}

TEST(TrendChartCardDomain, EmptyMessagesLabelsAndDots)
{
    // One point cannot make a line, so it gets a message of its own, saying that two days of data
    // are needed. From two points there is no message, told by nullopt and not by an empty text.
    EXPECT_EQ(trendEmptyMessage(0), QStringLiteral("还没有记录"));
    EXPECT_EQ(trendEmptyMessage(1), QStringLiteral("至少需要两天数据"));
    EXPECT_EQ(trendEmptyMessage(2), std::nullopt);

    // Below 100 a label keeps one decimal unless the value is whole; from 100 on it has none.
    // 100.5 is an exact tie and goes to the even 100. 66.55 is stored slightly below its written
    // value, so it gives 66.5.
    const std::pair<double, const char*> labels[] = {
        {99.5, "99.5"}, {100.5, "100"}, {-2.5, "-2.5"}, {70, "70"}, {1234, "1,234"}, {66.55, "66.5"}};
    for (const auto& [value, text] : labels) {
        EXPECT_EQ(trendAxisLabel(value), QString::fromLatin1(text)) << value;
    }

    // A key with year, month and day becomes month/day without leading zeros. Empty pieces are
    // skipped, so a doubled dash does no harm, and a piece that is no number reads as 0. A key
    // with too few pieces comes back unchanged.
    const std::pair<const char*, const char*> dates[] = {{"2025-03-07", "3/7"}, {"2025-12-31", "12/31"},
                                                         {"2025-03", "2025-03"}, {"2025-xx-07", "0/7"},
                                                         {"2025--03-07", "3/7"}, {"", ""}};
    for (const auto& [key, text] : dates) {
        EXPECT_EQ(shortDate(QString::fromLatin1(key)), QString::fromLatin1(text)) << key;
    }

    // Both points of 2025-03-07 are dotted although one stands second in the list: the date
    // decides, not the position.
    const std::vector<bool> dots =
        trendDots(series({{"2025-03-05", 1}, {"2025-03-07", 2}, {"2025-03-06", 3}, {"2025-03-07", 4}}));
    EXPECT_EQ(dots, (std::vector<bool>{false, true, false, true})) << "an earlier point of the last day is dotted too";

    EXPECT_EQ(trendDateLabels(series({{"2025-03-01", 1}, {"2025-03-02", 1}, {"2025-03-03", 1}})),
              (QStringList{"3/1", "3/2", "3/3"}));
    // Ten points are labelled at every third index: 0, 3, 6 and 9. The others keep an empty
    // string, so the list stays as long as the series and a label's index is still its point's
    // index.
    const QStringList ten = trendDateLabels(series({{"2025-03-01", 1}, {"2025-03-02", 1}, {"2025-03-03", 1},
                                                    {"2025-03-04", 1}, {"2025-03-05", 1}, {"2025-03-06", 1},
                                                    {"2025-03-07", 1}, {"2025-03-08", 1}, {"2025-03-09", 1},
                                                    {"2025-03-10", 1}}));
    EXPECT_EQ(ten, (QStringList{"3/1", "", "", "3/4", "", "", "3/7", "", "", "3/10"})) << "about four labels";
}

TEST(MacroBarModel, FillOpacityAndFigures)
{
    struct Case {
        const char* name;
        double value, target;
        double width, opacity;
        bool over;
        const char* figures;
    };
    // The track is 200 wide and the fill is value / target of it, held between a stub of 4 and the
    // full width. 60 of 120 gives 100; 1 of 120 would give 1.67 and is raised to 4. `over` needs a
    // value above the target, so 120 of 120 is merely full, and it goes with opacity 1. A target
    // of zero or less, or a NaN on either side, gives the stub.
    const Case cases[] = {
        {"nothing eaten: the stub", 0, 120, 4, 0.85, false, "0 / 120g"},
        {"half", 60, 120, 100, 0.85, false, "60 / 120g"},
        {"equal is full, not over", 120, 120, 200, 0.85, false, "120 / 120g"},
        {"over", 150, 120, 200, 1.0, true, "150 / 120g"},
        {"no target: the stub", 30, 0, 4, 0.85, false, "30 / 0g"},
        {"negative target", 30, -5, 4, 0.85, false, "30 / -5g"},
        {"negative value", -10, 120, 4, 0.85, false, "-10 / 120g"},
        {"a sliver is at least the stub", 1, 120, 4, 0.85, false, "1 / 120g"},
        {"not a number", kModelNaN, 120, 4, 0.85, false, nullptr},
        {"no target number", 30, kModelNaN, 4, 0.85, false, nullptr},
        {"infinite value", kModelInf, 120, 200, 1.0, true, nullptr},
        {"infinite target", 30, kModelInf, 4, 0.85, false, nullptr},
        {"huge value", 1e300, 120, 200, 1.0, true, nullptr},
    };
    for (const Case& c : cases) {
        const MacroBarFill fill = macroBarFill(c.value, c.target, 200);
        EXPECT_DOUBLE_EQ(fill.width, c.width) << c.name;
        EXPECT_DOUBLE_EQ(fill.opacity, c.opacity) << c.name;
        EXPECT_EQ(fill.over, c.over) << c.name;
        // A null text marks rows whose wording is not pinned; they must still yield some text.
        if (c.figures) {
            EXPECT_EQ(macroFigures(c.value, c.target, QStringLiteral("g")), QString::fromUtf8(c.figures)) << c.name;
        } else {
            EXPECT_FALSE(macroFigures(c.value, c.target, QStringLiteral("g")).isEmpty()) << c.name;
        }
    }

    // The three amounts differ, so a bar that reads the wrong nutrient fails. Bars are found by
    // index: carbohydrate, protein, fat.
    NutritionTotals totals;
    totals.carb_g = 40;
    totals.protein_g = 25;
    totals.fat_g = 10;
    BodyTargets targets = BodyTargets::defaults();
    const auto bars = macroBars(totals, targets);
    EXPECT_EQ(bars[0].name, QStringLiteral("碳水"));
    EXPECT_EQ(bars[0].value, 40);
    EXPECT_EQ(bars[0].target, targets.carb_target_g);
    EXPECT_EQ(bars[0].role, BodyRole::Carb);
    EXPECT_EQ(bars[1].name, QStringLiteral("蛋白质"));
    EXPECT_EQ(bars[1].value, 25);
    EXPECT_EQ(bars[1].target, targets.protein_target_g);
    EXPECT_EQ(bars[1].role, BodyRole::Protein);
    EXPECT_EQ(bars[2].name, QStringLiteral("脂肪"));
    EXPECT_EQ(bars[2].value, 10);
    EXPECT_EQ(bars[2].target, targets.fat_target_g);
    EXPECT_EQ(bars[2].role, BodyRole::Fat);
    for (const MacroBarSpec& bar : bars) {
        EXPECT_EQ(bar.unit, QStringLiteral("g"));
    }
}

TEST(DietFoodRowText, MacroLineQuantityAndCalories)
{
    struct Case {
        const char* name;
        std::optional<double> protein, carb, fat;
        std::optional<QString> expected;
    };
    // Parts run protein, carbohydrate, fat, unlike the bars above. An absent amount is left out,
    // while a recorded 0 is shown. Ties go to the even number: 12.5 gives 12 and 13.5 gives 14.
    const Case cases[] = {
        {"all three", 25, 40, 10, QStringLiteral("蛋25 · 碳40 · 脂10")},
        {"carbohydrate only", std::nullopt, 40, std::nullopt, QStringLiteral("碳40")},
        {"a present 0 counts", 0, std::nullopt, std::nullopt, QStringLiteral("蛋0")},
        {"none", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"rounded to whole grams", 12.5, 13.5, 0.4, QStringLiteral("蛋12 · 碳14 · 脂0")},
    };
    for (const Case& c : cases) {
        DietEntry entry;
        entry.protein_g = c.protein;
        entry.carb_g = c.carb;
        entry.fat_g = c.fat;
        EXPECT_EQ(macroMicro(entry), c.expected) << c.name;
    }
    DietEntry entry;
    EXPECT_EQ(foodQuantity(entry), std::nullopt);
    // The optional now holds a value, an empty string, so checking has_value() alone would not be
    // enough.
    entry.quantity_desc = QString();
    EXPECT_EQ(foodQuantity(entry), std::nullopt) << "an empty quantity counts as absent";
    entry.quantity_desc = QStringLiteral("1碗");
    EXPECT_EQ(foodQuantity(entry), QStringLiteral("1碗"));
    EXPECT_EQ(kcalText(520), QStringLiteral("520 kcal"));
    EXPECT_EQ(kcalText(1520.5), QStringLiteral("1,520 kcal")) << "ties to even, grouped";
}

TEST(WorkoutRowIcon, KeywordRulesInOrder)
{
    // The first matching rule wins, so order matters: 间歇跑, an interval run, resolves to running
    // and not to interval training. Likewise 跑步 shares a character with 步行 but must not end up as
    // walking. Types that match no rule, such as Rowing, fall back to mixed cardio.
    const std::pair<const char*, const char*> cases[] = {
        {"跑步", "figure.run"},
        {"Running", "figure.run"},
        {"GYM", "dumbbell.fill"},
        {"举重", "dumbbell.fill"},
        {"力量训练", "dumbbell.fill"},
        {"游泳", "figure.pool.swim"},
        {"骑行", "figure.outdoor.cycle"},
        {"Cycling", "figure.outdoor.cycle"},
        {"Bike", "figure.outdoor.cycle"},
        {"瑜伽", "figure.yoga"},
        {"间歇跑", "figure.run"},
        {"HIIT", "figure.highintensity.intervaltraining"},
        {"篮球", "figure.basketball"},
        {"Football", "figure.basketball"},
        {"快走", "figure.walk"},
        {"步行", "figure.walk"},
        {"Walking", "figure.walk"},
        {"跳绳", "figure.mixed.cardio"},
        {"Rowing", "figure.mixed.cardio"},
        {"", "figure.mixed.cardio"},
    };
    for (const auto& [type, symbol] : cases) {
        EXPECT_EQ(workoutIcon(QString::fromUtf8(type)), QString::fromLatin1(symbol)) << type;
    }
}

TEST(WorkoutRowIcon, DetailLine)
{
    FitnessEntry entry;
    entry.duration_min = 0;
    EXPECT_EQ(workoutDetails(entry), (QStringList{"0m"})) << "no distance and no calories: the duration alone";
    entry.duration_min = 90;
    entry.distance_km = 5.34;
    entry.calories_kcal = 1320.4;
    EXPECT_EQ(workoutDetails(entry), (QStringList{"1h30m", "5.3 km", "1,320 kcal"}));
    // A missing distance drops out of the list, and the calories move up to second place instead
    // of leaving a gap.
    entry.distance_km.reset();
    entry.duration_min = 45;
    EXPECT_EQ(workoutDetails(entry), (QStringList{"45m", "1,320 kcal"}));
}

TEST(BodyDateHelpersKeys, FormatAndParseWhateverTheLocale)
{
    // The default locale is shared by the whole process, so it is saved here and put back at the
    // end. The checks between use EXPECT, which carries on after a failure, so the restore still
    // runs.
    const QLocale before;
    // This locale writes numbers with Arabic-Indic digits. A key formatted through the default
    // locale would no longer match stored keys in ASCII digits.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(BodyDateHelpers::ymd(QDate(2025, 3, 7)), QStringLiteral("2025-03-07"));
    EXPECT_EQ(BodyDateHelpers::parseYmd(u"2025-03-07"), QDate(2025, 3, 7));
    QLocale::setDefault(before);
}

} // namespace
} // namespace kovalt
