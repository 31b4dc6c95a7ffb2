// SPDX-License-Identifier: MIT
// The diet workbench's food library and meal templates, with their request bodies.
#pragma once

#include "core/records/DietLogModels.h"
#include "core/records/Hashing.h"
#include "core/records/Json.h"

#include <array>
#include <string_view>

namespace kovalt {

//! Where a nutrition figure comes from.
enum class DietNutritionSource { Label, Fsanz, Ausnut, EatForHealth, LlmEstimate, Manual };

constexpr auto enumTexts(DietNutritionSource)
{
    using E = DietNutritionSource;
    using P = std::pair<E, std::string_view>;
    return std::array{P{E::Label, "label"},           P{E::Fsanz, "fsanz"},
                      P{E::Ausnut, "ausnut"},         P{E::EatForHealth, "eat_for_health"},
                      P{E::LlmEstimate, "llm_estimate"}, P{E::Manual, "manual"}};
}

//! How exact a food fact is.
enum class DietFactStatus { Verified, NeedsLabel, Estimated };

constexpr auto enumTexts(DietFactStatus)
{
    using E = DietFactStatus;
    using P = std::pair<E, std::string_view>;
    return std::array{P{E::Verified, "verified"}, P{E::NeedsLabel, "needs_label"}, P{E::Estimated, "estimated"}};
}

//! The kind of a meal template.
enum class DietTemplateKind { HomeCook, OutsideFood, Rescue };

constexpr auto enumTexts(DietTemplateKind)
{
    using E = DietTemplateKind;
    using P = std::pair<E, std::string_view>;
    return std::array{P{E::HomeCook, "home_cook"}, P{E::OutsideFood, "outside_food"}, P{E::Rescue, "rescue"}};
}

QString displayName(DietNutritionSource source);
QString displayName(DietFactStatus status);
QString displayName(DietTemplateKind kind);

//! One part of a composite food item.
struct DietFoodComposition {
    QString id;                               //!< "id", required
    std::optional<QString> food_item_id;      //!< "food_item_id", optional
    QString name;                             //!< "name", required
    std::optional<double> quantity;           //!< "quantity", optional, in `unit`
    QString unit;                             //!< "unit", required
    std::optional<QString> role;              //!< "role", optional
    std::optional<NutritionTotals> nutrition; //!< "nutrition", optional
    double confidence = 0;                    //!< "confidence", required, a fraction

    static auto jsonFields()
    {
        using T = DietFoodComposition;
        return json::fields(json::field("id", &T::id),
                          json::field("food_item_id", &T::food_item_id),
                          json::field("name", &T::name),
                          json::field("quantity", &T::quantity),
                          json::field("unit", &T::unit),
                          json::field("role", &T::role),
                          json::field("nutrition", &T::nutrition),
                          json::field("confidence", &T::confidence));
    }
    bool operator==(const DietFoodComposition&) const = default;
    friend std::size_t qHash(const DietFoodComposition& v, std::size_t seed = 0) noexcept
    {
        return hashRecord(v, seed);
    }
};

//! One food of the library.
struct DietFoodItem {
    QString id;                                               //!< "id", required
    QString name;                                             //!< "name", required
    std::optional<QString> brand;                             //!< "brand", optional
    std::optional<QString> type;                              //!< "type", optional
    std::vector<QString> aliases;                             //!< "aliases", required, may be empty
    std::optional<std::vector<QString>> tags;                 //!< "tags", optional
    QString serving_desc;                                     //!< "serving_desc", required
    std::optional<double> serving_grams;                      //!< "serving_grams", optional
    std::optional<NutritionTotals> per_100g;                  //!< "per_100g", optional
    NutritionTotals per_serving;                              //!< "per_serving", required
    DietNutritionSource source = DietNutritionSource::Manual; //!< "source", required
    double confidence = 0;                                    //!< "confidence", required, a fraction, not clamped
    DietFactStatus status = DietFactStatus::Estimated;        //!< "status", required
    std::optional<std::vector<QString>> evidence_refs;        //!< "evidence_refs", optional
    std::optional<std::vector<QString>> health_tags;          //!< "health_tags", optional
    std::optional<QString> health_summary;                    //!< "health_summary", optional
    std::optional<std::vector<QString>> purchase_locations;   //!< "purchase_locations", optional
    std::optional<QString> price_note;                        //!< "price_note", optional
    std::optional<std::vector<DietFoodComposition>> composition_items; //!< "composition_items", optional
    std::optional<QString> version;                           //!< "version", optional
    std::optional<QString> label_image_ref;                   //!< "label_image_ref", optional
    std::optional<QString> last_used_at;                      //!< "last_used_at", optional; kept as sent
    std::optional<QString> note;                              //!< "note", optional

    static auto jsonFields()
    {
        using T = DietFoodItem;
        return json::fields(json::field("id", &T::id),
                          json::field("name", &T::name),
                          json::field("brand", &T::brand),
                          json::field("type", &T::type),
                          json::field("aliases", &T::aliases),
                          json::field("tags", &T::tags),
                          json::field("serving_desc", &T::serving_desc),
                          json::field("serving_grams", &T::serving_grams),
                          json::field("per_100g", &T::per_100g),
                          json::field("per_serving", &T::per_serving),
                          json::field("source", &T::source),
                          json::field("confidence", &T::confidence),
                          json::field("status", &T::status),
                          json::field("evidence_refs", &T::evidence_refs),
                          json::field("health_tags", &T::health_tags),
                          json::field("health_summary", &T::health_summary),
                          json::field("purchase_locations", &T::purchase_locations),
                          json::field("price_note", &T::price_note),
                          json::field("composition_items", &T::composition_items),
                          json::field("version", &T::version),
                          json::field("label_image_ref", &T::label_image_ref),
                          json::field("last_used_at", &T::last_used_at),
                          json::field("note", &T::note));
    }
    bool operator==(const DietFoodItem&) const = default;
    friend std::size_t qHash(const DietFoodItem& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One component of a meal template.
struct DietMealComponent {
    QString id;                               //!< "id", required
    QString role;                             //!< "role", required
    std::optional<QString> food_item_id;      //!< "food_item_id", optional
    QString name;                             //!< "name", required
    QString amount_desc;                      //!< "amount_desc", required
    std::optional<double> grams;              //!< "grams", optional
    std::optional<NutritionTotals> nutrition; //!< "nutrition", optional

    static auto jsonFields()
    {
        using T = DietMealComponent;
        return json::fields(json::field("id", &T::id),
                          json::field("role", &T::role),
                          json::field("food_item_id", &T::food_item_id),
                          json::field("name", &T::name),
                          json::field("amount_desc", &T::amount_desc),
                          json::field("grams", &T::grams),
                          json::field("nutrition", &T::nutrition));
    }
    bool operator==(const DietMealComponent&) const = default;
    friend std::size_t qHash(const DietMealComponent& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One meal template. Every field is required.
struct DietMealTemplate {
    QString id;                                                  //!< "id"
    QString meal;                                                //!< "meal": a meal's text, any text kept
    DietTemplateKind kind = DietTemplateKind::HomeCook;          //!< "kind"
    QString title;                                               //!< "title"
    QString subtitle;                                            //!< "subtitle"
    std::vector<DietMealComponent> components;                   //!< "components", in display order
    NutritionTotals nutrition;                                   //!< "nutrition", as delivered
    std::vector<QString> cook_steps;                             //!< "cook_steps"
    std::vector<QString> substitution_rules;                     //!< "substitution_rules"
    DietFactStatus precision_status = DietFactStatus::Estimated; //!< "precision_status"
    std::vector<QString> tags;                                   //!< "tags"

    static auto jsonFields()
    {
        using T = DietMealTemplate;
        return json::fields(json::field("id", &T::id),
                          json::field("meal", &T::meal),
                          json::field("kind", &T::kind),
                          json::field("title", &T::title),
                          json::field("subtitle", &T::subtitle),
                          json::field("components", &T::components),
                          json::field("nutrition", &T::nutrition),
                          json::field("cook_steps", &T::cook_steps),
                          json::field("substitution_rules", &T::substitution_rules),
                          json::field("precision_status", &T::precision_status),
                          json::field("tags", &T::tags));
    }
    bool operator==(const DietMealTemplate&) const = default;
    friend std::size_t qHash(const DietMealTemplate& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Body of the food create and update operations: the whole item.
struct DietFoodItemRequest {
    DietFoodItem item; //!< "item", required

    static auto jsonFields() { return json::fields(json::field("item", &DietFoodItemRequest::item)); }
};

//! Body of the template create and update operations: the whole template.
struct DietMealTemplateRequest {
    DietMealTemplate template_; //!< "template", required

    static auto jsonFields() { return json::fields(json::field("template", &DietMealTemplateRequest::template_)); }
};

//! Body of POST /body/diet/label-parse.
struct DietLabelParseRequest {
    QString image_ref;                     //!< "image_ref", required
    std::optional<QString> food_name_hint; //!< "food_name_hint", optional

    static auto jsonFields()
    {
        return json::fields(json::field("image_ref", &DietLabelParseRequest::image_ref),
                          json::field("food_name_hint", &DietLabelParseRequest::food_name_hint));
    }
};

// Their codecs are compiled once, in DietFoodModels.cpp.
KOVALT_JSON_CODEC_EXTERN(DietFoodComposition);
KOVALT_JSON_CODEC_EXTERN(DietFoodItem);
KOVALT_JSON_CODEC_EXTERN(DietMealComponent);
KOVALT_JSON_CODEC_EXTERN(DietMealTemplate);
KOVALT_JSON_CODEC_EXTERN(DietFoodItemRequest);
KOVALT_JSON_CODEC_EXTERN(DietMealTemplateRequest);
KOVALT_JSON_CODEC_EXTERN(DietLabelParseRequest);

} // namespace kovalt
