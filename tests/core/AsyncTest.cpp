// SPDX-License-Identifier: MIT
#include "tests/support/Async.h"

#include <QAbstractEventDispatcher>
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

QCoro::Task<int> afterAWhile(std::chrono::milliseconds wait, std::shared_ptr<bool> finished)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await timer;
    *finished = true;
    co_return 1;
}

// A case that times out leaves its task running; when that task ends later, in the middle of other
// cases, it must not touch what the await that gave up on it had on its stack.
TEST(AsyncWait, ATaskThatEndsAfterItsAwaitGaveUpRunsOnSafely)
{
    auto finished = std::make_shared<bool>(false);
    EXPECT_THROW(await(afterAWhile(std::chrono::milliseconds(200), finished), std::chrono::milliseconds(1)),
                 AsyncTimeout);
    EXPECT_FALSE(*finished);
    // Another await takes the stack the first one had while the late task ends.
    auto second = std::make_shared<bool>(false);
    EXPECT_EQ(await(afterAWhile(std::chrono::milliseconds(400), second), std::chrono::seconds(30)), 1);
    EXPECT_TRUE(*finished);
    EXPECT_TRUE(*second);
}

} // namespace
} // namespace kovalt::test
