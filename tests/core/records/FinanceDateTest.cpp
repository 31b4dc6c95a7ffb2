// SPDX-License-Identifier: MIT
#include "core/records/Models.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Drives parseFinanceDate through a table of texts and time zones, then through two tests for the
// default zone and the locale. Each row pairs a text and a zone with the UTC instant at which that
// calendar day begins there, or with null when the text must be refused. The parameterised test
// builds the zone, parses, and compares in UTC, so an error in the offset shows up as a different
// text.
struct FinanceDateCase {
    const char* name;
    const char* text;
    const char* zone;
    const char* expectedUtc; //!< the start of the day as UTC ISO text, or null for absent
};

class FinanceDate : public ::testing::TestWithParam<FinanceDateCase> {};

TEST_P(FinanceDate, StartOfDayInTheGivenZone)
{
    const auto& c = GetParam();
    const QTimeZone zone(c.zone);
    // A zone id missing from the machine's time zone data stops the case here, before it could
    // look like a parsing failure.
    ASSERT_TRUE(zone.isValid()) << c.zone;
    const auto parsed = parseFinanceDate(QString::fromUtf8(c.text), zone);
    if (!c.expectedUtc) {
        // The streamed message is evaluated only when the expectation fails, which is when parsed
        // holds a value to dereference.
        EXPECT_FALSE(parsed) << parsed->toString(Qt::ISODate).toStdString();
        return;
    }
    ASSERT_TRUE(parsed);
    // Midnight on 5 March in Melbourne is at +11:00, so the expected text is 13:00Z on 4 March; in
    // July the offset is +10:00, giving 14:00Z.
    EXPECT_EQ(parsed->toUTC().toString(Qt::ISODate).toStdString(), c.expectedUtc);
}

// The last argument turns each row's name into part of the test name, so names must stay unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, FinanceDate,
    ::testing::Values(FinanceDateCase{"DayFirstUtc", "05/03/2024", "UTC", "2024-03-05T00:00:00Z"},
                      FinanceDateCase{"IsoUtc", "2024-03-05", "UTC", "2024-03-05T00:00:00Z"},
                      FinanceDateCase{"DayFirstMelbourne", "05/03/2024", "Australia/Melbourne", "2024-03-04T13:00:00Z"},
                      FinanceDateCase{"IsoMelbourneWinter", "2024-07-01", "Australia/Melbourne", "2024-06-30T14:00:00Z"},
                      FinanceDateCase{"IsoWestOfUtc", "2024-03-05", "America/New_York", "2024-03-05T05:00:00Z"},
                      // Clocks jump from 00:00 to 01:00 there: the day starts at 01:00.
                      FinanceDateCase{"MidnightSkippedByDst", "2024-09-08", "America/Santiago", "2024-09-08T04:00:00Z"},
                      FinanceDateCase{"DayFirstNotMonthFirst", "12/01/2024", "UTC", "2024-01-12T00:00:00Z"},
                      FinanceDateCase{"LeapDay", "29/02/2024", "UTC", "2024-02-29T00:00:00Z"},
                      FinanceDateCase{"SlashedIso", "2024/03/05", "UTC", nullptr},
                      FinanceDateCase{"Empty", "", "UTC", nullptr},
                      FinanceDateCase{"LeadingBlank", " 2024-03-05", "UTC", nullptr},
                      FinanceDateCase{"TrailingText", "05/03/2024 10:00", "UTC", nullptr},
                      FinanceDateCase{"WithTime", "2024-03-05T10:00:00Z", "UTC", nullptr},
                      FinanceDateCase{"NoSuchDay", "31/02/2024", "UTC", nullptr},
                      FinanceDateCase{"MonthOutOfRange", "2024-13-01", "UTC", nullptr},
                      FinanceDateCase{"TwoDigitYear", "05/03/24", "UTC", nullptr},
                      FinanceDateCase{"Words", "March 5, 2024", "UTC", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FinanceDateDefaults, UsesTheDeviceZoneWhenNoneIsGiven)
{
    // The test runner pins the device zone to UTC.
    const auto parsed = parseFinanceDate("2024-03-05");
    ASSERT_TRUE(parsed);
    // QDateTime equality compares instants, so this checks the moment the day starts and not which
    // zone object the result carries.
    EXPECT_EQ(*parsed, QDateTime(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc()));
}

TEST(FinanceDateDefaults, IgnoresTheUsersLanguageAndRegion)
{
    // A default-constructed QLocale takes the current default, so it has to be made before the
    // loop changes that.
    const QLocale saved;
    const QTimeZone zone("Australia/Melbourne");
    for (const auto& locale : {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::Chinese, QLocale::China)}) {
        QLocale::setDefault(locale);
        const auto dayFirst = parseFinanceDate("05/03/2024", zone);
        const auto iso = parseFinanceDate("2024-03-05", zone);
        ASSERT_TRUE(dayFirst && iso) << locale.name().toStdString();
        EXPECT_EQ(*dayFirst, *iso);
        // Comparing the two forms with each other is not enough, as both could be wrong alike;
        // this pins them to midnight at +11:00.
        EXPECT_EQ(dayFirst->toUTC(), QDateTime(QDate(2024, 3, 4), QTime(13, 0), QTimeZone::utc()));
    }
    QLocale::setDefault(saved);
}

} // namespace
} // namespace kovalt
