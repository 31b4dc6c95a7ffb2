// SPDX-License-Identifier: MIT
#include "app/chat/ChatDesignTokens.h"
#include "app/kit/theme/Symbols.h"

#include <gtest/gtest.h>

using namespace kovalt;

namespace {

// Pins the chat's age labels, subagent icons and a few status colours to literal values. The two
// time tests pass in both the current moment and the zone, so their results depend on neither the
// system clock nor the machine's own zone. Nothing carries over from one test to the next.
const QTimeZone kZone("Australia/Melbourne");

// Saturday 14 March 2026, 10:00 in Melbourne.
QDateTime now() { return QDateTime(QDate(2026, 3, 14), QTime(10, 0), kZone); }

struct AgeCase {
    const char* name;
    double secondsAgo;
    const char* expected;
};

} // namespace

TEST(ChatDesignTokens, RelativeTimeByAge)
{
    // Below 24 hours the elapsed time wins over the calendar: 23 h back is 11:00 on Friday, yet it
    // reads 23小时前. After that come yesterday, the weekday, and from exactly 7 days the date
    // without its year.
    const AgeCase cases[] = {
        {"in the future", -120, "刚刚"},
        {"59.9 s", 59.9, "刚刚"},
        {"exactly a minute", 60, "1分钟前"},
        {"five minutes", 300, "5分钟前"},
        {"last minute of the hour", 3599, "59分钟前"},
        {"exactly an hour", 3600, "1小时前"},
        {"23 h on the previous day", 23 * 3600, "23小时前"},
        {"last second of the day", 86399, "23小时前"},
        {"30 h on the previous day", 30 * 3600, "昨天"},
        {"6 d 23 h", 6 * 86400 + 23 * 3600, "周六"},
        {"3 days", 3 * 86400, "周三"},
        {"exactly 7 days", 7 * 86400, "3月7日"},
        {"a year", 365 * 86400, "3月14日"},
    };
    for (const auto& c : cases) {
        // Milliseconds keep the fraction, so 59.9 s becomes 59900 ms and stays under the minute.
        const QDateTime date = now().addMSecs(static_cast<qint64>(-c.secondsAgo * 1000));
        EXPECT_EQ(ChatDesignTokens::relativeTime(date, now(), kZone), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(ChatDesignTokens, YesterdayFollowsTheCalendarDayOfNow)
{
    // 00:30: a date 25 hours back lies two calendar days before, so it is a weekday, not "昨天".
    const QDateTime earlyMorning(QDate(2026, 3, 14), QTime(0, 30), kZone);
    EXPECT_EQ(ChatDesignTokens::relativeTime(earlyMorning.addSecs(-25 * 3600), earlyMorning, kZone), u"周四");
    EXPECT_EQ(ChatDesignTokens::relativeTime(earlyMorning.addSecs(-24 * 3600), earlyMorning, kZone), u"昨天");
}

TEST(ChatDesignTokens, SubagentKindSymbols)
{
    // Letter case is ignored, but the whole name must match: "codex-2" and "browser_auto" get the
    // fallback "cpu".
    const std::pair<const char*, const char*> cases[] = {
        {"cc", "sparkle"},
        {"CC", "sparkle"},
        {"Claude", "sparkle"},
        {"codex", "chevron.left.forwardslash.chevron.right"},
        {"BROWSER", "safari"},
        {"browser-auto", "safari"},
        {"browser_auto", "cpu"},
        {"codex-2", "cpu"},
        {"", "cpu"},
    };
    for (const auto& [kind, symbol] : cases) {
        const QString icon = ChatDesignTokens::subagentKindIcon(QString::fromUtf8(kind));
        EXPECT_EQ(icon, QString::fromUtf8(symbol)) << kind;
        EXPECT_TRUE(Symbols::knows(icon)) << "drawn by the icon font: " << symbol;
    }
}

TEST(ChatDesignTokens, FixedStatusColours)
{
    EXPECT_EQ(ChatDesignTokens::running().light(), QColor(0x16, 0xA3, 0x4A));
    EXPECT_EQ(ChatDesignTokens::waiting().dark(), QColor(0xD9, 0x77, 0x06));
    EXPECT_EQ(ChatDesignTokens::errorTint().light(), QColor(0xDC, 0x26, 0x26));
    // Compares addresses: pinTint() must return the DSColor::warning object itself, not an equal
    // copy.
    EXPECT_EQ(&ChatDesignTokens::pinTint(), &DSColor::warning);
}
