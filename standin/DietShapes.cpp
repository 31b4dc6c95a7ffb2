// SPDX-License-Identifier: MIT
#include "standin/DietShapes.h"

namespace kovalt::standin::diet {

namespace {

// Describes the JSON records that the diet routes accept, from a set of six nutrient figures up to
// whole foods, templates and meal cards. Each shape is a function-local static, built on the first
// call and returned by reference, so the larger ones can nest nutrition() and callers can keep the
// reference. Fields without opt() are the ones later code reads without a fallback. These two
// lists are shared, so that foods, templates and card lines agree on the allowed words.
const std::vector<std::string> kSources{"label", "fsanz", "ausnut", "eat_for_health", "llm_estimate", "manual"};
const std::vector<std::string> kFactStatus{"verified", "needs_label", "estimated"};

} // namespace

// Returned as a rule by value, so a caller can go on chaining: the edit of a log entry adds opt(),
// the other uses leave the meal required.
FieldRule meal(std::string key)
{
    return text(std::move(key)).among({"breakfast", "lunch", "dinner", "snack"});
}

// The keys match DietBook::kNutrients and none is optional, because commitCard reads all six from
// each line without a default. Where a record marks the whole group as opt(), that concerns the
// group and not its single figures.
const BodyShape& nutrition()
{
    static const BodyShape shape{amount("calories_kcal"), amount("protein_g"), amount("carb_g"),
                                 amount("fat_g"),         amount("fiber_g"),   amount("sodium_mg")};
    return shape;
}

const BodyShape& foodItem()
{
    // Declared before the item, which nests it. A part's nutrition may be left out, while the food
    // itself must carry per_serving; per_100g is the optional one.
    static const BodyShape composition{text("id"),           text("food_item_id").opt(), name("name"),
                                       amount("quantity").opt(), text("unit"),           text("role").opt(),
                                       shape("nutrition", nutrition()).opt(), share("confidence")};
    // A library id is a path segment of its edits: trimmed and bounded as a name, so that every
    // stored one can be sent back.
    static const BodyShape item{name("id"),
                                name("name"),
                                text("brand").opt(),
                                text("type").opt(),
                                texts("aliases"),
                                texts("tags").opt(),
                                text("serving_desc"),
                                amount("serving_grams").opt(),
                                shape("per_100g", nutrition()).opt(),
                                shape("per_serving", nutrition()),
                                text("source").among(kSources),
                                share("confidence"),
                                text("status").among(kFactStatus),
                                texts("evidence_refs").opt(),
                                texts("health_tags").opt(),
                                text("health_summary").opt(),
                                texts("purchase_locations").opt(),
                                text("price_note").opt(),
                                shapes("composition_items", composition).opt(),
                                text("version").opt(),
                                text("label_image_ref").opt(),
                                text("last_used_at").opt(),
                                text("note").opt()};
    return item;
}

const BodyShape& mealTemplate()
{
    // A component may lack its own nutrition and weight, but the template's totals are required:
    // they are taken as sent and not summed from the components here.
    static const BodyShape component{text("id"),          text("role"),          text("food_item_id").opt(),
                                     name("name"),        text("amount_desc"),   amount("grams").opt(),
                                     shape("nutrition", nutrition()).opt()};
    // Its id, as a food's, is trimmed and bounded as a name.
    static const BodyShape tmpl{name("id"),
                                meal("meal"),
                                text("kind").among({"home_cook", "outside_food", "rescue"}),
                                name("title"),
                                text("subtitle"),
                                shapes("components", component),
                                shape("nutrition", nutrition()),
                                texts("cook_steps"),
                                texts("substitution_rules"),
                                text("precision_status").among(kFactStatus),
                                texts("tags")};
    return tmpl;
}

// Guards what commitCard takes for granted: id, date, meal, raw_text and line_items have no opt().
// There is no entry_id, which cardView removes from replies. The status "committed" is allowed, so
// a card sent again after its commit passes the shape and reaches the check that returns the first
// entry.
const BodyShape& pendingCard()
{
    // Name, amount, nutrition and source of each line flow into the one log entry.
    static const BodyShape line{text("id"),     name("food_name"), text("quantity_desc"), shape("nutrition", nutrition()),
                                text("source").among(kSources), share("confidence")};
    static const BodyShape card{text("id"),
                                day("date"),
                                meal("meal"),
                                text("raw_text"),
                                text("status").among({"pending", "committed", "needs_edit"}),
                                share("confidence"),
                                shapes("line_items", line),
                                texts("missing_fields"),
                                text("safety_note")};
    return card;
}

} // namespace kovalt::standin::diet
