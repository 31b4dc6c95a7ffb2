// SPDX-License-Identifier: MIT
// The conversation view against the stand-in started in this process: an entry becomes a card
// that is confirmed or rejected, a question a query card, a deletion request a deletion card, an
// agent failure an error row; a jump request centres the first open card; the demo conversation
// is rendered in both appearances.
#include "app/chat/ChatBubbles.h"
#include "app/chat/ChatComposer.h"
#include "app/chat/ChatInputBar.h"
#include "app/chat/PasteAwareTextEditor.h"
#include "app/chat/KovaltChatView.h"
#include "app/finance/accounts/FinanceAccountsModel.h"
#include "app/review/PendingCardView.h"
#include "app/review/PendingEditSheet.h"
#include "app/review/ProposedDeleteCard.h"
#include "app/chat/QueryResultCard.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/app/StandinChatFixture.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace kovalt::standin::test {
namespace {

// Fixture for a real view over a store that talks to the server the base fixture provides. A test
// calls open() first, which makes the store and the view, then say() for each turn, and reads the
// outcome from the view's rows, the store's events or the server itself through `client`.
class ChatViewStandin : public StandinChatFixture {
protected:
    void SetUp() override
    {
        StandinChatFixture::SetUp();
        startApp();
    }
    void TearDown() override
    {
        // The view was built over the store and the app, so it goes before the base fixture is
        // torn down.
        view.reset();
        StandinChatFixture::TearDown();
    }

    // The view is shown at once, so that layout, visibility and scroll positions are real. The
    // returned reference is good until the next open() or TearDown().
    KovaltChatView& open(const QString& session, bool replay, QSize size = {1100, 720})
    {
        view = std::make_unique<KovaltChatView>(openStore(session, replay), *app, nullptr);
        view->resize(size);
        view->show();
        return *view;
    }
    // A turn has ended when no agent loop runs, no submission waits in the queue and no request is
    // in flight. Background work is not counted; a test that depends on it also asks
    // hasBackgroundWork().
    bool idle() const
    {
        return !store->agentLoopActive() && store->queuedSubmissions() == 0 && store->inFlight() == 0;
    }
    //! Sends `text` as the composer does and waits for the turn to end.
    void say(const QString& text)
    {
        store->submit(text);
        // A failed ASSERT here leaves only say(), not the test that called it. The failure is
        // still recorded, and the submitted text in its message tells which turn got stuck.
        ASSERT_TRUE(kovalt::test::waitUntil([this] { return idle(); }, std::chrono::milliseconds(10000))) << text.toStdString();
    }
    // Picks the rows of one widget type in list order, so index 0 is the oldest card of its kind.
    // The pointers belong to the view and are used to check that a card is the same widget later
    // on.
    template <class W>
    std::vector<W*> rowsOf() const
    {
        std::vector<W*> out;
        for (QWidget* w : view->rows())
            if (auto* typed = qobject_cast<W*>(w))
                out.push_back(typed);
        return out;
    }
    // An overlap of one pixel is enough. Where a widget must be wholly visible, a test compares
    // rectangles with contains() instead.
    bool inViewport(const QWidget* w) const
    {
        const QWidget* viewport = view->history()->viewport();
        return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()).intersects(viewport->rect());
    }

    std::unique_ptr<KovaltChatView> view;
};

TEST_F(ChatViewStandin, ALunchEntryBecomesACardWhoseConfirmAndRejectReachTheStore)
{
    KovaltChatView& v = open(QStringLiteral("VIEW-1"), false);
    // Typed into the composer below the history and sent with Return.
    ASSERT_TRUE(v.composer());
    EXPECT_EQ(v.composer()->chatModel(), ChatModel::sonnet);
    PasteAwareTextEditor* editor = v.composer()->inputBar()->editor();
    // Chinese arrives as text of its own, as an input method commits it.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("今天午餐 50"));
    QApplication::sendEvent(editor, &typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // Nothing is waited for between Return and this line: the submission puts the user's event
    // into the store at once, before any answer.
    ASSERT_EQ(store->events().size(), 1u);
    auto* user = qobject_cast<UserMessageRow*>(v.rowFor(eventId(store->events().front())));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->textLabel()->text(), QStringLiteral("今天午餐 50"));
    // The card count is part of the wait, so a card that shows up only after the store has gone
    // idle is still caught.
    WAIT_TRUE(idle() && rowsOf<PendingCardView>().size() == 1, 10000);
    PendingCardView* lunch = rowsOf<PendingCardView>()[0];
    const QString lunchId = lunch->model().item().id;
    EXPECT_EQ(lunch->model().item().source_text, QStringLiteral("今天午餐 50"));
    EXPECT_EQ(lunch->model().item().status, QStringLiteral("pending"));
    EXPECT_EQ(lunch->model().oldValues(), std::nullopt) << "a creation has no old values";

    ASSERT_TRUE(lunch->confirmButton());
    QTest::mouseClick(lunch->confirmButton(), Qt::LeftButton);
    // The server is asked first and the card after it, because the commit must reach the server
    // and then come back into the card's model. Checking the card alone would not show that
    // anything was stored.
    WAIT_EQ(run(client->getPending(lunchId)).status, QStringLiteral("committed"), 10000);
    WAIT_TRUE(idle() && lunch->model().item().status == u"committed", 10000);
    EXPECT_EQ(rowsOf<PendingCardView>()[0], lunch) << "the card changes in place";

    say(QStringLiteral("星巴克 38"));
    ASSERT_EQ(rowsOf<PendingCardView>().size(), 2u);
    // The lunch card keeps index 0 after its confirmation, so the new card is at index 1.
    PendingCardView* coffee = rowsOf<PendingCardView>()[1];
    const QString coffeeId = coffee->model().item().id;
    ASSERT_TRUE(coffee->rejectButton());
    QTest::mouseClick(coffee->rejectButton(), Qt::LeftButton);
    WAIT_EQ(run(client->getPending(coffeeId)).status, QStringLiteral("rejected"), 10000);
    WAIT_TRUE(idle() && coffee->model().item().status == u"rejected", 10000);
    // The lunch item is read again after the other card's rejection, which must have left it
    // committed.
    EXPECT_EQ(run(client->getPending(lunchId)).status, QStringLiteral("committed")) << "each card reaches its own item";
}

TEST_F(ChatViewStandin, TheAccountChosenInTheEditSheetIsTheAccountTheConfirmedRowIsBookedOn)
{
    // The accounts are loaded before the list is read below. `daily` is an iterator into the local
    // `accounts`, which therefore has to live to the end of the test.
    run(app->finance().refreshAccountModel(QStringLiteral("2025-03"), false));
    const auto accounts = app->finance().accounts();
    const auto daily = std::find_if(accounts.begin(), accounts.end(),
                                    [](const Account& a) { return a.name == u"CommBank 日常账户"; });
    ASSERT_NE(daily, accounts.end());
    open(QStringLiteral("VIEW-ACCOUNT"), false);
    say(QStringLiteral("午饭 25"));
    ASSERT_EQ(rowsOf<PendingCardView>().size(), 1u);
    PendingCardView* card = rowsOf<PendingCardView>()[0];
    const QString pendingId = card->model().item().id;

    QTest::mouseClick(card->editButton(), Qt::LeftButton);
    PendingEditSheet* sheet = card->editSheet();
    ASSERT_TRUE(sheet);
    QComboBox* picker = sheet->accountPicker();
    // findData() searches the entries' user data, here the account name, and gives -1 when there
    // is no match, which the next line rules out before the index is used.
    const int at = picker->findData(daily->name);
    ASSERT_GE(at, 0);
    picker->setCurrentIndex(at);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it to stand for that choice.
    emit picker->activated(at);
    QTest::mouseClick(sheet->saveAndConfirmButton(), Qt::LeftButton);
    WAIT_EQ(run(client->getPending(pendingId)).status, QStringLiteral("committed"), 10000);
    // The commit on the server is not the end of the work in the app; idle() leaves background
    // work out, so it is waited for separately.
    WAIT_TRUE(idle() && !store->hasBackgroundWork(), 10000);

    const PendingItem committed = run(client->getPending(pendingId));
    ASSERT_TRUE(committed.committed_ref && committed.committed_ref->startsWith(QStringLiteral("transactions/")));
    // "transactions/" is 13 characters long, so mid(13) leaves the number: "transactions/42" gives
    // 42. The prefix is asserted first, because otherwise the cut would fall at an arbitrary
    // place.
    const std::int64_t txId = committed.committed_ref->mid(13).toLongLong();
    run(app->finance().refreshTransactions());
    // The list is already narrowed to the chosen account, so finding the new id in it proves the
    // booking. A row booked on another account would be missing here.
    const std::vector<Transaction> booked = accountTransactions(app->finance().transactions(), daily->id);
    const auto row = std::find_if(booked.begin(), booked.end(), [&](const Transaction& t) { return t.id == txId; });
    ASSERT_NE(row, booked.end()) << "the row is in the chosen account's list";
    EXPECT_EQ(row->account_id, daily->id);
    EXPECT_DOUBLE_EQ(row->amount, 25);
}

TEST_F(ChatViewStandin, AQuestionGivesAQueryCardThatOpensOnItsRows)
{
    KovaltChatView& v = open(QStringLiteral("VIEW-2"), false);
    say(QStringLiteral("这个月花了多少"));
    ASSERT_EQ(rowsOf<QueryResultCard>().size(), 1u);
    QueryResultCard* card = rowsOf<QueryResultCard>()[0];
    const QueryResultBlock& block = card->model().block();
    EXPECT_EQ(block.domain, QStringLiteral("finance"));
    // An empty result would leave nothing to open, and rows[0] below would be out of range.
    ASSERT_FALSE(block.rows.empty()) << "the demo ledger has spending this month";
    EXPECT_FALSE(card->isExpanded());
    QTest::mouseClick(card->header(), Qt::LeftButton);
    ASSERT_TRUE(card->isExpanded());
    const auto lines = card->rowLabels();
    ASSERT_EQ(lines.size(), block.rows.size());
    // The expected text comes from the model's own formatter, so this checks that the label shows
    // the right row and leaves the exact wording open.
    EXPECT_EQ(lines[0]->text(), QueryResultModel::rowSummary(QStringLiteral("finance"), block.rows[0]));
    EXPECT_EQ(card->chevronLabel()->text(), Symbols::glyph(u"chevron.down"));
    EXPECT_TRUE(card->rowsArea()->isVisible());
    // Each event has one row, whether it is a message or a card.
    EXPECT_EQ(v.rows().size(), store->events().size());
}

TEST_F(ChatViewStandin, ADeletionRequestGivesACardWhoseButtonsReachTheStoreWithoutMovingTheList)
{
    // The window is kept small so that two deletion turns overflow the list; without a scroll
    // range the check that nothing moves would prove nothing.
    KovaltChatView& v = open(QStringLiteral("VIEW-3"), false, {700, 420});
    say(QStringLiteral("删除刚才那笔"));
    ASSERT_EQ(rowsOf<ProposedDeleteCard>().size(), 1u);
    ProposedDeleteCard* first = rowsOf<ProposedDeleteCard>()[0];
    QTest::mouseClick(first->cancelButton(), Qt::LeftButton);
    // Reads the status from the store's event and not from the card, so both sides can be
    // compared. An id that is not found reads as pending, which makes the checks for cancelled and
    // confirmed fail instead of passing by accident.
    const auto statusOf = [this](const QUuid& id) {
        for (const ChatEvent& e : store->events())
            if (const auto* d = std::get_if<chatevent::ProposedDelete>(&e); d && d->id == id)
                return d->status;
        return ProposedDeleteStatus::pending;
    };
    EXPECT_EQ(statusOf(first->eventId()), ProposedDeleteStatus::cancelled);
    EXPECT_EQ(first->model().status, ProposedDeleteStatus::cancelled);

    say(QStringLiteral("删除刚才那笔"));
    ASSERT_EQ(rowsOf<ProposedDeleteCard>().size(), 2u);
    ProposedDeleteCard* second = rowsOf<ProposedDeleteCard>()[1];
    // The record's id is taken before the confirmation, to ask the server for that record at the
    // end.
    const std::int64_t target = second->model().targetId;
    QScrollBar* bar = v.history()->verticalScrollBar();
    // A scroll still under way would go on moving the bar after it is set to 0 below, and the
    // final position would say nothing about the deletion.
    WAIT_TRUE(!v.isScrolling(), 2000);
    ASSERT_GT(bar->maximum(), 0);
    // The user reads from the top while the deletion runs.
    bar->setValue(0);
    const auto scrolled = v.lastScroll();
    QTest::mouseClick(second->confirmButton(), Qt::LeftButton);
    // The state in between is read right after the click, before the event loop can deliver the
    // server's answer. The card goes from deleting to confirmed.
    EXPECT_EQ(second->model().status, ProposedDeleteStatus::deleting);
    WAIT_TRUE(statusOf(second->eventId()) == ProposedDeleteStatus::confirmed && !store->hasBackgroundWork(), 10000);
    EXPECT_EQ(second->model().status, ProposedDeleteStatus::confirmed);
    EXPECT_EQ(rowsOf<ProposedDeleteCard>()[1], second);
    EXPECT_EQ(bar->value(), 0) << "a change in place never scrolls";
    // The bar's value alone could hide a scroll that ended at 0 again, so the last recorded scroll
    // must be unchanged too.
    EXPECT_EQ(v.lastScroll(), scrolled);
    EXPECT_EQ(failure(client->financeTransactionItems(target)).kind(), Kind::NotFound) << "the record is gone";
}

TEST_F(ChatViewStandin, AnAgentErrorGivesAnErrorRowAndTheEarlierRowsStay)
{
    KovaltChatView& v = open(QStringLiteral("VIEW-4"), false);
    say(QStringLiteral("你好"));
    // These are the widgets' addresses. Comparing them after the failed turn shows that the
    // earlier rows are the same objects and were not rebuilt with equal content.
    const std::vector<QWidget*> before = v.rows();
    ASSERT_GE(before.size(), 2u);
    say(QStringLiteral("模拟一下服务器出错"));
    ASSERT_EQ(rowsOf<ErrorRow>().size(), 1u);
    const std::vector<QWidget*> after = v.rows();
    ASSERT_EQ(after.size(), store->events().size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_TRUE(rowsOf<ErrorRow>()[0]->messageLabel()->text().contains(QStringLiteral("代理出错了")));
}

TEST_F(ChatViewStandin, AJumpRequestCentresTheFirstOpenPendingCard)
{
    // The low window, two turns before the card and four after it put the card out of view with
    // rows on both sides. Too close to either end, the scroll range would stop before the card
    // could reach the centre.
    KovaltChatView& v = open(QStringLiteral("VIEW-5"), false, {700, 360});
    say(QStringLiteral("你好"));
    say(QStringLiteral("你好"));
    say(QStringLiteral("今天午餐 50"));
    for (int i = 0; i < 4; ++i)
        say(QStringLiteral("你好"));
    ASSERT_EQ(rowsOf<PendingCardView>().size(), 1u);
    PendingCardView* card = rowsOf<PendingCardView>()[0];
    WAIT_TRUE(!v.isScrolling(), 2000);
    // Searching from the back finds the newest user message, the one the list must have followed.
    const auto lastUser = std::find_if(store->events().rbegin(), store->events().rend(), [](const ChatEvent& e) {
        return std::holds_alternative<chatevent::UserMessage>(e);
    });
    ASSERT_NE(lastUser, store->events().rend());
    EXPECT_TRUE(inViewport(v.rowFor(eventId(*lastUser)))) << "the list followed the submissions";
    ASSERT_FALSE(inViewport(card)) << "the card must be out of view for the jump to show anything";

    store->raiseJumpToPendingTick();
    // An unanimated jump would already be over here, so this has to be read before the event loop
    // runs.
    EXPECT_TRUE(v.isScrolling()) << "animated";
    WAIT_TRUE(!v.isScrolling(), 3000);
    EXPECT_TRUE(inViewport(card));
    ASSERT_TRUE(v.lastScroll());
    EXPECT_EQ(v.lastScroll()->anchor, ScrollAnchor::center);
    EXPECT_EQ(v.lastScroll()->eventId, store->firstPendingEventID());
    const QWidget* viewport = v.history()->viewport();
    // The card's middle is mapped into the viewport's coordinates and compared with the viewport's
    // middle. Both halves are rounded down to whole pixels, hence the tolerance of 2.
    const int centre = card->mapTo(viewport, QPoint(0, card->height() / 2)).y();
    EXPECT_NEAR(centre, viewport->height() / 2, 2);
}

TEST_F(ChatViewStandin, AfterATurnTheNewCardsButtonsAreInViewAboveTheToolTrail)
{
    KovaltChatView& v = open(QStringLiteral("VIEW-TURN"), false, {760, 520});
    say(QStringLiteral("你好"));
    say(QStringLiteral("你好"));
    say(QStringLiteral("午饭 25"));
    ASSERT_EQ(rowsOf<PendingCardView>().size(), 1u);
    PendingCardView* card = rowsOf<PendingCardView>()[0];
    WAIT_TRUE(!v.isScrolling(), 3000);
    // Lets layout work that is still queued finish before the positions are read.
    QApplication::processEvents();
    ASSERT_GT(v.history()->verticalScrollBar()->maximum(), 0) << "the history must overflow for this to show anything";
    const QWidget* viewport = v.history()->viewport();
    // The casts give both buttons one type, which the braced list needs.
    for (QWidget* button : {static_cast<QWidget*>(card->confirmButton()), static_cast<QWidget*>(card->rejectButton())}) {
        ASSERT_TRUE(button);
        const QRect shown(button->mapTo(viewport, QPoint(0, 0)), button->size());
        // contains() asks for the whole button, since one cut off at the edge would still pass an
        // overlap test.
        EXPECT_TRUE(viewport->rect().contains(shown)) << "the button lies outside the history's view";
    }
    for (const bool dark : {false, true})
        kovalt::test::screenshot(&v, QStringLiteral("chat"),
                                 dark ? QStringLiteral("KovaltChatView-after-turn-dark") : QStringLiteral("KovaltChatView-after-turn-light"),
                                 {dark, 1.0, QSize(760, 520)});
    // The theme is shared by the whole process and the last picture was dark, so it is set back to
    // light for what runs next.
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(ChatViewStandin, TheDemoConversationReplaysToItsEndAndIsRenderedInBothAppearances)
{
    KovaltChatView& v = open(QStringLiteral("default"), true);
    // The replay is over when the load counter stands at 1 and no background work is left; before
    // that the row count could still grow.
    WAIT_TRUE(store->historyDidLoad() == 1 && !store->hasBackgroundWork(), 10000);
    ASSERT_EQ(v.rows().size(), store->events().size());
    EXPECT_FALSE(v.emptyHint()->isVisible());
    EXPECT_EQ(rowsOf<PendingCardView>().size(), 1u);
    EXPECT_EQ(rowsOf<QueryResultCard>().size(), 1u);
    // The last row in view means that the list stands at the end of the replay.
    EXPECT_TRUE(inViewport(v.rows().back()));
    for (const bool dark : {false, true})
        kovalt::test::screenshot(&v, QStringLiteral("chat"), dark ? QStringLiteral("KovaltChatView-demo-dark") : QStringLiteral("KovaltChatView-demo-light"),
                                 {dark, 1.0, QSize(1100, 720)});
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(ChatViewStandin, AnEmptySessionShowsTheHintAndNothingElse)
{
    KovaltChatView& v = open(QStringLiteral("VIEW-6"), false);
    EXPECT_TRUE(v.emptyHint()->isVisible());
    EXPECT_TRUE(v.rows().empty());
    EXPECT_EQ(v.liveRow(), nullptr);
    EXPECT_EQ(v.history()->verticalScrollBar()->value(), 0);
    QStringList examples;
    // The example labels are found by their object name. If that name changed, the list would stay
    // empty and the comparison would fail.
    for (QLabel* l : v.emptyHint()->findChildren<QLabel*>(QStringLiteral("example")))
        examples << l->text();
    EXPECT_EQ(examples, EmptyHint::examples);
    for (const bool dark : {false, true})
        kovalt::test::screenshot(&v, QStringLiteral("chat"), dark ? QStringLiteral("KovaltChatView-empty-dark") : QStringLiteral("KovaltChatView-empty-light"),
                                 {dark, 1.0, QSize(1100, 720)});
    Theme::shared().setOverride(Appearance::Light);
}

} // namespace
} // namespace kovalt::standin::test
