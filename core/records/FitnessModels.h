// SPDX-License-Identifier: MIT
// The fitness log: workouts, their summary over a range and their request bodies.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/Json.h"

#include <array>
#include <string_view>

namespace kovalt {

//! The intensity of a workout. Records keep it as text; `FitnessEntry::intensityType` maps it.
enum class WorkoutIntensity { Low, Medium, High };

constexpr auto enumTexts(WorkoutIntensity)
{
    using P = std::pair<WorkoutIntensity, std::string_view>;
    return std::array{P{WorkoutIntensity::Low, "low"}, P{WorkoutIntensity::Medium, "medium"},
                      P{WorkoutIntensity::High, "high"}};
}

QString displayName(WorkoutIntensity intensity);

//! One workout.
struct FitnessEntry {
    std::int64_t id = 0;                 //!< "id", required; local placeholders are negative
    QString date;                        //!< "date", required, yyyy-MM-dd
    QString workout_type;                //!< "workout_type", required, free text
    double duration_min = 0;             //!< "duration_min", required
    std::optional<double> calories_kcal; //!< "calories_kcal", optional
    std::optional<QString> intensity;    //!< "intensity", optional; any text
    std::optional<double> distance_km;   //!< "distance_km", optional
    std::optional<QString> notes;        //!< "notes", optional
    QString source;                      //!< "source", required
    QString created_at;                  //!< "created_at", required; kept as sent

    //! The intensity as a case; none when absent or outside the three.
    std::optional<WorkoutIntensity> intensityType() const;

    static auto jsonFields()
    {
        using T = FitnessEntry;
        return json::fields(json::field("id", &T::id),
                          json::field("date", &T::date),
                          json::field("workout_type", &T::workout_type),
                          json::field("duration_min", &T::duration_min),
                          json::field("calories_kcal", &T::calories_kcal),
                          json::field("intensity", &T::intensity),
                          json::field("distance_km", &T::distance_km),
                          json::field("notes", &T::notes),
                          json::field("source", &T::source),
                          json::field("created_at", &T::created_at));
    }
    bool operator==(const FitnessEntry&) const = default;
    friend std::size_t qHash(const FitnessEntry& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One day of a fitness summary; identified by its date.
struct FitnessSummaryDay {
    QString date;                        //!< "date", required
    double duration_min = 0;             //!< "duration_min", required
    std::optional<double> calories_kcal; //!< "calories_kcal", optional
    std::int64_t count = 0;              //!< "count", required

    const QString& id() const { return date; }

    static auto jsonFields()
    {
        using T = FitnessSummaryDay;
        return json::fields(json::field("date", &T::date),
                          json::field("duration_min", &T::duration_min),
                          json::field("calories_kcal", &T::calories_kcal),
                          json::field("count", &T::count));
    }
};

//! One workout type of a fitness summary; identified by its type.
struct FitnessTypeStat {
    QString workout_type;    //!< "workout_type", required
    std::int64_t count = 0;  //!< "count", required
    double duration_min = 0; //!< "duration_min", required

    const QString& id() const { return workout_type; }

    static auto jsonFields()
    {
        using T = FitnessTypeStat;
        return json::fields(json::field("workout_type", &T::workout_type),
                          json::field("count", &T::count),
                          json::field("duration_min", &T::duration_min));
    }
    bool operator==(const FitnessTypeStat&) const = default;
    friend std::size_t qHash(const FitnessTypeStat& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Reply of GET /body/fitness/summary.
struct FitnessSummary {
    std::vector<FitnessSummaryDay> days;  //!< "days", required
    double total_min = 0;                 //!< "total_min", required
    std::optional<double> total_kcal;     //!< "total_kcal", optional
    std::int64_t total_count = 0;         //!< "total_count", required
    std::vector<FitnessTypeStat> by_type; //!< "by_type", required

    static auto jsonFields()
    {
        using T = FitnessSummary;
        return json::fields(json::field("days", &T::days),
                          json::field("total_min", &T::total_min),
                          json::field("total_kcal", &T::total_kcal),
                          json::field("total_count", &T::total_count),
                          json::field("by_type", &T::by_type));
    }
};

//! Body of POST /body/fitness.
struct CreateFitnessRequest {
    QString date;                        //!< "date", required
    QString workout_type;                //!< "workout_type", required
    double duration_min = 0;             //!< "duration_min", required
    std::optional<double> calories_kcal; //!< "calories_kcal", optional
    std::optional<QString> intensity;    //!< "intensity", optional
    std::optional<double> distance_km;   //!< "distance_km", optional
    std::optional<QString> notes;        //!< "notes", optional
    std::optional<QString> source;       //!< "source", optional

    static auto jsonFields()
    {
        using T = CreateFitnessRequest;
        return json::fields(json::field("date", &T::date),
                          json::field("workout_type", &T::workout_type),
                          json::field("duration_min", &T::duration_min),
                          json::field("calories_kcal", &T::calories_kcal),
                          json::field("intensity", &T::intensity),
                          json::field("distance_km", &T::distance_km),
                          json::field("notes", &T::notes),
                          json::field("source", &T::source));
    }
};

//! Body of PATCH /body/fitness/<id>: only the fields that are set are sent.
struct UpdateFitnessRequest {
    std::optional<QString> workout_type; //!< "workout_type", optional
    std::optional<double> duration_min;  //!< "duration_min", optional
    std::optional<double> calories_kcal; //!< "calories_kcal", optional
    std::optional<QString> intensity;    //!< "intensity", optional
    std::optional<double> distance_km;   //!< "distance_km", optional
    std::optional<QString> notes;        //!< "notes", optional

    static auto jsonFields()
    {
        using T = UpdateFitnessRequest;
        return json::fields(json::field("workout_type", &T::workout_type),
                          json::field("duration_min", &T::duration_min),
                          json::field("calories_kcal", &T::calories_kcal),
                          json::field("intensity", &T::intensity),
                          json::field("distance_km", &T::distance_km),
                          json::field("notes", &T::notes));
    }
};

// Their codecs are compiled once, in FitnessModels.cpp.
KOVALT_JSON_CODEC_EXTERN(FitnessEntry);
KOVALT_JSON_CODEC_EXTERN(FitnessSummaryDay);
KOVALT_JSON_CODEC_EXTERN(FitnessTypeStat);
KOVALT_JSON_CODEC_EXTERN(FitnessSummary);
KOVALT_JSON_CODEC_EXTERN(CreateFitnessRequest);
KOVALT_JSON_CODEC_EXTERN(UpdateFitnessRequest);

} // namespace kovalt
