// SPDX-License-Identifier: MIT
// The chat screens inside the shell: the conversation route shows the chat page, the right pane's
// chat mode the active session's conversation, and the finance inbox works on the active chat
// store; all of them follow a switch of session or of user without keeping an old store.
#include "app/chat/ChatPage.h"
#include "app/chat/KovaltChatView.h"
#include "app/finance/inbox/FinancePendingView.h"
#include "app/finance/FinanceSubScreenView.h"
#include "app/shell/CenterColumn.h"
#include "app/shell/KovaltRootView.h"
#include "app/shell/RightDashboard.h"
#include "app/time/TimeView.h"
#include "core/chat/KovaltChatStore.h"
#include "tests/app/chat/ChatSessionsFixture.h"
#include "tests/support/Wait.h"

#include <QToolButton>

namespace kovalt::test {
namespace {

// Drives a complete root view over the fixture's app and checks that screens holding a chat store
// are swapped when the active session or user changes. A test sets a route or toggles a pane on
// the root's model, then reads back which page, store or button the view now shows. The fixture's
// session list says which store is active, so the expected store is asked for again after a
// switch. Canned server replies and waits on the event loop carry the asynchronous steps, such as
// loading and confirming proposals.
class ChatShellWiring : public ChatSessionsTest {
protected:
    ChatShellWiring()
    {
        RootViewOptions options;
        options.clock = &clock;
        options.credentials = &credentials;
        // The app is dereferenced in the constructor, so the base fixture must have created it
        // before SetUp runs.
        root = std::make_unique<KovaltRootView>(*app, options);
        root->resize(1400, 800);
        // isVisible() is true only while the ancestors are shown too, so the visibility checks in
        // the tests depend on this call.
        root->show();
    }
    void TearDown() override
    {
        // The view was given the app, the clock and the credentials of the base fixture, so it
        // must be gone before the base tears down.
        root.reset();
        ChatSessionsTest::TearDown();
    }
    KovaltChatStore* rightChatStore() const
    {
        // qobject_cast passes null through, so a pane with no chat view built gives null here
        // instead of a crash.
        auto* view = qobject_cast<KovaltChatView*>(root->rightPane()->chatView());
        return view ? &view->store() : nullptr;
    }

    std::unique_ptr<KovaltRootView> root;
};

TEST_F(ChatShellWiring, TheConversationRouteShowsTheChatPage)
{
    // The page is read straight after this call without a turn of the event loop, so the route
    // change must take effect synchronously.
    root->model().setRoute(KovaltRoute::conversation());
    auto* page = qobject_cast<ChatPage*>(root->centerColumn()->currentPage());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(root->rightPane()->isVisible()) << "the page takes the whole width";
}

TEST_F(ChatShellWiring, TheRightPanesChatFollowsTheActiveSessionAndTheUser)
{
    EXPECT_FALSE(root->rightPane()->chatView()) << "nothing is built while the dashboard shows";
    root->model().toggleRightPaneMode();
    // The address of a store is never null, so this also proves that the toggle built a chat view.
    ASSERT_EQ(rightChatStore(), &sessions().activeStore());
    // Creating a session also makes it the active one, which is why the pane is expected to move
    // to its store without a further call.
    const QString other = sessions().create(ChatModel::haiku);
    EXPECT_EQ(rightChatStore(), &sessions().store(other));

    // The switch needs credentials on file for the new user, so they are stored and awaited first.
    await(credentials.storeUser(QStringLiteral("bob"), QStringLiteral("tok-bob"), QStringLiteral("BOB"), false));
    await(app->switchUser(QStringLiteral("bob")));
    EXPECT_EQ(rightChatStore(), &sessions().activeStore());
    EXPECT_EQ(sessions().account(), QStringLiteral("bob"));

    root->model().toggleRightPaneMode();
    EXPECT_FALSE(root->rightPane()->chatView());
}

TEST_F(ChatShellWiring, TheFinanceInboxWorksOnTheActiveChatStoreAndIsRebuiltForAnother)
{
    root->model().setRoute(KovaltRoute::organRoute(OrganID::Finance, QStringLiteral("pending")));
    auto* finance = qobject_cast<FinanceSubScreenView*>(root->centerColumn()->currentPage());
    ASSERT_TRUE(finance);
    EXPECT_TRUE(qobject_cast<FinancePendingView*>(finance->page())) << "the inbox is there once a chat is given";

    // From here on the old page is used only as an address to compare with, because the new
    // session may already have doomed it.
    sessions().create(ChatModel::sonnet);
    auto* rebuilt = qobject_cast<FinanceSubScreenView*>(root->centerColumn()->currentPage());
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, finance) << "a new page around the new store";
    EXPECT_EQ(rebuilt->sub(), QStringLiteral("pending"));
    EXPECT_TRUE(qobject_cast<FinancePendingView*>(rebuilt->page()));

    await(credentials.storeUser(QStringLiteral("bob"), QStringLiteral("tok-bob"), QStringLiteral("BOB"), false));
    // QPointer turns null when the widget is destroyed, which lets the wait below observe the
    // deletion without touching freed memory.
    QPointer<QWidget> before = root->centerColumn()->currentPage();
    await(app->switchUser(QStringLiteral("bob")));
    EXPECT_NE(root->centerColumn()->currentPage(), before.data());
    EXPECT_TRUE(qobject_cast<FinanceSubScreenView*>(root->centerColumn()->currentPage()));
    // The old page and the old user's store go away; nothing of them is touched afterwards.
    WAIT_TRUE(!before, 2000);
    // Lets outstanding requests finish so that no reply arrives while the fixture is being taken
    // down.
    ASSERT_TRUE(waitUntil([&] { return client->requestsInFlight() == 0; }));
}

TEST_F(ChatShellWiring, TheTimeOrganFollowsItsSubPageAndIsRebuiltForAnotherChatStore)
{
    root->model().setRoute(KovaltRoute::organRoute(OrganID::Time, QStringLiteral("week")));
    auto* time = qobject_cast<TimeView*>(root->centerColumn()->currentPage());
    ASSERT_TRUE(time);
    EXPECT_EQ(time->property("organ").toString(), QStringLiteral("time"));
    EXPECT_EQ(time->shownPage(), TimePage::week);

    // Another sub-page of the organ is routed through the same router.
    root->model().setRoute(KovaltRoute::organRoute(OrganID::Time, QStringLiteral("categories")));
    // The same widget must stay: a new sub-page only changes what the organ shows, while a new
    // chat store replaces the whole widget.
    EXPECT_EQ(root->centerColumn()->currentPage(), time);
    EXPECT_EQ(time->shownPage(), TimePage::categories);

    sessions().create(ChatModel::sonnet);
    auto* rebuilt = qobject_cast<TimeView*>(root->centerColumn()->currentPage());
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, time) << "a new organ content around the new store";
    // The rebuilt view takes its sub-page from the current route, so it opens on categories and
    // not on the week it was first created with.
    EXPECT_EQ(rebuilt->sub(), QStringLiteral("categories"));
    EXPECT_EQ(rebuilt->shownPage(), TimePage::categories);
    ASSERT_TRUE(waitUntil([&] { return client->requestsInFlight() == 0; }));
}

// The dashboard's refresh signals follow the active chat: a change of the open proposals raises
// both, a confirmed finance proposal the finance one and reloads the accounts and the ledger.
TEST_F(ChatShellWiring, ChatProposalsRaiseTheDashboardsRefreshSignals)
{
    const RootViewModel& model = root->model();
    // Building the view may already have raised the counters, so the test measures steps from
    // these baselines and not absolute values.
    const std::int64_t finance = model.financeRefreshSignal();
    const std::int64_t time = model.timeRefreshSignal();
    const QByteArray item = R"({"id":"p-1","domain":"finance","payload":{"amount":12.5},"status":"pending",)"
                            R"("created_at":"2026-03-10T09:30:00+11:00"})";
    server.on("GET", "/pending", FakeReply::json("[" + item + "]"));
    KovaltChatStore& chat = sessions().activeStore();
    await(chat.refreshAggregated());
    // A list load the store started itself after this one is the one that lands.
    WAIT_TRUE(chat.aggregatedPending().size() == 1, 5000);
    EXPECT_EQ(model.financeRefreshSignal(), finance + 1);
    EXPECT_EQ(model.timeRefreshSignal(), time + 1);

    QByteArray committed = item;
    // Only the status text is exchanged, so the id and the payload of the committed reply stay
    // those of the pending item.
    committed.replace(R"("status":"pending")", R"("status":"committed","committed_ref":"tx-9")");
    server.on("POST", "/pending/p-1/commit", FakeReply::json(committed));
    // Set before the confirm, so a list load that follows the commit finds no open proposal.
    server.on("GET", "/pending", FakeReply::json("[]"));
    chat.confirm(QStringLiteral("p-1"));
    const auto ledgerReloaded = [&] {
        const std::vector<ReceivedRequest> seen = server.requests();
        return std::any_of(seen.begin(), seen.end(), [](const ReceivedRequest& r) { return r.path == "/finance/transactions"; });
    };
    WAIT_TRUE(ledgerReloaded(), 5000);
    // A lower bound, because the emptied list and the confirmed proposal can both raise the
    // signal. With a baseline of 3, the arrival gives 4 and the confirm must bring at least 5.
    EXPECT_GE(model.financeRefreshSignal(), finance + 2);
    EXPECT_EQ(chat.aggregatedPending().size(), 0u);
}

TEST_F(ChatShellWiring, TheTrashButtonStartsTheChatAfreshWhereverTheChatShows)
{
    auto* trash = root->findChild<QToolButton*>(QStringLiteral("clearChat"));
    ASSERT_TRUE(trash);
    EXPECT_FALSE(trash->isVisible()) << "the dashboard shows";
    root->model().toggleRightPaneMode();
    EXPECT_TRUE(trash->isVisible());
    root->model().toggleRightCollapsed();
    EXPECT_FALSE(trash->isVisible()) << "the chat is folded away";
    // The conversation page shows the chat by itself, so the button must return even though the
    // right pane is still collapsed.
    root->model().setRoute(KovaltRoute::conversation());
    ASSERT_TRUE(trash->isVisible());
    const QString before = sessions().activeSessionId();
    // click() runs the connected slots before it returns, so the new session id can be checked at
    // once.
    trash->click();
    EXPECT_NE(sessions().activeSessionId(), before);
}

TEST_F(ChatShellWiring, AConfirmedTimeProposalRereadsTheRunningEntry)
{
    const QByteArray item = R"({"id":"t-1","domain":"time","payload":{"date":"2026-03-10","activity":"读书"},)"
                            R"("status":"pending","created_at":"2026-03-10T09:30:00+11:00"})";
    server.on("GET", "/pending", FakeReply::json("[" + item + "]"));
    KovaltChatStore& chat = sessions().activeStore();
    await(chat.refreshAggregated());
    WAIT_TRUE(chat.aggregatedPending().size() == 1, 5000);
    const auto currentReads = [&] {
        const std::vector<ReceivedRequest> seen = server.requests();
        return std::count_if(seen.begin(), seen.end(), [](const ReceivedRequest& r) { return r.path == "/time/current"; });
    };
    // A read of the running entry that was already under way would otherwise be counted as the one
    // the confirm causes.
    WAIT_TRUE(!root->activityBar().refreshInFlight(), 5000);
    const auto before = currentReads();
    // The spy records only what is emitted after its creation, so it has to exist before the
    // confirm.
    QSignalSpy timeActivity(&root->model(), &RootViewModel::chatTimeActivity);

    QByteArray committed = item;
    committed.replace(R"("status":"pending")", R"("status":"committed","committed_ref":"te-4")");
    server.on("POST", "/pending/t-1/commit", FakeReply::json(committed));
    server.on("GET", "/pending", FakeReply::json("[]"));
    chat.confirm(QStringLiteral("t-1"));
    WAIT_EQ(timeActivity.count(), 1, 10000);
    WAIT_TRUE(currentReads() > before, 10000);
}

} // namespace
} // namespace kovalt::test
