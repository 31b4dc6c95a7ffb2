// SPDX-License-Identifier: MIT
#include "core/records/BodyFormat.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

namespace kovalt {
namespace {

// Every case runs under a pinned locale, restored afterwards.
class BodyFormatTest : public ::testing::Test {
protected:
    // The default QLocale is shared by the whole process, so it is pinned before each test to keep
    // separators independent of the machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Some tests below switch the default to German or Hindi; setting en_US again keeps that from
    // reaching later tests.
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

struct GroupedCase {
    const char* name;
    double value;
    // An upper limit, not a fixed width: 72.0 with one digit prints as 72. A negative count is
    // treated as zero.
    int fractionDigits;
    const char* expected;
};

// Combines the locale fixture with parameters. WithParamInterface is used because BodyFormatTest
// already derives from testing::Test, and TestWithParam would bring in a second Test base.
class BodyFormatGrouped : public BodyFormatTest, public ::testing::WithParamInterface<GroupedCase> {};

TEST_P(BodyFormatGrouped, RoundsTiesToEvenAndDropsTrailingZeros)
{
    EXPECT_EQ(BodyFormat::grouped(GetParam().value, GetParam().fractionDigits), QString::fromUtf8(GetParam().expected));
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 0.125 is exact in binary, so at two
// digits it is a true tie and gives 0.12. Grouping comes after rounding, since 999.96 carries to
// 1,000. A negative that rounds to zero loses its sign. 0.1 at twenty digits stays 0.1 instead of
// showing the stored binary value, and 1e21 has to be formatted without a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    EnUS, BodyFormatGrouped,
    ::testing::Values(GroupedCase{"twoDecimals", 3.14159, 2, "3.14"},
                      GroupedCase{"tieDown", 2.5, 0, "2"},
                      GroupedCase{"tieUp", 3.5, 0, "4"},
                      GroupedCase{"exactBinaryTie", 0.125, 2, "0.12"},
                      GroupedCase{"wholeWithOneDecimal", 72.0, 1, "72"},
                      GroupedCase{"roundsUpOneDecimal", 72.46, 1, "72.5"},
                      GroupedCase{"trailingZeroDropped", 1.50, 2, "1.5"},
                      GroupedCase{"grouping", 1234567.891, 2, "1,234,567.89"},
                      GroupedCase{"groupingAfterCarry", 999.96, 1, "1,000"},
                      GroupedCase{"negativeTieToEven", -1234.5, 0, "-1,234"},
                      GroupedCase{"negativeRoundedToZero", -0.2, 0, "0"},
                      GroupedCase{"negativeZero", -0.0, 2, "0"},
                      GroupedCase{"manyDigitsShowShortestForm", 0.1, 20, "0.1"},
                      GroupedCase{"negativeDigitsMeanNone", 2.7, -1, "3"},
                      GroupedCase{"beyond64Bits", 1e21, 0, "1,000,000,000,000,000,000,000"},
                      GroupedCase{"tiny", 5e-324, 2, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyFormatTest, FollowsTheLocaleCharacters)
{
    // Changing the default between calls must take effect at once, so the formatter can't keep an
    // earlier locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(BodyFormat::grouped(1234567.891, 2), "1.234.567,89");
    EXPECT_EQ(BodyFormat::grouped(72.46, 1), "72,5");
    EXPECT_EQ(BodyFormat::grouped(-1234.5, 1), "-1.234,5");

    QLocale::setDefault(QLocale(QLocale::Hindi, QLocale::India));
    const QLocale hindi;
    // The expected text is built from the locale itself, so its digits and grouping aren't spelled
    // out here. 1234567.25 is a tie at one decimal and goes to the even digit, hence the 2.
    EXPECT_EQ(BodyFormat::grouped(1234567.25, 1), hindi.toString(qulonglong(1234567)) + hindi.decimalPoint()
                                                      + hindi.toString(2));

    QLocale noGroups(QLocale::English, QLocale::UnitedStates);
    // The locale's own option to omit separators must be respected, also for a value too large for
    // 64 bits.
    noGroups.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(noGroups);
    EXPECT_EQ(BodyFormat::grouped(1234567.891, 1), "1234567.9");
    EXPECT_EQ(BodyFormat::grouped(1e21, 0), "1000000000000000000000");
}

TEST_F(BodyFormatTest, KcalIsAGroupedWholeNumber)
{
    EXPECT_EQ(BodyFormat::kcal(1234.4), "1,234");
    EXPECT_EQ(BodyFormat::kcal(2499.5), "2,500");
    // 2498.5 goes down to the even 2,498, while 2499.5 above goes up to the even 2,500.
    EXPECT_EQ(BodyFormat::kcal(2498.5), "2,498");
    EXPECT_EQ(BodyFormat::kcal(0), "0");
}

TEST_F(BodyFormatTest, MetricValueDecimalsDependOnTheUnit)
{
    struct Case {
        double value;
        const char* unit;
        const char* expected;
    };
    // kg, km and % keep up to one decimal, while 步, bpm, ms, kcal and min are rounded to whole
    // numbers. Units are compared exactly, so KCAL and kcal with a trailing space count as unknown
    // and keep one decimal. Ties still go to even: 12.25 gives 12.2 and 52.5 gives 52.
    for (const Case& c : {Case{72.46, "kg", "72.5"}, Case{72, "kg", "72"}, Case{12.25, "%", "12.2"},
                          Case{3.04, "km", "3"}, Case{1234.6, "步", "1,235"}, Case{55.5, "bpm", "56"},
                          Case{52.5, "ms", "52"}, Case{8000.4, "kcal", "8,000"}, Case{29.5, "min", "30"},
                          Case{72.46, "", "72.5"}, Case{72.46, "KCAL", "72.5"}, Case{72.46, "kcal ", "72.5"},
                          Case{1234.56, "kg", "1,234.6"}}) {
        EXPECT_EQ(BodyFormat::metricValue(c.value, QString::fromUtf8(c.unit)), QString::fromUtf8(c.expected))
            << c.value << " " << c.unit;
    }
}

TEST_F(BodyFormatTest, MinutesAsHoursAndMinutes)
{
    struct Case {
        double minutes;
        const char* expected;
    };
    // Minutes are rounded before they are split, so 59.5 becomes 60 and prints 1h, not 60m. Here
    // 0.5 rounds up to 1m, unlike the ties to even in grouped. Negative durations give 0m, and a
    // zero minute part is left out after hours. 1e18 checks that large values stay exact:
    // 16666666666666666 hours leave 40 minutes.
    for (const Case& c : {Case{0, "0m"}, Case{59.4, "59m"}, Case{59.5, "1h"}, Case{61, "1h1m"}, Case{120, "2h"},
                          Case{125, "2h5m"}, Case{0.5, "1m"}, Case{-0.5, "0m"}, Case{-30, "0m"}, Case{150, "2h30m"},
                          Case{1e18, "16666666666666666h40m"}}) {
        EXPECT_EQ(BodyFormat::minutesHM(c.minutes), c.expected) << c.minutes;
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(BodyFormat::minutesHM(600000), "10000h"); // no grouping, whatever the locale
}

// Outside input (a duration from a record) must never reach an out-of-range integer conversion.
TEST_F(BodyFormatTest, MinutesOutsideTheIntegerRangeGiveZero)
{
    // 9223372036854775808.0 is 2 to the power 63, one past the largest signed 64-bit integer, so
    // the upper bound must exclude it. NaN compares false with both bounds and needs a check that
    // doesn't let it through.
    for (const double minutes : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), 1e300, -1e300, 9.3e18, -9.3e18,
                                 9223372036854775808.0}) {
        EXPECT_EQ(BodyFormat::minutesHM(minutes), "0m") << minutes;
    }
}

TEST_F(BodyFormatTest, NonFiniteValuesStillGiveText)
{
    // Only some non-empty text is required for NaN and infinity; the exact wording is left open.
    EXPECT_FALSE(BodyFormat::grouped(std::numeric_limits<double>::quiet_NaN(), 1).isEmpty());
    EXPECT_FALSE(BodyFormat::metricValue(std::numeric_limits<double>::infinity(), "kg").isEmpty());
}

} // namespace
} // namespace kovalt
