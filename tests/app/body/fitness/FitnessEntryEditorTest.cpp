// SPDX-License-Identifier: MIT
// The workout form as a user meets it: chips and the custom field, the alert that keeps the form,
// what "保存" and "取消" hand to the caller, and the form filled for an edit.
#include "app/body/BodyPalette.h"
#include "app/body/fitness/FitnessEntryEditor.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/support/Wait.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Works the real form widget with clicks and typed text and checks what it shows and which signals
// it emits. The fixture holds one editor per test, built and shown by open, and its destructor
// closes a pending alert before the editor is destroyed. A save ends in the saved signal with a
// request, in an alert, or in a message under the field with the button disabled. After a save the
// form stays visible, as closing it is up to whoever receives the signal.
const QDate kToday(2026, 3, 4);

class FitnessEntryEditorShown : public ::testing::Test {
protected:
    ~FitnessEntryEditorShown() override
    {
        // A test that stops at a fatal check can leave an alert open. It is closed while the
        // editor still exists, since alert() is reached through it.
        if (editor && editor->alert())
            editor->alert()->close();
        editor.reset();
        // The theme object is shared between tests, so the override is set to light for whichever
        // test comes next.
        Theme::shared().setOverride(Appearance::Light);
    }
    // Without an entry the form is a new one, with an entry it is an edit. The returned reference
    // lasts until the fixture ends or open is called again, because a second call replaces the
    // editor and destroys the first.
    FitnessEntryEditor& open(std::optional<FitnessEntry> entry = std::nullopt)
    {
        editor = std::make_unique<FitnessEntryEditor>(kToday, std::move(entry));
        editor->show();
        return *editor;
    }
    void shots(QWidget* widget, const QString& name)
    {
        for (const bool dark : {false, true})
            screenshot(widget, QStringLiteral("body"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, widget->size()});
        // Light is set explicitly once the dark picture is done, so later checks, such as those on
        // chip colours, run in a known appearance.
        Theme::shared().setOverride(Appearance::Light);
    }

    // Null until open is called, which the destructor allows for.
    std::unique_ptr<FitnessEntryEditor> editor;
};

TEST_F(FitnessEntryEditorShown, ChipsSelectOneTypeAndTheCustomFieldFollows)
{
    FitnessEntryEditor& e = open();
    EXPECT_EQ(e.windowTitle(), QStringLiteral("记录训练"));
    ASSERT_EQ(e.chips().size(), 8u);
    // The custom chip comes last after seven quick ones, so the tests reach it with chips().back()
    // and the quick ones by index.
    EXPECT_EQ(e.chips().back()->text(), QStringLiteral("自定义"));
    EXPECT_FALSE(e.customField()->isVisible());
    for (FitnessTypeChip* chip : e.chips())
        EXPECT_FALSE(chip->isSelected());
    EXPECT_EQ(e.chips()[0]->contentColor(), QColor(0x4B, 0x55, 0x63)) << "gray600 on an unselected quick chip";
    EXPECT_EQ(e.intensityPicker()->selectedIndex(), 1) << "中等";
    shots(&e, QStringLiteral("FitnessEntryEditor-new"));

    QTest::mouseClick(e.chips()[1], Qt::LeftButton);
    EXPECT_TRUE(e.chips()[1]->isSelected());
    EXPECT_EQ(e.chips()[1]->contentColor(), BodyPalette::exercise()());
    QTest::mouseClick(e.chips().back(), Qt::LeftButton);
    EXPECT_FALSE(e.chips()[1]->isSelected()) << "no quick chip stays selected";
    EXPECT_TRUE(e.chips().back()->isSelected());
    EXPECT_TRUE(e.customField()->isVisible());
    EXPECT_EQ(e.customField()->placeholderText(), QStringLiteral("输入训练名称（如：爬山、普拉提）"));
    // The text goes in through insert because QTest::keyClicks builds its key events from Latin-1
    // characters.
    e.customField()->insert(QStringLiteral("  爬山  "));
    QTest::mouseClick(e.chips()[4], Qt::LeftButton);
    EXPECT_FALSE(e.customField()->isVisible());
    QTest::mouseClick(e.chips().back(), Qt::LeftButton);
    EXPECT_EQ(e.customField()->text(), QStringLiteral("  爬山  ")) << "the custom text is kept";

    // A spy records only what is emitted after it is made, so it has to exist before the first
    // press on save.
    QSignalSpy saved(&e, &FitnessEntryEditor::saved);
    QTest::keyClicks(e.durationField(), QStringLiteral("45"));
    // The enum value serves as the picker's index, so the order of WorkoutIntensity and the order
    // of the segments must stay the same.
    e.intensityPicker()->setSelection(int(WorkoutIntensity::High));
    QTest::mouseClick(e.saveButton(), Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1);
    const auto request = saved.at(0).at(0).value<CreateFitnessRequest>();
    // The field still shows the blanks around the text; they are trimmed only in the request.
    EXPECT_EQ(request.workout_type, QStringLiteral("爬山"));
    EXPECT_EQ(request.duration_min, 45);
    EXPECT_EQ(request.intensity, QStringLiteral("high"));
    EXPECT_EQ(request.date, QStringLiteral("2026-03-04"));
    EXPECT_TRUE(e.isVisible()) << "the caller closes the form";
    QTest::mouseClick(e.saveButton(), Qt::LeftButton);
    EXPECT_EQ(saved.count(), 2) << "every passing press saves again";
}

TEST_F(FitnessEntryEditorShown, AFailedCheckAlertsAndKeepsEveryField)
{
    FitnessEntryEditor& e = open();
    QSignalSpy saved(&e, &FitnessEntryEditor::saved);
    QTest::keyClicks(e.durationField(), QStringLiteral("45"));
    e.notesField()->insert(QStringLiteral("晨练"));
    QTest::mouseClick(e.saveButton(), Qt::LeftButton);
    // alert() is null while no alert is up, so the pointer is tested before isVisible is asked.
    WAIT_TRUE(e.alert() && e.alert()->isVisible(), 5000);
    EXPECT_EQ(e.alert()->text(), QStringLiteral("请填写训练类型和时长")) << "no chip was pressed";
    ASSERT_EQ(e.alert()->buttons().size(), 1);
    EXPECT_EQ(e.alert()->buttons()[0]->text(), QStringLiteral("好"));
    EXPECT_EQ(saved.count(), 0);
    shots(e.alert(), QStringLiteral("FitnessEntryEditor-alert"));
    e.alert()->buttons()[0]->click();
    WAIT_TRUE(!e.alert(), 5000);
    EXPECT_EQ(e.durationField()->text(), QStringLiteral("45"));
    EXPECT_EQ(e.notesField()->text(), QStringLiteral("晨练"));

    // With a type picked, the duration is now the only thing that can fail. These three texts get
    // the alert, whereas numbers below zero or not finite are refused under the field instead.
    QTest::mouseClick(e.chips()[0], Qt::LeftButton);
    for (const char* bad : {"0", "0x10", "45,5"}) {
        e.durationField()->setText(QString::fromLatin1(bad));
        QTest::mouseClick(e.saveButton(), Qt::LeftButton);
        WAIT_TRUE(e.alert(), 5000);
        EXPECT_EQ(saved.count(), 0) << bad;
        EXPECT_EQ(e.durationField()->text(), QString::fromLatin1(bad)) << bad << ": the form is kept";
        e.alert()->close();
        // The old alert must be gone before the next pass, or the wait for a new one would be met
        // at once by the one still open.
        WAIT_TRUE(!e.alert(), 5000);
    }

    QSignalSpy cancelled(&e, &FitnessEntryEditor::cancelled);
    QTest::mouseClick(e.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(FitnessEntryEditorShown, ANumberBelowZeroOrNotFiniteIsRefusedInPlace)
{
    using Field = FitnessEntryEditorModel::NumberField;
    FitnessEntryEditor& e = open();
    QSignalSpy saved(&e, &FitnessEntryEditor::saved);
    QTest::mouseClick(e.chips()[0], Qt::LeftButton);
    const struct {
        Field field;
        QLineEdit* edit;
        const char* good;
    } fields[] = {{Field::Duration, e.durationField(), "45"},
                  {Field::Calories, e.caloriesField(), "300"},
                  {Field::Distance, e.distanceField(), "5"}};
    // Each field first gets a passing value, so the save button depends only on the field being
    // changed in the loop.
    for (const auto& f : fields)
        f.edit->setText(QString::fromLatin1(f.good));
    for (const auto& f : fields) {
        EXPECT_TRUE(e.message(f.field)->isHidden());
        for (const char* bad : {"-50", "nan", "1e400"}) {
            f.edit->setText(QString::fromLatin1(bad));
            EXPECT_FALSE(e.saveButton()->isEnabled()) << bad;
            EXPECT_FALSE(e.message(f.field)->isHidden()) << bad;
            EXPECT_EQ(e.message(f.field)->text(), QStringLiteral("请输入有效数字"));
            // A disabled button takes no clicks, so trySave is called directly to show that this
            // path neither emits nor alerts.
            e.trySave();
            EXPECT_FALSE(e.alert()) << bad << ": the message says why, no alert";
            EXPECT_EQ(saved.count(), 0) << bad;
            EXPECT_EQ(f.edit->text(), QString::fromLatin1(bad)) << "the form is kept";
        }
        // Taken on the last field only, while it still holds the refused "1e400".
        if (f.field == Field::Distance)
            shots(&e, QStringLiteral("FitnessEntryEditor-refused"));
        // Putting the good value back must clear the message and enable the button at once; it
        // also gives the next field a passing form to start from.
        f.edit->setText(QString::fromLatin1(f.good));
        EXPECT_TRUE(e.message(f.field)->isHidden());
        EXPECT_TRUE(e.saveButton()->isEnabled());
    }
    QTest::mouseClick(e.saveButton(), Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].value<CreateFitnessRequest>().distance_km, 5);
}

// 分钟, kcal and km are units of different widths: the three fields still start in one column.
TEST_F(FitnessEntryEditorShown, TheNumberFieldsLineUp)
{
    FitnessEntryEditor& e = open();
    for (const int width : {480, 720}) {
        SCOPED_TRACE(width);
        e.resize(width, 640);
        // Resizing alone may leave child positions stale until the layouts have run, so they are
        // settled before anything is measured.
        settleLayouts();
        // Positions are mapped to the form because x() is relative to a field's own parent, and
        // fields in different parents could not be compared by it.
        const auto left = [&e](QLineEdit* field) { return field->mapTo(&e, QPoint()).x(); };
        EXPECT_EQ(left(e.caloriesField()), left(e.durationField()));
        EXPECT_EQ(left(e.distanceField()), left(e.durationField()));
        EXPECT_EQ(e.caloriesField()->width(), e.durationField()->width());
        EXPECT_EQ(e.distanceField()->width(), e.durationField()->width());
    }
}

TEST_F(FitnessEntryEditorShown, AnEditOpensWithTheStoredValues)
{
    FitnessEntry entry;
    entry.id = 3;
    entry.date = QStringLiteral("2026-02-20");
    entry.workout_type = QStringLiteral("Running");
    // The fraction is there to show the cut: the field opens with "45", while the distance of 8.4
    // keeps its decimal.
    entry.duration_min = 45.9;
    entry.calories_kcal = 1200;
    entry.distance_km = 8.4;
    entry.intensity = QStringLiteral("low");
    entry.notes = QStringLiteral("河边");
    entry.source = QStringLiteral("manual");
    entry.created_at = QStringLiteral("2026-02-20T07:00:00Z");
    FitnessEntryEditor& e = open(entry);
    EXPECT_EQ(e.windowTitle(), QStringLiteral("编辑训练"));
    EXPECT_TRUE(e.chips().back()->isSelected()) << "a type that is no quick label opens custom";
    EXPECT_EQ(e.customField()->text(), QStringLiteral("Running"));
    EXPECT_EQ(e.durationField()->text(), QStringLiteral("45"));
    EXPECT_EQ(e.caloriesField()->text(), QStringLiteral("1200"));
    EXPECT_EQ(e.distanceField()->text(), QStringLiteral("8.4"));
    EXPECT_EQ(e.intensityPicker()->selectedIndex(), 0);
    EXPECT_EQ(e.dateField()->date(), QDate(2026, 2, 20));
    EXPECT_EQ(e.notesField()->text(), QStringLiteral("河边"));
    shots(&e, QStringLiteral("FitnessEntryEditor-edit"));
}

} // namespace
} // namespace kovalt::test
