// SPDX-License-Identifier: MIT
// The question before a deletion: Return and Escape keep the row, only the destructive button
// deletes, and the box goes away once answered.
#include "app/kit/DeleteQuestion.h"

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

namespace kovalt::test {
namespace {

TEST(DeleteQuestion, OnlyTheDestructiveButtonDeletesAndTheBoxGoesAway)
{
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
        QPointer<QMessageBox> alive(box);
        bool deleted = false;
        QObject::connect(deleteQuestionConfirm(box), &QAbstractButton::clicked, [&] { deleted = true; });
        box->open();
        WAIT_TRUE(box->isVisible(), 2000);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->textFormat(), Qt::PlainText) << "the row's text is shown as written";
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
    QMessageBox* box = deleteQuestion(&window, QStringLiteral("归档这件物品？"), QStringLiteral("记录保留。"),
                                      QStringLiteral("归档"));
    EXPECT_EQ(deleteQuestionConfirm(box)->text(), QStringLiteral("归档"));
    EXPECT_EQ(box->defaultButton()->objectName(), QStringLiteral("cancelDelete"));
    EXPECT_EQ(box->escapeButton()->objectName(), QStringLiteral("cancelDelete"));
    EXPECT_EQ(box->buttons().size(), 2);
}

} // namespace
} // namespace kovalt::test
