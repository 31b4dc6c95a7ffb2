// SPDX-License-Identifier: MIT
// The diet entry editor as a person uses it: against the stand-in started in this process for
// the estimate, a new entry, a change and the ways out that send nothing; against a scripted
// server for an estimate that runs and one that fails. The clock is Melbourne's, 08:00 on
// Friday 14 March 2025.
#include "app/body/diet/DietEditorParts.h"
#include "app/body/diet/DietEntryEditor.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "core/body/BodyStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/PickMotion.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QTimeZone>

namespace kovalt {
namespace {

using Field = DietEntryEditorModel::NumberField;
using test::typeText;

// Same date the test clocks are set to, so an entry added for it falls on the clock's own day.
const QString kDay = QStringLiteral("2025-03-14");

// Both the test clocks and the editors' screen context use this zone, so 08:00 or 12:30 on the
// clock is also the hour the editor sees when it picks a meal.
QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

// isVisibleTo(root) tells whether the widget would be visible if root were, so a hidden parent
// between the two counts as hidden while the state of root itself does not matter. A null widget
// counts as not shown.
bool shown(QWidget* widget, QWidget* root)
{
    return widget && widget->isVisibleTo(root);
}

//! Replaces a field's text as typing would.
void retype(QLineEdit* field, const QString& text)
{
    // The old text is selected whole and removed with one Backspace, then the new text is typed
    // key by key. With an empty text the field simply ends up empty, which is how the tests clear
    // one.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

//! The shots of one state in both appearances, at the size the sheet is looked at.
void shots(DietEntryEditor& editor, const QString& state)
{
    // Light comes first, then dark, so the state "add" gives "DietEntryEditor-add-light" and
    // "DietEntryEditor-add-dark".
    for (const bool dark : {false, true})
        test::screenshot(&editor, QStringLiteral("body"),
                         QStringLiteral("DietEntryEditor-") + state +
                             (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                         {dark, 1.0, QSize(DietEntryEditor::kWidth, 760)});
    // Puts the appearance back to light, so the rest of the calling test does not go on in dark.
    Theme::shared().setOverride(Appearance::Light);
}

} // namespace

namespace standin::test {
namespace {

class DietEntryEditorStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the store built below takes the client from it.
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
        clock.set(QDateTime(QDate(2025, 3, 14), QTime(8, 0), melbourne()));
        // The store gets plain pointers to the client and the clock, so both have to outlive it.
        store = std::make_unique<BodyStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
    }
    void TearDown() override
    {
        // The order matters here. The editor goes first because it was built on the store; the
        // wait then lets running requests finish while the store still exists; the store goes
        // next, and the base comes last because the store points at its client.
        editor.reset();
        Theme::shared().setOverride(Appearance::Light);
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return client->requestsInFlight() == 0; }));
        store.reset();
        StandinClientFixture::TearDown();
    }
    DietEntryEditor& open(DietEditorMode mode)
    {
        // The new editor is built before the assignment destroys the previous one, so a reference
        // from an earlier open() is dangling after this line. Tests that loop take a fresh
        // reference on each pass.
        editor = std::make_unique<DietEntryEditor>(*store, std::move(mode), BodyScreenContext{&clock, melbourne()});
        editor->show();
        return *editor;
    }
    // Asks the backend and not the store, so an entry that is merely shown in the loaded day is
    // not counted.
    std::size_t entriesOf(const QString& day) { return count("/body/diet?date=" + day.toStdString(), owner); }

    kovalt::test::TestClock clock;
    std::unique_ptr<BodyStore> store;
    std::unique_ptr<DietEntryEditor> editor;
};

TEST_F(DietEntryEditorStandin, ANewEntryFollowsTheMealChips)
{
    // Built by hand because open() shows the editor at once, and the next check needs the state
    // before that.
    editor =
        std::make_unique<DietEntryEditor>(*store, DietEditorMode::add(kDay), BodyScreenContext{&clock, melbourne()});
    // The meal is Lunch until the sheet is shown. Showing it picks the meal for the clock's hour,
    // which at 08:00 is breakfast, as the subtitle below confirms.
    EXPECT_EQ(editor->model().selectedMeal(), Meal::Lunch) << "before the sheet shows";
    editor->show();
    DietEntryEditor& e = *editor;
    EXPECT_EQ(e.windowModality(), Qt::WindowModal);
    EXPECT_EQ(e.width(), 620);
    EXPECT_GE(e.height(), 560);
    EXPECT_EQ(e.minimumHeight(), 560);
    EXPECT_EQ(e.titleLabel()->text(), QStringLiteral("添加食物"));
    EXPECT_EQ(e.subtitleLabel()->text(), QStringLiteral("2025-03-14 · 早餐"));
    EXPECT_EQ(e.closeButton()->accessibleName(), QStringLiteral("关闭"));

    // The four chips in meal order, side by side in one row.
    const std::array<Meal, 4> meals{Meal::Breakfast, Meal::Lunch, Meal::Dinner, Meal::Snack};
    const QStringList names{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"),
                            QStringLiteral("加餐")};
    // An equal y with a strictly growing x is what proves one row in meal order. The first chip
    // has no left neighbour, so the x check starts at the second.
    for (std::size_t i = 0; i < meals.size(); ++i) {
        QAbstractButton* chip = e.mealChip(meals[i]);
        ASSERT_TRUE(shown(chip, &e));
        EXPECT_EQ(chip->text(), names[int(i)]);
        EXPECT_EQ(chip->isChecked(), meals[i] == Meal::Breakfast) << names[int(i)].toStdString();
        EXPECT_GE(chip->width(), 118);
        EXPECT_EQ(chip->y(), e.mealChip(Meal::Breakfast)->y()) << names[int(i)].toStdString();
        if (i > 0) {
            EXPECT_GT(chip->x(), e.mealChip(meals[i - 1])->x());
        }
    }

    shots(e, QStringLiteral("add"));

    QTest::mouseClick(e.mealChip(Meal::Dinner), Qt::LeftButton);
    EXPECT_EQ(e.subtitleLabel()->text(), QStringLiteral("2025-03-14 · 晚餐"));
    // A second press on a checked button would uncheck it if the chips toggled freely, leaving no
    // meal selected.
    QTest::mouseClick(e.mealChip(Meal::Dinner), Qt::LeftButton);
    EXPECT_TRUE(e.mealChip(Meal::Dinner)->isChecked()) << "pressing the selected chip keeps it";
    EXPECT_FALSE(e.mealChip(Meal::Breakfast)->isChecked());
    EXPECT_EQ(e.model().selectedMeal(), Meal::Dinner);

    // Before anything is typed: the hint and "手动填写", no estimate, no inputs.
    EXPECT_TRUE(shown(e.hintLabel(), &e));
    EXPECT_EQ(e.hintLabel()->text(), QStringLiteral("先用 AI 估算填一版，或者手动输入热量和宏量。"));
    EXPECT_TRUE(shown(e.manualButton(), &e));
    // The estimate button depends on the name, which is still empty here.
    EXPECT_FALSE(shown(e.estimateButton(), &e));
    EXPECT_FALSE(shown(e.inputGrid(), &e));
    EXPECT_FALSE(e.saveButton()->isEnabled());
}

TEST_F(DietEntryEditorStandin, APickedMealTakesItsTintAndTheInputsUnfoldOrBothAtOnceUnderReducedMotion)
{
    // While a widget folds or unfolds, its maximum height is limited or it carries a graphics
    // effect. QWIDGETSIZE_MAX is Qt's value for no limit, so at rest means both have been undone.
    const auto atRest = [](QWidget* w) { return w->maximumHeight() == QWIDGETSIZE_MAX && w->graphicsEffect() == nullptr; };
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        // Set before the editor opens, so the whole life of that editor runs under one motion
        // setting.
        Motion::shared().setOverride(animated);
        DietEntryEditor& e = open(DietEditorMode::add(kDay));
        // mealChip() hands out a QAbstractButton, while picked(), the strength of the tint,
        // belongs to MealChip. The static_cast is not checked at run time, so it relies on the
        // chips really being of that type.
        auto* breakfast = static_cast<dieteditor::MealChip*>(e.mealChip(Meal::Breakfast));
        auto* dinner = static_cast<dieteditor::MealChip*>(e.mealChip(Meal::Dinner));
        // The meal chosen on opening has its full tint straight away, with no animation towards
        // it.
        ASSERT_DOUBLE_EQ(breakfast->picked(), 1.0);
        QTest::mouseClick(dinner, Qt::LeftButton);
        // A fatal failure inside a helper ends just the helper. This wrapper makes it end the test
        // too.
        ASSERT_NO_FATAL_FAILURE(kovalt::test::expectPickMoves(breakfast, dinner, &dieteditor::MealChip::picked, animated));

        QTest::mouseClick(e.manualButton(), Qt::LeftButton);
        QWidget* grid = e.inputGrid();
        EXPECT_TRUE(shown(grid, &e));
        // Read straight after the click, with no event loop in between: an animated grid must
        // still be on its way, and one under reduced motion must already be at rest.
        EXPECT_EQ(!atRest(grid), animated) << "unfolding";
        EXPECT_EQ(shown(e.hintLabel(), &e), animated) << "the hint folds away, or goes at once";
        // The hint has to be hidden and also freed of its height limit and effect; being hidden
        // alone would not show that the fold had cleaned up after itself.
        WAIT_TRUE(atRest(grid) && atRest(e.hintLabel()) && !shown(e.hintLabel(), &e), 5000);
        EXPECT_TRUE(shown(grid, &e));
        editor.reset();
    }
}

TEST_F(DietEntryEditorStandin, TheEstimateFillsTheFormAndASaveShowsTheEntryAtOnce)
{
    // The day has to be loaded first, because the entry that appears at once on saving is looked
    // for in this loaded list.
    run(store->loadDiet(kDay));
    ASSERT_TRUE(store->diet());
    const std::size_t before = store->diet()->entries.size();
    DietEntryEditor& e = open(DietEditorMode::add(kDay));

    e.nameField()->setFocus();
    typeText(e.nameField(), QStringLiteral(" \t"));
    EXPECT_FALSE(shown(e.estimateButton(), &e)) << "a name of blanks brings no estimate";
    // Typed behind the blanks already in the field and ending in one of its own. The saved
    // food_name checked below has neither, so the name is trimmed at both ends.
    typeText(e.nameField(), QStringLiteral("牛肉面 "));
    typeText(e.quantityField(), QStringLiteral("一碗"));
    ASSERT_TRUE(shown(e.estimateButton(), &e));
    EXPECT_EQ(e.estimateButton()->text(), QStringLiteral("AI 估算"));

    // Typed values first: the estimate replaces every one of them.
    QTest::mouseClick(e.manualButton(), Qt::LeftButton);
    ASSERT_TRUE(shown(e.inputGrid(), &e));
    EXPECT_FALSE(shown(e.hintLabel(), &e));
    EXPECT_FALSE(shown(e.manualButton(), &e));
    retype(e.numberField(Field::Calories), QStringLiteral("500"));
    retype(e.numberField(Field::Protein), QStringLiteral("30"));
    retype(e.numberField(Field::Carb), QStringLiteral("40"));
    retype(e.numberField(Field::Fat), QStringLiteral("10"));

    const Reply answer = post("/body/diet/estimate", Json{{"food_name", "牛肉面"}, {"quantity_desc", "一碗"}}, owner);
    ASSERT_EQ(answer.status, 200) << answer.text;
    const Json expected = answer.json();
    QTest::mouseClick(e.estimateButton(), Qt::LeftButton);
    WAIT_TRUE(!e.model().isEstimating(), 10000);
    for (const auto& [field, key] :
         {std::pair{Field::Calories, "calories_kcal"}, std::pair{Field::Protein, "protein_g"},
          std::pair{Field::Carb, "carb_g"}, std::pair{Field::Fat, "fat_g"}}) {
        ASSERT_TRUE(expected.contains(key)) << key;
        // Texts are compared, not numbers, since the field may show a rounded value; the expected
        // number goes through formatDouble for that reason.
        EXPECT_EQ(e.numberField(field)->text(), dieteditor::formatDouble(expected[key].get<double>())) << key;
    }
    EXPECT_FALSE(shown(e.estimateWarning(), &e));
    ASSERT_TRUE(e.saveButton()->isEnabled());

    QTest::mouseClick(e.saveButton(), Qt::LeftButton);
    // Saving closes the sheet but does not destroy it, as the fixture owns it. That is why its
    // result and its model can still be read below.
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.result(), QDialog::Accepted);
    // The loaded day shows the entry before the backend has answered.
    ASSERT_EQ(store->diet()->entries.size(), before + 1);
    // A copy, because the list in the store changes when the backend's answer replaces the
    // placeholder.
    const DietEntry placeholder = store->diet()->entries.back();
    // A negative id marks an entry the backend has not confirmed yet. The wait below ends when the
    // last entry carries a positive one.
    EXPECT_LT(placeholder.id, 0);
    EXPECT_EQ(placeholder.food_name, QStringLiteral("牛肉面"));
    EXPECT_EQ(placeholder.quantity_desc, QStringLiteral("一碗"));
    EXPECT_EQ(placeholder.meal, QStringLiteral("breakfast"));
    // An entry whose numbers came from an estimate is still saved as "manual".
    EXPECT_EQ(placeholder.source, QStringLiteral("manual"));
    WAIT_TRUE(store->diet()->entries.back().id > 0, 10000);

    const Reply day = get("/body/diet?date=2025-03-14", owner);
    const Json stored = day.json()["entries"].back();
    EXPECT_EQ(stored["food_name"], "牛肉面");
    EXPECT_EQ(stored["source"], "manual");
    EXPECT_EQ(stored["calories_kcal"].get<double>(), expected["calories_kcal"].get<double>());
    // What the field showed is what was sent.
    EXPECT_EQ(stored["protein_g"].get<double>(), e.model().text(Field::Protein).toDouble());
}

TEST_F(DietEntryEditorStandin, EveryWayOutAfterAnEstimateSendsNothing)
{
    // Pairs a way of leaving with the name that is printed when a check for it fails.
    struct Case {
        const char* name;
        std::function<void(DietEntryEditor&)> leave;
    };
    const Case cases[] = {
        {"取消", [](DietEntryEditor& e) { QTest::mouseClick(e.cancelButton(), Qt::LeftButton); }},
        {"关闭", [](DietEntryEditor& e) { QTest::mouseClick(e.closeButton(), Qt::LeftButton); }},
        {"Escape", [](DietEntryEditor& e) { QTest::keyClick(e.nameField(), Qt::Key_Escape); }},
    };
    // Taken from the backend before any sheet opens, to be compared with the count after all three
    // have been left.
    const std::size_t before = entriesOf(kDay);
    for (const Case& c : cases) {
        DietEntryEditor& e = open(DietEditorMode::add(kDay));
        e.nameField()->setFocus();
        typeText(e.nameField(), QStringLiteral("米饭"));
        QTest::mouseClick(e.estimateButton(), Qt::LeftButton);
        WAIT_TRUE(!e.model().isEstimating(), 10000);
        // The estimate has filled the form and saving is possible, so each way out leaves behind
        // something that could have been sent.
        ASSERT_FALSE(e.numberField(Field::Calories)->text().isEmpty()) << c.name;
        ASSERT_TRUE(e.saveButton()->isEnabled()) << c.name;
        // Return in a field saves nothing.
        QTest::keyClick(e.nameField(), Qt::Key_Return);
        ASSERT_TRUE(e.isVisible()) << c.name;
        c.leave(e);
        EXPECT_FALSE(e.isVisible()) << c.name;
        EXPECT_EQ(e.result(), QDialog::Rejected) << c.name;
    }
    // A write still under way would be missing from the count, so the requests have to finish
    // before the backend is asked.
    EXPECT_TRUE(kovalt::test::waitUntil([this] { return client->requestsInFlight() == 0; }));
    EXPECT_EQ(entriesOf(kDay), before);
}

TEST_F(DietEntryEditorStandin, AChangeKeepsItsDayAndTakesTheNewMeal)
{
    // Created directly on the backend, on a day other than the clock's and without carb or fat, so
    // the test can tell the entry's own date and its missing values from defaults.
    const Reply added = post("/body/diet",
                             Json{{"date", "2025-03-12"}, {"meal", "lunch"}, {"food_name", "鸡胸肉沙拉"},
                                  {"calories_kcal", 520}, {"protein_g", 12.5}, {"source", "manual"}},
                             owner);
    ASSERT_EQ(added.status, 200) << added.text;
    const std::int64_t id = added.json()["id"].get<std::int64_t>();
    run(store->loadDiet(QStringLiteral("2025-03-12")));
    // Searches by id on every call, because saving changes the store's list. It returns a copy, or
    // nullopt when the entry is not in the loaded day.
    const auto loaded = [&]() -> std::optional<DietEntry> {
        for (const DietEntry& entry : store->diet()->entries)
            if (entry.id == id)
                return entry;
        return std::nullopt;
    };
    ASSERT_TRUE(loaded());

    DietEntryEditor& e = open(DietEditorMode::edit(*loaded()));
    EXPECT_EQ(e.titleLabel()->text(), QStringLiteral("编辑食物"));
    // Day and meal come from the entry: at 08:00 on the 14th the clock would have given breakfast
    // and another date.
    EXPECT_EQ(e.subtitleLabel()->text(), QStringLiteral("2025-03-12 · 午餐"));
    EXPECT_EQ(e.nameField()->text(), QStringLiteral("鸡胸肉沙拉"));
    EXPECT_EQ(e.numberField(Field::Calories)->text(), QStringLiteral("520"));
    EXPECT_EQ(e.numberField(Field::Protein)->text(), QStringLiteral("12.5"));
    // A value the entry does not have shows as an empty field, not as 0.
    EXPECT_EQ(e.numberField(Field::Carb)->text(), QString());
    EXPECT_EQ(e.numberField(Field::Fat)->text(), QString());
    EXPECT_TRUE(shown(e.inputGrid(), &e)) << "the inputs are open from the start";
    EXPECT_FALSE(shown(e.hintLabel(), &e));
    EXPECT_TRUE(e.mealChip(Meal::Lunch)->isChecked());
    shots(e, QStringLiteral("edit"));

    QTest::mouseClick(e.mealChip(Meal::Dinner), Qt::LeftButton);
    // The blanks around the name are there to be trimmed; the stored name checked below has none,
    // while its full-width brackets are kept.
    retype(e.nameField(), QStringLiteral(" 鸡胸肉沙拉（大） "));
    retype(e.numberField(Field::Calories), QStringLiteral("640"));
    // Read before the save, so that the wait below measures just the changes the save brings
    // about.
    const std::int64_t version = store->directBodyChangeVersion();
    QTest::mouseClick(e.saveButton(), Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
    // Shown at once in the loaded day, then written.
    ASSERT_TRUE(loaded());
    EXPECT_EQ(loaded()->meal, QStringLiteral("dinner"));
    EXPECT_EQ(loaded()->calories_kcal, 640);
    // Asks for two steps beyond the version read before the save. A single change, such as the one
    // shown at once in the loaded day, is not enough to end the wait.
    WAIT_TRUE(store->directBodyChangeVersion() >= version + 2, 10000);

    const Json day = get("/body/diet?date=2025-03-12", owner).json();
    // Without this flag the test would pass when the entry is missing from the day, since the loop
    // would then check nothing.
    bool found = false;
    for (const Json& entry : day["entries"]) {
        if (entry["id"] != id)
            continue;
        found = true;
        EXPECT_EQ(entry["meal"], "dinner");
        EXPECT_EQ(entry["food_name"], "鸡胸肉沙拉（大）");
        EXPECT_EQ(entry["calories_kcal"].get<double>(), 640);
        EXPECT_EQ(entry["date"], "2025-03-12");
        EXPECT_EQ(entry["source"], "manual");
    }
    EXPECT_TRUE(found);
}

TEST_F(DietEntryEditorStandin, TextThatIsNoNumberIsRefusedInPlaceWithEveryFieldKept)
{
    DietEntryEditor& e = open(DietEditorMode::add(kDay));
    e.nameField()->setFocus();
    typeText(e.nameField(), QStringLiteral("酸奶"));
    QTest::mouseClick(e.manualButton(), Qt::LeftButton);
    // With a name and valid calories the form can be saved, so in the loop below the macro under
    // test alone decides the state of the save button.
    retype(e.numberField(Field::Calories), QStringLiteral("120"));
    ASSERT_TRUE(e.saveButton()->isEnabled());
    for (const Field macro : {Field::Protein, Field::Carb, Field::Fat}) {
        // Covers letters, a decimal comma, full-width digits, a unit after the number, infinity
        // and a negative number. Each must disable saving and show the refusal under its own
        // field.
        for (const QString& text : {QStringLiteral("abc"), QStringLiteral("12,5"), QStringLiteral("１２"),
                                    QStringLiteral("12g"), QStringLiteral("inf"), QStringLiteral("-3")}) {
            retype(e.numberField(macro), text);
            EXPECT_FALSE(e.saveButton()->isEnabled()) << text.toStdString();
            EXPECT_TRUE(shown(e.refusalLabel(macro), &e)) << text.toStdString();
            EXPECT_EQ(e.refusalLabel(macro)->text(), QStringLiteral("请输入有效数字"));
        }
        retype(e.numberField(macro), QStringLiteral("6"));
        EXPECT_TRUE(e.saveButton()->isEnabled());
        EXPECT_FALSE(shown(e.refusalLabel(macro), &e));
        // Made invalid again so that emptying the field is seen to lift a refusal by itself, not
        // just to follow a valid 6.
        retype(e.numberField(macro), QStringLiteral("x"));
        if (macro == Field::Fat)
            break; // the last stays refused for the picture
        retype(e.numberField(macro), QString());
        EXPECT_TRUE(e.saveButton()->isEnabled()) << "emptied, it is simply absent";
    }
    // The form scrolls, and the refusal under the last macro may lie outside the visible part;
    // without this the picture could miss it.
    e.findChild<QScrollArea*>()->ensureWidgetVisible(e.refusalLabel(Field::Fat));
    shots(e, QStringLiteral("macro-refused"));
    // Clears the refusal left for the picture, so that the calories checks below start with no
    // macro refused.
    retype(e.numberField(Field::Fat), QString());

    // "1e309" is written like a number but exceeds the largest double, about 1.8e308, so it has to
    // be refused like the infinity it overflows to.
    for (const QString& text : {QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("1e309"), QStringLiteral("-120")}) {
        retype(e.numberField(Field::Calories), text);
        EXPECT_FALSE(e.saveButton()->isEnabled()) << text.toStdString();
        EXPECT_TRUE(shown(e.refusalLabel(Field::Calories), &e)) << text.toStdString();
    }
    EXPECT_EQ(e.nameField()->text(), QStringLiteral("酸奶"));
    EXPECT_TRUE(e.isVisible());

    // Nothing reported until a save is tried; an empty name is the first thing said.
    EXPECT_FALSE(shown(e.validationRow(), &e));
    retype(e.nameField(), QString());
    retype(e.numberField(Field::Calories), QString());
    // Called on the model because the save button is disabled in this state and a click on it
    // would do nothing.
    e.model().save();
    EXPECT_TRUE(shown(e.validationRow(), &e));
    EXPECT_EQ(e.validationLabel()->text(), QStringLiteral("请输入食物名称"));
    // Name and calories were both empty and the name was reported first. With the name filled in,
    // the next save moves on to the missing calories, and the sheet stays open both times.
    typeText(e.nameField(), QStringLiteral("酸奶"));
    e.model().save();
    EXPECT_EQ(e.validationLabel()->text(), QStringLiteral("请填写热量（kcal）"));
    EXPECT_TRUE(e.isVisible());
}

} // namespace
} // namespace standin::test

namespace test {
namespace {

// Here the test decides what the server answers and when, so it can look at an estimate halfway
// through or make it fail. The editor is already shown with a name typed, which is what makes the
// estimate button available to every test.
class DietEntryEditorScripted : public StoreTest {
protected:
    DietEntryEditorScripted()
    {
        // The members, the editor among them, are built before this body runs. Setting the clock
        // here is still early enough because the meal is picked when the editor is shown, and
        // 12:30 gives lunch.
        clock.set(QDateTime(QDate(2025, 3, 14), QTime(12, 30), melbourne()));
        // Counts reported sign-in failures, so a test can check that a 401 on an estimate is not
        // treated as one.
        store.setOnAuthFailure([this](const AuthFailure&) { ++authFailures; });
        editor.show();
        editor.nameField()->setFocus();
        typeText(editor.nameField(), QStringLiteral("牛肉面"));
    }
    ~DietEntryEditorScripted() override { Theme::shared().setOverride(Appearance::Light); }

    // Declared before the editor, which is built on it. Members are destroyed in reverse order, so
    // the editor goes first.
    BodyStore store{context()};
    DietEntryEditor editor{store, DietEditorMode::add(kDay), BodyScreenContext{&clock, melbourne()}};
    int authFailures = 0;
};

TEST_F(DietEntryEditorScripted, WhileTheEstimateRunsItsButtonWaits)
{
    // The gate holds the answer back until open(), so the checks and both screenshots below see a
    // running estimate however long they take.
    Gate gate;
    server.on("POST", "/body/diet/estimate",
              gate.hold(FakeReply::json(R"({"calories_kcal":350,"protein_g":20.26})")));
    EXPECT_EQ(editor.subtitleLabel()->text(), QStringLiteral("2025-03-14 · 午餐"));
    QTest::mouseClick(editor.estimateButton(), Qt::LeftButton);
    ASSERT_TRUE(editor.model().isEstimating());
    EXPECT_EQ(editor.estimateButton()->text(), QStringLiteral("AI 估算中…"));
    EXPECT_FALSE(editor.estimateButton()->isEnabled());
    EXPECT_TRUE(shown(editor.estimateSpinner(), &editor));
    // The name and the inputs stay open to typing meanwhile.
    EXPECT_TRUE(editor.nameField()->isEnabled());
    shots(editor, QStringLiteral("estimating"));

    gate.open();
    WAIT_TRUE(!editor.model().isEstimating(), 5000);
    EXPECT_EQ(editor.estimateButton()->text(), QStringLiteral("AI 估算"));
    EXPECT_EQ(editor.estimateButton()->symbol(), QStringLiteral("sparkles"));
    EXPECT_TRUE(editor.estimateButton()->isEnabled());
    EXPECT_FALSE(shown(editor.estimateSpinner(), &editor));
    EXPECT_EQ(editor.numberField(Field::Calories)->text(), QStringLiteral("350"));
    // The answer's 20.26 is shown with one decimal, as 20.3.
    EXPECT_EQ(editor.numberField(Field::Protein)->text(), QStringLiteral("20.3"));
    // The answer has no carb or fat, and the fields for them stay empty instead of showing 0.
    EXPECT_EQ(editor.numberField(Field::Carb)->text(), QString());
    EXPECT_EQ(editor.numberField(Field::Fat)->text(), QString());
    EXPECT_EQ(requestsTo("POST", "/body/diet/estimate").size(), 1u);
}

TEST_F(DietEntryEditorScripted, AFailedEstimateOpensTheInputsWithItsWarning)
{
    server.on("POST", "/body/diet/estimate", status(401, "token expired"));
    QTest::mouseClick(editor.estimateButton(), Qt::LeftButton);
    WAIT_TRUE(!editor.model().isEstimating(), 5000);
    EXPECT_TRUE(shown(editor.estimateWarning(), &editor));
    EXPECT_TRUE(shown(editor.inputGrid(), &editor));
    EXPECT_FALSE(shown(editor.hintLabel(), &editor));
    EXPECT_FALSE(shown(editor.manualButton(), &editor));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(authFailures, 0) << "a refused estimate signs nobody out";
    // Typed after the first failure so that the second one has a value it could wrongly clear.
    retype(editor.numberField(Field::Protein), QStringLiteral("18"));
    shots(editor, QStringLiteral("estimate-failed"));

    // The next estimate hides the line as it starts; its failure keeps what was typed.
    Gate gate;
    // Replaces the 401 for this path with a held 500, so the warning can be checked while the
    // second estimate is still running.
    server.on("POST", "/body/diet/estimate", gate.hold(status(500)));
    QTest::mouseClick(editor.estimateButton(), Qt::LeftButton);
    EXPECT_FALSE(shown(editor.estimateWarning(), &editor));
    gate.open();
    WAIT_TRUE(!editor.model().isEstimating(), 5000);
    EXPECT_TRUE(shown(editor.estimateWarning(), &editor));
    EXPECT_EQ(editor.numberField(Field::Protein)->text(), QStringLiteral("18"));
}

TEST_F(DietEntryEditorScripted, PresentedItGoesAwayOnEscapeAndALateEstimateChangesNothing)
{
    Gate gate;
    server.on("POST", "/body/diet/estimate", gate.hold(FakeReply::json(R"({"calories_kcal":350})")));
    QWidget page;
    page.show();
    // A QPointer turns null when its object is deleted, which lets the test see the sheet destroy
    // itself without touching freed memory.
    QPointer<DietEntryEditor> sheet =
        DietEntryEditor::present(store, DietEditorMode::add(kDay), &page, BodyScreenContext{&clock, melbourne()});
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &page);
    sheet->nameField()->setFocus();
    typeText(sheet->nameField(), QStringLiteral("牛肉面"));
    QTest::mouseClick(sheet->estimateButton(), Qt::LeftButton);
    // Escape has to come while the request is under way. Waiting until the server has received it
    // makes sure the answer arrives after the sheet is gone.
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/body/diet/estimate"); }));
    QTest::keyClick(sheet->nameField(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    // The sheet goes once closed; the answer that comes after it touches nothing (the sanitizers
    // would see it) and sends nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    gate.open();
    // Once the gate is open the late answer reaches the client. Events it leaves queued are
    // handled next, so a save triggered by it would show up in the last check.
    EXPECT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(received("POST", "/body/diet"));
}

} // namespace
} // namespace test
} // namespace kovalt
