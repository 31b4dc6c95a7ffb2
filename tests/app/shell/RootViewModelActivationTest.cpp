// SPDX-License-Identifier: MIT
// The refresh when the window comes to the front: switching windows back and forth refreshes
// once per interval, and data its own refresh point has just read is not read again.
#include "app/shell/RootViewModel.h"
#include "core/chat/KovaltChatStore.h"
#include "core/finance/FinanceStore.h"
#include "core/time/TimeStore.h"
#include "tests/app/chat/ChatSessionsFixture.h"
#include "tests/support/Wait.h"

namespace kovalt::test {
namespace {

class RootViewModelActivation : public ChatSessionsTest {
protected:
    // Sets replies for the ledger and time reads, then waits until the start-up traffic has ended
    // and takes the request count as the starting point. Requests made while the fixture was built
    // are thus not put down to an activation. EXPECT is used because an ASSERT can't return from a
    // constructor.
    RootViewModelActivation()
    {
        server.on("GET", "/finance/transactions", FakeReply::json("[]"));
        server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
        server.on("GET", "/time/list", FakeReply::json("[]"));
        server.on("GET", "/time/categories", FakeReply::json("[]"));
        KovaltChatStore& store = sessions().activeStore();
        EXPECT_TRUE(waitUntil([&] { return !store.hasBackgroundWork() && client->requestsInFlight() == 0; }));
        seen = server.requests().size();
    }

    //! The areas read since the last call, each once, in the order first read.
    QStringList areasRead()
    {
        QStringList out;
        const auto all = server.requests();
        for (std::size_t i = seen; i < all.size(); ++i) {
            const QByteArray& path = all[i].path;
            // Several requests of one area count as one entry. A path outside the three areas is
            // listed as it is, so an unexpected request makes the comparison fail instead of
            // passing unseen.
            const QString area = path.startsWith("/chat/") || path == "/pending" ? QStringLiteral("chat")
                                 : path.startsWith("/finance/")                  ? QStringLiteral("ledger")
                                 : path.startsWith("/time/")                     ? QStringLiteral("time")
                                                                                 : QString::fromUtf8(path);
            if (!out.contains(area))
                out << area;
        }
        // Moves the mark forward, so the next call reports just what came later. Calling this and
        // ignoring the result therefore discards earlier requests.
        seen = all.size();
        return out;
    }
    // Runs one activation to its end. The second wait matters when an activation is expected to
    // send nothing: without it a late request could arrive after the check.
    void activate(RootViewModel& model)
    {
        await(model.refreshOnActivation());
        ASSERT_TRUE(waitUntil([&] { return client->requestsInFlight() == 0; }));
    }

    // Index of the first server request that areasRead() hasn't reported yet.
    std::size_t seen = 0;
};

TEST_F(RootViewModelActivation, ASecondActivationInsideTheIntervalSendsNothingOneAfterItRefreshes)
{
    RootViewModel model(*app);
    activate(model);
    EXPECT_EQ(areasRead(), (QStringList{"chat", "ledger", "time"}));

    const qint64 interval = RootViewModel::kActivationRefreshInterval.count();
    // The offsets count from the first activation, not from the step before, because the clock is
    // set anew from the same base. The last one is a second short of the interval. None of these
    // activations may push the start of the interval forward, or the check below would fail.
    for (const qint64 later : {qint64(0), qint64(1), interval - 1}) {
        clock.set(QDateTime::fromString(QStringLiteral("2026-03-10T09:30:00Z"), Qt::ISODate).addSecs(later));
        activate(model);
        EXPECT_EQ(areasRead(), QStringList{}) << later << " s after the first";
    }
    // Exactly one interval after the first activation is enough for all three areas to be read
    // again.
    clock.set(QDateTime::fromString(QStringLiteral("2026-03-10T09:30:00Z"), Qt::ISODate).addSecs(interval));
    activate(model);
    EXPECT_EQ(areasRead(), (QStringList{"chat", "ledger", "time"}));
}

TEST_F(RootViewModelActivation, DataItsOwnRefreshPointJustReadIsNotReadAgain)
{
    // The three flags say which refresh points run before the activation, and the list holds the
    // areas that it must still read.
    struct Case {
        const char* name;
        bool chatPolled;
        bool ledgerRead;
        bool timeRead;
        QStringList read;
    };
    const Case cases[] = {
        {"nothing fresh", false, false, false, {"chat", "ledger", "time"}},
        {"the chat just polled", true, false, false, {"ledger", "time"}},
        {"chat and ledger fresh", true, true, false, {"time"}},
        {"the ledger alone fresh", false, true, false, {"chat", "time"}},
        {"everything fresh", true, true, true, {}},
    };
    qint64 at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts well after every earlier read.
        at += 10 * RootViewModel::kActivationRefreshInterval.count();
        clock.set(QDateTime::fromString(QStringLiteral("2026-03-10T09:30:00Z"), Qt::ISODate).addSecs(at));
        // A new model for each case brings no memory of the activation before it. The ledger and
        // time stores belong to the application and live on, which is why the clock has to jump as
        // well.
        RootViewModel model(*app);
        if (c.chatPolled)
            model.noteChatRefreshed();
        if (c.ledgerRead)
            await(app->finance().refreshTransactions());
        if (c.timeRead)
            await(app->time().refresh());
        ASSERT_TRUE(waitUntil([&] { return client->requestsInFlight() == 0; }));
        // Throws away the requests that the preparation above has just sent, so the final check
        // sees those of the activation alone.
        areasRead();
        // One second later the reads are still well inside the interval.
        clock.advance(1);
        activate(model);
        EXPECT_EQ(areasRead(), c.read);
    }
}

TEST_F(RootViewModelActivation, WhenNothingChangedTheLedgerAndTheTimeCostOneRequestEach)
{
    // Answers like a server with change tracking: a request that carries the cursor t1 gets an
    // empty difference, any other a full reply that hands out t1. The second activation can use
    // the cursor because the first one received it.
    server.on("GET", "/time/changes", [](const ReceivedRequest& r) {
        const bool known = r.query.contains("since=t1");
        return FakeReply::json(QByteArray(R"({"cursor":"t1","full":)") + (known ? "false" : "true") +
                               R"(,"current":{"active":false},"entries":[],"removed":[],"categories":[]})");
    });
    RootViewModel model(*app);
    activate(model);
    EXPECT_EQ(areasRead(), (QStringList{"chat", "ledger", "time"}));

    // Past the interval, the chat having just polled by itself.
    clock.advance(RootViewModel::kActivationRefreshInterval.count() + 1);
    // Called after the clock has moved, so the chat counts as fresh while the ledger and the time
    // are past the interval.
    model.noteChatRefreshed();
    const std::size_t before = server.requests().size();
    activate(model);
    QStringList sent;
    const auto all = server.requests();
    // Collects method and full target, query included, without merging by area. A second request
    // to the same area would appear as an extra entry.
    for (std::size_t i = before; i < all.size(); ++i)
        sent << QString::fromUtf8(all[i].method + ' ' + all[i].target);
    // The time request now carries the cursor from the first reply, so it asks for the difference
    // and needs no further request for entries or categories.
    EXPECT_EQ(sent, (QStringList{"GET /finance/transactions?since=", "GET /time/changes?limit=1000&since=t1"}));
}

} // namespace
} // namespace kovalt::test
