// SPDX-License-Identifier: MIT
// The diet workbench of one day (GET /body/diet/dashboard) and the plan, shopping and pantry rows it carries.
#pragma once

#include "core/records/DietFoodModels.h"
#include "core/records/DietHabitModels.h"
#include "core/records/DietLogModels.h"
#include "core/records/DietPendingModels.h"
#include "core/records/Hashing.h"
#include "core/records/Json.h"

namespace kovalt {

//! One planned meal of a day plan.
struct DietMealPlanItem {
    QString id;                          //!< "id", required
    QString meal;                        //!< "meal", required; any text kept
    std::optional<QString> food_item_id; //!< "food_item_id", optional: a food or template id
    QString title;                       //!< "title", required
    QString quantity_desc;               //!< "quantity_desc", required
    std::optional<QString> notes;        //!< "notes", optional

    static auto jsonFields()
    {
        using T = DietMealPlanItem;
        return json::fields(json::field("id", &T::id),
                          json::field("meal", &T::meal),
                          json::field("food_item_id", &T::food_item_id),
                          json::field("title", &T::title),
                          json::field("quantity_desc", &T::quantity_desc),
                          json::field("notes", &T::notes));
    }
    bool operator==(const DietMealPlanItem&) const = default;
    friend std::size_t qHash(const DietMealPlanItem& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One planned day. Every field is required.
struct DietDayPlan {
    QString id;                          //!< "id"
    QString title;                       //!< "title"
    QString goal;                        //!< "goal"
    std::vector<DietMealPlanItem> meals; //!< "meals", in display order
    NutritionTotals nutrition;           //!< "nutrition": the whole day
    QString status;                      //!< "status", as the backend names it

    static auto jsonFields()
    {
        using T = DietDayPlan;
        return json::fields(json::field("id", &T::id),
                          json::field("title", &T::title),
                          json::field("goal", &T::goal),
                          json::field("meals", &T::meals),
                          json::field("nutrition", &T::nutrition),
                          json::field("status", &T::status));
    }
    bool operator==(const DietDayPlan&) const = default;
    friend std::size_t qHash(const DietDayPlan& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One line of a shopping list.
struct DietShoppingItem {
    QString id;                             //!< "id", required
    QString name;                           //!< "name", required
    QString quantity_desc;                  //!< "quantity_desc", required
    std::optional<QString> preferred_store; //!< "preferred_store", optional
    QString inventory_status;               //!< "inventory_status", required: "in_stock" or "need_buy"

    //! Only "in_stock" counts as at home.
    bool isInStock() const { return inventory_status == u"in_stock"; }

    static auto jsonFields()
    {
        using T = DietShoppingItem;
        return json::fields(json::field("id", &T::id),
                          json::field("name", &T::name),
                          json::field("quantity_desc", &T::quantity_desc),
                          json::field("preferred_store", &T::preferred_store),
                          json::field("inventory_status", &T::inventory_status));
    }
    bool operator==(const DietShoppingItem&) const = default;
    friend std::size_t qHash(const DietShoppingItem& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! A shopping list drawn from day plans. Every field is required.
struct DietShoppingPlan {
    QString id;                           //!< "id"
    QString title;                        //!< "title"
    QString period;                       //!< "period", a key such as "next-7-days"
    std::vector<QString> source_plan_ids; //!< "source_plan_ids"
    std::vector<DietShoppingItem> items;  //!< "items", in display order
    QString status;                       //!< "status"

    static auto jsonFields()
    {
        using T = DietShoppingPlan;
        return json::fields(json::field("id", &T::id),
                          json::field("title", &T::title),
                          json::field("period", &T::period),
                          json::field("source_plan_ids", &T::source_plan_ids),
                          json::field("items", &T::items),
                          json::field("status", &T::status));
    }
    bool operator==(const DietShoppingPlan&) const = default;
    friend std::size_t qHash(const DietShoppingPlan& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One pantry item.
struct DietInventoryItem {
    QString id;                          //!< "id", required
    std::optional<QString> food_item_id; //!< "food_item_id", optional
    QString name;                        //!< "name", required
    QString quantity_desc;               //!< "quantity_desc", required
    QString location;                    //!< "location", required
    std::optional<QString> expiry_hint;  //!< "expiry_hint", optional
    QString status;                      //!< "status", required: "in_stock" or "need_buy"

    //! Only "in_stock" counts as at home.
    bool isInStock() const { return status == u"in_stock"; }

    static auto jsonFields()
    {
        using T = DietInventoryItem;
        return json::fields(json::field("id", &T::id),
                          json::field("food_item_id", &T::food_item_id),
                          json::field("name", &T::name),
                          json::field("quantity_desc", &T::quantity_desc),
                          json::field("location", &T::location),
                          json::field("expiry_hint", &T::expiry_hint),
                          json::field("status", &T::status));
    }
    bool operator==(const DietInventoryItem&) const = default;
    friend std::size_t qHash(const DietInventoryItem& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! The whole diet workbench of one day.
struct DietDashboardV2 {
    DietHabitProfile habit_profile;                                //!< "habit_profile", required
    std::vector<DietFoodItem> food_items;                          //!< "food_items", required
    std::vector<DietMealTemplate> meal_templates;                  //!< "meal_templates", required
    std::vector<DietPendingCard> pending_cards;                    //!< "pending_cards", required
    std::vector<DietRescuePlan> rescue_plans;                      //!< "rescue_plans", required
    std::vector<QString> source_priority;                          //!< "source_priority", required
    std::optional<std::vector<DietDayPlan>> meal_plans;            //!< "meal_plans", optional
    std::optional<std::vector<DietShoppingPlan>> shopping_plans;   //!< "shopping_plans", optional
    std::optional<std::vector<DietInventoryItem>> inventory_items; //!< "inventory_items", optional
    std::optional<DietSignalSummary> signal_summary;               //!< "signal_summary", optional

    static auto jsonFields()
    {
        using T = DietDashboardV2;
        return json::fields(json::field("habit_profile", &T::habit_profile),
                          json::field("food_items", &T::food_items),
                          json::field("meal_templates", &T::meal_templates),
                          json::field("pending_cards", &T::pending_cards),
                          json::field("rescue_plans", &T::rescue_plans),
                          json::field("source_priority", &T::source_priority),
                          json::field("meal_plans", &T::meal_plans),
                          json::field("shopping_plans", &T::shopping_plans),
                          json::field("inventory_items", &T::inventory_items),
                          json::field("signal_summary", &T::signal_summary));
    }
    bool operator==(const DietDashboardV2&) const = default;
    friend std::size_t qHash(const DietDashboardV2& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// Their codecs are compiled once, in DietV2Models.cpp.
KOVALT_JSON_CODEC_EXTERN(DietMealPlanItem);
KOVALT_JSON_CODEC_EXTERN(DietDayPlan);
KOVALT_JSON_CODEC_EXTERN(DietShoppingItem);
KOVALT_JSON_CODEC_EXTERN(DietShoppingPlan);
KOVALT_JSON_CODEC_EXTERN(DietInventoryItem);
KOVALT_JSON_CODEC_EXTERN(DietDashboardV2);

} // namespace kovalt
