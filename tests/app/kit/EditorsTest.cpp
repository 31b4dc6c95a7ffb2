// SPDX-License-Identifier: MIT
// The kit's interactive pieces driven the way a user drives them.
#include "app/kit/editors/AdaptiveHMPicker.h"
#include "app/kit/editors/CSVShareSheet.h"
#include "app/kit/editors/CategoryEditorSheet.h"
#include "app/kit/editors/ColorPresetRow.h"
#include "app/kit/theme/Motion.h"
#include "tests/support/PickMotion.h"
#include "tests/support/Wait.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace kovalt {
namespace {

// Drives the colour preset row, the category sheet, the hour and minute picker and the CSV share
// sheet with synthetic clicks and keys. A test builds its widget, shows it, sends input through
// the accessors for its fields and buttons, then reads the outcome from three places: the widget's
// own state, signal spies, and callbacks that count or record what they receive. State builds up
// within a test, so later steps rely on the text and selection left by earlier ones. Tests about
// movement set the shared Motion override before the input that starts it. The last test only
// takes pictures of the same widgets.
class Editors : public test::KitTest {};

TEST_F(Editors, ColorPresetRowWritesSwatchesAndTypedText)
{
    // The start value is the first preset in lowercase. A click on that swatch therefore leaves
    // the selection where it is but still changes the text, from #4f46e5 to #4F46E5, and that
    // counts as a change below.
    ColorPresetRow row(QStringLiteral("#4f46e5"));
    row.show();
    QSignalSpy changed(&row, &ColorPresetRow::hexChanged);
    ASSERT_EQ(row.swatches().size(), 12);
    EXPECT_TRUE(row.swatches()[0]->isSelected()) << "case is ignored";
    // Counting over the whole row shows that no second swatch is marked beside the first, which
    // the check on swatch 0 alone would miss.
    int selected = 0;
    for (SwatchCircle* s : row.swatches())
        selected += s->isSelected();
    EXPECT_EQ(selected, 1);

    QTest::mouseClick(row.swatches()[0], Qt::LeftButton);
    EXPECT_EQ(row.hex(), "#4F46E5") << "the preset's own text replaces the typed one";
    QTest::mouseClick(row.swatches()[3], Qt::LeftButton);
    EXPECT_EQ(row.hex(), "#EC4899");
    EXPECT_TRUE(row.swatches()[3]->isSelected());
    EXPECT_FALSE(row.swatches()[0]->isSelected());
    // The swatch's corner is outside its round hit shape.
    QTest::mouseClick(row.swatches()[5], Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(row.hex(), "#EC4899");

    // Typing adds to the text that is there, so the old value is selected first and the first
    // typed character replaces it in a single change.
    row.field()->selectAll();
    test::typeText(row.field(), QStringLiteral("#12"));
    EXPECT_EQ(row.hex(), "#12") << "accepted as typed";
    // An unfinished colour is kept as the row's text but cannot be drawn, so the preview falls
    // back to a neutral grey until the text is a colour again.
    EXPECT_EQ(row.previewColor(), DSColor::gray200());
    for (SwatchCircle* s : row.swatches())
        EXPECT_FALSE(s->isSelected());
    test::typeText(row.field(), QStringLiteral("abcd"));
    EXPECT_EQ(row.previewColor(), QColor("#12abcd"));
    // Two swatch clicks changed the text, and the click on the corner did not. Typing reports once
    // per character: three for "#12" and four for "abcd", which makes 2 + 7 = 9.
    EXPECT_EQ(changed.count(), 2 + 7);
    EXPECT_EQ(changed.last().at(0).toString(), "#12abcd");
}

TEST_F(Editors, APickedSwatchFadesItsRingsInAsTheLastOneFadesThemOut)
{
    ColorPresetRow row(QStringLiteral("#4f46e5"));
    row.show();
    SwatchCircle* first = row.swatches()[0];
    ASSERT_DOUBLE_EQ(first->ring(), 1.0) << "the picked colour shows its rings from the start";
    // The passes run there and back: the animated one moves from swatch 0 to 3, the reduced one
    // from 3 to 0. The second starts on the selection the first left, so swapping the two values
    // would click a swatch that is already picked.
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        SwatchCircle* from = row.swatches()[animated ? 0 : 3];
        SwatchCircle* to = row.swatches()[animated ? 3 : 0];
        QTest::mouseClick(to, Qt::LeftButton);
        ASSERT_TRUE(to->isSelected());
        // A fatal assertion inside the helper only returns from the helper. The wrapper makes this
        // test stop as well, so the second pass does not run on a broken state.
        ASSERT_NO_FATAL_FAILURE(test::expectPickMoves(from, to, &SwatchCircle::ring, animated));
    }
}

TEST_F(Editors, CategoryEditorCreatesWithTrimmedValues)
{
    std::vector<std::pair<QString, QString>> saved;
    // With no stored values the sheet opens for creating. The callback appends to a list, so a
    // second save from one click would show up as a second entry.
    CategoryEditorSheet sheet(std::nullopt, [&](const QString& n, const QString& c) { saved.emplace_back(n, c); });
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "新增分类");
    EXPECT_EQ(sheet.confirmButton()->text(), "创建");
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    EXPECT_EQ(sheet.deleteButton(), nullptr);
    EXPECT_EQ(sheet.colorRow()->hex(), "#4F46E5");
    EXPECT_TRUE(sheet.colorRow()->swatches()[0]->isSelected());
    EXPECT_EQ(sheet.size(), QSize(420, 500));

    test::typeText(sheet.nameField(), QStringLiteral(" \t "));
    EXPECT_FALSE(sheet.confirmButton()->isEnabled()) << "a blank name cannot be saved";
    // The blanks typed before stay in the field, so the name now has white space on both sides,
    // and the preview already shows it trimmed.
    test::typeText(sheet.nameField(), QStringLiteral("餐饮 "));
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    EXPECT_EQ(sheet.model().previewText(), "餐饮");

    // A broken colour shows the warning and blocks saving; clearing it hides the warning.
    sheet.colorRow()->field()->selectAll();
    test::typeText(sheet.colorRow()->field(), QStringLiteral("#12345"));
    EXPECT_TRUE(sheet.warningLabel()->isVisible());
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    sheet.colorRow()->field()->selectAll();
    QTest::keyClick(sheet.colorRow()->field(), Qt::Key_Backspace);
    EXPECT_FALSE(sheet.warningLabel()->isVisible());
    // An empty colour is treated differently from a broken one: there is no warning, but saving
    // stays blocked even though the name is good.
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    // The leading blank is deliberate. The sheet accepts the colour with it, and the saved value
    // checked below comes without it.
    test::typeText(sheet.colorRow()->field(), QStringLiteral(" #abcdef"));
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());

    QSignalSpy accepted(&sheet, &QDialog::accepted);
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].first, "餐饮");
    EXPECT_EQ(saved[0].second, "#abcdef");
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(Editors, CategoryEditorsPreviewChipCrossfadesToANewNameAndColour)
{
    // The chip has no accessor on the sheet, so it is found by object name; renaming that object
    // breaks this test.
    const auto chipOf = [](CategoryEditorSheet& sheet) { return sheet.findChild<QWidget*>(QStringLiteral("previewChip")); };
    // What the chip ends as: the one of a sheet opened on those values.
    CategoryEditorSheet named(CategoryEditorModel::Edit{QStringLiteral("餐饮"), QStringLiteral("#4F46E5")}, nullptr);
    // The steps below run one after the other on the same sheet, so the picked colour comes on top
    // of the typed name. This sheet needs both: the name from the first step and #EC4899, the
    // preset of swatch 3.
    CategoryEditorSheet coloured(CategoryEditorModel::Edit{QStringLiteral("餐饮"), QStringLiteral("#EC4899")}, nullptr);
    named.show();
    coloured.show();
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        CategoryEditorSheet sheet(std::nullopt, nullptr);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QWidget* chip = chipOf(sheet);
        auto* fade = chip->findChild<Crossfade*>();
        ASSERT_TRUE(fade);
        const struct {
            const char* name;
            std::function<void()> change;
            CategoryEditorSheet& ends;
        } steps[] = {
            {"a name typed", [&] { test::typeText(sheet.nameField(), QStringLiteral("餐饮")); }, named},
            {"a colour picked", [&] { QTest::mouseClick(sheet.colorRow()->swatches()[3], Qt::LeftButton); }, coloured},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            step.change();
            // With motion on, this grab is taken while the fade is still running. It can only
            // match the finished look if the old picture stays out of what the chip itself
            // renders.
            EXPECT_EQ(chip->grab().toImage(), chipOf(step.ends)->grab().toImage()) << "the new look at once, under the old one";
            // With reduced motion no fade may start at all: it is not running and holds no picture
            // right after the change.
            EXPECT_EQ(fade->running(), animated);
            EXPECT_EQ(fade->picture() != nullptr, animated) << "the old look laid over it";
            // Waits for both signs of the end, since a picture left behind would go on covering
            // the new look. It also lets the next step begin with no fade running.
            WAIT_TRUE(!fade->running() && fade->picture() == nullptr, 5000);
            EXPECT_EQ(chip->grab().toImage(), chipOf(step.ends)->grab().toImage());
        }
    }
}

TEST_F(Editors, CategoryEditorCancelCallsNothing)
{
    // Saving and deleting share one counter, so a call to either callback makes the final check
    // fail.
    int calls = 0;
    CategoryEditorSheet sheet(CategoryEditorModel::Edit{QStringLiteral("交通"), QStringLiteral("#0EA5E9")},
                              [&](const QString&, const QString&) { ++calls; }, [&] { ++calls; });
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "编辑分类");
    EXPECT_EQ(sheet.confirmButton()->text(), "保存");
    EXPECT_EQ(sheet.nameField()->text(), "交通");
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    // The same sheet is shown again, so the cancel button and Escape are both tried as ways out
    // and the single check at the end covers the two.
    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Escape); // Escape closes sheets
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(calls, 0);
}

TEST_F(Editors, CategoryEditorDeletesOnlyAfterConfirmation)
{
    int deletes = 0;
    int saves = 0;
    // "purple" is a colour name QColor understands, but the sheet does not take it: it wants hex
    // text and falls back to the first preset.
    CategoryEditorSheet sheet(CategoryEditorModel::Edit{QStringLiteral("娱乐"), QStringLiteral("purple")},
                              [&](const QString&, const QString&) { ++saves; }, [&] { ++deletes; });
    sheet.show();
    EXPECT_EQ(sheet.colorRow()->hex(), "#4F46E5") << "an unusable stored colour opens as the default";
    ASSERT_NE(sheet.deleteButton(), nullptr);

    test::typeText(sheet.nameField(), QStringLiteral("活动"));
    QTest::mouseClick(sheet.deleteButton(), Qt::LeftButton);
    // The click returns while the box is still open, so the alert must not run an event loop of
    // its own. If it blocked, the test could not reach this line to press a button in it.
    QMessageBox* box = sheet.deleteConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "确认删除");
    EXPECT_EQ(box->text(), "已有记录会保留分类引用，但该分类不再出现在列表中。");
    EXPECT_EQ(deletes, 0) << "nothing is deleted before the alert is confirmed";
    QTest::mouseClick(box->findChild<QPushButton*>("cancelDelete"), Qt::LeftButton);
    // The box goes away some time after the click. Waiting until the sheet reports none makes sure
    // that the box found after the second click is a new one.
    WAIT_EQ(sheet.deleteConfirmation(), nullptr, 2000);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.nameField()->text(), "娱乐活动") << "typed text stays";
    EXPECT_EQ(deletes, 0);

    QTest::mouseClick(sheet.deleteButton(), Qt::LeftButton);
    // Fetched again because the pointer from the first round belongs to a box that has been
    // dismissed.
    box = sheet.deleteConfirmation();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->findChild<QPushButton*>("confirmDelete"), Qt::LeftButton);
    WAIT_TRUE(!sheet.isVisible(), 2000);
    EXPECT_EQ(deletes, 1);
    // The name was edited before the delete, and confirming the delete closes the sheet without
    // saving that edit.
    EXPECT_EQ(saves, 0);
}

TEST_F(Editors, CategoryEditorShowsItsWholeFormOrScrollsToIt)
{
    CategoryEditorSheet sheet(CategoryEditorModel::Edit{QStringLiteral("交通"), QStringLiteral("#0EA5E9")},
                              [](const QString&, const QString&) {}, [] {});
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QPushButton* remove = sheet.deleteButton();
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(sheet.width(), 420);
    // The visible region leaves out whatever a parent clips away, so it equals the button's full
    // rectangle only when no edge is cut.
    EXPECT_EQ(remove->visibleRegion().boundingRect(), remove->rect()) << "\"删除此分类\" is not cut";
    for (const bool dark : {false, true})
        test::screenshot(&sheet, QStringLiteral("kit"),
                         QStringLiteral("CategoryEditorSheet-edit-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")),
                         test::ShotOptions{dark, 1.0, sheet.size()});

    // The colour warning makes the form taller: the button is still whole, or the form scrolls to it.
    sheet.colorRow()->field()->selectAll();
    test::typeText(sheet.colorRow()->field(), QStringLiteral("#12"));
    ASSERT_TRUE(sheet.warningLabel()->isVisible());
    // Showing the warning only asks for a new layout. The pending events have to run before the
    // button's visibility is measured, or the old geometry would be read.
    QApplication::processEvents();
    // Both outcomes are allowed because the space the form needs depends on fonts and style. What
    // may not happen is a button that is cut with no way to scroll to it.
    const bool whole = remove->visibleRegion().boundingRect() == remove->rect();
    auto* scroll = sheet.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    if (!whole) {
        ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "cut, and nothing to scroll";
        scroll->ensureWidgetVisible(remove);
        QApplication::processEvents();
        EXPECT_EQ(remove->visibleRegion().boundingRect(), remove->rect());
    }
}

TEST_F(Editors, HourMinutePickerWritesWithinItsBounds)
{
    // The 42 seconds are there to be dropped: picking an hour or a minute writes the time with
    // zero seconds, as in 09:05:42 becoming 23:05:00.
    const QDateTime start(QDate(2026, 3, 10), QTime(9, 5, 42), Qt::LocalTime);
    AdaptiveHMPicker picker(QStringLiteral("开始"), start);
    picker.show();
    ASSERT_EQ(picker.hourMenu()->count(), 24);
    ASSERT_EQ(picker.minuteMenu()->count(), 60);
    EXPECT_EQ(picker.hourMenu()->itemText(0), "00");
    EXPECT_EQ(picker.hourMenu()->itemText(23), "23");
    EXPECT_EQ(picker.minuteMenu()->itemText(59), "59");
    EXPECT_EQ(picker.hourMenu()->currentText(), "09");
    EXPECT_EQ(picker.minuteMenu()->currentText(), "05");
    EXPECT_EQ(picker.hourMenu()->width(), 64);

    QSignalSpy changed(&picker, &AdaptiveHMPicker::selectionChanged);
    picker.hourMenu()->setFocus();
    // Keyboard: End goes to the last hour and cannot pass it.
    QTest::keyClick(picker.hourMenu(), Qt::Key_End);
    QTest::keyClick(picker.hourMenu(), Qt::Key_Down);
    EXPECT_EQ(picker.selection(), QDateTime(QDate(2026, 3, 10), QTime(23, 5, 0), Qt::LocalTime));
    QTest::keyClick(picker.hourMenu(), Qt::Key_Home);
    QTest::keyClick(picker.hourMenu(), Qt::Key_Up);
    EXPECT_EQ(picker.selection(), QDateTime(QDate(2026, 3, 10), QTime(0, 5, 0), Qt::LocalTime));
    picker.minuteMenu()->setFocus();
    QTest::keyClick(picker.minuteMenu(), Qt::Key_End);
    EXPECT_EQ(picker.selection(), QDateTime(QDate(2026, 3, 10), QTime(0, 59, 0), Qt::LocalTime));
    EXPECT_EQ(picker.selection().date(), QDate(2026, 3, 10)) << "the day never changes";
    // End and Home on the hours and End on the minutes each move the value. Down at 23 and Up at
    // 00 neither wrap round nor report a change, so the count is three and not five.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(picker.findChild<QLabel*>("pickerLabel")->text(), "开始");
}

// Gives a test a temporary home and a fixed clock. GoogleTest builds a new fixture for each test,
// so files left by one are not seen by the next.
class ShareSheet : public test::KitTest {
protected:
    test::TempHome home;
    // The sheet names its file from this clock, down to the minute: 09:15:30 becomes 0915 and the
    // seconds are dropped.
    test::TestClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 15, 30), Qt::LocalTime)};
};

TEST_F(ShareSheet, WritesOnceAndCopiesThePath)
{
    int dismissed = 0;
    const QString csv = QStringLiteral("日期,金额\n2025-03-07,-12.50\n");
    CSVShareSheet sheet(csv, [&] { ++dismissed; }, nullptr, clock);
    QStringList revealed;
    sheet.setRevealer([&](const QString& path) { revealed << path; });
    // Writing happens in show(), not in the constructor, so a test can still set the revealer or
    // the folder between the two.
    EXPECT_FALSE(sheet.result()) << "nothing is written before the sheet shows";
    sheet.show();
    ASSERT_TRUE(sheet.result());
    ASSERT_FALSE(sheet.result()->error);
    const QString path = sheet.result()->path;
    EXPECT_EQ(QFileInfo(path).fileName(), "k-agent-finance-2025-03-07-0915.csv");
    EXPECT_EQ(sheet.findChild<QLabel*>("fileName")->text(), "k-agent-finance-2025-03-07-0915.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared as bytes: the file is the text in UTF-8 with its line ends untouched and no byte
    // order mark in front.
    EXPECT_EQ(file.readAll(), csv.toUtf8());
    file.close();

    // Showing again writes nothing: the file the user changed meanwhile stays as it is.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("edited");
    file.close();
    // Hiding is not dismissing. The callback's count is still expected to be 1 at the end, after
    // Return, so it must not run here.
    sheet.hide();
    sheet.show();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "edited");
    file.close();

    // Puts other text on the clipboard first, so the check cannot pass on something that was
    // already there.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    QTest::mouseClick(sheet.copyButton(), Qt::LeftButton);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Plain text is the only format offered, so a paste gives the path and not the file itself.
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(data->text(), path);

    QTest::mouseClick(sheet.revealButton(), Qt::LeftButton);
    EXPECT_EQ(revealed, QStringList{path});

    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(dismissed, 1);
}

TEST_F(ShareSheet, AFailedWriteSaysSo)
{
    CSVShareSheet sheet(QStringLiteral("a,b\n"), nullptr, nullptr, clock);
    // An ordinary file stands where a parent folder would be needed. No folder can be created
    // beneath a file, whatever the user's rights, so the write fails reliably.
    QFile blocker(home.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Has to come before show(), which is when the sheet writes.
    sheet.setFolder(blocker.fileName() + QStringLiteral("/exports"));
    sheet.show();
    ASSERT_TRUE(sheet.result());
    // A failed write still leaves a result, one that carries an error. An empty result means only
    // that nothing has been tried yet.
    EXPECT_TRUE(sheet.result()->error);
    EXPECT_EQ(sheet.findChild<QLabel*>("headline")->text(), "CSV 导出失败");
    EXPECT_FALSE(sheet.copyButton()->isVisible()) << "no path of a file that is not there";
    EXPECT_FALSE(sheet.revealButton()->isVisible());
    EXPECT_TRUE(sheet.doneButton()->isVisible());
}

TEST_F(Editors, Screenshots)
{
    {
        CategoryEditorSheet create(std::nullopt, nullptr);
        test::kitScreenshots(&create, QStringLiteral("CategoryEditorSheet-create"), QSize(420, 500));
        CategoryEditorSheet edit(CategoryEditorModel::Edit{QStringLiteral("餐饮 🍜"), QStringLiteral("#F59E0B")}, nullptr,
                                 [] {});
        // Five digits plus the typed Z give the right length of six, but Z is not a hex digit, so
        // the picture shows the sheet with an invalid colour.
        edit.colorRow()->setHex(QStringLiteral("#F59E0"));
        test::typeText(edit.colorRow()->field(), QStringLiteral("Z"));
        test::kitScreenshots(&edit, QStringLiteral("CategoryEditorSheet-edit-invalid"), QSize(420, 500));
    }
    {
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        layout->addWidget(new AdaptiveHMPicker(QStringLiteral("开始时间"), QDateTime(QDate(2026, 3, 10), QTime(9, 5))));
        layout->addWidget(new AdaptiveHMPicker(std::nullopt, QDateTime(QDate(2026, 3, 10), QTime(18, 45))));
        layout->addWidget(new ColorPresetRow(QStringLiteral("#10B981")));
        test::kitScreenshots(&panel, QStringLiteral("PickerAndColorRow"), QSize(360, 260));
    }
    {
        // This test uses the other fixture, so it makes its own home and clock. They are declared
        // before the sheet and so outlive it.
        test::TempHome home;
        test::TestClock clock(QDateTime(QDate(2025, 3, 7), QTime(9, 15), Qt::LocalTime));
        CSVShareSheet sheet(QStringLiteral("日期,金额\n"), nullptr, nullptr, clock);
        // Shown before the pictures are taken because showing is what writes the file and produces
        // the result the sheet displays.
        sheet.show();
        test::kitScreenshots(&sheet, QStringLiteral("CSVShareSheet"));
    }
}

} // namespace
} // namespace kovalt
