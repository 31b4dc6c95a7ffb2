// SPDX-License-Identifier: MIT
#include "app/body/fitness/FitnessEntryEditorModel.h"

#include "app/body/BodyComponentsModel.h"
#include "app/kit/text/FixedDecimals.h"
#include "core/records/TrimBlanks.h"

#include <charconv>
#include <cmath>

namespace kovalt {

namespace {

// Keeps the workout form as plain editable values and converts between them and the stored
// records. A stored workout is spread over the fields by populate, with its numbers turned into
// text; the fields then change freely, and trySave reads the texts back into a request. Checking
// has two levels: message and canSave cover numbers refused in place, while trySave also requires
// a type and a duration above 0. None of the checks changes the form, so a failed save loses
// nothing.
constexpr double kTwo63Minutes = 9223372036854775808.0;

} // namespace

// The list is built once and lives until the program ends, so references to it stay valid. Its
// order is the order of the chips, and populate compares its labels with stored types, so renaming
// a label turns older workouts of that type into custom ones.
const std::array<FitnessQuickType, 7>& FitnessEntryEditorModel::quickTypes()
{
    static const std::array<FitnessQuickType, 7> types{
        FitnessQuickType{QStringLiteral("跑步"), QStringLiteral("figure.run")},
        FitnessQuickType{QStringLiteral("力量"), QStringLiteral("dumbbell.fill")},
        FitnessQuickType{QStringLiteral("游泳"), QStringLiteral("figure.pool.swim")},
        FitnessQuickType{QStringLiteral("骑行"), QStringLiteral("figure.outdoor.cycle")},
        FitnessQuickType{QStringLiteral("瑜伽"), QStringLiteral("figure.yoga")},
        FitnessQuickType{QStringLiteral("HIIT"), QStringLiteral("figure.highintensity.intervaltraining")},
        FitnessQuickType{QStringLiteral("球类"), QStringLiteral("figure.basketball")}};
    return types;
}

FitnessEntryEditorModel::FitnessEntryEditorModel(QDate today, std::optional<FitnessEntry> entry)
    : date(today), m_entry(std::move(entry))
{
    // date already holds today at this point, and populate replaces it only if the stored day can
    // be parsed.
    if (m_entry)
        populate(*m_entry);
}

void FitnessEntryEditorModel::populate(const FitnessEntry& entry)
{
    bool quick = false;
    // The match is exact. A stored "跑步" selects its chip, while "爬山" is not in the list and goes
    // into the custom field.
    for (const FitnessQuickType& type : quickTypes())
        quick = quick || type.label == entry.workout_type;
    if (quick) {
        workoutType = entry.workout_type;
        useCustomType = false;
    } else {
        customType = entry.workout_type;
        useCustomType = true;
    }
    durationText = wholeMinutesText(entry.duration_min);
    if (entry.calories_kcal)
        caloriesText = plainNumber(*entry.calories_kcal);
    if (entry.distance_km)
        distanceText = plainNumber(*entry.distance_km);
    notesText = entry.notes.value_or(QString());
    // A workout without a usable intensity opens as Medium, and saving then sends Medium.
    intensity = entry.intensityType().value_or(WorkoutIntensity::Medium);
    if (const std::optional<QDate> day = BodyDateHelpers::parseYmd(entry.date))
        date = *day;
}

// customType is left alone, so a typed name survives a switch to a quick type and back.
void FitnessEntryEditorModel::pickQuick(const QString& label)
{
    workoutType = label;
    useCustomType = false;
}

void FitnessEntryEditorModel::pickCustom()
{
    useCustomType = true;
    // The earlier quick choice is not remembered; leaving the custom type takes another pickQuick.
    workoutType.clear();
}

QString FitnessEntryEditorModel::effectiveWorkoutType() const
{
    return useCustomType ? trimBlanks(customType) : workoutType;
}

// Returns a reference into the form, so it follows later edits and must not outlive the form.
const QString& FitnessEntryEditorModel::text(NumberField field) const
{
    switch (field) {
    case NumberField::Duration: return durationText;
    case NumberField::Calories: return caloriesText;
    case NumberField::Distance: break;
    }
    return distanceText;
}

std::optional<QString> FitnessEntryEditorModel::message(NumberField field) const
{
    // Trimmed just as readNumber does it, so the message and the saved value judge the same text.
    if (isRefusedAmount(trimBlanks(text(field))))
        return invalidNumberText();
    return std::nullopt;
}

bool FitnessEntryEditorModel::canSave() const
{
    for (const NumberField field : {NumberField::Duration, NumberField::Calories, NumberField::Distance})
        if (message(field))
            return false;
    return true;
}

std::optional<CreateFitnessRequest> FitnessEntryEditorModel::trySave() const
{
    if (!canSave())
        return std::nullopt;
    const QString type = effectiveWorkoutType();
    const std::optional<double> duration = readNumber(durationText);
    // Written as a negated comparison so that a NaN would fail as well. "30" passes with a type
    // set; "0" gives no request.
    if (type.isEmpty() || !duration || !(*duration > 0))
        return std::nullopt;
    CreateFitnessRequest request;
    request.date = BodyDateHelpers::ymd(date);
    request.workout_type = type;
    request.duration_min = *duration;
    // For calories and distance, a text that yields no number leaves the value unset instead of
    // stopping the save.
    request.calories_kcal = readNumber(caloriesText);
    request.distance_km = readNumber(distanceText);
    request.intensity = json::toText(intensity);
    // Notes made only of blanks count as none and stay unset.
    if (const QString notes = trimBlanks(notesText); !notes.isEmpty())
        request.notes = notes;
    // Also set when the form edits a stored workout.
    request.source = QStringLiteral("manual");
    return request;
}

std::optional<double> FitnessEntryEditorModel::readNumber(const QString& text)
{
    return readCNumber(trimBlanks(text));
}

QString FitnessEntryEditorModel::wholeMinutesText(double minutes)
{
    // The bound is 2 to the power of 63, the first value a qint64 cannot hold; casting it or
    // anything larger would be undefined. The negated comparisons also send NaN to the empty text.
    if (!(minutes > 0) || !(minutes < kTwo63Minutes))
        return QString();
    // The cast drops the fraction: 45.7 becomes "45".
    return QString::number(static_cast<qint64>(minutes));
}

QString FitnessEntryEditorModel::plainNumber(double value)
{
    // Infinity and NaN would be written out as words, so the field is left empty instead.
    if (!std::isfinite(value))
        return QString();
    // Fixed notation without a precision: the shortest text that reads back as the same double.
    char buffer[400];
    // The longest result, a tiny negative fraction, stays below 350 characters, so the buffer
    // cannot overflow. to_chars writes no terminating zero, hence the explicit length on the next
    // line.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // Negative zero is written with its sign, which would look odd in the field.
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

} // namespace kovalt
