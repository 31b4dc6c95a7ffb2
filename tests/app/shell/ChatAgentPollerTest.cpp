// SPDX-License-Identifier: MIT
// The chat's start and 8-second polling: what is loaded at once, what each round asks for and in
// which order, that a round follows the session active at that moment, and when it stops. The
// wait is never waited out: the test ends it as the timer would.
#include "app/shell/ChatAgentPoller.h"
#include "app/shell/KovaltRootView.h"
#include "app/shell/RootViewModel.h"
#include "core/chat/KovaltChatStore.h"
#include "tests/app/chat/ChatSessionsFixture.h"
#include "tests/support/Wait.h"

#include <QSignalSpy>

namespace kovalt::test {
namespace {

// Runs the chat poller against the fake server and compares the requests it makes with the
// expected sequence. A test starts the poller, waits with settle() until a round is finished and
// the client is quiet, then takes the new requests with reads(); endWait() brings on the next
// round in place of the timer. The mark `seen` separates requests already looked at from new ones,
// so reads() also serves to throw away traffic a test does not care about. The last two tests use
// the root model and the root view in place of the fixture's poller.
class ChatPolling : public ChatSessionsTest {
protected:
    ChatPolling()
    {
        // The active session's store does its own first load when it is made; that is not the
        // poller's.
        KovaltChatStore& store = sessions().activeStore();
        EXPECT_TRUE(waitUntil([&] { return !store.hasBackgroundWork() && client->requestsInFlight() == 0; }));
        // Taken after the store is quiet, so its own first load lies before the mark and is not
        // counted as the poller's.
        seen = server.requests().size();
    }
    void TearDown() override
    {
        // The poller was built on the app, so it goes before the base fixture takes its parts
        // down.
        poller.reset();
        ChatSessionsTest::TearDown();
    }

    //! The chat reads the server made since the last call, as "list", "messages:<id>" or "pending".
    QStringList reads()
    {
        QStringList out;
        const auto all = server.requests();
        for (std::size_t i = seen; i < all.size(); ++i) {
            const ReceivedRequest& r = all[i];
            if (r.method != "GET")
                continue;
            // The bare path is the list; a longer one ending in /messages names a session.
            // "/chat/sessions/default/messages" splits at the slashes into "", "chat", "sessions",
            // "default" and "messages", so part 3 is the id.
            if (r.path == "/chat/sessions")
                out << QStringLiteral("list");
            else if (r.path.startsWith("/chat/sessions/") && r.path.endsWith("/messages"))
                out << QStringLiteral("messages:") + QString::fromUtf8(r.path.split('/').value(3));
            else if (r.path == "/pending")
                out << QStringLiteral("pending");
        }
        // Uses the size of the copy that was read, so a request arriving during the loop is left
        // for the next call.
        seen = all.size();
        return out;
    }
    //! Waits for the round under way to finish and the client to settle.
    void settle(QSignalSpy& rounds, int expected)
    {
        // The count runs from the creation of the spy, so callers pass 1 for the first round and 2
        // for the second. A finished round alone is not enough, as other requests may still be
        // open.
        ASSERT_TRUE(waitUntil([&] { return rounds.count() >= expected && client->requestsInFlight() == 0; }));
    }

    std::size_t seen = 0;
    std::unique_ptr<ChatAgentPoller> poller = std::make_unique<ChatAgentPoller>(*app);
};

TEST_F(ChatPolling, TheFirstLoadRunsAtOnceAndEachRoundWaitsEightSecondsAfterThePrevious)
{
    // The spy is connected before the start so that it cannot miss the first round.
    QSignalSpy rounds(poller.get(), &ChatAgentPoller::roundFinished);
    poller->start();
    settle(rounds, 1);
    EXPECT_EQ(reads(), (QStringList{"list", "pending"})) << "no message sync before the first wait";
    EXPECT_TRUE(poller->waiting());
    EXPECT_EQ(poller->waitTimer().interval(), 8000);
    EXPECT_TRUE(poller->waitTimer().isSingleShot()) << "the period counts from the end of a round";

    poller->endWait();
    EXPECT_FALSE(poller->waiting()) << "no wait runs during a round";
    settle(rounds, 2);
    // From the second round on, the active session's messages are read between the list and the
    // pending items.
    EXPECT_EQ(reads(), (QStringList{"list", "messages:default", "pending"}));
    EXPECT_TRUE(poller->waiting());

    poller->start();
    EXPECT_EQ(reads(), QStringList{}) << "starting again while running does nothing";
}

TEST_F(ChatPolling, ARoundFollowsTheSessionActiveAtThatMoment)
{
    QSignalSpy rounds(poller.get(), &ChatAgentPoller::roundFinished);
    poller->start();
    settle(rounds, 1);
    const QString other = sessions().create(ChatModel::haiku);
    // The new session's store does its own first load. That is waited for, and the reads() below
    // discards it, so the messages seen later come from the poller's round.
    KovaltChatStore& store = sessions().activeStore();
    ASSERT_TRUE(waitUntil([&] { return !store.hasBackgroundWork() && client->requestsInFlight() == 0; }));
    reads();
    poller->endWait();
    settle(rounds, 2);
    EXPECT_EQ(reads(), (QStringList{"list", QStringLiteral("messages:") + other, "pending"}));
}

TEST_F(ChatPolling, AStopDuringTheWaitRunsOneLastRoundAndThenNoMore)
{
    QSignalSpy rounds(poller.get(), &ChatAgentPoller::roundFinished);
    poller->start();
    settle(rounds, 1);
    reads();
    // The stop cuts the wait short and one more full round follows, which is why a second
    // roundFinished is expected here.
    poller->stop();
    settle(rounds, 2);
    EXPECT_EQ(reads(), (QStringList{"list", "messages:default", "pending"}));
    EXPECT_FALSE(poller->running());
    EXPECT_FALSE(poller->waiting());
    // After the stop there is no wait to end, so this call must bring neither a round nor a
    // request.
    poller->endWait();
    EXPECT_EQ(rounds.count(), 2);
    EXPECT_EQ(reads(), QStringList{});
}

TEST_F(ChatPolling, AfterAUserSwitchTheRoundsReadTheNewUsersSessions)
{
    await(credentials.storeUser(QStringLiteral("bob"), QStringLiteral("tok-bob"), QStringLiteral("BOB"), false));
    QSignalSpy rounds(poller.get(), &ChatAgentPoller::roundFinished);
    poller->start();
    settle(rounds, 1);
    // The switch asks who the token belongs to, so the answer for bob has to be in place first.
    server.on("GET", "/auth/me", FakeReply::json(R"({"id":2,"username":"bob","display_name":"BOB","role":"member"})"));
    await(app->switchUser(QStringLiteral("bob")));
    ASSERT_TRUE(waitUntil([&] { return client->requestsInFlight() == 0; }));
    server.clearRequests();
    // The mark is an index into the log, so it has to go back to 0 when the log is emptied.
    seen = 0;
    poller->endWait();
    settle(rounds, 2);
    const auto all = server.requests();
    // With an empty log the loop below would check nothing and still pass.
    ASSERT_FALSE(all.empty());
    for (const ReceivedRequest& r : all) {
        // Other requests may be in the log too; the token is checked for the chat and pending
        // paths, which are the poller's.
        if (!r.path.startsWith("/chat/") && r.path != "/pending")
            continue;
        EXPECT_EQ(r.header("authorization"), QByteArray("Bearer tok-bob")) << r.path.toStdString();
    }
}

TEST_F(ChatPolling, AnActivationRefreshesTheChatFirstThenTheLedgerAndTheTime)
{
    poller.reset();
    RootViewModel model(*app);
    const std::size_t before = server.requests().size();
    await(model.refreshOnActivation());
    QStringList order;
    const auto all = server.requests();
    for (std::size_t i = before; i < all.size(); ++i) {
        const QByteArray& path = all[i].path;
        const QString area = path == "/chat/sessions" ? QStringLiteral("list")
                             : path.endsWith("/messages") ? QStringLiteral("messages")
                             : path == "/pending" ? QStringLiteral("pending")
                             : path.startsWith("/finance/") ? QStringLiteral("finance")
                             : path.startsWith("/time/") ? QStringLiteral("time")
                                                         : QString();
        // Requests in a row to the same area count once, so list, messages, pending, finance,
        // finance, time becomes five entries. Paths outside these areas are left out.
        if (!area.isEmpty() && (order.isEmpty() || order.back() != area))
            order << area;
    }
    EXPECT_EQ(order.mid(0, 3), (QStringList{"list", "messages", "pending"}));
    // At least five and not exactly five: if finance and time requests alternate, the list grows.
    // The checks therefore fix where finance begins and that time comes last.
    ASSERT_GE(order.size(), 5);
    EXPECT_EQ(order[3], QStringLiteral("finance"));
    EXPECT_EQ(order.back(), QStringLiteral("time"));
}

TEST_F(ChatPolling, TheRootViewPollsWhileShownAndStopsWhenHidden)
{
    poller.reset();
    RootViewOptions options;
    // The options take addresses of fixture members, which outlive the root view local to this
    // test.
    options.clock = &clock;
    options.credentials = &credentials;
    KovaltRootView root(*app, options);
    // Building the view must not start the polling; showing it does.
    EXPECT_FALSE(root.chatPoller().running());
    root.show();
    EXPECT_TRUE(root.chatPoller().running());
    ASSERT_TRUE(waitUntil([&] { return root.chatPoller().waiting() && client->requestsInFlight() == 0; }));
    EXPECT_EQ(root.chatPoller().waitTimer().interval(), 8000);
    root.hide();
    EXPECT_FALSE(root.chatPoller().running());
    // Hiding stops the poller at once, but a last round may still be under way, so the test waits
    // for the client to settle before the view is destroyed.
    ASSERT_TRUE(waitUntil([&] { return !root.chatPoller().waiting() && client->requestsInFlight() == 0; }));
}

} // namespace
} // namespace kovalt::test
