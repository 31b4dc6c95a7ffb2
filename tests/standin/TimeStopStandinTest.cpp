// SPDX-License-Identifier: MIT
// The time store's stop against the stand-in: the store reads a 400 as "nothing was running" and
// keeps the timer stopped, so the stand-in answers 400 for that alone and refuses anything else,
// an oversized note included, with 422 and a detail the store shows while the timer runs on.
#include "core/time/TimeStore.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"

namespace kovalt::standin::test {
namespace {

using kovalt::test::waitUntil;

class TimeStoreStopStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
    }

    kovalt::test::TestClock clock{pinnedNow()};
};

TEST_F(TimeStoreStopStandin, ARefusedStopKeepsTheTimerRunningAndNothingRunningStopsIt)
{
    struct Case {
        const char* name;
        bool stoppedElsewhere;         //!< another device stopped the timer before this one tries
        std::optional<QString> note;
        bool shownStopped;             //!< the store shows the timer stopped afterwards
        std::optional<QString> message; //!< the stop's failure as the store shows it
        bool runsOnServer;
    };
    const Case cases[] = {
        {"a stop with a note", false, QStringLiteral("写完第一节"), true, std::nullopt, false},
        {"nothing running any more", true, std::nullopt, true, std::nullopt, false},
        {"a note of 200 KB", false, QString(200 * 1024, QLatin1Char('n')), false,
         QStringLiteral("字段 \"note\" 过长（最多 100 KB）"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(client->timeStart(TimeStartRequest{QStringLiteral("写论文"), 2, std::nullopt, QStringLiteral("app"),
                                               QStringLiteral("2025-03-12T10:30:00+11:00")}));
        TimeStore store(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
        run(store.refresh());
        ASSERT_TRUE(store.current() && store.current()->active);
        if (c.stoppedElsewhere)
            run(client->timeStop(TimeStopRequest{}));

        store.stop(c.note);
        ASSERT_TRUE(waitUntil([&] { return store.currentMutationInFlight() == 0 && client->requestsInFlight() == 0; }));
        ASSERT_TRUE(store.current());
        EXPECT_EQ(store.current()->active, !c.shownStopped);
        EXPECT_EQ(store.stopErrorMessage(), c.message);
        EXPECT_EQ(store.state().errorMessage, std::nullopt);
        EXPECT_EQ(run(client->timeCurrent()).active, c.runsOnServer);
        if (c.runsOnServer)
            run(client->timeStop(TimeStopRequest{}));
    }
}

} // namespace
} // namespace kovalt::standin::test
