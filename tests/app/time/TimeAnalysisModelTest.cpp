// SPDX-License-Identifier: MIT
// The time analysis texts and the attribution insight without widgets: key figures, category
// bars, trend points, entry rows, which insight cards show and what they say.
#include "app/time/analysis/AttributionInsightModel.h"
#include "app/time/analysis/TimeAnalysisModel.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Checks the functions that turn analysis and attribution data into the texts, fractions and
// points a screen draws. The tests are mainly tables: each case holds an input and the result
// expected for it, a loop runs them, and the case name is printed when a comparison fails. Small
// builders fill the records with fixed values, so that a case states only what it varies. Results
// are mostly compared as whole values, so one wrong field fails the case.
TimeAnalysisEntry analysisEntry(const char* activity, std::optional<const char*> start, std::optional<const char*> end,
                                const char* date = "2024-03-05")
{
    TimeAnalysisEntry e;
    e.id = 7;
    e.date = QString::fromLatin1(date);
    // A time that is not given is left at the entry's default. The row texts then show a dash for
    // the start and 进行中 for the end.
    if (start)
        e.start = QString::fromLatin1(*start);
    if (end)
        e.end = QString::fromLatin1(*end);
    e.duration_min = 95;
    e.activity = QString::fromUtf8(activity);
    e.category_name = QStringLiteral("工作");
    e.value_dim = QStringLiteral("推进");
    return e;
}

// Awake minutes include the push minutes: push 60 of awake 300 leaves 240 for the rest of the day.
// The weekday and the last field are the same for each date, so no test may rely on them.
DailyPolaris analysisDay(const char* date, std::int64_t push, std::int64_t awake)
{
    return DailyPolaris{QString::fromLatin1(date), QStringLiteral("周一"), push, awake, 0};
}

TEST(TimeAnalysisKpis, TheFourTilesAndThePoleStarRoundedHalfAwayFromZero)
{
    struct Case {
        const char* name;
        double pct;
        const char* shown;
    };
    // 49.5 is held exactly in binary, so the first case is a true half and goes up to 50, while
    // 12.4 goes down to 12.
    const Case cases[] = {
        {"half rounds up", 49.5, "50%"},
        {"below half rounds down", 12.4, "12%"},
        {"whole", 100, "100%"},
        {"zero", 0, "0%"},
    };
    for (const Case& c : cases) {
        TimeAnalysis a;
        // 905 minutes are 15 hours and 5 minutes, written 15h5m. 420 are exactly 7 hours and drop
        // the minutes, and 45 stay below an hour and drop the hours.
        a.awake_min = 905;
        a.sleep_min = 420;
        a.push_min = 45;
        a.polaris_pct = c.pct;
        using Tone = TimeAnalysisKpi::Tone;
        const std::vector<TimeAnalysisKpi> expected{
            {QStringLiteral("清醒"), QStringLiteral("15h5m"), Tone::Text},
            {QStringLiteral("睡眠"), QStringLiteral("7h"), Tone::Sleep},
            {QStringLiteral("推进"), QStringLiteral("45m"), Tone::Push},
            {QStringLiteral("北极星"), QString::fromLatin1(c.shown), Tone::Polaris},
        };
        EXPECT_EQ(TimeAnalysisTexts::kpis(a), expected) << c.name;
    }
}

TEST(TimeAnalysisCategoryBars, EachBarIsItsShareOfTheLargest)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> minutes;
        std::vector<double> fractions;
    };
    // A fraction is the slice's minutes divided by the largest slice: 30 / 120 = 0.25. The order
    // of the input is kept, so the largest need not come first. With zeros alone the division
    // would be 0 / 0, and the result has to be 0 rather than not a number.
    const Case cases[] = {
        {"a quarter and a whole", {30, 120}, {0.25, 1.0}},
        {"largest first", {120, 60, 0}, {1.0, 0.5, 0.0}},
        {"largest below one draws nothing", {0, 0}, {0.0, 0.0}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<TimeCatSlice> slices;
        for (std::int64_t m : c.minutes)
            slices.push_back({QStringLiteral("类"), m, QStringLiteral("推进"), QStringLiteral("#000000")});
        // The vectors are compared exactly, which works because 0.25, 0.5 and 1 have exact binary
        // values. A case with thirds would need a tolerance.
        EXPECT_EQ(TimeAnalysisTexts::categoryFractions(slices), c.fractions) << c.name;
    }
}

TEST(TimeAnalysisTrend, PointsCardAndAxis)
{
    struct Case {
        const char* name;
        std::vector<DailyPolaris> daily;
        bool card;
        std::vector<TimeAnalysisTrendPoint> points;
    };
    // The card depends on the number of days sent, whether or not their dates parse, so two bad
    // dates give a card without points. The second value of a point is awake minus push and stops
    // at zero: 500 - 100 = 400, but 300 - 420 gives 0.
    const Case cases[] = {
        {"one day: no card", {analysisDay("2025-03-10", 60, 300)}, false, {{QDate(2025, 3, 10), 60, 240}}},
        {"two unparseable days: a card with no points",
         {analysisDay("10/03/2025", 60, 300), analysisDay("3月11日", 10, 20)},
         true,
         {}},
        {"push above awake: push alone, as high as the push",
         {analysisDay("2025-03-10", 420, 300), analysisDay("2025-03-11", 100, 500)},
         true,
         {{QDate(2025, 3, 10), 420, 0}, {QDate(2025, 3, 11), 100, 400}}},
        {"an unparseable day is left out, the order kept",
         {analysisDay("2025-03-12", 5, 10), analysisDay("bad", 1, 2), analysisDay("2025-03-10", 0, 0)},
         true,
         {{QDate(2025, 3, 12), 5, 5}, {QDate(2025, 3, 10), 0, 0}}},
    };
    for (const Case& c : cases) {
        TimeAnalysis a;
        a.daily = c.daily;
        EXPECT_EQ(TimeAnalysisTexts::showsTrend(a), c.card) << c.name;
        EXPECT_EQ(TimeAnalysisTexts::trendPoints(c.daily), c.points) << c.name;
    }
    // Hours are cut off, not rounded: 59 minutes are still 0h, and 150 minutes, two and a half
    // hours, are 2h.
    const std::pair<double, const char*> ticks[] = {{0, "0h"}, {59, "0h"}, {90, "1h"}, {120, "2h"}, {150, "2h"}};
    for (const auto& [minutes, text] : ticks)
        EXPECT_EQ(TimeAnalysisTexts::trendAxisText(minutes), QString::fromLatin1(text)) << minutes;
}

TEST(TimeAnalysisEntries, TitleAndRowTexts)
{
    EXPECT_EQ(TimeAnalysisTexts::entriesTitle(57), QStringLiteral("全部记录 · 57 条"));

    struct Case {
        const char* name;
        TimeAnalysisEntry entry;
        bool multiDay;
        TimeAnalysisEntryTexts texts;
    };
    // The length comes from duration_min and not from the two times: the builder's 95 minutes read
    // 1h35m even in the case without start and end. A date is added only for several days, as
    // month and day without leading zeros, so 2024-03-05 becomes 3/5.
    const Case cases[] = {
        {"activity and both times",
         analysisEntry("写代码", "09:00", "10:35"),
         false,
         {QStringLiteral("写代码"), QStringLiteral("09:00 – 10:35"), QStringLiteral("工作"), std::nullopt,
          QStringLiteral("1h35m")}},
        {"empty activity shows the category",
         analysisEntry("", "09:00", "10:35"),
         false,
         {QStringLiteral("工作"), QStringLiteral("09:00 – 10:35"), QStringLiteral("工作"), std::nullopt,
          QStringLiteral("1h35m")}},
        {"no start, no end",
         analysisEntry("读书", std::nullopt, std::nullopt),
         false,
         {QStringLiteral("读书"), QStringLiteral("— – 进行中"), QStringLiteral("工作"), std::nullopt,
          QStringLiteral("1h35m")}},
        {"several days add the date",
         analysisEntry("读书", "09:00", "10:35"),
         true,
         {QStringLiteral("读书"), QStringLiteral("09:00 – 10:35"), QStringLiteral("工作"), QStringLiteral("3/5"),
          QStringLiteral("1h35m")}},
        {"an unparseable date shows as it came",
         analysisEntry("读书", "09:00", "10:35", "2024/03/05"),
         true,
         {QStringLiteral("读书"), QStringLiteral("09:00 – 10:35"), QStringLiteral("工作"), QStringLiteral("2024/03/05"),
          QStringLiteral("1h35m")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeAnalysisTexts::entryTexts(c.entry, c.multiDay), c.texts) << c.name;
}

// ---- attribution insight -------------------------------------------------------------------------

std::vector<SleepPushPoint> sleepPoints(int count)
{
    std::vector<SleepPushPoint> points;
    // The index is appended to a prefix that already ends in 1, so the dates hold for up to ten
    // points, 2025-03-10 to 2025-03-19. An eleventh would be 2025-03-110.
    for (int i = 0; i < count; ++i)
        points.push_back({QStringLiteral("2025-03-1") + QString::number(i), 6.5 + i, 100 + i});
    return points;
}

TEST(AttributionInsightCards, WhichCardsShowAndWhatTheObservationSays)
{
    // A default response has no hint, points or correlations. The observation then falls back to
    // the dimmed note that three days of sleep are needed, and the footnote counts 0 days.
    const AttributionResponse empty;
    EXPECT_EQ(AttributionInsightModel::observation(empty), QStringLiteral("数据不足（需 ≥3 天睡眠记录）"));
    EXPECT_TRUE(AttributionInsightModel::observationDimmed(empty));
    EXPECT_EQ(AttributionInsightModel::observationFootnote(empty), QStringLiteral("相关提示，非因果 · n=0天"));
    EXPECT_FALSE(AttributionInsightModel::showsScatter(empty));
    EXPECT_FALSE(AttributionInsightModel::showsCorrelations(empty));

    AttributionResponse hinted;
    // The hint contains tags on purpose. The model has to pass them on unchanged, as ordinary
    // characters of the text.
    hinted.attribution_hint = QStringLiteral("<b>睡得少</b>的日子推进也少");
    hinted.n_days = 12;
    hinted.correlations.push_back({QStringLiteral("steps"), 0.5, 12});
    EXPECT_EQ(AttributionInsightModel::observation(hinted), hinted.attribution_hint);
    EXPECT_FALSE(AttributionInsightModel::observationDimmed(hinted));
    EXPECT_EQ(AttributionInsightModel::observationFootnote(hinted), QStringLiteral("相关提示，非因果 · n=12天"));
    EXPECT_TRUE(AttributionInsightModel::showsCorrelations(hinted));

    struct Case {
        const char* name;
        int points;
        std::optional<SleepThreshold> threshold;
        bool scatter;
        std::optional<std::pair<QString, QString>> lines;
    };
    // In order: the threshold in hours, the mean push below it, the mean push from it upwards, and
    // the number of days with little sleep.
    const SleepThreshold t68{6.8, 95, 180, 4};
    // The scatter needs three points, and without it there are no threshold lines even if a
    // threshold was sent. The lines write the threshold in whole hours: 6.8 becomes 7, while 6.5
    // is an exact half and goes to the even 6.
    const Case cases[] = {
        {"two points: no scatter even with a threshold", 2, t68, false, std::nullopt},
        {"three points without a threshold: the chart alone", 3, std::nullopt, true, std::nullopt},
        {"6.8 h is written as 7",
         3,
         t68,
         true,
         std::pair{QStringLiteral("睡 <7h 时推进均值 95min"), QStringLiteral("睡 ≥7h 时推进均值 180min（共 4 次低睡眠）")}},
        {"a half rounds to even as printf does", 4, SleepThreshold{6.5, 0, 0, 0}, true,
         std::pair{QStringLiteral("睡 <6h 时推进均值 0min"), QStringLiteral("睡 ≥6h 时推进均值 0min（共 0 次低睡眠）")}},
    };
    for (const Case& c : cases) {
        AttributionResponse a;
        a.sleep_vs_push = sleepPoints(c.points);
        a.sleep_threshold = c.threshold;
        EXPECT_EQ(AttributionInsightModel::showsScatter(a), c.scatter) << c.name;
        EXPECT_EQ(AttributionInsightModel::thresholdLines(a), c.lines) << c.name;
    }
}

TEST(AttributionInsightCorrelations, ColourTextAndBarOfEachRow)
{
    struct Case {
        const char* name;
        CorrelationItem item;
        CorrelationRowTexts texts;
        double barIn200;
    };
    // An r counts from a size of 0.3 on, and only then does its sign choose the tone: 0.29 is
    // weak, 0.3 positive and -0.45 negative. The last flag is true for the weak rows. The bar is
    // the size of r times the full width, 0.45 * 200 = 90, with 2 as the least, so that r = 0 can
    // still be seen.
    const Case cases[] = {
        {"just below the threshold is weak",
         {QStringLiteral("sleep_min"), 0.29, 14},
         {QStringLiteral("睡眠时长"), QStringLiteral("r = +0.29"), QStringLiteral("(n=14)"), CorrelationTone::Weak, true},
         58},
        {"exactly 0.3 counts",
         {QStringLiteral("exercise_min"), 0.3, 9},
         {QStringLiteral("运动时长"), QStringLiteral("r = +0.30"), QStringLiteral("(n=9)"), CorrelationTone::Positive, false},
         60},
        {"negative",
         {QStringLiteral("resting_hr_bpm"), -0.45, 20},
         {QStringLiteral("静息心率"), QStringLiteral("r = -0.45"), QStringLiteral("(n=20)"), CorrelationTone::Negative, false},
         90},
        {"zero keeps a 2 px bar",
         {QStringLiteral("hrv_ms"), 0, 3},
         {QStringLiteral("HRV"), QStringLiteral("r = +0.00"), QStringLiteral("(n=3)"), CorrelationTone::Weak, true},
         2},
        {"an unknown factor is shown as sent",
         {QStringLiteral("caffeine_mg"), -1, 5},
         {QStringLiteral("caffeine_mg"), QStringLiteral("r = -1.00"), QStringLiteral("(n=5)"), CorrelationTone::Negative, false},
         200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AttributionInsightModel::correlationRow(c.item), c.texts) << c.name;
        // Compared with a small tolerance, because 0.29 has no exact binary value and its product
        // with 200 need not be exactly 58.
        EXPECT_DOUBLE_EQ(AttributionInsightModel::barWidth(c.item.r, 200), c.barIn200) << c.name;
    }
    EXPECT_EQ(AttributionInsightModel::correlationRow({QStringLiteral("steps"), 0.455, 3}).coefficient,
              QStringLiteral("r = +0.46"))
        << "0.455 lies above the tie in binary";
}

TEST(AttributionInsightAxes, SleepHoursAndPushMinutes)
{
    // Below an hour this axis writes minutes, so 30 is 30m where the trend axis would write 0h.
    // From 60 on it cuts to whole hours, and 90 is 1h.
    const std::pair<double, const char*> push[] = {{0, "0m"}, {30, "30m"}, {60, "1h"}, {90, "1h"}, {150, "2h"}};
    for (const auto& [minutes, text] : push)
        EXPECT_EQ(AttributionInsightModel::pushAxisText(minutes), QString::fromLatin1(text)) << minutes;
    // 6.25 and 8.75 are exact halves at one decimal and go to the even digit: 6.25 down to 6.2 and
    // 8.75 up to 8.8.
    const std::pair<double, const char*> sleep[] = {{0, "0.0"}, {6.25, "6.2"}, {7, "7.0"}, {8.75, "8.8"}};
    for (const auto& [hours, text] : sleep)
        EXPECT_EQ(AttributionInsightModel::sleepAxisText(hours), QString::fromLatin1(text)) << hours;
}

} // namespace
} // namespace kovalt::test
