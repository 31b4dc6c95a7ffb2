// SPDX-License-Identifier: MIT
// The diet log: meals, the shared nutrition figures, logged entries and their request bodies.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/Json.h"

#include <array>
#include <string_view>

namespace kovalt {

//! The meal of a diet entry. Records keep it as text; `DietEntry::mealType` maps it.
enum class Meal { Breakfast, Lunch, Dinner, Snack };

constexpr auto enumTexts(Meal)
{
    using P = std::pair<Meal, std::string_view>;
    return std::array{P{Meal::Breakfast, "breakfast"}, P{Meal::Lunch, "lunch"}, P{Meal::Dinner, "dinner"},
                      P{Meal::Snack, "snack"}};
}

QString displayName(Meal meal);
//! Symbol name of the meal's icon.
QString systemImage(Meal meal);
//! Position in the screens' meal order (breakfast first).
int sortOrder(Meal meal);

//! Six nutrition figures shared by the whole diet domain.
struct NutritionTotals {
    double calories_kcal = 0; //!< "calories_kcal", required
    double protein_g = 0;     //!< "protein_g", required
    double carb_g = 0;        //!< "carb_g", required
    double fat_g = 0;         //!< "fat_g", required
    double fiber_g = 0;       //!< "fiber_g", required
    double sodium_mg = 0;     //!< "sodium_mg", required

    static NutritionTotals zero() { return {}; }

    static auto jsonFields()
    {
        using T = NutritionTotals;
        return json::fields(json::field("calories_kcal", &T::calories_kcal),
                          json::field("protein_g", &T::protein_g),
                          json::field("carb_g", &T::carb_g),
                          json::field("fat_g", &T::fat_g),
                          json::field("fiber_g", &T::fiber_g),
                          json::field("sodium_mg", &T::sodium_mg));
    }
    bool operator==(const NutritionTotals&) const = default;
    friend std::size_t qHash(const NutritionTotals& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One logged food.
struct DietEntry {
    std::int64_t id = 0;                  //!< "id", required; local placeholders are negative
    QString date;                         //!< "date", required, yyyy-MM-dd
    QString meal;                         //!< "meal", required; any text
    QString food_name;                    //!< "food_name", required
    std::optional<QString> quantity_desc; //!< "quantity_desc", optional
    double calories_kcal = 0;             //!< "calories_kcal", required
    std::optional<double> protein_g;      //!< "protein_g", optional
    std::optional<double> carb_g;         //!< "carb_g", optional
    std::optional<double> fat_g;          //!< "fat_g", optional
    std::optional<double> fiber_g;        //!< "fiber_g", optional
    std::optional<double> sodium_mg;      //!< "sodium_mg", optional
    QString source;                       //!< "source", required
    std::optional<QString> notes;         //!< "notes", optional
    QString created_at;                   //!< "created_at", required; kept as sent

    //! The meal as a case; a text outside the four counts as a snack.
    Meal mealType() const;

    static auto jsonFields()
    {
        using T = DietEntry;
        return json::fields(json::field("id", &T::id),
                          json::field("date", &T::date),
                          json::field("meal", &T::meal),
                          json::field("food_name", &T::food_name),
                          json::field("quantity_desc", &T::quantity_desc),
                          json::field("calories_kcal", &T::calories_kcal),
                          json::field("protein_g", &T::protein_g),
                          json::field("carb_g", &T::carb_g),
                          json::field("fat_g", &T::fat_g),
                          json::field("fiber_g", &T::fiber_g),
                          json::field("sodium_mg", &T::sodium_mg),
                          json::field("source", &T::source),
                          json::field("notes", &T::notes),
                          json::field("created_at", &T::created_at));
    }
    bool operator==(const DietEntry&) const = default;
    friend std::size_t qHash(const DietEntry& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Reply of GET /body/diet: one day's entries and totals.
struct DietDay {
    QString date;                   //!< "date", required
    std::vector<DietEntry> entries; //!< "entries", required, in the backend's order
    NutritionTotals totals;         //!< "totals", required

    static auto jsonFields()
    {
        return json::fields(json::field("date", &DietDay::date),
                          json::field("entries", &DietDay::entries),
                          json::field("totals", &DietDay::totals));
    }
};

//! One day of a diet summary; identified by its date.
struct DietSummaryDay {
    QString date;           //!< "date", required
    NutritionTotals totals; //!< "totals", required

    const QString& id() const { return date; }

    static auto jsonFields()
    {
        return json::fields(json::field("date", &DietSummaryDay::date), json::field("totals", &DietSummaryDay::totals));
    }
};

//! Reply of GET /body/diet/summary.
struct DietSummary {
    std::vector<DietSummaryDay> days; //!< "days", required
    NutritionTotals avg;              //!< "avg", required

    static auto jsonFields()
    {
        return json::fields(json::field("days", &DietSummary::days), json::field("avg", &DietSummary::avg));
    }
};

//! Body of POST /body/diet.
struct CreateDietRequest {
    QString date;                         //!< "date", required
    QString meal;                         //!< "meal", required
    QString food_name;                    //!< "food_name", required
    std::optional<QString> quantity_desc; //!< "quantity_desc", optional
    double calories_kcal = 0;             //!< "calories_kcal", required
    std::optional<double> protein_g;      //!< "protein_g", optional
    std::optional<double> carb_g;         //!< "carb_g", optional
    std::optional<double> fat_g;          //!< "fat_g", optional
    std::optional<double> fiber_g;        //!< "fiber_g", optional
    std::optional<double> sodium_mg;      //!< "sodium_mg", optional
    std::optional<QString> source;        //!< "source", optional
    std::optional<QString> notes;         //!< "notes", optional

    static auto jsonFields()
    {
        using T = CreateDietRequest;
        return json::fields(json::field("date", &T::date),
                          json::field("meal", &T::meal),
                          json::field("food_name", &T::food_name),
                          json::field("quantity_desc", &T::quantity_desc),
                          json::field("calories_kcal", &T::calories_kcal),
                          json::field("protein_g", &T::protein_g),
                          json::field("carb_g", &T::carb_g),
                          json::field("fat_g", &T::fat_g),
                          json::field("fiber_g", &T::fiber_g),
                          json::field("sodium_mg", &T::sodium_mg),
                          json::field("source", &T::source),
                          json::field("notes", &T::notes));
    }
};

//! Body of PATCH /body/diet/<id>: only the fields that are set are sent.
struct UpdateDietRequest {
    std::optional<QString> meal;          //!< "meal", optional
    std::optional<QString> food_name;     //!< "food_name", optional
    std::optional<QString> quantity_desc; //!< "quantity_desc", optional
    std::optional<double> calories_kcal;  //!< "calories_kcal", optional
    std::optional<double> protein_g;      //!< "protein_g", optional
    std::optional<double> carb_g;         //!< "carb_g", optional
    std::optional<double> fat_g;          //!< "fat_g", optional
    std::optional<double> fiber_g;        //!< "fiber_g", optional
    std::optional<double> sodium_mg;      //!< "sodium_mg", optional
    std::optional<QString> notes;         //!< "notes", optional

    static auto jsonFields()
    {
        using T = UpdateDietRequest;
        return json::fields(json::field("meal", &T::meal),
                          json::field("food_name", &T::food_name),
                          json::field("quantity_desc", &T::quantity_desc),
                          json::field("calories_kcal", &T::calories_kcal),
                          json::field("protein_g", &T::protein_g),
                          json::field("carb_g", &T::carb_g),
                          json::field("fat_g", &T::fat_g),
                          json::field("fiber_g", &T::fiber_g),
                          json::field("sodium_mg", &T::sodium_mg),
                          json::field("notes", &T::notes));
    }
};

//! Body of POST /body/diet/estimate.
struct DietEstimateRequest {
    QString food_name;                    //!< "food_name", required
    std::optional<QString> quantity_desc; //!< "quantity_desc", optional

    static auto jsonFields()
    {
        return json::fields(json::field("food_name", &DietEstimateRequest::food_name),
                          json::field("quantity_desc", &DietEstimateRequest::quantity_desc));
    }
};

//! Reply of POST /body/diet/estimate.
struct DietEstimate {
    double calories_kcal = 0;         //!< "calories_kcal", required
    std::optional<double> protein_g;  //!< "protein_g", optional
    std::optional<double> carb_g;     //!< "carb_g", optional
    std::optional<double> fat_g;      //!< "fat_g", optional
    std::optional<double> fiber_g;    //!< "fiber_g", optional
    std::optional<double> sodium_mg;  //!< "sodium_mg", optional
    std::optional<double> confidence; //!< "confidence", optional

    static auto jsonFields()
    {
        using T = DietEstimate;
        return json::fields(json::field("calories_kcal", &T::calories_kcal),
                          json::field("protein_g", &T::protein_g),
                          json::field("carb_g", &T::carb_g),
                          json::field("fat_g", &T::fat_g),
                          json::field("fiber_g", &T::fiber_g),
                          json::field("sodium_mg", &T::sodium_mg),
                          json::field("confidence", &T::confidence));
    }
};

// Their codecs are compiled once, in DietLogModels.cpp.
KOVALT_JSON_CODEC_EXTERN(NutritionTotals);
KOVALT_JSON_CODEC_EXTERN(DietEntry);
KOVALT_JSON_CODEC_EXTERN(DietDay);
KOVALT_JSON_CODEC_EXTERN(DietSummaryDay);
KOVALT_JSON_CODEC_EXTERN(DietSummary);
KOVALT_JSON_CODEC_EXTERN(CreateDietRequest);
KOVALT_JSON_CODEC_EXTERN(UpdateDietRequest);
KOVALT_JSON_CODEC_EXTERN(DietEstimateRequest);
KOVALT_JSON_CODEC_EXTERN(DietEstimate);

} // namespace kovalt
