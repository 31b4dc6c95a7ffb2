// SPDX-License-Identifier: MIT
// How screen models await their stores: the newest load wins, one write at a time.
#include "app/kit/page/StoreAwait.h"
#include "tests/support/Async.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace kovalt::test {
namespace {

// A store's answer, given when the running timer `release` fires.
QCoro::Task<StoreReply<int>> heldReply(QTimer* release, StoreReply<int> reply)
{
    // QCoro suspends here only while the timer is active; a stopped timer would let the reply
    // through at once. The timer is not owned by the coroutine and has to outlive the wait.
    co_await release;
    co_return reply;
}

std::unique_ptr<QTimer> held()
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    // An hour stands for "not yet": the timer is active, so a reply waits on it, but it does not
    // fire during a test. Calling start(0) later restarts it with no delay, which lets the reply
    // out on the next turn of the event loop.
    timer->start(std::chrono::hours(1));
    return timer;
}

const StoreReply<int> kTwo{2, std::nullopt};
const StoreReply<int> kThree{3, std::nullopt};
const StoreReply<int> kFailed{std::nullopt, QStringLiteral("服务端错误（500）— 稍后重试")};

TEST(LatestLoad, OnlyTheNewestLoadsAnswerReachesTheOwner)
{
    enum class Meanwhile { nothing, newerLoad, ownerGone, dropped };
    struct Case {
        const char* name;
        StoreReply<int> answer;
        Meanwhile meanwhile;
        std::optional<int> value; // none: the answer is dropped
        std::optional<QString> error;
        // Kept apart from `value`, since a failed load has no value either but still reaches the
        // owner with its error.
        bool dropped;
    };
    const std::vector<Case> cases = {
        {"the only load gives its reply", kTwo, Meanwhile::nothing, 2, std::nullopt, false},
        {"a failure gives its message", kFailed, Meanwhile::nothing, std::nullopt, kFailed.error, false},
        {"an answer after a newer load began is dropped", kTwo, Meanwhile::newerLoad, std::nullopt, std::nullopt, true},
        {"an answer for an owner that went is dropped", kTwo, Meanwhile::ownerGone, std::nullopt, std::nullopt, true},
        {"an answer after drop() is dropped", kTwo, Meanwhile::dropped, std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<QObject>();
        LatestLoad loads;
        auto release = held();
        // The load is under way before the switch below, so whatever happens there comes between
        // its start and its answer.
        auto first = loads.run(owner.get(), heldReply(release.get(), c.answer));
        std::optional<StoreReply<int>> newer;
        switch (c.meanwhile) {
        case Meanwhile::nothing:
            break;
        case Meanwhile::newerLoad: {
            // The newer one answers first and counts; the older must not overwrite it afterwards.
            QTimer now;
            now.setSingleShot(true);
            now.start(0);
            // Awaited to its end inside this case, because the timer it waits on is a local of the
            // block.
            newer = await(loads.run(owner.get(), heldReply(&now, kThree)));
            EXPECT_TRUE(newer && newer->value == 3);
            break;
        }
        case Meanwhile::ownerGone:
            // Only the owner goes. The timer belongs to the test, so the store's answer still
            // arrives and has to be dropped then.
            owner.reset();
            break;
        case Meanwhile::dropped:
            loads.drop();
            break;
        }
        release->start(0);
        // The outer optional tells whether the answer counts at all; value and error inside the
        // reply are compared only if it does.
        const std::optional<StoreReply<int>> answer = await(std::move(first));
        EXPECT_EQ(!answer, c.dropped);
        if (answer) {
            EXPECT_EQ(answer->value, c.value);
            EXPECT_EQ(answer->error, c.error);
        }
    }
}

TEST(LatestLoad, ALoadOfSeveralStepsChecksItsTicketAfterEach)
{
    QObject owner;
    LatestLoad loads;
    const auto first = loads.begin(&owner);
    EXPECT_TRUE(bool(first));
    const auto second = loads.begin(&owner);
    // A ticket is asked anew at each check: `first` was good two lines above and turns stale
    // through the second begin(), with nothing done to it directly.
    EXPECT_FALSE(bool(first));
    EXPECT_TRUE(bool(second));
    // Makes the current ticket stale without starting a load that would replace it.
    loads.drop();
    EXPECT_FALSE(bool(second));
}

TEST(Submit, OneWriteAtATimeWithItsBusyFlagAndErrorText)
{
    struct Case {
        const char* name;
        StoreReply<int> answer;
        bool ownerGone;
        bool answered;
        std::optional<QString> error; // afterwards
        int changes;                  // told at the start and, with the owner there, at the end
    };
    const std::vector<Case> cases = {
        {"a write that worked clears the old error", kTwo, false, true, std::nullopt, 2},
        {"a failed write shows its message", kFailed, false, true, kFailed.error, 2},
        {"an owner that went is not touched", kFailed, true, false, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<QObject>();
        int changes = 0;
        Submit submit([&] { ++changes; });
        submit.setError(QStringLiteral("上次失败"));
        // Setting the old error may itself tell of a change; from here on only what run() tells is
        // counted.
        changes = 0;
        auto release = held();
        int sent = 0;
        // run() takes a function that makes the request, not a request already made, so a refused
        // write can be kept from being sent. `sent` counts the calls of that function.
        auto writing = submit.run(owner.get(), [&] {
            ++sent;
            return heldReply(release.get(), c.answer);
        });
        // Nothing has been awaited yet: the flag is up and the old error gone by the time run()
        // returns.
        EXPECT_TRUE(submit.busy());
        EXPECT_FALSE(submit.error());

        // A second press while the first write runs sends nothing.
        auto again = submit.run(owner.get(), [&] {
            ++sent;
            return heldReply(release.get(), kThree);
        });
        // Comes back empty while the first write is still held. Had this press made its request,
        // the await would hang on the same one-hour timer.
        EXPECT_FALSE(await(std::move(again)));
        EXPECT_EQ(sent, 1);

        if (c.ownerGone)
            owner.reset();
        release->start(0);
        const auto answer = await(std::move(writing));
        EXPECT_EQ(answer.has_value(), c.answered);
        if (answer) {
            EXPECT_EQ(answer->value, c.answer.value);
            EXPECT_FALSE(submit.busy());
        }
        // For the owner that went, the error stays empty although the reply was a failure: the
        // start of the write cleared the old text, and the late message is not stored.
        EXPECT_EQ(submit.error(), c.error);
        EXPECT_EQ(changes, c.changes);
    }
}

} // namespace
} // namespace kovalt::test
