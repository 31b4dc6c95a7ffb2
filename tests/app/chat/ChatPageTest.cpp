// SPDX-License-Identifier: MIT
// The chat page's three panes: their widths with and without the inspector, the inspector sliding
// in and out, the inspector and the conversation following the active session, and the panes
// built anew for another user.
#include "app/chat/AgentPresenceView.h"
#include "app/chat/ChatPage.h"
#include "app/chat/KovaltChatView.h"
#include "app/chat/SubagentRunsView.h"
#include "app/kit/theme/Motion.h"
#include "core/chat/KovaltChatStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/chat/ChatSessionsFixture.h"
#include "tests/support/Wait.h"

#include <QSplitter>
#include <QTest>
#include <QToolButton>

namespace kovalt::test {
namespace {

// Drives a shown page with mouse clicks and checks the resulting widths, panes and stores. The
// constructor builds the page over the fixture's application state and clock, and each test then
// toggles the inspector, switches session or switches user and compares what the page shows with
// what the sessions store calls active. Store identity is checked by address, since following a
// session means pointing at the very same store object. The page must go before the base class
// waits for the stores and the client to fall quiet.
class ChatPageTest : public ChatSessionsTest {
protected:
    ChatPageTest()
    {
        page = std::make_unique<ChatPage>(*app, clock);
        page->resize(1100, 720);
        page->show();
        // Lets the pending layout events run, so that pane widths are real when a test reads them.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        page.reset();
        ChatSessionsTest::TearDown();
    }
    void toggle() { QTest::mouseClick(page->pane()->inspectorButton(), Qt::LeftButton); }
    // Gives null when the pane shows some other widget, so a comparison with a store fails cleanly
    // where an unchecked cast would crash.
    KovaltChatStore* shownStore() const
    {
        auto* view = qobject_cast<KovaltChatView*>(page->pane()->chatView());
        return view ? &view->store() : nullptr;
    }

    std::unique_ptr<ChatPage> page;
};

TEST_F(ChatPageTest, TheInspectorTakes300AndTheSidebarKeeps240)
{
    EXPECT_FALSE(page->showInspector());
    EXPECT_FALSE(page->inspector());
    EXPECT_EQ(page->sidebar()->width(), ChatPage::kSidebarWidth);
    EXPECT_EQ(page->pane()->inspectorButton()->property("symbol").toString(), QStringLiteral("sidebar.right"));
    EXPECT_EQ(page->pane()->inspectorButton()->toolTip(), QStringLiteral("子代理面板"));

    toggle();
    ASSERT_TRUE(page->showInspector());
    ASSERT_TRUE(qobject_cast<SubagentInspectorView*>(page->inspector()));
    // The splitter hands out widths during event processing; reading them right after the click
    // could give the old ones.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->sidebar()->width(), 240);
    EXPECT_EQ(page->inspector()->width(), 300);
    // At a page width of 1100 the conversation gets 1100 - 240 - 300 = 560 less the handles, which
    // is well above the 440 asked for.
    EXPECT_GE(page->pane()->width(), 440);
    EXPECT_EQ(page->splitter()->indexOf(page->inspector()), 2) << "the inspector is the third pane";
    EXPECT_EQ(page->pane()->inspectorButton()->property("symbol").toString(), QStringLiteral("sidebar.right.fill"));

    toggle();
    EXPECT_FALSE(page->showInspector());
    EXPECT_FALSE(page->inspector());
    EXPECT_EQ(page->pane()->inspectorButton()->property("symbol").toString(), QStringLiteral("sidebar.right"));
}

TEST_F(ChatPageTest, TheInspectorSlidesInAndOutOnASpringOrChangesAtOnce)
{
    // A splitter shows one handle between two neighbours: two with the inspector open and one
    // without it, hence the halved value further down.
    const int handles = 2 * page->splitter()->handleWidth();
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        toggle();
        ASSERT_TRUE(page->inspector());
        if (animated) {
            EXPECT_TRUE(page->inspectorSliding());
            // The slide works through the maximum width, which starts below 300 and must end at
            // exactly 300, or the pane would stay too narrow.
            EXPECT_LT(page->inspector()->maximumWidth(), ChatPage::kInspectorWidth) << "sliding in from no width";
            WAIT_TRUE(!page->inspectorSliding(), 3000);
        }
        EXPECT_FALSE(page->inspectorSliding());
        QCoreApplication::processEvents();
        EXPECT_EQ(page->inspector()->width(), ChatPage::kInspectorWidth);
        EXPECT_EQ(page->inspector()->maximumWidth(), ChatPage::kInspectorWidth);
        // With a handle width of h this is 1100 - 240 - 300 - 2h; after closing, the pane gets the
        // inspector's share back and measures 1100 - 240 - h.
        EXPECT_EQ(page->pane()->width(), page->width() - ChatPage::kSidebarWidth - ChatPage::kInspectorWidth - handles);

        toggle();
        // Closing has two stages. The page reports no inspector at once, while the widget stays in
        // the splitter as its third child until the slide ends; code that counts splitter children
        // must allow for that.
        EXPECT_FALSE(page->inspector()) << "hidden for the page at once";
        if (animated) {
            EXPECT_TRUE(page->inspectorSliding());
            EXPECT_EQ(page->splitter()->count(), 3) << "still sliding out";
            WAIT_TRUE(!page->inspectorSliding(), 3000);
        }
        EXPECT_EQ(page->splitter()->count(), 2);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->pane()->width(), page->width() - ChatPage::kSidebarWidth - handles / 2);
    }
}

TEST_F(ChatPageTest, AnotherSessionGetsAFreshConversationWhileTheInspectorStaysOpenAndFollows)
{
    toggle();
    KovaltChatStore* first = &sessions().activeStore();
    EXPECT_EQ(shownStore(), first);
    EXPECT_EQ(page->inspectedStore(), first);
    // A QPointer turns null when its widget is deleted, so a new view that happens to reuse the
    // old address cannot be mistaken for the old one.
    QPointer<QWidget> oldView = page->pane()->chatView();
    QWidget* presence = page->pane()->presenceView();
    ASSERT_TRUE(qobject_cast<AgentPresenceView*>(presence));

    // Picked from the sidebar, as the user would.
    QTest::mouseClick(page->sidebar()->newSessionButton(), Qt::LeftButton);
    KovaltChatStore* second = &sessions().activeStore();
    ASSERT_NE(second, first);
    EXPECT_EQ(shownStore(), second);
    EXPECT_NE(page->pane()->chatView(), oldView.data());
    EXPECT_TRUE(page->showInspector()) << "switching leaves the inspector open";
    EXPECT_EQ(page->inspectedStore(), second);
    EXPECT_EQ(page->pane()->presenceView(), presence) << "the pill is kept and follows the new store";
    EXPECT_EQ(page->pane()->titleText(), QStringLiteral("新会话"));

    QTest::mouseClick(page->sidebar()->rowFor(QStringLiteral("default")), Qt::LeftButton);
    // Returning to the first session gives the same store object as before, so stores outlive a
    // switch even though the conversation view is rebuilt.
    EXPECT_EQ(shownStore(), first);
    EXPECT_EQ(page->inspectedStore(), first);
}

TEST_F(ChatPageTest, AnotherUserGetsPanesOverTheirOwnSessions)
{
    await(credentials.storeUser(QStringLiteral("bob"), QStringLiteral("tok-bob"), QStringLiteral("BOB"), false));
    const QString amys = sessions().create(ChatModel::opus);
    sessions().rename(amys, QStringLiteral("amy 的会话"));
    // The inspector is opened before the switch so that the test also covers moving it to the
    // other user's store.
    toggle();
    QPointer<SessionSidebarView> oldSidebar = page->sidebar();
    ASSERT_TRUE(oldSidebar->rowFor(amys));

    await(app->switchUser(QStringLiteral("bob")));
    ASSERT_TRUE(page->sidebar());
    EXPECT_NE(page->sidebar(), oldSidebar.data());
    EXPECT_FALSE(page->sidebar()->rowFor(amys));
    EXPECT_EQ(page->pane()->titleText(), QStringLiteral("新会话"));
    // The helper asks the application state anew on each call, so after the switch it yields bob's
    // sessions. A reference kept from before would belong to amy.
    EXPECT_EQ(shownStore(), &sessions().activeStore());
    EXPECT_EQ(page->inspectedStore(), &sessions().activeStore());
    // The old panes and the old store go away without taking the page with them.
    WAIT_TRUE(!oldSidebar, 2000);
    // A click after the old sidebar is gone shows that the new one is wired up: one session from
    // the start plus the new one makes two rows.
    QTest::mouseClick(page->sidebar()->newSessionButton(), Qt::LeftButton);
    EXPECT_EQ(page->sidebar()->model().visibleRows().size(), 2u);
}

TEST_F(ChatPageTest, Screenshots)
{
    sessions().rename(QStringLiteral("default"), QStringLiteral("今天午餐 50"));
    // Moving the clock between the steps gives the sessions different times. The pinned one is
    // older than the last one created, so its first place can only come from the pin.
    clock.advance(3600);
    const QString pinned = sessions().create(ChatModel::haiku);
    sessions().rename(pinned, QStringLiteral("本周健身计划"));
    sessions().togglePin(pinned);
    clock.advance(120);
    sessions().create(ChatModel::opus);
    const auto rows = page->sidebar()->model().visibleRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.front().id, pinned) << "the pinned session leads";
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        screenshot(page.get(), QStringLiteral("chat"), QStringLiteral("ChatPage") + theme, {dark, 1.0, QSize(1100, 720)});
        toggle();
        QCoreApplication::processEvents();
        screenshot(page.get(), QStringLiteral("chat"), QStringLiteral("ChatPage-inspector") + theme,
                   {dark, 1.0, QSize(1100, 720)});
        // Closes the inspector again, so that the second theme also starts with two panes.
        toggle();
    }
    EXPECT_FALSE(page->showInspector());
}

} // namespace
} // namespace kovalt::test
