// SPDX-License-Identifier: MIT
// The diet entry editor's rules: the two number conversions, the meal of the hour and when it may
// save, as tables of named cases; then what it sends and how the estimate fills it, against a
// fake server.
#include "app/body/diet/DietEntryEditorModel.h"
#include "core/body/BodyStore.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace kovalt::test {
namespace {

using dieteditor::doubleOrNil;
using dieteditor::formatDouble;
using Field = DietEntryEditorModel::NumberField;

// Tests the diet entry editor in two layers. Tables of named cases first check the number
// conversions, the meal picked from the clock and the save rule, on models that send no request.
// The scripted fixture then runs whole sheets against a fake server, with the clock fixed at 08:00
// in Melbourne. There a test opens a model through the fixture's helper, which also fills it,
// types into it, saves or asks for an estimate, and then waits for the request before comparing
// its JSON as a whole, so that an extra or absent key fails the test.
QTimeZone melbourne()
{
    // Daylight time is in force in Melbourne on 14 March 2025, eleven hours ahead of UTC. The UTC
    // case of the meal test depends on that offset.
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

TEST(DietEntryEditorFormatDouble, WholeValuesWithoutAPointOthersToOneDecimal)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double value;
        QString text;
    };
    // The decimal is dropped only when the value itself is whole, not when its rounded text would
    // be: 3.96 keeps its point as "4.0" while 520.0 gives "520". Negative zero loses its sign, and
    // the values that are not finite give plain words instead of failing.
    const Case cases[] = {
        {"whole", 520.0, QStringLiteral("520")},
        {"zero", 0.0, QStringLiteral("0")},
        {"negative zero", -0.0, QStringLiteral("0")},
        {"negative whole", -3.0, QStringLiteral("-3")},
        {"rounded down", 12.34, QStringLiteral("12.3")},
        {"rounded up to a whole", 3.96, QStringLiteral("4.0")},
        {"one decimal", 12.5, QStringLiteral("12.5")},
        {"an estimate's protein", 20.26, QStringLiteral("20.3")},
        // The binary values of 0.25 and 2.25 are exact ties: printf rounds them to even, where
        // QString::number rounds away from zero ("0.3", "2.3").
        {"tie to even below", 0.25, QStringLiteral("0.2")},
        {"tie to even above", 2.25, QStringLiteral("2.2")},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), QStringLiteral("nan")},
        {"infinite", inf, QStringLiteral("inf")},
        {"minus infinite", -inf, QStringLiteral("-inf")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDouble(c.value), c.text) << c.name;

    // Far outside the 64-bit range: written from the double, with no integer conversion.
    const QString huge = formatDouble(1e300);
    // 1e300 is a 1 followed by 300 more digits, 301 in all, and the minus sign makes 302 for the
    // negative value. Only the first ten digits are compared, because the nearest double is not
    // exactly 1e300 and its later digits are not all zero.
    EXPECT_EQ(huge.size(), 301);
    EXPECT_TRUE(huge.startsWith(QStringLiteral("1000000000")));
    EXPECT_FALSE(huge.contains(u'.'));
    EXPECT_EQ(formatDouble(-1e300).size(), 302);
}

TEST(DietEntryEditorDoubleOrNil, TheWholeTrimmedTextAsOneCLocaleNumber)
{
    struct Case {
        const char* name;
        QString text;
        // Nothing here means the text was refused, which is kept apart from a typed zero.
        std::optional<double> value;
    };
    // Trimming takes blanks, tabs and the ideographic space off the ends but leaves line breaks,
    // so "\n12" is refused where "\t12.5\t" reads as 12.5. After that the rest must be one finite
    // number: "12g" does not give 12, and 1e309 is refused because a double ends near 1.8e308.
    const Case cases[] = {
        {"blanks around", QStringLiteral(" 12.5 "), 12.5},
        {"tabs around", QStringLiteral("\t12.5\t"), 12.5},
        {"ideographic space around", QStringLiteral("\u300012.5\u3000"), 12.5},
        {"empty", QString(), std::nullopt},
        {"blanks only", QStringLiteral("  "), std::nullopt},
        {"decimal comma", QStringLiteral("12,5"), std::nullopt},
        {"full-width digits", QStringLiteral("１２"), std::nullopt},
        {"unit after the number", QStringLiteral("12g"), std::nullopt},
        {"blank inside", QStringLiteral("12 5"), std::nullopt},
        {"negative", QStringLiteral("-3"), -3.0},
        {"exponent", QStringLiteral("1e3"), 1000.0},
        {"plus sign", QStringLiteral("+5"), 5.0},
        {"leading point", QStringLiteral(".5"), 0.5},
        {"two signs", QStringLiteral("+-5"), std::nullopt},
        {"sign alone", QStringLiteral("-"), std::nullopt},
        {"line break first", QStringLiteral("\n12"), std::nullopt},
        {"line break last", QStringLiteral("12\n"), std::nullopt},
        {"hexadecimal", QStringLiteral("0x10"), std::nullopt},
        {"infinity", QStringLiteral("inf"), std::nullopt},
        {"minus infinity", QStringLiteral("-inf"), std::nullopt},
        {"not a number", QStringLiteral("nan"), std::nullopt},
        {"beyond the double range", QStringLiteral("1e309"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doubleOrNil(c.text), c.value) << c.name;
}

TEST(DietEntryEditorDefaultMeal, TheMealOfTheCurrentHourInTheDeviceZone)
{
    struct Case {
        const char* name;
        QTime at;
        Meal meal;
    };
    // Each change of meal is pinned by the last minute before it and the first minute after it.
    // Breakfast covers hours 5 to 9, lunch 10 to 14, dinner 15 to 19, and snack runs from 20
    // through midnight to 4.
    const Case cases[] = {
        {"04:59", QTime(4, 59), Meal::Snack},     {"05:00", QTime(5, 0), Meal::Breakfast},
        {"09:59", QTime(9, 59), Meal::Breakfast}, {"10:00", QTime(10, 0), Meal::Lunch},
        {"14:59", QTime(14, 59), Meal::Lunch},    {"15:00", QTime(15, 0), Meal::Dinner},
        {"19:59", QTime(19, 59), Meal::Dinner},   {"20:00", QTime(20, 0), Meal::Snack},
        {"midnight", QTime(0, 0), Meal::Snack},   {"23:59", QTime(23, 59), Meal::Snack},
    };
    BodyStore store;
    // The models receive this clock by address, so it is declared ahead of them and outlives each
    // one.
    TestClock clock;
    for (const Case& c : cases) {
        clock.set(QDateTime(QDate(2025, 3, 14), c.at, melbourne()));
        DietEntryEditorModel model(store, DietEditorMode::add(QStringLiteral("2025-03-14")), {&clock, melbourne()});
        // The constructor leaves lunch selected whatever the hour. The clock's meal comes only
        // with populateIfEditing, which therefore matters for an add as well, despite its name.
        EXPECT_EQ(model.selectedMeal(), Meal::Lunch) << c.name << ": before the sheet shows";
        model.populateIfEditing();
        EXPECT_EQ(model.selectedMeal(), c.meal) << c.name;
    }

    // The hour is the device zone's: 08:00 in Melbourne is 21:00 the day before in UTC.
    clock.set(QDateTime(QDate(2025, 3, 14), QTime(8, 0), melbourne()));
    // The clock still stands at the same instant and only the zone given to the model differs.
    // Read as 21:00 it falls in the snack hours, where the Melbourne zone would give breakfast.
    DietEntryEditorModel utc(store, DietEditorMode::add(QStringLiteral("2025-03-14")), {&clock, QTimeZone::utc()});
    utc.populateIfEditing();
    EXPECT_EQ(utc.selectedMeal(), Meal::Snack);
}

TEST(DietEntryEditorCanSave, ANamePositiveCaloriesAndNoMacroThatFailsToRead)
{
    struct Case {
        const char* name;
        QString food;
        QString calories;
        QString macro; //!< typed into protein, carbohydrate and fat in turn
        // This depends on all the fields together, while the next one looks at the macro alone. An
        // entry with zero calories cannot be saved although its empty macro is not refused.
        bool canSave;
        bool macroRefused; //!< "请输入有效数字" under the macro
    };
    const QString rice = QStringLiteral("米饭");
    const QString kcal = QStringLiteral("232");
    // The name and calorie cases leave the macro empty, and the macro cases keep a good name and
    // 232 kcal, so each row has one cause for its result. "-0" is accepted because minus zero does
    // not compare below zero, while -0.01 does.
    const Case cases[] = {
        {"name and calories", rice, kcal, QString(), true, false},
        {"blank and tab name", QStringLiteral(" \t "), kcal, QString(), false, false},
        {"empty calories", rice, QString(), QString(), false, false},
        {"zero calories", rice, QStringLiteral("0"), QString(), false, false},
        {"negative calories", rice, QStringLiteral("-5"), QString(), false, false},
        {"calories in words", rice, QStringLiteral("abc"), QString(), false, false},
        {"calories with a comma", rice, QStringLiteral("12,5"), QString(), false, false},
        {"calories with a unit", rice, QStringLiteral("12kcal"), QString(), false, false},
        {"calories with an exponent", rice, QStringLiteral("1e3"), QString(), true, false},
        {"infinite calories", rice, QStringLiteral("inf"), QString(), false, false},
        {"calories not a number", rice, QStringLiteral("nan"), QString(), false, false},
        {"calories beyond the range", rice, QStringLiteral("1e309"), QString(), false, false},
        {"a macro in words", rice, kcal, QStringLiteral("abc"), false, true},
        {"a macro with a comma", rice, kcal, QStringLiteral("12,5"), false, true},
        {"a macro in full-width digits", rice, kcal, QStringLiteral("１２"), false, true},
        {"a macro with a unit", rice, kcal, QStringLiteral("12g"), false, true},
        {"an infinite macro", rice, kcal, QStringLiteral("inf"), false, true},
        {"a macro beyond the range", rice, kcal, QStringLiteral("1e309"), false, true},
        {"a macro below zero", rice, kcal, QStringLiteral("-3"), false, true},
        {"a macro just below zero", rice, kcal, QStringLiteral(" -0.01 "), false, true},
        {"a macro of minus zero", rice, kcal, QStringLiteral("-0"), true, false},
        {"a macro of blanks", rice, kcal, QStringLiteral("  "), true, false},
        {"a zero macro", rice, kcal, QStringLiteral("0"), true, false},
        {"a macro with blanks around", rice, kcal, QStringLiteral(" 7.5 "), true, false},
    };
    BodyStore store;
    for (const Case& c : cases) {
        // The 24 cases run once for each of the three macros, which makes 72 models. Each starts
        // fresh so that no text is left over from the field tried before.
        for (Field macro : {Field::Protein, Field::Carb, Field::Fat}) {
            DietEntryEditorModel model(store, DietEditorMode::add(QStringLiteral("2025-03-14")));
            model.setFoodName(c.food);
            model.setText(Field::Calories, c.calories);
            model.setText(macro, c.macro);
            // The field is printed as its number, since the case name alone does not say which of
            // the three macros failed.
            EXPECT_EQ(model.canSave(), c.canSave) << c.name << ", field " << int(macro);
            EXPECT_EQ(model.refused(macro), c.macroRefused) << c.name << ", field " << int(macro);
            // Whatever is typed stays as typed.
            EXPECT_EQ(model.text(macro), c.macro) << c.name;
            EXPECT_EQ(model.text(Field::Calories), c.calories) << c.name;
        }
    }
    // The calorie field is refused in place too when it holds something that is not a number, or
    // a number below zero.
    DietEntryEditorModel model(store, DietEditorMode::add(QStringLiteral("2025-03-14")));
    // One model serves all these texts, so the refusal has to follow the current text and not an
    // earlier one.
    for (const char* text : {"inf", "nan", "1e309", "abc", "12,5", "-5", "-0.5"}) {
        model.setText(Field::Calories, QString::fromUtf8(text));
        EXPECT_TRUE(model.refused(Field::Calories)) << text;
    }
    // An empty field and a zero are not marked as refused, yet both still block saving, as the
    // table above shows. The mark is about unreadable or negative text, not about whether the
    // entry is complete.
    for (const char* text : {"", "  ", "0", "232"}) {
        model.setText(Field::Calories, QString::fromUtf8(text));
        EXPECT_FALSE(model.refused(Field::Calories)) << text;
    }
}

// An entry as the server would hold it, with more than the form can show. Fibre, sodium, source,
// notes and the creation time are set so that an edit sending any of them back would be caught,
// and carbohydrate and fat are left unset so that their inputs must open empty.
DietEntry storedEntry()
{
    DietEntry e;
    // The id ends up in the path of the edit's request, /body/diet/41, for which the fixture has a
    // reply.
    e.id = 41;
    // Four days before the fixture's clock, so the subtitle shows whether the date comes from the
    // entry or from today.
    e.date = QStringLiteral("2025-03-10");
    e.meal = QStringLiteral("Lunch"); // not a raw value: letter case counts
    e.food_name = QStringLiteral("鸡胸肉沙拉");
    e.quantity_desc = QStringLiteral("一盒");
    e.calories_kcal = 520;
    e.protein_g = 12.5;
    e.fiber_g = 4;
    e.sodium_mg = 300;
    e.source = QStringLiteral("llm_estimate");
    e.notes = QStringLiteral("午饭");
    e.created_at = QStringLiteral("2025-03-10T02:00:00Z");
    return e;
}

// Fixture for the tests that send requests. It gives the store canned answers for saving, editing
// and reading a day, and the estimate's answer is left to each test.
class DietEntryEditorModelScripted : public StoreTest {
protected:
    DietEntryEditorModelScripted()
    {
        // Eight in the morning makes breakfast the preselected meal of an add, which the tests
        // below expect in the subtitle and in the saved entry.
        clock.set(QDateTime(QDate(2025, 3, 14), QTime(8, 0), melbourne()));
        // Counts the sign-outs the store would ask for, so that a test can require that there were
        // none.
        store.setOnAuthFailure([this](const AuthFailure&) { ++authFailures; });
        server.on("POST", "/body/diet", FakeReply::json(kCreated));
        server.on("PATCH", "/body/diet/41", FakeReply::json(kCreated));
        server.on("GET", "/body/diet", FakeReply::json(R"({"date":"2025-03-14","entries":[],"totals":)"
                                                       R"({"calories_kcal":0,"protein_g":0,"carb_g":0,"fat_g":0,)"
                                                       R"("fiber_g":0,"sodium_mg":0}})"));
    }

    // Opens the editor as the sheet does, filled before the test reads it. The model refers to the
    // fixture's store, so a test keeps it in a local variable, which is destroyed before the
    // fixture's members.
    std::unique_ptr<DietEntryEditorModel> editor(DietEditorMode mode)
    {
        auto model =
            std::make_unique<DietEntryEditorModel>(store, std::move(mode), BodyScreenContext{&clock, melbourne()});
        model->populateIfEditing();
        return model;
    }
    //! The JSON body of the one request of that method and path.
    QJsonObject sentBody(const QByteArray& method, const QByteArray& path)
    {
        // The save returns before its request reaches the server, hence the wait. The checks are
        // EXPECT and not ASSERT because ASSERT needs a function that returns nothing.
        EXPECT_TRUE(waitUntil([&] { return received(method, path); }));
        const std::vector<ReceivedRequest> sent = requestsTo(method, path);
        // Exactly one request is expected since the log was last cleared, so a test that sends
        // twice to one path has to clear it in between. With no request at all the result is an
        // empty object, and the caller's comparison fails instead of reading past the end.
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? QJsonObject() : QJsonDocument::fromJson(sent[0].body).object();
    }
    // A later call replaces the earlier reply, which lets one test go through several answers.
    void estimateAnswers(FakeReply reply) { server.on("POST", "/body/diet/estimate", std::move(reply)); }

    // The same reply answers both the add and the edit, and its values do not match what was sent.
    // The tests therefore judge a save by its request and not by what comes back.
    static constexpr const char* kCreated =
        R"({"id":90,"date":"2025-03-14","meal":"breakfast","food_name":"x","calories_kcal":1,"source":"manual",)"
        R"("created_at":"2025-03-14T00:00:00Z"})";

    BodyStore store{context()};
    int authFailures = 0;
};

TEST_F(DietEntryEditorModelScripted, AnAddSendsTheTrimmedEntryAsManualAndNothingElse)
{
    auto model = editor(DietEditorMode::add(QStringLiteral("2025-03-14")));
    QSignalSpy finished(model.get(), &DietEntryEditorModel::finished);
    EXPECT_EQ(model->title(), QStringLiteral("添加食物"));
    EXPECT_EQ(model->subtitle(), QStringLiteral("2025-03-14 · 早餐"));
    model->setSelectedMeal(Meal::Dinner);
    EXPECT_EQ(model->subtitle(), QStringLiteral("2025-03-14 · 晚餐"));

    model->setFoodName(QStringLiteral(" \t米饭 \t"));
    model->setQuantityDesc(QStringLiteral(" \t "));
    model->setText(Field::Calories, QStringLiteral("1e3"));
    model->setText(Field::Fat, QStringLiteral(" 0.5 "));
    ASSERT_TRUE(model->saveEnabled());
    model->save();
    // No events have run since the call, so the signal is sent from within save() and does not
    // wait for the server's answer.
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(model->isSaving());
    EXPECT_FALSE(model->saveEnabled()) << "a second press sends nothing";

    const QJsonObject body = sentBody("POST", "/body/diet");
    // The whole object is compared, which also shows what is left out: the quantity of blanks and
    // the two macros never typed have no key. "1e3" is sent as the number 1000 and " 0.5 " as 0.5.
    EXPECT_EQ(body, (QJsonObject{{"date", "2025-03-14"},
                                 {"meal", "dinner"},
                                 {"food_name", QStringLiteral("米饭")},
                                 {"calories_kcal", 1000},
                                 {"fat_g", 0.5},
                                 {"source", "manual"}}))
        << QJsonDocument(body).toJson().toStdString();
}

TEST_F(DietEntryEditorModelScripted, AnEditOpensWithTheEntrysFiguresAndSendsOnlyWhatTheFormHolds)
{
    auto model = editor(DietEditorMode::edit(storedEntry()));
    EXPECT_EQ(model->title(), QStringLiteral("编辑食物"));
    EXPECT_EQ(model->foodName(), QStringLiteral("鸡胸肉沙拉"));
    EXPECT_EQ(model->quantityDesc(), QStringLiteral("一盒"));
    // The clock would give breakfast and a new model starts at lunch, so snack can only come from
    // the entry's own unknown meal. It is also what the edit then sends back.
    EXPECT_EQ(model->selectedMeal(), Meal::Snack) << "\"Lunch\" is no meal";
    EXPECT_EQ(model->subtitle(), QStringLiteral("2025-03-10 · 加餐"));
    EXPECT_EQ(model->text(Field::Calories), QStringLiteral("520"));
    EXPECT_EQ(model->text(Field::Protein), QStringLiteral("12.5"));
    EXPECT_EQ(model->text(Field::Carb), QString());
    EXPECT_EQ(model->text(Field::Fat), QString());
    // An edit opens with the number inputs showing, where an add starts with them closed.
    EXPECT_TRUE(model->manualExpanded());
    EXPECT_FALSE(model->showsHint());

    model->setText(Field::Protein, QString());
    model->setQuantityDesc(QStringLiteral("  "));
    model->save();
    const QJsonObject body = sentBody("PATCH", "/body/diet/41");
    // No protein key (not 0), no quantity, and never a date, source, fibre, sodium or notes.
    EXPECT_EQ(body,
              (QJsonObject{{"meal", "snack"}, {"food_name", QStringLiteral("鸡胸肉沙拉")}, {"calories_kcal", 520}}))
        << QJsonDocument(body).toJson().toStdString();
}

TEST_F(DietEntryEditorModelScripted, ASaveThatCannotGoSaysWhyAndKeepsEveryField)
{
    auto model = editor(DietEditorMode::add(QStringLiteral("2025-03-14")));
    QSignalSpy finished(model.get(), &DietEntryEditorModel::finished);

    // Neither name nor calories: only the name is reported and the inputs stay closed.
    model->save();
    // The checks run in order: name, then calories, then macros. Only the first one that fails is
    // reported.
    EXPECT_EQ(model->validationError(), QStringLiteral("请输入食物名称"));
    EXPECT_FALSE(model->manualExpanded());

    model->setFoodName(QStringLiteral("米饭"));
    model->setText(Field::Calories, QStringLiteral("   "));
    model->save();
    // Calories of blanks count as not filled in, so the message asks for them and does not speak
    // of an invalid number.
    EXPECT_EQ(model->validationError(), QStringLiteral("请填写热量（kcal）"));
    EXPECT_TRUE(model->manualExpanded()) << "the inputs open for the calories";

    model->setText(Field::Calories, QStringLiteral("232"));
    model->setText(Field::Carb, QStringLiteral("１２"));
    EXPECT_FALSE(model->canSave());
    model->save();
    // With the name and calories now good, the check reaches the macro and reports the full-width
    // digits.
    EXPECT_EQ(model->validationError(), QStringLiteral("请输入有效数字"));
    EXPECT_EQ(model->text(Field::Carb), QStringLiteral("１２"));
    EXPECT_EQ(model->foodName(), QStringLiteral("米饭"));
    // Three saves have been turned down by now, and none sent the signal or left the model in its
    // saving state, so the sheet stays open and can be corrected.
    EXPECT_EQ(finished.size(), 0);
    EXPECT_FALSE(model->isSaving());

    // Emptied, the macro is simply absent.
    model->setText(Field::Carb, QString());
    model->save();
    EXPECT_EQ(finished.size(), 1);
    // The save that goes through also clears the message left by the one before it.
    EXPECT_FALSE(model->validationError());
    const QJsonObject body = sentBody("POST", "/body/diet");
    EXPECT_FALSE(body.contains("carb_g"));
    EXPECT_EQ(body.value("meal").toString(), QStringLiteral("breakfast"));
}

TEST_F(DietEntryEditorModelScripted, AnEstimateReplacesAllFourTextsAndOpensTheInputs)
{
    estimateAnswers(FakeReply::json(R"({"calories_kcal":350,"protein_g":20.26,"fiber_g":3,"confidence":0.6})"));
    auto model = editor(DietEditorMode::add(QStringLiteral("2025-03-14")));
    EXPECT_FALSE(model->showsEstimateButton());
    EXPECT_TRUE(model->showsHint());
    model->setFoodName(QStringLiteral(" \t "));
    EXPECT_FALSE(model->showsEstimateButton()) << "a name of blanks brings no estimate";
    // Even when called directly, the estimate ends without a request if the name is only blanks,
    // so the rule does not rest on the hidden button.
    await(model->runEstimate());
    EXPECT_FALSE(received("POST", "/body/diet/estimate"));

    model->setFoodName(QStringLiteral("\t牛肉面 "));
    model->setQuantityDesc(QStringLiteral("  "));
    model->expandManual();
    // All four inputs are filled first because the reply carries only calories and protein. The 40
    // and the "abc" must be emptied and not survive beside figures that belong to another
    // estimate.
    model->setText(Field::Calories, QStringLiteral("500"));
    model->setText(Field::Protein, QStringLiteral("30"));
    model->setText(Field::Carb, QStringLiteral("40"));
    model->setText(Field::Fat, QStringLiteral("abc"));
    ASSERT_TRUE(model->showsEstimateButton());
    await(model->runEstimate());

    EXPECT_EQ(sentBody("POST", "/body/diet/estimate"), (QJsonObject{{"food_name", QStringLiteral("牛肉面")}}));
    EXPECT_EQ(model->text(Field::Calories), QStringLiteral("350"));
    // The estimate is written in the same form as a stored figure, so 20.26 appears as "20.3".
    EXPECT_EQ(model->text(Field::Protein), QStringLiteral("20.3"));
    EXPECT_EQ(model->text(Field::Carb), QString());
    EXPECT_EQ(model->text(Field::Fat), QString());
    EXPECT_FALSE(model->isEstimating());
    EXPECT_FALSE(model->estimateUnavailable());
    EXPECT_TRUE(model->manualExpanded());
    // Saving is possible again because the unreadable fat text went with the rest and 350 is above
    // zero.
    EXPECT_TRUE(model->canSave());

    // Zero calories are written as they came, and the entry cannot be saved with them.
    server.clearRequests();
    estimateAnswers(FakeReply::json(R"({"calories_kcal":0,"protein_g":0,"carb_g":0,"fat_g":0})"));
    model->setQuantityDesc(QStringLiteral(" 一杯 "));
    await(model->runEstimate());
    // The quantity is now more than blanks, so it is sent, trimmed. The log was cleared above
    // because the helper accepts only one request to this path.
    EXPECT_EQ(sentBody("POST", "/body/diet/estimate"),
              (QJsonObject{{"food_name", QStringLiteral("牛肉面")}, {"quantity_desc", QStringLiteral("一杯")}}));
    EXPECT_EQ(model->text(Field::Calories), QStringLiteral("0"));
    // A zero in the reply is written as "0", unlike the absent fat of the first estimate, which
    // left the input empty.
    EXPECT_EQ(model->text(Field::Fat), QStringLiteral("0"));
    EXPECT_FALSE(model->canSave());
}

TEST_F(DietEntryEditorModelScripted, AFailedEstimateKeepsTheValuesAndSignsNobodyOut)
{
    struct Case {
        const char* name;
        FakeReply reply;
    };
    // A reply without calories does not count as an estimate, even when it holds a protein figure.
    // It fails just like an error status or a body that is not JSON.
    const Case cases[] = {
        {"server error", status(500)},
        {"refused token", status(401, "token expired")},
        {"undecodable body", FakeReply::json(R"({"protein_g":3})")},
        {"not json", FakeReply::json("<html>")},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        estimateAnswers(c.reply);
        auto model = editor(DietEditorMode::add(QStringLiteral("2025-03-14")));
        model->setFoodName(QStringLiteral("牛肉面"));
        model->expandManual();
        // A value typed beforehand, to show that a failure leaves it alone. The reply with a
        // protein of 3 must not replace the 12.
        model->setText(Field::Protein, QStringLiteral("12"));
        await(model->runEstimate());
        EXPECT_TRUE(model->estimateUnavailable()) << c.name;
        EXPECT_TRUE(model->manualExpanded()) << c.name;
        EXPECT_FALSE(model->showsHint()) << c.name;
        EXPECT_EQ(model->text(Field::Protein), QStringLiteral("12")) << c.name;
        EXPECT_EQ(model->text(Field::Calories), QString()) << c.name;
        EXPECT_EQ(requestsTo("POST", "/body/diet/estimate").size(), 1u) << c.name << ": sent once, never retried";
    }
    // The refused token among the cases would show up here. A failed estimate is reported by the
    // model's own warning, and the store neither signs out nor keeps an error message.
    EXPECT_EQ(authFailures, 0);
    EXPECT_FALSE(store.state().errorMessage);
}

TEST_F(DietEntryEditorModelScripted, OneEstimateAtATimeAndTheNextHidesTheWarningAtOnce)
{
    estimateAnswers(status(500));
    auto model = editor(DietEditorMode::add(QStringLiteral("2025-03-14")));
    model->setFoodName(QStringLiteral("牛肉面"));
    await(model->runEstimate());
    ASSERT_TRUE(model->estimateUnavailable());

    // Holds the reply back until it is opened, so the state during the estimate can be checked
    // without racing the server.
    Gate gate;
    server.on("POST", "/body/diet/estimate",
              gate.hold(FakeReply::json(R"({"calories_kcal":280,"protein_g":10,"carb_g":55,"fat_g":2})")));
    model->startEstimate();
    EXPECT_TRUE(model->isEstimating());
    EXPECT_FALSE(model->estimateUnavailable()) << "the warning goes as the estimate starts";
    model->startEstimate();
    // This returns while the reply is still held, so a second call ends at once and does not wait
    // for the estimate already running.
    await(model->runEstimate());
    gate.open();
    WAIT_TRUE(!model->isEstimating(), 5000);
    EXPECT_EQ(model->text(Field::Carb), QStringLiteral("55"));
    // One request is the failed estimate at the start and the other is the held one.
    EXPECT_EQ(requestsTo("POST", "/body/diet/estimate").size(), 2u) << "the presses while it ran sent nothing";
}

TEST_F(DietEntryEditorModelScripted, AnEstimateAnsweringAfterTheSheetClosedChangesNothing)
{
    Gate gate;
    server.on("POST", "/body/diet/estimate", gate.hold(FakeReply::json(R"({"calories_kcal":280})")));
    auto model = editor(DietEditorMode::add(QStringLiteral("2025-03-14")));
    model->setFoodName(QStringLiteral("牛肉面"));
    model->startEstimate();
    // The request must have reached the server before the sheet closes, otherwise the test would
    // not cover an answer arriving late.
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/body/diet/estimate"); }));
    model->dismiss();
    // Attached after the dismissal, so it counts only the signals that the late answer could
    // cause.
    QSignalSpy changed(model.get(), &DietEntryEditorModel::changed);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
    // The client may be done while work it queued has not yet run, so one more round of events
    // lets a late change show itself before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(model->text(Field::Calories), QString());
    EXPECT_FALSE(received("POST", "/body/diet"));
}

} // namespace
} // namespace kovalt::test
