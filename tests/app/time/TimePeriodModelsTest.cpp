// SPDX-License-Identifier: MIT
// The week and month pages' figures, heat squares, bars and insight texts as pure functions.
#include "app/time/TimeChartsModel.h"
#include "app/time/TimeColor.h"
#include "app/time/day/TimeDayModels.h"
#include "app/time/period/TimePeriodModels.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Rows are copied in the given order, repeated dates included, and the total is set separately
// instead of being summed. A test can thus give rows and a total that do not agree.
TimeSummary periodSummary(std::vector<std::pair<const char*, double>> days, double total)
{
    TimeSummary s;
    for (const auto& [date, minutes] : days)
        s.days.push_back(TimeSummaryDay{QString::fromLatin1(date), minutes, {}});
    s.total_min = total;
    return s;
}

TEST(TimePeriodModelsTest, MonthGridStartsOnMonday)
{
    struct Case {
        const char* name;
        QDate day;
        MonthGrid grid;
    };
    // A grid holds the first of the month, its number of days and the blanks before day 1 in a
    // week starting on Monday. A Monday gives 0 blanks, a Saturday 5 and a Sunday 6. The day
    // passed in may be any day of the month.
    const Case cases[] = {
        {"September 2025 begins on a Monday", QDate(2025, 9, 17), {QDate(2025, 9, 1), 30, 0}},
        {"June 2025 begins on a Sunday", QDate(2025, 6, 30), {QDate(2025, 6, 1), 30, 6}},
        {"March 2025 begins on a Saturday", QDate(2025, 3, 12), {QDate(2025, 3, 1), 31, 5}},
        {"February 2027 fills four rows", QDate(2027, 2, 28), {QDate(2027, 2, 1), 28, 0}},
        {"a leap February", QDate(2028, 2, 10), {QDate(2028, 2, 1), 29, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monthGrid(c.day), c.grid) << c.name;
    // The cells are the leading blanks plus the days, here 0 + 28.
    EXPECT_EQ(monthHeatCells(monthGrid(QDate(2027, 2, 1)), std::nullopt, QDate()).size(), 28u)
        << "February 2027: exactly four rows of seven";
}

TEST(TimePeriodModelsTest, Tiles)
{
    struct Case {
        const char* name;
        std::optional<TimeSummary> summary;
        std::optional<QDate> month; //!< none: the week's tiles
        TimePeriodTiles tiles;
    };
    // The tiles are the total, the average per day and the days with time. The average divides by
    // the length of the whole period, not by the days recorded: 90 minutes over 30 days are 3m,
    // and over 31 days 2.9, which rounds to 3m. A repeated date is counted per row, hence 2/31. In
    // the last row 30 / 7 is 4.29, shown as 4m, and one of the two rows counts as a day.
    const Case cases[] = {
        {"90 minutes in a 30-day month", periodSummary({{"2025-06-01", 90}}, 90), QDate(2025, 6, 1),
         {QStringLiteral("1h30m"), QStringLiteral("3m"), QStringLiteral("1/30")}},
        {"no summary in a 31-day month", std::nullopt, QDate(2025, 3, 1),
         {QStringLiteral("0m"), QStringLiteral("0m"), QStringLiteral("0/31")}},
        {"a date twice counts twice", periodSummary({{"2025-03-03", 60}, {"2025-03-03", 30}}, 90), QDate(2025, 3, 1),
         {QStringLiteral("1h30m"), QStringLiteral("3m"), QStringLiteral("2/31")}},
        {"a week of 420 minutes", periodSummary({{"2025-03-10", 420}}, 420), std::nullopt,
         {QStringLiteral("7h"), QStringLiteral("1h"), QStringLiteral("1/7")}},
        {"a week of 300 minutes: 42.86 rounds up", periodSummary({{"2025-03-10", 200}, {"2025-03-11", 100}}, 300),
         std::nullopt, {QStringLiteral("5h"), QStringLiteral("43m"), QStringLiteral("2/7")}},
        {"a week without a summary", std::nullopt, std::nullopt,
         {QStringLiteral("0m"), QStringLiteral("0m"), QStringLiteral("0/7")}},
        {"an empty day and one outside the week", periodSummary({{"2025-03-10", 0}, {"2025-04-01", 30}}, 30),
         std::nullopt, {QStringLiteral("30m"), QStringLiteral("4m"), QStringLiteral("1/7")}},
    };
    for (const Case& c : cases) {
        // Only the month's tiles need a grid, for the number of days; a week is taken as seven.
        const TimePeriodTiles tiles = c.month ? monthTiles(c.summary, monthGrid(*c.month)) : weekTiles(c.summary);
        EXPECT_EQ(tiles, c.tiles) << c.name;
    }
}

TEST(TimePeriodModelsTest, HeatSquares)
{
    const MonthGrid june = monthGrid(QDate(2025, 6, 1)); // begins on a Sunday: six blanks
    // June 2 is listed twice, with 200 and then 5. The first row is used, so 200 is the maximum
    // the other days are measured against.
    const std::optional<TimeSummary> summary = periodSummary(
        {{"2025-06-02", 200}, {"2025-06-03", 110}, {"2025-06-04", 110.2}, {"2025-06-05", -20}, {"2025-06-02", 5}}, 400);
    const std::vector<TimeHeatCell> cells = monthHeatCells(june, summary, QDate(2025, 6, 3));
    // Six blanks and thirty days; the last row is not filled up to a full week.
    ASSERT_EQ(cells.size(), 36u);
    EXPECT_EQ(cells[0], TimeHeatCell{}) << "a blank before day 1";
    // Index 5 is the last blank, just before June 1.
    EXPECT_FALSE(cells[5].fillOpacity());

    struct Case {
        const char* name;
        int day;
        double minutes;
        std::optional<double> opacity;
        TimeHeatTextTone tone;
        bool today;
    };
    // The opacity runs from 0.16 upwards as 0.16 + 0.84 * share of the largest day. 110 of 200 is
    // exactly 0.55 and keeps the standard text, while 110.2 is 0.551 and switches to the light
    // one, so the limit itself still belongs to the standard tone. A negative total keeps its
    // value but gets no fill.
    const Case cases[] = {
        {"the largest day, listed first", 2, 200, 1.0, TimeHeatTextTone::OnStrong, false},
        {"55 % of it: dark text", 3, 110, 0.16 + 0.84 * 0.55, TimeHeatTextTone::Standard, true},
        {"just above 55 %: white text", 4, 110.2, 0.16 + 0.84 * 0.551, TimeHeatTextTone::OnStrong, false},
        {"a negative total is grey", 5, -20, std::nullopt, TimeHeatTextTone::Muted, false},
        {"no row", 6, 0, std::nullopt, TimeHeatTextTone::Muted, false},
    };
    for (const Case& c : cases) {
        // Day 2 sits at 6 + 2 - 1 = 7: the blanks shift the days and the numbering starts at 1.
        const TimeHeatCell& cell = cells[std::size_t(june.leadingBlanks + c.day - 1)];
        EXPECT_EQ(cell.day, c.day) << c.name;
        EXPECT_DOUBLE_EQ(cell.minutes, c.minutes) << c.name;
        EXPECT_EQ(cell.fillOpacity().has_value(), c.opacity.has_value()) << c.name;
        // Both sides are tested before either is dereferenced, so a mismatch is reported by the
        // check above and does not crash here.
        if (c.opacity && cell.fillOpacity()) {
            EXPECT_NEAR(*cell.fillOpacity(), *c.opacity, 1e-9) << c.name;
        }
        EXPECT_EQ(cell.textTone(), c.tone) << c.name;
        EXPECT_EQ(cell.isToday, c.today) << c.name;
    }
    // July 3 shares its day number with June 3, so comparing the number alone would mark a day
    // here.
    const std::vector<TimeHeatCell> other = monthHeatCells(june, summary, QDate(2025, 7, 3));
    EXPECT_TRUE(std::none_of(other.begin(), other.end(), [](const TimeHeatCell& c) { return c.isToday; }))
        << "today is marked only in its own month";
}

TEST(TimePeriodModelsTest, WeekBars)
{
    const QDate monday(2025, 3, 10);
    // Monday's second row of 10 minutes is ignored, and the days without a row are filled in to
    // make seven.
    const std::vector<TimeWeekDay> days =
        weekDays(monday, periodSummary({{"2025-03-10", 120}, {"2025-03-12", 60}, {"2025-03-10", 10}}, 190), QDate(2025, 3, 12));
    ASSERT_EQ(days.size(), 7u);
    // Heights are shares of the longest day on a 132 px track: 120 minutes fill it and 60 take
    // half, 66. Days without time keep a stub of 3.
    const double heights[] = {132, 3, 66, 3, 3, 3, 3};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ(timeDayBarHeight(days[i].fraction, 132), heights[i]) << "day " << i;
    EXPECT_EQ(days[0].weekday, QStringLiteral("一"));
    EXPECT_EQ(days[6].weekday, QStringLiteral("日"));
    // Monday the 10th plus six days.
    EXPECT_EQ(days[6].dateNum, QStringLiteral("16"));
    EXPECT_DOUBLE_EQ(days[0].minutes, 120) << "the first row of a date wins";
    EXPECT_TRUE(days[2].isToday);
    EXPECT_EQ(std::count_if(days.begin(), days.end(), [](const TimeWeekDay& d) { return d.isToday; }), 1);
    // Without a summary the longest day is zero. The fractions must still come out as usable
    // numbers, which the bars of 3 confirm.
    const std::vector<TimeWeekDay> empty = weekDays(monday, std::nullopt, QDate(2025, 3, 12));
    EXPECT_TRUE(std::all_of(empty.begin(), empty.end(),
                            [](const TimeWeekDay& d) { return timeDayBarHeight(d.fraction, 132) == 3; }));
}

TEST(TimePeriodModelsTest, PushSummaryAgainstThePreviousWeek)
{
    struct Case {
        const char* name;
        std::int64_t total;
        std::int64_t previous;
        const char* text;
    };
    // The change is measured against the previous week: 330 against 300 is +10%. Halves round away
    // from zero, so 12.5 gives 13 and -12.5 gives -13. The plus sign follows the exact change and
    // not the rounded one: no change is written +0%, while 299 against 300 is -0.33 and becomes 0%
    // without a sign. A previous total of 0 drops the comparison, as there is nothing to divide
    // by.
    const Case cases[] = {
        {"ten per cent more", 330, 300, "本周共 5h30m，比上周 +10%"},
        {"no previous week", 330, 0, "本周共 5h30m"},
        {"no change", 300, 300, "本周共 5h，比上周 +0%"},
        {"a third of a per cent less", 299, 300, "本周共 4h59m，比上周 0%"},
        {"two thirds less", 100, 300, "本周共 1h40m，比上周 -67%"},
        {"12.5 rounds up", 225, 200, "本周共 3h45m，比上周 +13%"},
        {"-12.5 rounds down", 175, 200, "本周共 2h55m，比上周 -13%"},
    };
    for (const Case& c : cases) {
        WeeklyTrend trend;
        trend.push_min_total = c.total;
        trend.push_min_total_prev = c.previous;
        EXPECT_EQ(weeklyPushSummary(trend), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(TimePeriodModelsTest, TrendPointsAndAxisTexts)
{
    WeeklyTrend trend;
    // The rows are deliberately out of order. The third writes its month without a zero and does
    // not parse as a date; if it were accepted, March 12 would appear twice, with 10 and with 45.
    trend.daily = {WeeklyTrendDay{QStringLiteral("2025-03-11"), 90, 0, 0, 0},
                   WeeklyTrendDay{QStringLiteral("2025-03-10"), 30, 0, 0, 0},
                   WeeklyTrendDay{QStringLiteral("2025-3-12"), 10, 0, 0, 0},
                   WeeklyTrendDay{QStringLiteral("2025-03-12"), 45, 0, 0, 0}};
    const std::vector<TimeTrendPoint> points = weeklyTrendPoints(trend, QDate(2025, 3, 12));
    const std::vector<TimeTrendPoint> expected{{QDate(2025, 3, 11), 90, false},
                                               {QDate(2025, 3, 10), 30, false},
                                               {QDate(2025, 3, 12), 45, true}};
    EXPECT_EQ(points, expected) << "unsorted, the unreadable date dropped, today stressed";
    // A week later none of the dates is today, so no point is stressed.
    const std::vector<TimeTrendPoint> past = weeklyTrendPoints(trend, QDate(2025, 3, 19));
    EXPECT_TRUE(std::none_of(past.begin(), past.end(), [](const TimeTrendPoint& p) { return p.isToday; }));

    EXPECT_EQ(trendAxisText(90), QStringLiteral("1h30m"));
    EXPECT_EQ(trendAxisText(0), QStringLiteral("0m"));
    // An empty text leaves a tick between whole minutes unlabelled.
    EXPECT_EQ(trendAxisText(2.5), QString()) << "no text between whole minutes";
}

TEST(TimePeriodModelsTest, LostHourTints)
{
    struct Case {
        const char* name;
        std::vector<LostHourBucket> buckets;
        std::size_t hour;
        std::optional<double> opacity;
    };
    // The opacity is 0.3 + 0.7 * minutes / 120, capped at two hours. An hour gives 0.3 + 0.35 =
    // 0.65, and 500 minutes give the same 1.0 as 120. Zero minutes mean no tint at all rather than
    // the lowest one. When an hour is listed twice the first bucket decides, even if it is 0 and
    // the second is not.
    const Case cases[] = {
        {"one minute", {{3, 1}}, 3, 0.3 + 0.7 / 120},
        {"an hour", {{3, 60}}, 3, 0.65},
        {"two hours", {{3, 120}}, 3, 1.0},
        {"more than two hours", {{3, 500}}, 3, 1.0},
        {"no minutes stay grey", {{3, 0}}, 3, std::nullopt},
        {"the first bucket of an hour wins", {{9, 30}, {9, 90}}, 9, 0.3 + 0.7 * 30 / 120},
        {"a first bucket of 0 keeps it grey", {{9, 0}, {9, 90}}, 9, std::nullopt},
    };
    for (const Case& c : cases) {
        WeeklyTrend trend;
        trend.lost_by_hour = c.buckets;
        const auto tints = lostHourOpacities(trend);
        // Whether there is a tint is compared before its strength, because an untinted hour has no
        // value to read.
        EXPECT_EQ(tints[c.hour].has_value(), c.opacity.has_value()) << c.name;
        if (c.opacity && tints[c.hour]) {
            EXPECT_NEAR(*tints[c.hour], *c.opacity, 1e-9) << c.name;
        }
        // Counting the tinted hours also shows that the bucket coloured no hour but its own.
        EXPECT_EQ(std::count_if(tints.begin(), tints.end(), [](const auto& t) { return t.has_value(); }),
                  c.opacity ? 1 : 0)
            << c.name;
    }
    // 0.3 + 0.7 / 120 is 0.3058, so even a single minute stays clearly visible.
    EXPECT_NEAR(lostOpacity(1), 0.306, 0.001);
    WeeklyTrend outside;
    // The hour serves as an index into the tints, so a bucket outside 0 to 23 must be skipped and
    // not written.
    outside.lost_by_hour = {{24, 60}, {-1, 60}};
    const auto tints = lostHourOpacities(outside);
    EXPECT_TRUE(std::none_of(tints.begin(), tints.end(), [](const auto& t) { return t.has_value(); }))
        << "hours 24 and -1 tint nothing";
}

TEST(TimePeriodModelsTest, FactorLookAndFootnote)
{
    struct Case {
        const char* name;
        double r;
        TimeFactorTone tone;
        const char* text;
        double bar; //!< on a 200 px track
    };
    // The limit of 0.3 is inclusive on both sides, and between the two the tone is weak. The bar
    // uses the size of r without its sign: 0.29 * 200 is 58 for either sign, and -1 fills all 200.
    // Zero would give no bar, so a minimum of 2 applies. The text has two decimals and an explicit
    // plus, also for zero.
    const Case cases[] = {
        {"0.3 is already strong", 0.3, TimeFactorTone::Positive, "r = +0.30", 60},
        {"-0.3 warns", -0.3, TimeFactorTone::Negative, "r = -0.30", 60},
        {"0.29 is grey", 0.29, TimeFactorTone::Weak, "r = +0.29", 58},
        {"-0.29 is grey", -0.29, TimeFactorTone::Weak, "r = -0.29", 58},
        {"0 keeps a 2 px bar", 0, TimeFactorTone::Weak, "r = +0.00", 2},
        {"-1 fills the track", -1, TimeFactorTone::Negative, "r = -1.00", 200},
        {"0.455 rounds by its binary value", 0.455, TimeFactorTone::Positive, "r = +0.46", 91},
    };
    for (const Case& c : cases) {
        const TimeFactorLook look = timeFactorLook(c.r, 200);
        EXPECT_EQ(look.tone, c.tone) << c.name;
        // The nearest double to 0.455 lies slightly above it, which is why two decimals give 0.46.
        EXPECT_EQ(look.rText, QString::fromLatin1(c.text)) << c.name;
        EXPECT_NEAR(look.barWidth, c.bar, 1e-9) << c.name;
    }
    EXPECT_EQ(timeFactorFootnote(14), QStringLiteral("相关提示，非因果 · n=14天"));
}

TEST(TimePeriodModelsTest, CategoryNamesAndColours)
{
    // The first colour has five digits and cannot be read as one, the second is missing and the
    // third is valid but in capitals. The first two therefore need a fallback.
    const std::vector<TimeCategory> categories{
        TimeCategory{10, QStringLiteral("阅读"), QStringLiteral("#12345"), std::nullopt, std::nullopt},
        TimeCategory{-10, QStringLiteral("杂事"), std::nullopt, std::nullopt, std::nullopt},
        TimeCategory{3, QStringLiteral("运动"), QStringLiteral("#FF0000"), std::nullopt, std::nullopt}};
    struct Case {
        const char* name;
        std::optional<std::int64_t> id;
        const char* label;
        const char* color;
    };
    // Ids 10 and -10 get the same fallback colour, so a negative id is handled like any other. An
    // unknown id and no id share the uncategorised name and its grey.
    const Case cases[] = {
        {"id 10 with a five-digit colour", 10, "阅读", "#0ea5e9"},
        {"id -10 without a colour", -10, "杂事", "#0ea5e9"},
        {"its own colour", 3, "运动", "#ff0000"},
        {"an unknown id", 77, "无分类", "#d1d5db"},
        {"no id", std::nullopt, "无分类", "#d1d5db"},
    };
    for (const Case& c : cases) {
        const TimeDayCategoryLook look = timeDayCategoryLook(categories, c.id);
        EXPECT_EQ(look.name, QString::fromUtf8(c.label)) << c.name;
        // QColor::name() writes lowercase hex digits, so the stored #FF0000 is expected as
        // #ff0000.
        EXPECT_EQ(timeColor(look.category).name(), QString::fromLatin1(c.color)) << c.name;
    }
}

} // namespace
} // namespace kovalt
