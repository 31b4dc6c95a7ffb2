// SPDX-License-Identifier: MIT
#include "app/kit/text/ViewModifiers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt {
namespace {

// Pins the exact strings that DSFormat and DSDate write and the texts DSDate accepts, from
// currency symbols to record dates. The larger tests walk a table of inputs and expected results
// and stream the input, so a failing row can be told from the others. The default QLocale is
// shared by the whole process, and several tests switch it partway through. The fixture therefore
// sets US English before and after each test, which keeps the tests independent of their order.
class Formats : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// Keeps a missing code apart from an empty one: nullptr becomes nullopt, while "" becomes a
// present, empty string. The symbol table relies on this, since the first gives "A$" and the
// second a single space.
std::optional<QString> code(const char* c)
{
    return c ? std::optional(QString::fromLatin1(c)) : std::nullopt;
}

TEST_F(Formats, CurrencySymbols)
{
    // A code without a symbol of its own is written out with a space after it, as in "EUR ". The
    // match is case sensitive, so "cny" is treated as such a code and does not become "¥".
    const std::pair<const char*, const char16_t*> cases[] = {
        {"CNY", u"¥"}, {"AUD", u"A$"}, {nullptr, u"A$"}, {"USD", u"$"}, {"EUR", u"EUR "}, {"cny", u"cny "}, {"", u" "},
    };
    for (const auto& [c, expected] : cases)
        EXPECT_EQ(DSFormat::symbol(code(c)), QString::fromUtf16(expected)) << (c ? c : "none");
}

TEST_F(Formats, AmountsHaveTwoDecimalsNoGroupingAndTheSignBeforeTheSymbol)
{
    struct Case {
        double value;
        const char* code;
        const char16_t* expected;
    };
    // A value below zero keeps its minus even when its digits round to zero: -0.004 gives
    // "-A$0.00", while -0.0 is not less than zero and gives no sign. 2.675 is stored slightly
    // below that decimal, hence "$2.67", and 1e21 must come out in full digits without an
    // exponent.
    const Case cases[] = {
        {12.5, "CNY", u"¥12.50"},
        {-12.5, "CNY", u"-¥12.50"},
        {1234.5, nullptr, u"A$1234.50"},
        {3, "USD", u"$3.00"},
        {7, "EUR", u"EUR 7.00"},
        {-0.004, "AUD", u"-A$0.00"},
        {-0.0, "AUD", u"A$0.00"},
        {0.125, "AUD", u"A$0.12"},  // printf rounding of the binary value, not ties away
        {2.675, "USD", u"$2.67"},
        {1e21, "USD", u"$1000000000000000000000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DSFormat::amount(c.value, code(c.code)), QString::fromUtf16(c.expected)) << c.value;
    // The locale never changes the two-decimal form.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German grouping and decimal comma would give 1.234,50 here.
    EXPECT_EQ(DSFormat::amount(-1234.5, code("CNY")), "-¥1234.50");
}

TEST_F(Formats, GroupedAmountsRoundHalfToEvenWithTheLocalesGrouping)
{
    struct Case {
        QLocale locale;
        double value;
        const char* code;
        const char16_t* expected;
    };
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale zh(QLocale::Chinese, QLocale::China);
    // Ties go to the even neighbour: 1234.5 gives 1,234 but 1235.5 gives 1,236. The sign is
    // independent of the rounded digits, so -0.4 gives "-$0". NaN and infinity show as 0, with the
    // minus kept for negative infinity.
    const Case cases[] = {
        {en, -1234.4, "AUD", u"-A$1,234"},
        {en, 1234.5, "AUD", u"A$1,234"},
        {en, 1235.5, "AUD", u"A$1,236"},
        {en, 2.5, "CNY", u"¥2"},
        {en, 3.5, "CNY", u"¥4"},
        {en, 0.4, "USD", u"$0"},
        {en, -0.4, "USD", u"-$0"},
        {de, 1234567.0, "AUD", u"A$1.234.567"},
        {zh, 98765.0, "CNY", u"¥98,765"},
        {en, std::numeric_limits<double>::quiet_NaN(), "AUD", u"A$0"},
        {en, -std::numeric_limits<double>::infinity(), "AUD", u"-A$0"},
    };
    for (const Case& c : cases) {
        // amountGrouped takes no locale argument, so the row's locale has to be the default before
        // the call.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(DSFormat::amountGrouped(c.value, code(c.code)), QString::fromUtf16(c.expected)) << c.value;
    }
}

TEST_F(Formats, CompactDropsTheSign)
{
    EXPECT_EQ(DSFormat::compact(-1234), "1,234");
    EXPECT_EQ(DSFormat::compact(1234.5), "1,234");
    EXPECT_EQ(DSFormat::compact(0.5), "0");
    // 1e19 is above the largest signed 64-bit integer, about 9.22e18.
    EXPECT_EQ(DSFormat::compact(1e19), "10000000000000000000"); // beyond grouping: plain digits
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DSFormat::compact(-98765.2), "98.765");
}

TEST_F(Formats, DisplayDatesAndWeekdays)
{
    // Text that is no full, real date comes back unchanged, so a bare month, 30 February and free
    // text stay readable. A null string and a missing value both become the dash.
    const std::pair<std::optional<QString>, const char16_t*> cases[] = {
        {QStringLiteral("2024-03-05"), u"3月5日"},
        {QStringLiteral("05/03/2024"), u"3月5日"},
        {QStringLiteral("31/12/2025"), u"12月31日"},
        {QString(), u"—"},
        {std::nullopt, u"—"},
        {QStringLiteral("2024-03"), u"2024-03"},
        {QStringLiteral("30/02/2024"), u"30/02/2024"},
        {QStringLiteral("昨天"), u"昨天"},
    };
    for (const auto& [day, expected] : cases)
        EXPECT_EQ(DSFormat::displayDate(day), QString::fromUtf16(expected)) << day.value_or("none").toStdString();
    // The weekday names do not follow the process locale.
    EXPECT_EQ(DSFormat::weekday(QDate(2024, 3, 5)), "周二");
    // QDate counts Monday as 1 and Sunday as 7, so this checks the last name of the week.
    EXPECT_EQ(DSFormat::weekday(QDate(2025, 1, 5)), "周日");
}

TEST_F(Formats, RecordDayAndMonthStrings)
{
    // The whole text must be a date: a leading blank or a trailing time makes it fail instead of
    // being skipped. The day must also exist, so 29/02/2023 is refused because 2023 is no leap
    // year.
    const std::pair<const char16_t*, std::optional<QDate>> cases[] = {
        {u"05/03/2024", QDate(2024, 3, 5)},  // day first
        {u"5/3/2024", QDate(2024, 3, 5)},
        {u"2024-03-05", QDate(2024, 3, 5)},
        {u"2024-02-30", std::nullopt},
        {u"29/02/2023", std::nullopt},
        {u"05/03/24", std::nullopt},        // no two-digit years
        {u" 2024-03-05", std::nullopt},
        {u"2024-03-05T00:00", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(DSDate::parse(QStringView(text)), expected) << QString::fromUtf16(text).toStdString();
    // A month is represented by its first day, which lets the addMonths step below work without
    // clipping the day.
    EXPECT_EQ(DSDate::parseYM(u"2024-11"), QDate(2024, 11, 1));
    EXPECT_EQ(DSDate::parseYM(u"2024-13"), std::nullopt);
    EXPECT_EQ(DSDate::parse(u"2024-11"), std::nullopt) << "a month is not a day";
    EXPECT_EQ(DSDate::iso(QDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(DSDate::dmy(QDate(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(DSDate::ym(QDate(2024, 3, 5)), "2024-03");
    // Stepping a month forward and writing it back.
    EXPECT_EQ(DSDate::ym(DSDate::parseYM(u"2024-12")->addMonths(1)), "2025-01");
}

} // namespace
} // namespace kovalt
