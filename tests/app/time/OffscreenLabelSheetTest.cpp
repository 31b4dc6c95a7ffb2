// SPDX-License-Identifier: MIT
#include "app/time/review/cards/OffscreenLabelSheet.h"
#include "app/time/review/cards/TimeConfirmNoteField.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/app/time/TimeShellFixture.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Drives the label sheet and the growing note field with simulated keys and clicks, and checks
// what reaches the confirm callback and the edit signal. The sheet tests hold their sheet in a
// QPointer, because the sheet frees itself after closing and the pointer turning null is how they
// learn of it. The note field lives on the stack and is compared with itself as its text grows.
QString lw(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The length agrees with the times: 14:05 to 14:50 is 45 minutes, which the sheet's time label
// must show as 45m.
TimeEntry sheetEntry()
{
    TimeEntry e;
    e.id = 3;
    e.date = QStringLiteral("2025-03-12");
    e.start_time = QStringLiteral("14:05");
    e.end_time = QStringLiteral("14:50");
    e.duration_min = 45;
    e.activity = lw(u"离屏");
    e.source = QStringLiteral("tarnix");
    return e;
}

TEST(OffscreenLabelSheetTest, ConfirmsOnlyATrimmedNonBlankLabel)
{
    QWidget host;
    host.show();
    std::vector<QString> labels;
    QPointer<OffscreenLabelSheet> sheet =
        OffscreenLabelSheet::present(&host, sheetEntry(), [&](const QString& label) { labels.push_back(label); });
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), lw(u"贴标签"));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_GE(sheet->minimumWidth(), 320);
    EXPECT_GE(sheet->minimumHeight(), 240);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("offscreenLabelTimeLabel"))->text(), lw(u"14:05 – 14:50  ·  45m"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());

    sheet->field()->setText(QStringLiteral("  \t ")); // a pasted text: Tab would leave the field
    EXPECT_FALSE(sheet->confirmButton()->isEnabled()) << "blanks only";
    // Removes the blanks first, so that the spaces typed around the word are all that trimming has
    // to take off.
    sheet->field()->clear();
    typeText(sheet->field(), lw(u" 散步 "));
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    // The button is enabled at this point, so the empty list shows that the key does not confirm,
    // not that the label was refused.
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    EXPECT_TRUE(labels.empty()) << "Return in the field does not confirm";
    EXPECT_TRUE(sheet->isVisible());

    sheet->resize(320, 240);
    timeShots(*sheet, QStringLiteral("offscreen-label-sheet"), QSize(320, 240));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0], lw(u"散步"));
    WAIT_TRUE(sheet.isNull(), 2000); // closed and freed
}

TEST(OffscreenLabelSheetTest, CancelAndEscapeNeverConfirm)
{
    QWidget host;
    host.show();
    int confirmations = 0;
    // Both ways out are tried with a valid label in the field, so a confirmation would be counted
    // if either of them led to one.
    for (const bool escape : {false, true}) {
        QPointer<OffscreenLabelSheet> sheet =
            OffscreenLabelSheet::present(&host, sheetEntry(), [&](const QString&) { ++confirmations; });
        EXPECT_TRUE(sheet->field()->text().isEmpty()) << "each sheet starts empty";
        typeText(sheet->field(), lw(u"接电话"));
        if (escape)
            QTest::keyClick(sheet->field(), Qt::Key_Escape);
        else
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        // The old sheet has to be gone before the next round presents another one on the same
        // host.
        WAIT_TRUE(sheet.isNull(), 2000);
    }
    EXPECT_EQ(confirmations, 0);
}

TEST(TimeConfirmNoteFieldTest, GrowsToThreeLinesThenScrollsAndKeepsTheText)
{
    TimeConfirmNoteField field(lw(u"补一句：这段真实在做什么？"));
    field.resize(300, 40);
    field.show();
    EXPECT_EQ(field.editor()->placeholderText(), lw(u"补一句：这段真实在做什么？"));
    EXPECT_TRUE(field.toolTip().contains(lw(u"可选：写下这段真实在做什么；确认后会保存到活动名称")));
    QSignalSpy edits(&field, &TimeConfirmNoteField::textEdited);

    // Heights are only compared with one another, so the test does not depend on the pixel height
    // of a line.
    const int oneLine = field.height();
    EXPECT_EQ(field.visibleLines(), 1);
    typeText(field.editor(), QStringLiteral("a"));
    QTest::keyClick(field.editor(), Qt::Key_Return);
    typeText(field.editor(), QStringLiteral("b"));
    EXPECT_EQ(field.visibleLines(), 2);
    const int twoLines = field.height();
    EXPECT_GT(twoLines, oneLine);
    // Brings the text to five lines, a to e, while the visible lines stop at kMaxLines.
    for (const char* line : {"c", "d", "e"}) {
        QTest::keyClick(field.editor(), Qt::Key_Return);
        typeText(field.editor(), QString::fromLatin1(line));
    }
    EXPECT_EQ(field.visibleLines(), TimeConfirmNoteField::kMaxLines);
    const int threeLines = field.height();
    EXPECT_GT(threeLines, twoLines);
    QTest::keyClick(field.editor(), Qt::Key_Return);
    typeText(field.editor(), QStringLiteral("f"));
    EXPECT_EQ(field.height(), threeLines) << "beyond three lines it scrolls";

    field.setText(QStringLiteral("   "));
    EXPECT_EQ(field.text(), QStringLiteral("   ")) << "blanks stay as typed";
    // The last signal still carries the typed text and not the three blanks, which shows that
    // setText does not emit textEdited.
    EXPECT_EQ(edits.last().at(0).toString(), QStringLiteral("a\nb\nc\nd\ne\nf"));
}

} // namespace
} // namespace kovalt::test
