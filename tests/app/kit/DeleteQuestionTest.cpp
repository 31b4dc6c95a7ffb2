// SPDX-License-Identifier: MIT
// The question before a deletion: Return and Escape keep the row, only the destructive button
// deletes, and the box goes away once answered.
#include "app/kit/editors/DeleteQuestion.h"

#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kovalt::test {
namespace {

TEST(DeleteQuestion, OnlyTheDestructiveButtonDeletesAndTheBoxGoesAway)
{
    // Each case answers the box in its own way and says whether that counts as a deletion. The
    // cancel button is found by its object name, cancelDelete, so renaming it breaks these
    // lookups.
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        bool deletes;
    } cases[] = {
        {"Return presses 取消", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Escape is 取消", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"取消 clicked", [](QMessageBox& box) { QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("cancelDelete")), Qt::LeftButton); }, false},
        {"the destructive button", [](QMessageBox& box) { QTest::mouseClick(deleteQuestionConfirm(&box), Qt::LeftButton); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(400, 300);
        window.show();
        QMessageBox* box = deleteQuestion(&window, QStringLiteral("删除这条时间记录？"), QStringLiteral("<b>午饭</b>"));
        // The box deletes itself after the answer, which would leave the raw pointer dangling.
        // QPointer turns null at that moment and can still be asked.
        QPointer<QMessageBox> alive(box);
        bool deleted = false;
        // deleteQuestion only builds the box: the caller connects the destructive button and opens
        // it. askToDelete, tested further down, does both itself.
        QObject::connect(deleteQuestionConfirm(box), &QAbstractButton::clicked, [&] { deleted = true; });
        box->open();
        // open() returns at once without waiting for an answer, so the test waits for the box to
        // appear before sending input to it.
        WAIT_TRUE(box->isVisible(), 2000);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->textFormat(), Qt::PlainText) << "the row's text is shown as written";
        // The markup in the text is deliberate: in rich text the tags would vanish and the word
        // turn bold, whereas here they must come back unchanged.
        EXPECT_EQ(box->text(), QStringLiteral("<b>午饭</b>"));
        EXPECT_EQ(deleteQuestionConfirm(box)->text(), QStringLiteral("删除"));
        c.answer(*box);
        EXPECT_EQ(deleted, c.deletes);
        // qWaitFor also runs the deferred deletions that a plain event loop at this level leaves.
        EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000)) << "the box is deleted once answered";
    }
}

TEST(DeleteQuestion, TheDestructiveButtonCarriesItsOwnWord)
{
    QWidget window;
    // The fourth argument replaces the default label 删除 on the destructive button. The roles must
    // not move with it: Return and Escape still belong to cancelDelete.
    QMessageBox* box = deleteQuestion(&window, QStringLiteral("归档这件物品？"), QStringLiteral("记录保留。"),
                                      QStringLiteral("归档"));
    EXPECT_EQ(deleteQuestionConfirm(box)->text(), QStringLiteral("归档"));
    EXPECT_EQ(box->defaultButton()->objectName(), QStringLiteral("cancelDelete"));
    EXPECT_EQ(box->escapeButton()->objectName(), QStringLiteral("cancelDelete"));
    EXPECT_EQ(box->buttons().size(), 2);
}

TEST(DeleteQuestion, AskToDeleteCallsTheActionOnlyOnConfirm)
{
    // Which callback a case expects. Neither is for keeping the row when no second callback was
    // given.
    enum class Called { Neither, Confirmed, Kept };
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        bool keptGiven;
        Called called;
    } cases[] = {
        {"the destructive button", [](QMessageBox& box) { QTest::mouseClick(deleteQuestionConfirm(&box), Qt::LeftButton); }, true, Called::Confirmed},
        {"取消 clicked", [](QMessageBox& box) { QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("cancelDelete")), Qt::LeftButton); }, true, Called::Kept},
        {"Return", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, true, Called::Kept},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, true, Called::Kept},
        {"closed by the caller", [](QMessageBox& box) { box.close(); }, true, Called::Kept},
        {"取消 with nothing to call", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false, Called::Neither},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(400, 300);
        window.show();
        int confirmed = 0;
        int kept = 0;
        // Stays empty when keptGiven is false. Calling an empty std::function throws
        // std::bad_function_call, so askToDelete has to cope with one, and the last case covers
        // that.
        std::function<void()> keep;
        if (c.keptGiven)
            keep = [&] { ++kept; };
        QMessageBox* box = askToDelete(&window, QStringLiteral("删除这个账户？"), QStringLiteral("账户将被永久删除。"),
                                       [&] { ++confirmed; }, keep);
        QPointer<QMessageBox> alive(box);
        WAIT_TRUE(box->isVisible(), 2000);
        // Both counters are still zero while the box is open, so a call made on opening would be
        // caught here and not mistaken for the answer.
        EXPECT_EQ(confirmed + kept, 0) << "nothing before the answer";
        c.answer(*box);
        // Read right after the answer, so the callback must have run by the time the click, key
        // press or close() returns.
        EXPECT_EQ(confirmed, c.called == Called::Confirmed ? 1 : 0);
        EXPECT_EQ(kept, c.called == Called::Kept ? 1 : 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000)) << "the box is deleted once answered";
        // Counted again after the box is gone, so a second call made while it closes or is
        // destroyed would show. Escape with a callback gives 0 + 1 = 1; without one the sum stays
        // 0.
        EXPECT_EQ(confirmed + kept, c.called == Called::Neither ? 0 : 1) << "one answer, one call";
    }
}

TEST(DeleteQuestion, AskToDeleteCallsNothingOnceItsWindowIsGone)
{
    // Both callbacks raise the same counter, so either one running makes the final check fail.
    int calls = 0;
    auto window = std::make_unique<QWidget>();
    window->show();
    QMessageBox* box = askToDelete(window.get(), QStringLiteral("删除会话"), QStringLiteral("无法恢复。"), [&] { ++calls; },
                                   [&] { ++calls; }, QStringLiteral("删除"));
    WAIT_TRUE(box->isVisible(), 2000);
    // Destroys the window while the question is still unanswered, which must count neither as a
    // confirmation nor as keeping the row. The box pointer is not used after this.
    window.reset();
    // Gives calls queued during the destruction a chance to run before the counter is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace kovalt::test
