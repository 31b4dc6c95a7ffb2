// SPDX-License-Identifier: MIT
// The freshness label ticks once a second only while shown, and reads the age anew each tick.
#include "app/kit/page/BasicWidgets.h"
#include "app/servers/FreshnessLabel.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QApplication>

namespace kovalt::servers {
namespace {

// Takes one label through having no time, an unreadable time and a time five seconds old, then
// shows, hides and shows it again under a clock moved by hand. The steps build on each other, as
// each advance adds to the age that the next check expects.
TEST(FreshnessLabelTicks, OnlyWhileShownAndFromTheClockEachTime)
{
    kovalt::test::TestClock clock;
    FreshnessLabel label(clock);
    EXPECT_EQ(label.text(), QStringLiteral("—"));
    ASSERT_TRUE(label.findChild<SymbolLabel*>());
    EXPECT_EQ(label.findChild<SymbolLabel*>()->symbol(), QStringLiteral("clock"));
    EXPECT_FALSE(label.isTicking());

    label.setUpdatedAt(QStringLiteral("2026-03-10 09:29:00"));
    EXPECT_EQ(label.text(), QStringLiteral("更新于 —"));
    label.setUpdatedAt(clock.now().addSecs(-5).toUTC().toString(Qt::ISODate));
    EXPECT_EQ(label.text(), QStringLiteral("更新于 5 秒前"));

    label.show();
    EXPECT_TRUE(label.isTicking());
    clock.advance(1);
    WAIT_EQ(label.text(), QStringLiteral("更新于 6 秒前"), 3000);
    label.hide();
    EXPECT_FALSE(label.isTicking());
    // The age is now 5 + 1 + 100 = 106 seconds, which truncates to one minute.
    clock.advance(100);
    label.show();
    EXPECT_EQ(label.text(), QStringLiteral("更新于 1 分钟前")) << "the age is read again on showing";
}

} // namespace
} // namespace kovalt::servers
