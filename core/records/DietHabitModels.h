// SPDX-License-Identifier: MIT
// The records of the diet workbench that describe the user: habits, rescue plans and a day's signals.
#pragma once

#include "core/records/DietLogModels.h"
#include "core/records/Hashing.h"
#include "core/records/Json.h"

namespace kovalt {

//! The user's eating-habit baseline. Every field is required free text.
struct DietHabitProfile {
    QString goal_function;                  //!< "goal_function"
    QString breakfast_frequency;            //!< "breakfast_frequency"
    std::vector<QString> common_breakfasts; //!< "common_breakfasts"
    QString lunch_dinner_pattern;           //!< "lunch_dinner_pattern"
    QString night_snack_reality;            //!< "night_snack_reality"
    QString night_snack_target;             //!< "night_snack_target"
    std::vector<QString> staples;           //!< "staples"
    QString default_store;                  //!< "default_store"
    std::vector<QString> avoidances;        //!< "avoidances", may be empty

    static auto jsonFields()
    {
        using T = DietHabitProfile;
        return json::fields(json::field("goal_function", &T::goal_function),
                          json::field("breakfast_frequency", &T::breakfast_frequency),
                          json::field("common_breakfasts", &T::common_breakfasts),
                          json::field("lunch_dinner_pattern", &T::lunch_dinner_pattern),
                          json::field("night_snack_reality", &T::night_snack_reality),
                          json::field("night_snack_target", &T::night_snack_target),
                          json::field("staples", &T::staples),
                          json::field("default_store", &T::default_store),
                          json::field("avoidances", &T::avoidances));
    }
    bool operator==(const DietHabitProfile&) const = default;
    friend std::size_t qHash(const DietHabitProfile& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! A prepared fallback for a weak moment. Every field is required.
struct DietRescuePlan {
    QString id;                 //!< "id": the key by which server and seed plans merge
    QString title;              //!< "title"
    QString trigger;            //!< "trigger"
    QString action;             //!< "action"
    NutritionTotals nutrition;  //!< "nutrition"
    std::vector<QString> steps; //!< "steps", in order
    QString boundary;           //!< "boundary"

    static auto jsonFields()
    {
        using T = DietRescuePlan;
        return json::fields(json::field("id", &T::id),
                          json::field("title", &T::title),
                          json::field("trigger", &T::trigger),
                          json::field("action", &T::action),
                          json::field("nutrition", &T::nutrition),
                          json::field("steps", &T::steps),
                          json::field("boundary", &T::boundary));
    }
    bool operator==(const DietRescuePlan&) const = default;
    friend std::size_t qHash(const DietRescuePlan& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! The signals of one day's eating. The flags are the backend's verdicts, never derived here.
struct DietSignalSummary {
    QString date;                              //!< "date", required
    double total_calories = 0;                 //!< "total_calories", required
    double protein_g = 0;                      //!< "protein_g", required
    double sodium_mg = 0;                      //!< "sodium_mg", required
    double fiber_g = 0;                        //!< "fiber_g", required
    double caffeine_total_mg = 0;              //!< "caffeine_total_mg", required
    std::optional<QString> last_caffeine_time; //!< "last_caffeine_time", optional, free text
    std::optional<QString> last_food_time;     //!< "last_food_time", optional, free text
    std::int64_t takeaway_count = 0;           //!< "takeaway_count", required
    bool high_sodium_flag = false;             //!< "high_sodium_flag", required
    bool late_meal_flag = false;               //!< "late_meal_flag", required
    bool low_protein_flag = false;             //!< "low_protein_flag", required
    bool low_fiber_flag = false;               //!< "low_fiber_flag", required
    std::vector<QString> notes;                //!< "notes", required, may be empty

    static auto jsonFields()
    {
        using T = DietSignalSummary;
        return json::fields(json::field("date", &T::date),
                          json::field("total_calories", &T::total_calories),
                          json::field("protein_g", &T::protein_g),
                          json::field("sodium_mg", &T::sodium_mg),
                          json::field("fiber_g", &T::fiber_g),
                          json::field("caffeine_total_mg", &T::caffeine_total_mg),
                          json::field("last_caffeine_time", &T::last_caffeine_time),
                          json::field("last_food_time", &T::last_food_time),
                          json::field("takeaway_count", &T::takeaway_count),
                          json::field("high_sodium_flag", &T::high_sodium_flag),
                          json::field("late_meal_flag", &T::late_meal_flag),
                          json::field("low_protein_flag", &T::low_protein_flag),
                          json::field("low_fiber_flag", &T::low_fiber_flag),
                          json::field("notes", &T::notes));
    }
    bool operator==(const DietSignalSummary&) const = default;
    friend std::size_t qHash(const DietSignalSummary& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// Their codecs are compiled once, in DietHabitModels.cpp.
KOVALT_JSON_CODEC_EXTERN(DietHabitProfile);
KOVALT_JSON_CODEC_EXTERN(DietRescuePlan);
KOVALT_JSON_CODEC_EXTERN(DietSignalSummary);

} // namespace kovalt
