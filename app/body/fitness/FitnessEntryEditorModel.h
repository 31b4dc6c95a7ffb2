// SPDX-License-Identifier: MIT
// The workout form's state and rules: the quick types and the custom one, the numbers as typed,
// the intensity and the day; filled from a stored workout, checked and turned into one request.
// QtCore only.
#pragma once

#include "core/records/FitnessModels.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace kovalt {

//! The body store's name for the workout form's unsaved entries, each holding the form.
inline const QString kUnsavedWorkout = QStringLiteral("fitness");

struct FitnessQuickType {
    QString label; //!< also the type sent
    QString icon;
};

class FitnessEntryEditorModel {
public:
    //! The three number fields, in the order of the form.
    enum class NumberField { Duration, Calories, Distance };

    static const std::array<FitnessQuickType, 7>& quickTypes();
    static constexpr std::array<WorkoutIntensity, 3> intensities{WorkoutIntensity::Low, WorkoutIntensity::Medium,
                                                                 WorkoutIntensity::High};

    //! A form for a new workout on `today`, or for `entry` when given.
    explicit FitnessEntryEditorModel(QDate today, std::optional<FitnessEntry> entry = std::nullopt);

    bool isEditing() const { return m_entry.has_value(); }
    //! The stored workout it edits; none for a new one.
    const std::optional<FitnessEntry>& entry() const { return m_entry; }
    QString title() const { return isEditing() ? QStringLiteral("编辑训练") : QStringLiteral("记录训练"); }

    QString workoutType;
    QString customType;
    bool useCustomType = false;
    QString durationText;
    QString caloriesText;
    QString distanceText;
    QString notesText;
    WorkoutIntensity intensity = WorkoutIntensity::Medium;
    QDate date;

    void pickQuick(const QString& label);
    void pickCustom();
    bool isQuickSelected(const QString& label) const { return !useCustomType && workoutType == label; }
    //! The custom type without blanks around it, or the quick type as it is.
    QString effectiveWorkoutType() const;

    const QString& text(NumberField field) const;
    //! "请输入有效数字" under a field whose number the form refuses in place: one that is not
    //! finite ("inf", "nan", "1e309") or lies below 0. Other text that does not read says nothing
    //! here: the duration then alerts, calories and distance are left out.
    std::optional<QString> message(NumberField field) const;
    //! No field refuses its number: "保存" is enabled.
    bool canSave() const;

    //! The request the form makes; none while a field refuses its number, when the type is empty
    //! or the duration is not a number above 0 (the form then alerts and stays as it is).
    std::optional<CreateFitnessRequest> trySave() const;

    //! A whole text (blanks around it aside) that is one finite decimal number in C syntax:
    //! optional sign, digits with a full stop, optional exponent. No hexadecimal, infinity or NaN.
    static std::optional<double> readNumber(const QString& text);
    //! The whole minutes of a stored duration; empty for none, 0 or less, or past the 64-bit range.
    static QString wholeMinutesText(double minutes);
    //! A stored number as the form reads it back unchanged: C locale, no grouping, no exponent,
    //! the fewest digits that give the same double.
    static QString plainNumber(double value);

private:
    void populate(const FitnessEntry& entry);

    std::optional<FitnessEntry> m_entry;
};

} // namespace kovalt
