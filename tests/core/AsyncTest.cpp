// SPDX-License-Identifier: MIT
#include "tests/support/Async.h"

#include <QAbstractEventDispatcher>
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace kovalt::test {
namespace {

// Qt parents a pending QTimer::singleShot to the thread's event dispatcher until it fires: the
// dispatcher's children are the timers a wait would leave behind.
qsizetype pendingSingleShots()
{
    return QAbstractEventDispatcher::instance()->children().size();
}

QCoro::Task<int> afterATick()
{
    QTimer tick;
    tick.start(std::chrono::milliseconds(1));
    co_await tick;
    co_return 7;
}

TEST(AsyncWait, LeavesNoTimerBehindOnceItEnds)
{
    struct Case {
        const char* name;
        std::function<bool()> wait;
    };
    const std::vector<Case> cases{
        {"condition held at once", [] { return waitUntil([] { return true; }, std::chrono::seconds(30)); }},
        {"condition held after events",
         [] {
             bool flag = false;
             QTimer::singleShot(1, [&flag] { flag = true; });
             return waitUntil([&] { return flag; }, std::chrono::seconds(30));
         }},
        {"condition never held", [] { return !waitUntil([] { return false; }, std::chrono::milliseconds(20)); }},
        {"task awaited", [] { return await(afterATick(), std::chrono::seconds(30)) == 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QCoreApplication::processEvents();
        const qsizetype before = pendingSingleShots();
        EXPECT_TRUE(c.wait());
        EXPECT_EQ(pendingSingleShots(), before);
    }
}

} // namespace
} // namespace kovalt::test
