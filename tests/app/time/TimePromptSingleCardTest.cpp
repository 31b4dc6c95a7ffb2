// SPDX-License-Identifier: MIT
// The prompt sheet's single cards: which card an entry gets, its review hint, leaving the sheet
// when done, and the editor whose save or delete the sheet's presenter hears of.
#include "app/time/editor/TimeEntryEditor.h"
#include "app/time/review/prompt/TimePendingPromptSheetModel.h"
#include "app/time/review/prompt/TimePromptSingleCard.h"
#include "core/time/TimeStore.h"
#include "tests/app/time/ConfirmCardFixture.h"
#include "tests/app/time/ReviewModelFixtures.h"
#include "tests/support/Wait.h"

#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace kovalt::test {
namespace {

// Puts one entry on a prompt sheet card and drives it through mouse clicks while a fake server
// answers ok to requests no test has scripted. The card and the test share `sheet`: a delete on
// the card takes the entry out of the sheet, and the sheet's signals are what a presenter would
// hear. The sheet therefore gets its entries and its signal spies before the card is built.
class TimePromptSingleCardTest : public TimeShellFakeTest {
protected:
    TimePromptSingleCardTest()
    {
        server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"ok":true})"); });
    }
    std::unique_ptr<QWidget> cardFor(const TimeEntry& entry)
    {
        std::unique_ptr<QWidget> card(
            promptSheetSingleCard(app->time(), sheet, TimeConfirmCardInput{entry, QStringLiteral("推进"), {}, {}, {}, {}}));
        card->resize(700, 400);
        // A child widget counts as visible to Qt only once its parents are shown, and the editor
        // test picks its editor by isVisible().
        card->show();
        return card;
    }

    TimePendingPromptSheetModel sheet{&clock};
};

TEST_F(TimePromptSingleCardTest, OvernightOffscreenCardWarnsAndLeavesTheSheetWhenDeleted)
{
    const TimeEntry overnight = seg(8, "2025-03-12", "00:10", "04:10", "离屏", 240);
    sheet.setEntries({overnight});
    QSignalSpy emptied(&sheet, &TimePendingPromptSheetModel::emptied);
    QSignalSpy handled(&sheet, &TimeReviewHost::handled);
    auto card = cardFor(overnight);
    ASSERT_NE(card->findChild<QWidget*>(QStringLiteral("timeOffscreenReviewHintLabel")), nullptr);
    EXPECT_EQ(cardChild<QLabel>(*card, QStringLiteral("timeOffscreenReviewHintLabel"))->text(),
              QStringLiteral("这是旧采集器留下的过夜/超长离屏段，建议删除。"));
    press(*card, QStringLiteral("timeOffscreenDeleteButton"));
    press(*card, QStringLiteral("timeOffscreenDeleteButton"));
    // The delete has to go to the server and back through the event loop, so the empty list is
    // waited for before the signals are counted.
    WAIT_TRUE(sheet.entries().empty(), 5000);
    EXPECT_EQ(emptied.count(), 1);
    EXPECT_EQ(handled.count(), 1);
}

TEST_F(TimePromptSingleCardTest, EditorSaveTellsThePresenterAndCancelDoesNot)
{
    const TimeEntry browser = seg(9, "2025-03-12", "09:00", "09:20", "Safari", 20);
    sheet.setEntries({browser, seg(10, "2025-03-12", "10:00", "10:20", "Xcode", 20)});
    QSignalSpy handled(&sheet, &TimeReviewHost::handled);
    auto card = cardFor(browser);
    EXPECT_EQ(cardChild<QLabel>(*card, QStringLiteral("timeConfirmReviewHintLabel"))->text(),
              QStringLiteral("浏览器标题不可见：请手动判断这段是在学习/工作还是娱乐。"));

    tapCard(*card);
    auto* editor = card->findChild<TimeEntryEditor*>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled.count(), 0);

    tapCard(*card);
    // The cancelled editor may still be a child of the card, and findChild() could return it
    // again, so the visible one is taken.
    editor = nullptr;
    for (TimeEntryEditor* open : card->findChildren<TimeEntryEditor*>())
        if (open->isVisible())
            editor = open;
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Read with no wait: the presenter has to have heard by the time the click returns.
    EXPECT_EQ(handled.count(), 1);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(sheet.entries().size(), 2u) << "the editor's save changes nothing of the sheet itself";
}

} // namespace
} // namespace kovalt::test
