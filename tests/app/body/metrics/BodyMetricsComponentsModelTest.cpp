// SPDX-License-Identifier: MIT
// The metrics page's texts, days, values, ranges and statistics, without widgets.
#include "app/body/metrics/BodyMetricsComponentsModel.h"
#include "app/body/metrics/BodyMetricsModel.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt {
namespace {

// Checks what the metrics page shows and sends through plain return values: value texts, tile
// order, day ranges, typed numbers, chart ranges and statistics. Where a result depends on the
// kind of metric, a type is resolved from its key and passed in with the values; a key outside the
// registry, such as vo2_max, still gives a type, one without a unit. The entry form is the part
// with state: its setters lead up to one save, and after that it hands out no second request.
// Tests that expect grouped digits use the fixture that sets the process-wide locale.
std::vector<SeriesPoint> metricSeries(std::initializer_list<double> values)
{
    std::vector<SeriesPoint> out;
    int day = 1;
    for (const double v : values)
        out.push_back({QStringLiteral("2025-03-%1").arg(day++, 2, 10, QLatin1Char('0')), v});
    return out;
}

// The members are filled by position, so a member added to or moved within BodyMetric has to be
// matched here. Only the key and the value vary, and the date is the same for every sample.
BodyMetric metricSample(const char* key, double value = 1)
{
    return BodyMetric{1, QStringLiteral("2025-03-05"), QString::fromLatin1(key), value, QString(), QStringLiteral("manual"),
                      QStringLiteral("2025-03-05T00:00:00Z"), std::nullopt};
}

// Reduces types to their keys in the given order, so that an order can be compared as one list.
QStringList metricKeys(const std::vector<MetricType>& types)
{
    QStringList keys;
    for (const MetricType& t : types)
        keys << t.key;
    return keys;
}

// The expected texts group thousands with a comma, as in "12,345", so US English is set for the
// test and the C locale afterwards, even when a check fails.
class BodyMetricsTexts : public ::testing::Test {
protected:
    BodyMetricsTexts() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~BodyMetricsTexts() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(BodyMetricsTexts, ValueTextsFollowTheType)
{
    struct Case {
        const char* key;
        double value;
        const char* text;
        const char* unit;
    };
    // Minutes of sleep turn into hours and minutes with an empty part dropped: 450 is 7 × 60 + 30,
    // so "7h30m", and 480 is "8h". The letters already name the unit, so the unit text is empty.
    // Weight keeps at most one decimal, 72.46 giving "72.5" and 72 no ".0", while steps and heart
    // rate are rounded to whole numbers. A value that is not finite shows a dash and loses its
    // unit.
    const Case cases[] = {
        {"sleep_min", 450, "7h30m", ""},
        {"sleep_min", 480, "8h", ""},
        {"sleep_min", 45, "45m", ""},
        {"weight_kg", 72.4, "72.4", "kg"},
        {"weight_kg", 72, "72", "kg"},
        {"weight_kg", 72.46, "72.5", "kg"},
        {"steps", 12345, "12,345", "步"},
        {"resting_hr_bpm", 58.6, "59", "bpm"},
        {"vo2_max", 41.27, "41.3", ""},
        {"vo2_max", 41, "41", ""},
        {"weight_kg", std::numeric_limits<double>::quiet_NaN(), "—", ""},
        {"sleep_min", std::numeric_limits<double>::infinity(), "—", ""},
    };
    for (const Case& c : cases) {
        const MetricValueText text = metricValueText(MetricType::resolve(QString::fromLatin1(c.key)), c.value);
        EXPECT_EQ(text.value, QString::fromUtf8(c.text)) << c.key << " " << c.value;
        EXPECT_EQ(text.unit, QString::fromUtf8(c.unit)) << c.key << " " << c.value;
    }
    // A value near the doubles' end is grouped in full, not overflowed.
    EXPECT_TRUE(metricValueText(MetricType::resolve(QStringLiteral("steps")), 1e300).value.startsWith(u"1,000,000"));
    // The sign stays in front of the grouped digits, and a large negative value is written out
    // just like a positive one.
    EXPECT_TRUE(metricValueText(MetricType::resolve(QStringLiteral("steps")), -1e300).value.startsWith(u"-1,000"));
}

TEST(BodyMetricsGridOrder, TypesWithAValueComeFirstInRegistryOrder)
{
    // The order is read from the registry itself, so the expectations below still hold when types
    // are added at its end.
    const QStringList registry = metricKeys(MetricType::registry());
    struct Case {
        const char* name;
        std::vector<const char*> latest;
        QStringList expectedFirst;
    };
    // The second case passes sleep before steps and expects steps first: the order of the samples
    // does not matter, only that of the registry. Keys the registry lacks add no entry, and a
    // repeated key appears once.
    const Case cases[] = {
        {"nothing held", {}, {}},
        {"steps and sleep", {"sleep_min", "steps"}, {"steps", "sleep_min"}},
        {"unknown keys only", {"vo2_max", "mood"}, {}},
        {"a repeated key", {"weight_kg", "hrv_ms", "weight_kg"}, {"weight_kg", "hrv_ms"}},
    };
    for (const Case& c : cases) {
        std::vector<BodyMetric> latest;
        for (const char* key : c.latest)
            latest.push_back(metricSample(key));
        const QStringList order = metricKeys(sortedRegistryTypes(latest));
        // The full expected order is the listed types followed by the rest of the registry.
        // Comparing whole lists also catches a type that is missing or appears twice.
        QStringList expected = c.expectedFirst;
        for (const QString& key : registry) {
            if (!expected.contains(key))
                expected << key;
        }
        EXPECT_EQ(order, expected) << c.name;
    }
}

TEST(BodyMetricsDays, PeriodsEndTodayInTheDeviceZone)
{
    const QTimeZone melbourne(QByteArrayLiteral("Australia/Melbourne"));
    // Half past midnight: the day in Melbourne, not in UTC (still 9 May there).
    const QDateTime justAfterMidnight(QDate(2024, 5, 10), QTime(0, 30), melbourne);
    // Both ends count, so an offset of -6 gives seven days: 4 May up to and including 10 May.
    const std::optional<DayRange> spark = daysUpToToday(justAfterMidnight, melbourne, -6);
    ASSERT_TRUE(spark);
    EXPECT_EQ(spark->from, QStringLiteral("2024-05-04"));
    EXPECT_EQ(spark->to, QStringLiteral("2024-05-10"));

    const QDateTime lastOfMarch(QDate(2025, 3, 31), QTime(9, 0), melbourne);
    struct Case {
        RangeOption range;
        const char* from;
        const char* label;
    };
    // The offsets are one less than the number in the label, because today is included. From 31
    // March 2025, 29 days back is 2 March, and 89 days back is 1 January, since January to March
    // of that year have 90 days.
    const Case cases[] = {{RangeOption::week, "2025-03-25", "近7天"},
                          {RangeOption::month, "2025-03-02", "近30天"},
                          {RangeOption::quarter, "2025-01-01", "近90天"}};
    for (const Case& c : cases) {
        const std::optional<DayRange> days = daysUpToToday(lastOfMarch, melbourne, dayOffset(c.range));
        ASSERT_TRUE(days);
        EXPECT_EQ(days->from, QString::fromLatin1(c.from));
        EXPECT_EQ(days->to, QStringLiteral("2025-03-31"));
        EXPECT_EQ(rangeLabel(c.range), QString::fromUtf8(c.label));
        // The raw value must lead back to the same option; a text that belongs to none, as below,
        // gives an empty result.
        EXPECT_EQ(rangeOption(rawValue(c.range)), c.range);
    }
    EXPECT_FALSE(rangeOption(u"年"));
    EXPECT_FALSE(daysUpToToday(QDateTime(), melbourne, -6)) << "no day without a time";
}

TEST(BodyMetricsEntryValue, OnlyAWholeFinitePositiveCNumber)
{
    struct Case {
        const char* text;
        std::optional<double> value;
        bool nonFinite; //!< refused with "请输入有效数字"
    };
    // Nothing is trimmed here, so " 72" and "72 " give no value. "0" and "-3" are numbers but not
    // positive, and "1e-400" is too small for a double. What counts as not finite is the size of
    // the result, not of the exponent: "0.001e309" is 1e306 and fits, while "0.001e312" is 1e309
    // and does not.
    const Case cases[] = {
        {"72.4", 72.4, false},   {"1e2", 100, false},     {"+5", 5, false},        {"0.5", 0.5, false},
        {"0", {}, false},        {"-3", {}, false},       {"72,4", {}, false},     {" 72", {}, false},
        {"72 ", {}, false},      {"", {}, false},         {"1,200", {}, false},    {"72kg", {}, false},
        {"0x1p3", {}, false},    {"1e-400", {}, false},   {"inf", {}, true},       {"-Infinity", {}, true},
        {"nan", {}, true},       {"NaN", {}, true},       {"1e309", {}, true},     {"-1e309", {}, true},
        {"1.5E+400", {}, true},  {"0.001e312", {}, true}, {"0.001e309", 1e306, false}, {"1e99999999999999999999", {}, true},
        {"１２", {}, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(metricEntryValue(text), c.value) << c.text;
        // The two answers are separate: "72,4" has neither a value nor the non-finite mark,
        // because it is no number to begin with.
        EXPECT_EQ(isNonFiniteNumberText(text), c.nonFinite) << c.text;
    }
    // 400 digits without an exponent overflow as well.
    EXPECT_TRUE(isNonFiniteNumberText(QString(400, u'9')));
    // Length alone does not make a number too large: 400 zeros after the point give a tiny value,
    // not an overflow.
    EXPECT_FALSE(isNonFiniteNumberText(QStringLiteral("0.") + QString(400, u'0') + u'1'));
}

TEST(MetricEntryModel, TheRequestOfOneSave)
{
    // A new form starts on weight with an empty value, so it cannot be saved yet.
    MetricEntryModel form(QDate(2025, 3, 5));
    EXPECT_EQ(form.selectedType().key, QStringLiteral("weight_kg"));
    EXPECT_EQ(form.valueSectionTitle(), QStringLiteral("数值（kg）"));
    EXPECT_FALSE(form.canSave());
    EXPECT_FALSE(form.save()) << "nothing to send without a value";

    form.setValueText(QStringLiteral("450"));
    form.setSelectedType(MetricType::resolve(QStringLiteral("sleep_min")));
    EXPECT_EQ(form.valueText(), QStringLiteral("450")) << "a new type keeps the value";
    EXPECT_EQ(form.valueSectionTitle(), QStringLiteral("数值（min）"));
    form.setDate(QDate(2024, 12, 31));
    form.setNotes(QStringLiteral("  "));
    ASSERT_TRUE(form.canSave());
    const std::optional<CreateMetricRequest> request = form.save();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->date, QStringLiteral("2024-12-31"));
    EXPECT_EQ(request->metric_type, QStringLiteral("sleep_min"));
    EXPECT_EQ(request->value, 450);
    // The unit is not typed anywhere; it comes from the type selected at the time of saving.
    EXPECT_EQ(request->unit, QStringLiteral("min"));
    EXPECT_EQ(request->source, QStringLiteral("manual"));
    EXPECT_FALSE(request->recorded_at);
    EXPECT_EQ(request->notes, QStringLiteral("  ")) << "blank notes go as typed";
    // The first save that returns a request finishes the form. The value is still valid, yet
    // canSave is false, which keeps a double click from sending the same measurement twice.
    EXPECT_FALSE(form.canSave());
    EXPECT_FALSE(form.save()) << "a second click sends nothing";

    // The form above has been used up by its save, so the remaining checks need new ones.
    MetricEntryModel cleared(QDate(2025, 3, 5));
    cleared.setValueText(QStringLiteral("72.4"));
    cleared.setNotes(QStringLiteral("早"));
    cleared.setNotes(QString());
    // Only truly empty notes are left out; the two blanks saved earlier were sent as they were.
    EXPECT_FALSE(cleared.save()->notes) << "emptied notes are left out";

    MetricEntryModel refused(QDate(2025, 3, 5));
    refused.setValueText(QStringLiteral("inf"));
    EXPECT_EQ(refused.valueMessage(), QStringLiteral("请输入有效数字"));
    refused.setValueText(QStringLiteral("72,4"));
    EXPECT_FALSE(refused.valueMessage()) << "text that is no number has no message";
}

TEST(MetricEntryModel, AmountsBelowZeroAndAWeightOfZeroAreRefusedWithAMessage)
{
    struct Case {
        const char* type;
        const char* text;
        bool message; //!< "请输入有效数字"; "保存" is disabled either way
    };
    // Zero is refused with a message for weight only, and "-0" counts as zero. For steps and sleep
    // a zero has no message but cannot be saved either. " -3" is silent because its leading blank
    // stops it from reading as a number.
    const Case cases[] = {
        {"weight_kg", "-70", true}, {"weight_kg", "0", true},   {"weight_kg", "-0", true},  {"steps", "-5000", true},
        {"sleep_min", "-60", true}, {"steps", "0", false},      {"sleep_min", "0", false},  {"weight_kg", "72,4", false},
        {"weight_kg", " -3", false}, {"hrv_ms", "-1e-3", true}, {"body_fat_pct", "-2", true},
    };
    for (const Case& c : cases) {
        MetricEntryModel form(QDate(2025, 3, 5));
        form.setSelectedType(MetricType::resolve(QString::fromLatin1(c.type)));
        form.setValueText(QString::fromLatin1(c.text));
        EXPECT_EQ(form.valueMessage().has_value(), c.message) << c.type << " " << c.text;
        EXPECT_FALSE(form.canSave()) << c.type << " " << c.text;
        EXPECT_FALSE(form.save()) << c.type << " " << c.text;
    }
    // Going through the registry covers a newly added type without a change here: it must refuse
    // -1 with a message and accept 1. The second text is set on the same form, so the message must
    // also clear again.
    for (const MetricType& type : MetricType::registry()) {
        MetricEntryModel form(QDate(2025, 3, 5));
        form.setSelectedType(type);
        form.setValueText(QStringLiteral("-1"));
        EXPECT_EQ(form.valueMessage(), QStringLiteral("请输入有效数字")) << type.key.toStdString();
        form.setValueText(QStringLiteral("1"));
        EXPECT_FALSE(form.valueMessage()) << type.key.toStdString();
        EXPECT_TRUE(form.canSave()) << type.key.toStdString();
    }
}

TEST(MetricDetailTexts, TitlesCarryUnitAndPeriod)
{
    const MetricType weight = MetricType::resolve(QStringLiteral("weight_kg"));
    EXPECT_EQ(detailSubtitle(weight, RangeOption::month), QStringLiteral("kg  ·  近30天"));
    EXPECT_EQ(detailCardTitle(weight, RangeOption::week), QStringLiteral("体重趋势  ·  近7天"));
    // A type outside the registry has an empty unit, so the subtitle begins with the separator,
    // and its key stands in for the name in the card title.
    const MetricType unknown = MetricType::resolve(QStringLiteral("vo2_max"));
    EXPECT_EQ(detailSubtitle(unknown, RangeOption::quarter), QStringLiteral("  ·  近90天"));
    EXPECT_EQ(detailCardTitle(unknown, RangeOption::month), QStringLiteral("vo2_max趋势  ·  近30天"));
}

TEST(MetricDetailChart, KindAndValueRange)
{
    struct Case {
        const char* name;
        const char* key;
        std::vector<double> values;
        bool bars;
        double min, max;
    };
    // The range is widened by 12% of the span on each side: 60 to 80 spans 20, so 2.4 is added,
    // giving 57.6 to 82.4. A flat line at 70 has no span and takes 5% of the value instead, 66.5
    // to 73.5. Bars do not cross zero through padding: 5 to 100 would start at 5 - 11.4 = -6.4 and
    // is held at 0. Bars that are all zero get 0 to 1.
    const Case cases[] = {
        {"flat line", "weight_kg", {70, 70}, false, 66.5, 73.5},
        {"line 60 to 80", "weight_kg", {60, 71, 80}, false, 57.6, 82.4},
        {"steps 3000 to 9000", "steps", {3000, 9000, 5000}, true, 2280, 9720},
        {"zero sums", "steps", {0, 0}, true, 0, 1},
        {"sums near zero stop at zero", "exercise_min", {5, 100}, true, 0, 111.4},
        {"unknown key is a line", "vo2_max", {40, 50}, false, 38.8, 51.2},
        {"average metric is a line", "resting_hr_bpm", {50, 60}, false, 48.8, 61.2},
    };
    for (const Case& c : cases) {
        std::vector<SeriesPoint> points;
        for (const double v : c.values)
            points.push_back({QStringLiteral("2025-03-01"), v});
        const DetailChart chart = detailChart(MetricType::resolve(QString::fromLatin1(c.key)), points);
        EXPECT_EQ(chart.bars, c.bars) << c.name;
        // The padding is not exact in binary fractions, so the bounds are compared with a small
        // tolerance.
        EXPECT_NEAR(chart.min, c.min, 1e-9) << c.name;
        EXPECT_NEAR(chart.max, c.max, 1e-9) << c.name;
    }
    // Odd values: the range stays finite and ordered.
    const MetricType steps = MetricType::resolve(QStringLiteral("steps"));
    const MetricType weight = MetricType::resolve(QStringLiteral("weight_kg"));
    // The span from the lowest to the highest double is itself too large for a double, so a plain
    // max minus min would become infinite.
    const double most = std::numeric_limits<double>::max();
    for (const auto& [type, values] : std::vector<std::pair<MetricType, std::vector<SeriesPoint>>>{
             {steps, metricSeries({-5, -3})},
             {steps, metricSeries({-1e300, 1e300})},
             {weight, metricSeries({-most, most})},
             {weight, metricSeries({1e300, 1e300})},
             {steps, metricSeries({most, most})}}) {
        const DetailChart chart = detailChart(type, values);
        EXPECT_TRUE(std::isfinite(chart.min) && std::isfinite(chart.max)) << values.front().value;
        // The comparison is strict because a chart of zero height would leave nothing to divide by
        // when values are scaled.
        EXPECT_LT(chart.min, chart.max) << values.front().value;
    }
    // With all sums below zero, 0 becomes the upper end and the lower end must still take in -5.
    const DetailChart negative = detailChart(steps, metricSeries({-5, -3}));
    EXPECT_EQ(negative.max, 0) << "negative sums hang from 0";
    EXPECT_LE(negative.min, -5);
}

TEST_F(BodyMetricsTexts, StatisticsOfThePeriod)
{
    struct Case {
        const char* name;
        const char* key;
        std::vector<double> values;
        std::array<const char*, 3> figures;
        const char* detail;
    };
    // The figures are mean, highest and lowest. Sleep averages (420 + 450) / 2 = 435 minutes,
    // shown as "7h15m"; weight averages 214 / 3, shown as "71.3". Sleep has no detail text because
    // its figures already carry the units.
    const Case cases[] = {
        {"sleep", "sleep_min", {420, 450}, {"7h15m", "7h30m", "7h"}, ""},
        {"weight", "weight_kg", {70, 71.5, 72.5}, {"71.3", "72.5", "70"}, "kg"},
        {"steps", "steps", {3000, 9000}, {"6,000", "9,000", "3,000"}, "步"},
        {"unknown", "vo2_max", {40, 41}, {"40.5", "41", "40"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<SeriesPoint> points;
        for (const double v : c.values)
            points.push_back({QStringLiteral("2025-03-01"), v});
        const std::array<DetailStat, 3> stats = detailStats(MetricType::resolve(QString::fromLatin1(c.key)), points);
        const char* labels[] = {"均值", "最高", "最低"};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(stats[i].label, QString::fromUtf8(labels[i])) << c.name;
            EXPECT_EQ(stats[i].value, QString::fromUtf8(c.figures[i])) << c.name << " " << i;
            EXPECT_EQ(stats[i].detail, QString::fromUtf8(c.detail)) << c.name;
        }
        // The mean alone is marked primary, and each of the three positions has its own accent, so
        // their order matters as much as their values.
        EXPECT_TRUE(stats[0].primary);
        EXPECT_FALSE(stats[1].primary || stats[2].primary);
        EXPECT_EQ(stats[0].accent, StatAccent::Metric);
        EXPECT_EQ(stats[1].accent, StatAccent::Success);
        EXPECT_EQ(stats[2].accent, StatAccent::Gray);
    }
    // Values near the doubles' end: the mean does not overflow.
    const double most = std::numeric_limits<double>::max();
    // Adding three of the largest doubles gives infinity, so a mean taken as sum over count would
    // show a dash instead of digits.
    const std::array<DetailStat, 3> huge =
        detailStats(MetricType::resolve(QStringLiteral("steps")), metricSeries({most, most, most}));
    EXPECT_TRUE(huge[0].value.startsWith(u"179,769")) << huge[0].value.toStdString();
    // An empty series still returns all three figures, each with a dash as its value.
    const std::array<DetailStat, 3> none = detailStats(MetricType::resolve(QStringLiteral("steps")), {});
    for (const DetailStat& stat : none)
        EXPECT_EQ(stat.value, QStringLiteral("—"));
}

TEST(BodyMetricsSparkline, TheLastSevenPointsInTheirOrder)
{
    EXPECT_TRUE(sparkValues({}).empty());
    // A series shorter than seven points comes back whole, without padding and without sorting, so
    // 3 stays ahead of 1.
    EXPECT_EQ(sparkValues(metricSeries({3, 1})), (std::vector<double>{3, 1}));
    // Ten points lose the first three, which leaves the newest seven, 4 to 10, when the series
    // runs from old to new.
    EXPECT_EQ(sparkValues(metricSeries({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})), (std::vector<double>{4, 5, 6, 7, 8, 9, 10}));
}

} // namespace
} // namespace kovalt
