// SPDX-License-Identifier: MIT
#include "app/kit/theme/Theme.h"
#include "app/time/TimeColor.h"
#include "app/time/TimeFmt.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

namespace kovalt {
namespace {

// The week start is the Monday on or before the day. A Sunday therefore goes back six days, 9
// March to 3 March, and a Monday stays where it is.
TEST(TimeFmtTest, WeeksBeginOnMondayWhateverTheLocale)
{
    // A Sunday-first locale must not move the week start to the next Monday.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* name;
        QDate day;
        QDate monday;
    };
    // The last case crosses the year: 1 January 2025 is a Wednesday, so two days back lead to 30
    // December 2024.
    const Case cases[] = {
        {"sunday", QDate(2025, 3, 9), QDate(2025, 3, 3)},
        {"monday", QDate(2025, 3, 10), QDate(2025, 3, 10)},
        {"saturday", QDate(2025, 3, 15), QDate(2025, 3, 10)},
        {"across the year", QDate(2025, 1, 1), QDate(2024, 12, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeFmt::weekStart(c.day), c.monday) << c.name;
}

// The overload for a moment finds the Monday in the moment's own zone and answers with midnight
// there.
TEST(TimeFmtTest, WeekStartOfAMomentIsMidnightOfItsMonday)
{
    const QTimeZone melbourne(QByteArrayLiteral("Australia/Melbourne"));
    const QDateTime sundayEvening(QDate(2025, 3, 9), QTime(21, 30), melbourne);
    EXPECT_EQ(TimeFmt::weekStart(sundayEvening), QDateTime(QDate(2025, 3, 3), QTime(0, 0), melbourne));
    // Monday 08:00 in Melbourne is still Sunday 21:00 in UTC, so a week taken from the UTC day
    // would come out seven days early.
    const QDateTime mondayMorning(QDate(2025, 3, 10), QTime(8, 0), melbourne);
    EXPECT_EQ(TimeFmt::weekStart(mondayMorning), QDateTime(QDate(2025, 3, 10), QTime(0, 0), melbourne));
}

TEST(TimeFmtTest, LabelsAndDayTexts)
{
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt)); // other digits must not leak in
    // The label runs from the given day to six days later, with no year and no leading zeros: 29
    // December ends on 4 January.
    EXPECT_EQ(TimeFmt::weekLabel(QDate(2025, 12, 29)), QString::fromUtf16(u"12/29 \u2013 1/4"));
    EXPECT_EQ(TimeFmt::weekLabel(QDate(2025, 3, 31)), QString::fromUtf16(u"3/31 \u2013 4/6"));
    EXPECT_EQ(TimeFmt::ymd(QDate(2025, 3, 9)), "2025-03-09");
    EXPECT_EQ(TimeFmt::day(QDate(2025, 3, 10)), QString::fromUtf16(u"3月10日 周一"));
    EXPECT_EQ(TimeFmt::month(QDate(2025, 3, 10)), QString::fromUtf16(u"2025年3月"));
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow. A failed EXPECT does not leave the test early, so this line is still reached.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(TimeColorTest, CategoryColours)
{
    Theme::shared().setOverride(Appearance::Light);
    const auto category = [](std::int64_t id, std::optional<QString> color) {
        TimeCategory c;
        c.id = id;
        c.name = QStringLiteral("c");
        c.color = std::move(color);
        return std::optional<TimeCategory>(c);
    };
    struct Case {
        const char* name;
        std::optional<TimeCategory> category;
        QColor expected;
    };
    // A hex colour of the category's own wins. Otherwise the id picks one of nine colours by its
    // magnitude modulo 9, so 0 and 9 share a colour, 10 takes the second and -3 the fourth. An
    // empty colour or a colour name counts as none.
    const Case cases[] = {
        {"no category", std::nullopt, DSColor::gray300.light()},
        {"own lower-case colour", category(4, QStringLiteral("#a1b2c3")), QColor(0xA1, 0xB2, 0xC3)},
        {"no colour, id 0", category(0, std::nullopt), QColor(0x4F, 0x46, 0xE5)},
        {"empty colour, id 9", category(9, QString()), QColor(0x4F, 0x46, 0xE5)},
        {"colour name, id 10", category(10, QStringLiteral("red")), QColor(0x0E, 0xA5, 0xE9)},
        {"id 8", category(8, std::nullopt), QColor(0xF9, 0x73, 0x16)},
        {"negative id -3", category(-3, std::nullopt), QColor(0xF5, 0x9E, 0x0B)},
        // 2^63 mod 9 = 8, without overflowing the negation.
        {"lowest id", category(std::numeric_limits<std::int64_t>::min(), std::nullopt), QColor(0xF9, 0x73, 0x16)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeColor(c.category), c.expected) << c.name;
}

} // namespace
} // namespace kovalt
