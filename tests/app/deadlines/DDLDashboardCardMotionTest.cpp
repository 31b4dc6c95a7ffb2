// SPDX-License-Identifier: MIT
// The dashboard's deadline card and its undo toast as they move: a row ticked off folds away while
// the next open deadline unfolds into the fourth place and the toast slides up; the toast's undo
// unfolds the row back and slides the toast out. Under reduced motion all of it happens at once,
// and a change the card's buttons did not make (a refresh) never moves.
#include "app/deadlines/dashboard/DDLDashboardCard.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Motion.h"
#include "core/deadlines/DDLStore.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt::test {
namespace {

// Gives one deadline as JSON. item('a', 1) has the id manual-a, the title 截止 a, a due date of
// 2026-03-11 and days_left 1. The day is formed by putting daysLeft after the digit 1, so it must
// be a single digit from 0 to 9: 12 would give 2026-03-112.
QByteArray item(char id, int daysLeft, const char* status = "open")
{
    const QByteArray name(1, id);
    return R"({"id":"manual-)" + name + R"(","title":"截止 )" + name + R"(","source":"manual","due_at":"2026-03-1)" +
           QByteArray::number(daysLeft) + R"(","kind":"personal","status":")" + status + R"(","days_left":)" +
           QByteArray::number(daysLeft) + "}";
}

class DDLDashboardMotion : public ShellTest {
protected:
    void SetUp() override
    {
        // The user is stored before the refresh below asks the server for the list.
        await(credentials.storeUser("amy", "tok-amy", "AMY", true));
        QByteArray items;
        // Five deadlines, a to e, due in 1 to 5 days. The card shows four, so e waits as the one
        // that moves up when another is ticked off.
        for (char id = 'a'; id <= 'e'; ++id)
            items += (items.isEmpty() ? "" : ",") + item(id, id - 'a' + 1);
        server.on("GET", "/ddl", FakeReply::json(R"({"items":[)" + items + "]}"));
        // A write is answered with the item in the state it asked for.
        server.on("PATCH", "/ddl/manual-a", [](const ReceivedRequest& r) {
            // A body containing the text done gets the done item back, any other body the open
            // one, so ticking off and undoing share this handler.
            return FakeReply::json(item('a', 1, r.body.contains("done") ? "done" : "open"));
        });
        await(app->ddl().refresh());
        ASSERT_EQ(app->ddl().openItems().size(), 5u);
        // The offer stands until the test takes it back, however slow the machine.
        app->ddl().setUndoWindow(std::chrono::minutes(10));
        auto* column = new QVBoxLayout(&window);
        card = new DDLDashboardCard(*app);
        column->addWidget(card);
        column->addStretch(1);
        // The toast is a child of the window but is not put in the column. It lies over the card,
        // at the geometry its placement() gives for the window's rectangle.
        toast = new DDLUndoToast(*app, &window);
        toast->setShowFor(std::chrono::minutes(10));
        window.resize(460, 640);
        window.show();
        ASSERT_EQ(titles(), (QStringList{"截止 a", "截止 b", "截止 c", "截止 d"}));
    }

    //! The row of that title that stays (not one folding away), if any.
    QWidget* row(const QString& title) const
    {
        // Rows that are folding away are disabled, which is how they are told from staying ones.
        // Without that test a leaving row could be returned for its title.
        for (QWidget* r : card->findChildren<QWidget*>(QStringLiteral("ddlRow")))
            if (r->isEnabled() && r->findChild<LineLimitedLabel*>(QStringLiteral("ddlTitle"))->fullText() == title)
                return r;
        return nullptr;
    }
    //! The titles of the rows that stay, top to bottom.
    QStringList titles() const
    {
        std::vector<QWidget*> rows;
        for (QWidget* r : card->findChildren<QWidget*>(QStringLiteral("ddlRow")))
            if (r->isEnabled() && !r->isHidden())
                rows.push_back(r);
        // findChildren() does not promise the order on screen: a row made anew for a returning
        // deadline may be found last though it stands first. Sorting by y gives what the user
        // sees.
        std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        QStringList out;
        for (QWidget* r : rows)
            out << r->findChild<LineLimitedLabel*>(QStringLiteral("ddlTitle"))->fullText();
        return out;
    }
    // At rest means that neither trace of an animation is left: no cap on the height and no
    // graphics effect.
    static bool atRest(QWidget* w) { return w->maximumHeight() == QWIDGETSIZE_MAX && w->graphicsEffect() == nullptr; }
    bool toastAtRest(bool shown) const
    {
        // A hidden toast need not be in any particular place, so the geometry is compared only
        // when it should be shown.
        return !toast->slide()->running() && toast->isVisible() == shown && toast->graphicsEffect() == nullptr
            && (!shown || toast->geometry() == toast->placement(window.rect()));
    }
    // Waits for the answers to earlier writes, so that none arrives in the middle of the next
    // step. A failed assertion leaves only this helper, not the test that called it.
    void settleWrites() { ASSERT_TRUE(waitUntil([this] { return client->requestsInFlight() == 0; })); }

    QWidget window;
    DDLDashboardCard* card = nullptr;
    DDLUndoToast* toast = nullptr;
};

TEST_F(DDLDashboardMotion, ATickedRowFoldsAwayTheToastSlidesInAndTheUndoBringsBothBack)
{
    // Both rounds use the same card, so each has to end with a to d on show, the state the next
    // one starts from.
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);

        // A QPointer turns null when its widget is deleted, which lets the wait below see that the
        // folded row is gone and not just hidden.
        QPointer<QWidget> ticked = row("截止 a");
        ASSERT_TRUE(ticked);
        QTest::mouseClick(ticked->findChild<QAbstractButton*>(QStringLiteral("ddlMarkDone")), Qt::LeftButton);
        // Looked up right after the click with no wait between, so the card has to swap its rows
        // within the click itself, animated or not.
        QPointer<QWidget> next = row("截止 e");
        ASSERT_TRUE(next) << "the next open deadline takes the fourth place";
        EXPECT_FALSE(ticked->isEnabled()) << "a leaving row takes no second click";
        EXPECT_TRUE(toast->offered());
        if (animated) {
            EXPECT_TRUE(ticked->isVisible()) << "folding";
            EXPECT_TRUE(ticked->graphicsEffect());
            EXPECT_TRUE(next->graphicsEffect()) << "unfolding";
            // Unfolding works through a cap on the height, so a maximum below Qt's default shows
            // that the row has not reached its full size.
            EXPECT_LT(next->maximumHeight(), QWIDGETSIZE_MAX);
            EXPECT_TRUE(toast->slide()->running()) << "the toast slides up";
            // y grows downwards, so a larger value means the toast is still below its resting
            // place.
            EXPECT_GT(toast->y(), toast->placement(window.rect()).y());
        } else {
            // The row is hidden at once but must still exist here to be asked; its deletion is
            // covered by the wait that follows.
            EXPECT_TRUE(ticked->isHidden()) << "gone at once";
            EXPECT_TRUE(atRest(next));
            EXPECT_TRUE(toastAtRest(true));
        }
        WAIT_TRUE(ticked.isNull() && atRest(next) && toastAtRest(true), 5000);
        EXPECT_EQ(titles(), (QStringList{"截止 b", "截止 c", "截止 d", "截止 e"}));
        settleWrites();

        QTest::mouseClick(toast->findChild<QAbstractButton*>(QStringLiteral("ddlUndoButton")), Qt::LeftButton);
        QPointer<QWidget> back = row("截止 a");
        ASSERT_TRUE(back) << "the row comes back in its due-date place";
        EXPECT_FALSE(toast->offered());
        if (animated) {
            EXPECT_TRUE(back->graphicsEffect()) << "unfolding";
            // Still visible yet already disabled: the fifth row is on its way out and row() no
            // longer returns it.
            EXPECT_TRUE(next->isVisible() && !next->isEnabled()) << "the fifth folds away";
            EXPECT_TRUE(toast->isVisible() && toast->slide()->running()) << "the toast slides out";
        } else {
            EXPECT_TRUE(atRest(back));
            EXPECT_TRUE(next->isHidden());
            EXPECT_TRUE(toastAtRest(false));
        }
        WAIT_TRUE(next.isNull() && atRest(back) && toastAtRest(false), 5000);
        EXPECT_EQ(titles(), (QStringList{"截止 a", "截止 b", "截止 c", "截止 d"}));
        settleWrites();
    }
}

TEST_F(DDLDashboardMotion, ANewOfferKeepsTheShownToastInPlaceAndChangesItsTitleOnItsSpring)
{
    // The fixture answers writes for a alone, and this test ticks off b as well.
    server.on("PATCH", "/ddl/manual-b", [](const ReceivedRequest& r) {
        return FakeReply::json(item('b', 2, r.body.contains("done") ? "done" : "open"));
    });
    auto* text = toast->findChild<QLabel*>(QStringLiteral("ddlUndoText"));
    ASSERT_TRUE(text);
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        QTest::mouseClick(row("截止 a")->findChild<QAbstractButton*>(QStringLiteral("ddlMarkDone")), Qt::LeftButton);
        // The toast must have come to rest before the second tick, or the check that it stays in
        // place would meet its first slide.
        WAIT_TRUE(toastAtRest(true), 5000);
        settleWrites();
        ASSERT_EQ(text->text(), QStringLiteral("已完成「截止 a」"));

        QTest::mouseClick(row("截止 b")->findChild<QAbstractButton*>(QStringLiteral("ddlMarkDone")), Qt::LeftButton);
        EXPECT_EQ(text->text(), QStringLiteral("已完成「截止 b」"));
        // Checked directly after the click: a toast that slid in again for the new title would be
        // running or out of place here.
        EXPECT_TRUE(toastAtRest(true)) << "the toast stays where it is";
        if (animated) {
            EXPECT_TRUE(toast->titleChange()->running()) << "the old title fades out over the new one";
            // The next line dereferences the picture, so a missing one has to end the test here.
            ASSERT_TRUE(toast->titleChange()->picture());
            // The picture of the old title covers the label exactly, so the fade happens on the
            // spot while the label already holds the new text.
            EXPECT_EQ(toast->titleChange()->picture()->geometry(), text->geometry());
        } else {
            EXPECT_FALSE(toast->titleChange()->running());
            EXPECT_EQ(toast->titleChange()->picture(), nullptr);
        }
        WAIT_TRUE(!toast->titleChange()->running() && toast->titleChange()->picture() == nullptr, 5000);
        EXPECT_EQ(text->text(), QStringLiteral("已完成「截止 b」"));
        settleWrites();

        // Both back, for the next round.
        app->ddl().markDone(QStringLiteral("manual-b"), false);
        // Undone through the store and not by the toast's button, since both deadlines have to
        // come back and not just the last one.
        app->ddl().markDone(QStringLiteral("manual-a"), false);
        settleWrites();
        WAIT_TRUE(toastAtRest(false) && row("截止 a") && row("截止 b"), 5000);
    }
}

TEST_F(DDLDashboardMotion, AChangeTheCardsButtonsDidNotMakeShowsAtOnce)
{
    // Ticked off on another screen: nothing on this card moves.
    Motion::shared().setOverride(true);
    // Motion is switched on above, so a card that stands still does so because of where the change
    // came from, not because of reduced motion.
    QPointer<QWidget> ticked = row("截止 a");
    app->ddl().markDone(QStringLiteral("manual-a"), true);
    // The row may already be deleted or merely hidden; both count as gone at once.
    EXPECT_TRUE(!ticked || ticked->isHidden());
    QWidget* next = row("截止 e");
    ASSERT_TRUE(next);
    // The row that moved up has no height cap and no effect straight after the change, so it did
    // not unfold.
    EXPECT_TRUE(atRest(next));
    EXPECT_TRUE(toast->offered()) << "the toast keeps its own spring";
    WAIT_TRUE(toastAtRest(true), 5000);
    settleWrites();
}

} // namespace
} // namespace kovalt::test
