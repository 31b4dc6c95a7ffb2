// SPDX-License-Identifier: MIT
// The workout form's rules as tables of named cases: reading numbers, the checks of "保存", what a
// saved request carries, and the form filled from a stored workout.
#include "app/body/fitness/FitnessEntryEditorModel.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt {
namespace {

// Exercises the workout form's model directly, with no widgets: the table cases build a fresh
// form, write its public text fields and read back the request, the message or the filled fields.
// Forms are made on the fixed day kToday, so the expected dates do not depend on the clock. A form
// can turn a save down in two ways: trySave returns nothing, or a field also carries a message and
// canSave goes false. The fill test runs the other way, from a stored entry into the form, and
// then back through trySave to see which numbers survive the trip.
const QDate kToday(2026, 3, 4);

//! A new form with "跑步" picked and `duration` typed.
FitnessEntryEditorModel runFor(const QString& duration)
{
    FitnessEntryEditorModel form(kToday);
    // A form without a type gives no request, so picking one here leaves the duration as the only
    // required input that can fail a case.
    form.pickQuick(QStringLiteral("跑步"));
    form.durationText = duration;
    return form;
}

// Calories, distance, intensity and notes stay at their defaults, so a test sets only the optional
// values it is about. The date differs from kToday, which lets a test tell a filled date from the
// day the form was made on.
FitnessEntry stored(const QString& type, double minutes)
{
    FitnessEntry e;
    e.id = 7;
    e.date = QStringLiteral("2026-02-20");
    e.workout_type = type;
    e.duration_min = minutes;
    e.source = QStringLiteral("manual");
    e.created_at = QStringLiteral("2026-02-20T08:00:00Z");
    return e;
}

TEST(FitnessEntryEditorModelNumbers, DurationsReadOrAlert)
{
    // NaN is unequal even to itself, so the loop has to ask std::isnan and cannot compare against
    // this marker.
    const double none = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        const char* text;
        double minutes; //!< NaN: the form alerts
    };
    // Blanks around the text are dropped, the ideographic space U+3000 included, and the rest must
    // read whole as a plain decimal number: "1e2" gives 100, but a unit, a comma or an inner blank
    // spoils the entire text. "0" is a readable number and still gives no request, because a
    // duration has to be above zero.
    const Case cases[] = {
        {"whole", "45", 45},
        {"fraction", "45.5", 45.5},
        {"plus sign", "+45", 45},
        {"exponent", "1e2", 100},
        {"blanks around", " \t45\u3000", 45},
        {"trailing point", "45.", 45},
        {"leading point", ".5", 0.5},
        {"zero", "0", none},
        {"negative", "-5", none},
        {"unit", "45min", none},
        {"decimal comma", "45,5", none},
        {"full-width digits", "４５", none},
        {"empty", "", none},
        {"blanks only", "   ", none},
        {"infinity", "inf", none},
        {"not a number", "nan", none},
        {"hexadecimal", "0x10", none},
        {"beyond the doubles", "1e400", none},
        {"two signs", "+-4", none},
        {"inner blank", "4 5", none},
    };
    for (const Case& c : cases) {
        // The table holds U+3000 and full-width digits as UTF-8, so a Latin-1 conversion would
        // turn each of them into several unrelated characters.
        const std::optional<CreateFitnessRequest> request = runFor(QString::fromUtf8(c.text)).trySave();
        if (std::isnan(c.minutes)) {
            EXPECT_FALSE(request) << c.name;
            continue;
        }
        // The fatal check leaves the test before an empty optional would be dereferenced on the
        // next line.
        ASSERT_TRUE(request) << c.name;
        EXPECT_EQ(request->duration_min, c.minutes) << c.name;
    }
}

TEST(FitnessEntryEditorModelNumbers, OptionalNumbersAreSentAsTypedOrLeftOut)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<double> value;
    };
    // Zero counts as a value here, unlike for the duration: "0" sends 0.0, while "1,200" is not
    // taken as 1200 but left out, and the save goes through all the same.
    const Case cases[] = {
        {"zero", "0", 0.0},           {"fraction", "3.25", 3.25},   {"letters", "abc", std::nullopt},
        {"empty", "", std::nullopt},  {"grouped", "1,200", std::nullopt},
    };
    for (const Case& c : cases) {
        FitnessEntryEditorModel form = runFor(QStringLiteral("30"));
        form.caloriesText = QString::fromUtf8(c.text);
        form.distanceText = QString::fromUtf8(c.text);
        const std::optional<CreateFitnessRequest> request = form.trySave();
        ASSERT_TRUE(request) << c.name << ": an optional number never stops the save";
        // Two optionals are compared, so a left-out number matches only std::nullopt and cannot
        // pass for 0.0.
        EXPECT_EQ(request->calories_kcal, c.value) << c.name;
        EXPECT_EQ(request->distance_km, c.value) << c.name;
    }
}

TEST(FitnessEntryEditorModelNumbers, NumbersBelowZeroOrNotFiniteAreRefusedInPlace)
{
    using Field = FitnessEntryEditorModel::NumberField;
    struct Case {
        const char* text;
        bool refused; //!< "请输入有效数字" under the field, "保存" disabled
    };
    // A text is refused when it reads as a number below zero or as no finite one. "1e309" lies
    // past the largest double, about 1.8e308, and is refused; "1e-400" is merely too small and is
    // not. "-0" is not below zero, and "abc" is no number at all, so neither gets a message.
    const Case cases[] = {
        {"-50", true},  {"-0.1", true}, {" -3 ", true}, {"-1e3", true}, {"inf", true},    {"-Infinity", true},
        {"nan", true},  {"1e309", true}, {"30", false}, {"0", false},    {"-0", false},   {"abc", false},
        {"", false},    {"1e-400", false},
    };
    for (const Field field : {Field::Duration, Field::Calories, Field::Distance}) {
        for (const Case& c : cases) {
            // All three fields start with passing text and one is then overwritten, so a message
            // or a disabled save can only come from the field under test.
            FitnessEntryEditorModel form = runFor(QStringLiteral("30"));
            form.caloriesText = QStringLiteral("300");
            form.distanceText = QStringLiteral("5");
            (field == Field::Duration ? form.durationText : field == Field::Calories ? form.caloriesText : form.distanceText) =
                QString::fromUtf8(c.text);
            const std::optional<QString> message = form.message(field);
            EXPECT_EQ(message.has_value(), c.refused) << int(field) << " " << c.text;
            if (message) {
                EXPECT_EQ(*message, QStringLiteral("请输入有效数字"));
            }
            // canSave follows the messages alone. A duration of "0" leaves it true although
            // trySave then returns nothing; that is the case the form answers with an alert.
            EXPECT_EQ(form.canSave(), !c.refused) << int(field) << " " << c.text;
            if (c.refused) {
                EXPECT_FALSE(form.trySave()) << int(field) << " " << c.text << ": nothing is sent";
            }
            // A message belongs to its own field: a bad distance must not mark the calories or the
            // duration.
            for (const Field other : {Field::Duration, Field::Calories, Field::Distance})
                if (other != field) {
                    EXPECT_FALSE(form.message(other)) << int(field) << " " << c.text;
                }
        }
    }
}

TEST(FitnessEntryEditorModelChecks, TypeChoicesAndWhatIsSent)
{
    struct Case {
        const char* name;
        std::function<void(FitnessEntryEditorModel&)> act;
        std::optional<QString> type; //!< none: the form alerts
    };
    // The chosen type is either the label of a quick chip or the trimmed custom text, never a mix
    // of both; each action below plays the presses in order on a new form.
    const Case cases[] = {
        {"no chip pressed", [](FitnessEntryEditorModel&) {}, std::nullopt},
        {"a quick chip", [](FitnessEntryEditorModel& f) { f.pickQuick(QStringLiteral("HIIT")); }, QStringLiteral("HIIT")},
        {"custom, trimmed",
         [](FitnessEntryEditorModel& f) {
             f.pickCustom();
             f.customType = QStringLiteral("  爬山  ");
         },
         QStringLiteral("爬山")},
        {"custom, spaces only",
         [](FitnessEntryEditorModel& f) {
             f.pickCustom();
             f.customType = QStringLiteral(" \u3000\t");
         },
         std::nullopt},
        {"custom after a quick chip leaves none selected",
         [](FitnessEntryEditorModel& f) {
             f.pickQuick(QStringLiteral("游泳"));
             // Going to custom gives up the quick label. customType is still empty at this point,
             // so there is nothing to fall back on and no request comes out.
             f.pickCustom();
         },
         std::nullopt},
        {"a quick chip after custom sends the label",
         [](FitnessEntryEditorModel& f) {
             f.pickCustom();
             f.customType = QStringLiteral("爬山");
             f.pickQuick(QStringLiteral("瑜伽"));
         },
         QStringLiteral("瑜伽")},
        {"custom again shows the kept text",
         [](FitnessEntryEditorModel& f) {
             f.pickCustom();
             f.customType = QStringLiteral("爬山");
             // Picking a quick chip leaves customType untouched, which is why the second
             // pickCustom sends the earlier text again.
             f.pickQuick(QStringLiteral("瑜伽"));
             f.pickCustom();
         },
         QStringLiteral("爬山")},
    };
    for (const Case& c : cases) {
        FitnessEntryEditorModel form(kToday);
        form.durationText = QStringLiteral("30");
        c.act(form);
        const std::optional<CreateFitnessRequest> request = form.trySave();
        // Past this line both are present or both absent, so testing request is enough before
        // c.type is dereferenced.
        ASSERT_EQ(request.has_value(), c.type.has_value()) << c.name;
        if (request) {
            EXPECT_EQ(request->workout_type, *c.type) << c.name;
        }
    }

    // One form is saved twice from here on: trySave does not use the form up, and the second
    // request reflects the fields as changed in between.
    FitnessEntryEditorModel form = runFor(QStringLiteral("30"));
    form.notesText = QStringLiteral("  轻松跑  ");
    std::optional<CreateFitnessRequest> request = form.trySave();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->date, QStringLiteral("2026-03-04"));
    EXPECT_EQ(request->intensity, QStringLiteral("medium")) << "an untouched form sends medium";
    EXPECT_EQ(request->notes, QStringLiteral("轻松跑"));
    EXPECT_EQ(request->source, QStringLiteral("manual"));
    EXPECT_FALSE(request->calories_kcal);
    form.notesText = QStringLiteral("   ");
    form.intensity = WorkoutIntensity::High;
    form.date = QDate(2026, 2, 28);
    request = form.trySave();
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->notes) << "notes of spaces only are left out";
    EXPECT_EQ(request->intensity, QStringLiteral("high"));
    EXPECT_EQ(request->date, QStringLiteral("2026-02-28"));
}

TEST(FitnessEntryEditorModelFill, AStoredWorkoutOpensAsItWasSaved)
{
    // A locale that groups thousands with "," and writes decimals with "," too.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* name;
        QString type;
        double minutes;
        std::optional<double> kcal;
        std::optional<double> km;
        std::optional<QString> intensity;
        bool custom;
        const char* duration;
        const char* kcalText;
        const char* kmText;
        WorkoutIntensity shown;
    };
    // Minutes are cut, not rounded, so 45.9 opens as "45", and 1e20 exceeds the 64-bit integer
    // limit of about 9.2e18 and opens empty. Calories and distance keep their fraction and get no
    // grouping under the German locale: 1234 stays "1234". An intensity that is missing or
    // unknown, such as "extreme", shows as Medium.
    const Case cases[] = {
        {"quick label", QStringLiteral("跑步"), 45.9, 1234.0, 10.25, QStringLiteral("high"), false, "45", "1234", "10.25",
         WorkoutIntensity::High},
        {"figures kept whole", QStringLiteral("骑行"), 60, 312.7, 0.05, std::nullopt, false, "60", "312.7", "0.05",
         WorkoutIntensity::Medium},
        {"another case is custom", QStringLiteral("Running"), 30, std::nullopt, std::nullopt, std::nullopt, true, "30",
         "", "", WorkoutIntensity::Medium},
        {"spaces make it custom", QStringLiteral(" 跑步"), 30, 0.0, 5.0, QStringLiteral("extreme"), true, "30", "0", "5",
         WorkoutIntensity::Medium},
        {"zero minutes open empty", QStringLiteral("瑜伽"), 0, std::nullopt, std::nullopt, QStringLiteral("low"), false,
         "", "", "", WorkoutIntensity::Low},
        {"beyond 64-bit minutes open empty", QStringLiteral("瑜伽"), 1e20, std::nullopt, std::nullopt, std::nullopt,
         false, "", "", "", WorkoutIntensity::Medium},
    };
    for (const Case& c : cases) {
        FitnessEntry entry = stored(c.type, c.minutes);
        entry.calories_kcal = c.kcal;
        entry.distance_km = c.km;
        entry.intensity = c.intensity;
        const FitnessEntryEditorModel form(kToday, entry);
        EXPECT_TRUE(form.isEditing()) << c.name;
        EXPECT_EQ(form.title(), QStringLiteral("编辑训练")) << c.name;
        EXPECT_EQ(form.useCustomType, c.custom) << c.name;
        // The type must land unchanged in whichever field is in use, so " 跑步" keeps its leading
        // space in customType.
        EXPECT_EQ(c.custom ? form.customType : form.workoutType, c.type) << c.name;
        EXPECT_EQ(form.durationText, QString::fromLatin1(c.duration)) << c.name;
        EXPECT_EQ(form.caloriesText, QString::fromLatin1(c.kcalText)) << c.name;
        EXPECT_EQ(form.distanceText, QString::fromLatin1(c.kmText)) << c.name;
        EXPECT_EQ(form.intensity, c.shown) << c.name;
        EXPECT_EQ(form.date, QDate(2026, 2, 20)) << c.name;
    }
    // The default locale is shared by the whole process. The loop above uses only non-fatal
    // checks, so a failed case cannot skip this line and leave German set for later tests.
    QLocale::setDefault(QLocale::c());

    // An untouched save gives the stored numbers back, every digit of them.
    FitnessEntry entry = stored(QStringLiteral("骑行"), 45.9);
    // These values are hard to carry through text: 0.1 + 0.2 needs 17 significant digits to come
    // back as the same double, and 1e-7 and 1e15 span very different magnitudes.
    const std::pair<double, double> figures[] = {
        {1500, 22.5}, {312.7, 10.25}, {0.1 + 0.2, 1e-7}, {123456789.125, 42.195}, {1e15, 3e-3}, {0, 0},
    };
    for (const auto& [kcal, km] : figures) {
        entry.calories_kcal = kcal;
        entry.distance_km = km;
        const std::optional<CreateFitnessRequest> request = FitnessEntryEditorModel(kToday, entry).trySave();
        ASSERT_TRUE(request) << kcal;
        // The minutes were already cut when the form was filled, so the request carries 45 and not
        // the stored 45.9; calories and distance are compared exactly.
        EXPECT_EQ(request->duration_min, 45);
        EXPECT_EQ(request->calories_kcal, kcal);
        EXPECT_EQ(request->distance_km, km);
        EXPECT_EQ(request->date, QStringLiteral("2026-02-20"));
    }

    // A stored day that does not read keeps the day the form was made on.
    entry.date = QStringLiteral("20/02/2026");
    EXPECT_EQ(FitnessEntryEditorModel(kToday, entry).date, kToday);
    // Whether an entry was passed to the constructor decides both isEditing and the title.
    EXPECT_FALSE(FitnessEntryEditorModel(kToday).isEditing());
    EXPECT_EQ(FitnessEntryEditorModel(kToday).title(), QStringLiteral("记录训练"));
}

} // namespace
} // namespace kovalt
