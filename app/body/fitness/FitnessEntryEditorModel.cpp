// SPDX-License-Identifier: MIT
#include "app/body/fitness/FitnessEntryEditorModel.h"

#include "app/body/BodyComponentsModel.h"
#include "core/records/TrimBlanks.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string>

namespace kovalt {

namespace {

constexpr double kTwo63Minutes = 9223372036854775808.0;

} // namespace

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
    if (m_entry)
        populate(*m_entry);
}

void FitnessEntryEditorModel::populate(const FitnessEntry& entry)
{
    bool quick = false;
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
        caloriesText = plainNumber(*entry.calories_kcal, 0);
    if (entry.distance_km)
        distanceText = plainNumber(*entry.distance_km, 1);
    notesText = entry.notes.value_or(QString());
    intensity = entry.intensityType().value_or(WorkoutIntensity::Medium);
    if (const std::optional<QDate> day = BodyDateHelpers::parseYmd(entry.date))
        date = *day;
}

void FitnessEntryEditorModel::pickQuick(const QString& label)
{
    workoutType = label;
    useCustomType = false;
}

void FitnessEntryEditorModel::pickCustom()
{
    useCustomType = true;
    workoutType.clear();
}

QString FitnessEntryEditorModel::effectiveWorkoutType() const
{
    return useCustomType ? trimBlanks(customType) : workoutType;
}

std::optional<CreateFitnessRequest> FitnessEntryEditorModel::trySave() const
{
    const QString type = effectiveWorkoutType();
    const std::optional<double> duration = readNumber(durationText);
    if (type.isEmpty() || !duration || !(*duration > 0))
        return std::nullopt;
    CreateFitnessRequest request;
    request.date = BodyDateHelpers::ymd(date);
    request.workout_type = type;
    request.duration_min = *duration;
    request.calories_kcal = readNumber(caloriesText);
    request.distance_km = readNumber(distanceText);
    request.intensity = json::toText(intensity);
    if (const QString notes = trimBlanks(notesText); !notes.isEmpty())
        request.notes = notes;
    request.source = QStringLiteral("manual");
    return request;
}

std::optional<double> FitnessEntryEditorModel::readNumber(const QString& text)
{
    // What strtod reads in the C locale, less its hexadecimal, infinity and NaN forms.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = trimBlanks(text);
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    const std::string digits = trimmed.startsWith(u'+') ? trimmed.mid(1).toStdString() : trimmed.toStdString();
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Out of range ("1e400") has no finite value to send.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FitnessEntryEditorModel::wholeMinutesText(double minutes)
{
    if (!(minutes > 0) || !(minutes < kTwo63Minutes))
        return QString();
    return QString::number(static_cast<qint64>(minutes));
}

QString FitnessEntryEditorModel::plainNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

} // namespace kovalt
