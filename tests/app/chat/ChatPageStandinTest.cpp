// SPDX-License-Identifier: MIT
// The chat page end to end against the stand-in started in this process: a new session, a typed
// entry sent with Return, the conversation's rows as the turn runs, the title it gives the
// session, and the presence pill leading to the card.
#include "app/chat/AgentPresenceView.h"
#include "app/chat/ChatBubbles.h"
#include "app/chat/ChatComposer.h"
#include "app/chat/ChatInputBar.h"
#include "app/chat/ChatPage.h"
#include "app/chat/KovaltChatView.h"
#include "app/chat/PasteAwareTextEditor.h"
#include "app/review/PendingCardView.h"
#include "core/chat/KovaltChatStore.h"
#include "core/chat/SessionsStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/StandinChatFixture.h"
#include "tests/support/Wait.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace kovalt::standin::test {
namespace {

class ChatPageStandin : public StandinChatFixture {
protected:
    void SetUp() override
    {
        StandinChatFixture::SetUp();
        startApp();
    }
    void TearDown() override
    {
        page.reset();
        // The page made the active session's store; the fixture waits for the sessions store.
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return !app->sessions().activeStore().hasBackgroundWork(); }));
        StandinChatFixture::TearDown();
    }

    std::unique_ptr<ChatPage> page;
};

TEST_F(ChatPageStandin, ATypedLunchRunsThroughTheTurnToACardThatThePillLeadsTo)
{
    page = std::make_unique<ChatPage>(*app);
    page->resize(1100, 720);
    page->show();
    QTest::mouseClick(page->sidebar()->newSessionButton(), Qt::LeftButton);
    SessionsStore& sessions = app->sessions();
    const QString id = sessions.activeSessionId();
    KovaltChatStore& store = sessions.activeStore();
    auto* view = qobject_cast<KovaltChatView*>(page->pane()->chatView());
    ASSERT_TRUE(view);
    ASSERT_EQ(&view->store(), &store);
    auto* presence = qobject_cast<AgentPresenceView*>(page->pane()->presenceView());
    ASSERT_TRUE(presence);
    auto* composer = view->findChild<ChatComposer*>();
    ASSERT_TRUE(composer) << "the conversation holds its composer";

    // What the page showed while the turn ran, seen after each change of the store.
    bool sawThinking = false;
    bool sawStreamedText = false;
    QStringList pillLabels;
    QObject::connect(&store, &KovaltChatStore::changed, page.get(), [&] {
        sawThinking = sawThinking || view->thinkingRow();
        sawStreamedText = sawStreamedText || (view->streamingBubble() && !store.streamingText().isEmpty());
        const QString label = presence->currentLook().label;
        if (pillLabels.isEmpty() || pillLabels.back() != label)
            pillLabels << label;
    });

    PasteAwareTextEditor* editor = composer->inputBar()->editor();
    editor->setFocus();
    // Key by key; QTest's keyClicks only knows ASCII.
    for (const QChar ch : QStringLiteral("今天午餐 50"))
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    ASSERT_EQ(editor->toPlainText(), QStringLiteral("今天午餐 50"));
    QTest::keyClick(editor, Qt::Key_Return);

    ASSERT_FALSE(store.events().empty());
    auto* user = qobject_cast<UserMessageRow*>(view->rowFor(eventId(store.events().front())));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->text(), QStringLiteral("今天午餐 50"));
    EXPECT_EQ(page->pane()->titleText(), QStringLiteral("今天午餐 50")) << "the first message names the session";
    EXPECT_EQ(sessions.activeSession().title, QStringLiteral("今天午餐 50"));
    EXPECT_TRUE(editor->toPlainText().isEmpty());

    PendingCardView* card = nullptr;
    WAIT_TRUE(!store.agentLoopActive() && store.inFlight() == 0 && (card = [&]() -> PendingCardView* {
        for (QWidget* row : view->rows())
            if (auto* c = qobject_cast<PendingCardView*>(row))
                return c;
        return nullptr;
    }()),
              15000);
    EXPECT_TRUE(sawThinking) << "a thinking row showed before any text";
    EXPECT_TRUE(sawStreamedText) << "the reply streamed into the live row";
    EXPECT_EQ(card->model().item().source_text, QStringLiteral("今天午餐 50"));
    ASSERT_TRUE(pillLabels.contains(QStringLiteral("思考中…"))) << pillLabels.join(u'|').toStdString();
    // The owner's demo data holds one more open item, so the pill counts them.
    const auto waiting = [&] {
        const std::size_t open = store.aggregatedPending().size();
        return open < 2 ? QStringLiteral("待确认") : QStringLiteral("待确认 ") + QString::number(open);
    };
    // Both items: the pending list may still be on its way after the turn ends.
    WAIT_TRUE(store.aggregatedPending().size() == 2 && presence->currentLook().label == waiting(), 10000)
        << store.aggregatedPending().size() << " open, pill " << presence->currentLook().label.toStdString();
    EXPECT_EQ(waiting(), QStringLiteral("待确认 2"));
    WAIT_TRUE(!store.hasBackgroundWork(), 10000);
    if (pillLabels.back() != presence->currentLook().label)
        pillLabels << presence->currentLook().label;
    EXPECT_LT(pillLabels.indexOf(QStringLiteral("思考中…")), pillLabels.lastIndexOf(waiting()))
        << pillLabels.join(u'|').toStdString();

    // The user scrolls away; a click on the pill brings the card to the middle.
    WAIT_TRUE(!view->isScrolling(), 3000);
    view->history()->verticalScrollBar()->setValue(0);
    const std::int64_t tick = store.jumpToPendingTick();
    QTest::mouseClick(presence, Qt::LeftButton);
    EXPECT_EQ(store.jumpToPendingTick(), tick + 1);
    ASSERT_TRUE(view->lastScroll());
    EXPECT_EQ(view->lastScroll()->eventId, store.firstPendingEventID());
    EXPECT_EQ(view->lastScroll()->anchor, ScrollAnchor::center);

    kovalt::test::screenshot(page.get(), QStringLiteral("chat"), QStringLiteral("ChatPage-lunch-light"),
                             {false, 1.0, QSize(1100, 720)});
    EXPECT_EQ(sessions.activeSessionId(), id);
}

} // namespace
} // namespace kovalt::standin::test
