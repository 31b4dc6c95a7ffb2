// SPDX-License-Identifier: MIT
#include "core/records/DietV2Models.h"
#include "core/records/EnumCases.h"
#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::CodingCase;
using test::recode;
using test::RecordCoding;

// Passes the diet workbench records through JSON in one large table, then checks enum texts and
// labels, the sum over a pending card, the commit body, equality and the stock test. The macros
// build on each other from nutrition totals up to a whole dashboard, so a changed key in a small
// one reaches each larger text that contains it. Two kinds of text field meet here: some are enums
// and reject unknown words, others stay free text and keep whatever arrives. As in the rows
// themselves, a nullptr expectation stands for input that must not decode.
#define WORKBENCH_TOTALS R"({"calories_kcal":245,"protein_g":17,"carb_g":19,"fat_g":12,"fiber_g":2,"sodium_mg":80})"
// The members of a food without the outer braces, so that a row can append optional keys before
// closing the object. These keys are the least that a food needs: the row foodRequiredOnly decodes
// them alone.
#define FOOD_REQUIRED                                                                                                \
    R"("id":"milk","name":"牛奶","aliases":["milk"],"serving_desc":"250ml","per_serving":)" WORKBENCH_TOTALS               \
    R"(,"source":"label","confidence":0.58,"status":"needs_label")"
// Also without braces, so that the same text serves as a template and inside a request or a
// dashboard. The empty substitution_rules and tags are needed, since leaving out either key fails.
#define TEMPLATE_BODY                                                                                                \
    R"("id":"tomato-egg","meal":"dinner","kind":"home_cook","title":"番茄炒蛋","subtitle":"简单",)"                 \
    R"("components":[{"id":"c0","role":"主料","name":"鸡蛋","amount_desc":"2 个"}],"nutrition":)" WORKBENCH_TOTALS          \
    R"(,"cook_steps":["切块。"],"substitution_rules":[],"precision_status":"estimated","tags":[])"
// A complete object, braces included, because it is placed straight into an array.
// CommitSendsTheCardBackUnchanged counts its six members.
#define LINE                                                                                                         \
    R"({"id":"line-1","food_name":"酸奶碗","quantity_desc":"1 碗","nutrition":)" WORKBENCH_TOTALS                           \
    R"(,"source":"llm_estimate","confidence":0.72})"
// "brunch" is not one of the Meal texts. It is used here to show that a card keeps its meal as
// free text, while status must be a known word.
#define CARD_BODY                                                                                                    \
    R"("id":"card-1","date":"2026-03-10","meal":"brunch","raw_text":"早餐吃了酸奶","status":"needs_edit",)"        \
    R"("confidence":0.82,"line_items":[)" LINE R"(],"missing_fields":["品牌"],"safety_note":"确认后才写入。")"
// The three lists are empty but present. The table has a row that shows the profile failing when
// avoidances is left out.
#define HABIT                                                                                                        \
    R"({"goal_function":"稳定执行","breakfast_frequency":"每周 3-4 天","common_breakfasts":[],)"                    \
    R"("lunch_dinner_pattern":"外卖","night_snack_reality":"方便面","night_snack_target":"酸奶",)"                \
    R"("staples":[],"default_store":"Woolworths","avoidances":[]})"
// Ends in a comma and leaves the object open, so that the two optional times can be put between
// this and SIGNAL_TAIL, or nothing at all.
#define SIGNAL_HEAD                                                                                                  \
    R"({"date":"2026-03-10","total_calories":1970,"protein_g":86,"sodium_mg":3400,"fiber_g":12,)"                 \
    R"("caffeine_total_mg":80,)"
// Closes the object that SIGNAL_HEAD opened. The rows with a wrong flag or count write their own
// ending instead of using this one.
#define SIGNAL_TAIL                                                                                                  \
    R"("takeaway_count":2,"high_sodium_flag":true,"late_meal_flag":true,"low_protein_flag":false,)"               \
    R"("low_fiber_flag":true,"notes":[]})"
#define RESCUE                                                                                                       \
    R"({"id":"late-night-rescue","title":"夜宵救场","trigger":"饿","action":"酸奶","nutrition":)" WORKBENCH_TOTALS           \
    R"(,"steps":["喝水。"],"boundary":"也记录。"})"
// The six members a dashboard cannot do without, again without braces, so that the optional plans,
// stock and signals can follow. Each list has one row, which takes the nested records through the
// coding as well.
#define DASHBOARD_REQUIRED                                                                                           \
    R"("habit_profile":)" HABIT R"(,"food_items":[{)" FOOD_REQUIRED R"(}],"meal_templates":[{)" TEMPLATE_BODY      \
    R"(}],"pending_cards":[{)" CARD_BODY R"(}],"rescue_plans":[)" RESCUE R"(],"source_priority":["标签优先"])"
// The smallest plan row, without food_item_id and notes. Its meal is free text, as on the card.
#define PLAN_ROW R"({"id":"a-lunch","meal":"brunch","title":"番茄炒蛋","quantity_desc":"1 份"})"
#define DAY_PLAN                                                                                                     \
    R"({"id":"day-plan-a","title":"Day Plan A：普通均衡日","goal":"均衡","meals":[)" PLAN_ROW R"(],"nutrition":)" \
    WORKBENCH_TOTALS R"(,"status":"draft"})"
// The second item leaves out preferred_store and has the stock word "maybe", which shows that
// inventory_status is not limited to known words. OnlyInStockTextCountsAsInStock relies on these
// two items and their order.
#define SHOPPING                                                                                                     \
    R"({"id":"shop","title":"清单","period":"next-7-days","source_plan_ids":["day-plan-a"],"items":[)"            \
    R"({"id":"eggs","name":"鸡蛋","quantity_desc":"12 个","preferred_store":"Woolworths","inventory_status":"need_buy"},)" \
    R"({"id":"soba","name":"荞麦面","quantity_desc":"1 包","inventory_status":"maybe"}],"status":"draft"})"
#define INVENTORY                                                                                                    \
    R"({"id":"inv-milk","food_item_id":"milk","name":"牛奶","quantity_desc":"约 1.5L","location":"冰箱",)"         \
    R"("expiry_hint":"看瓶身日期","status":"in_stock"})"

// Adds optional keys to the required ones. The first composition part is filled in, while the
// second has no food_item_id, quantity, role or nutrition, so nested optional members are tested
// both set and missing.
constexpr const char* kFoodFull =
    "{" FOOD_REQUIRED
    R"(,"brand":"A2","type":"drink","tags":["饮品"],"serving_grams":250,"per_100g":)" WORKBENCH_TOTALS
    R"(,"evidence_refs":["photo"],"health_tags":["calcium"],"health_summary":"好","purchase_locations":["Coles"],)"
    R"("price_note":"$3","composition_items":[{"id":"p1","food_item_id":"milk","name":"奶","quantity":250,"unit":"ml",)"
    R"("role":"base","nutrition":)" WORKBENCH_TOTALS R"(,"confidence":0.9},{"id":"p2","name":"糖","unit":"g","confidence":1}],)"
    R"("version":"v1","label_image_ref":"img-1","last_used_at":"2026-03-10","note":"常备"})";

// Null, zero and empty are three different things here: a null serving_grams vanishes on output, a
// 0 is kept, and empty tags or meal_plans stay as empty lists. A null for a required list or
// profile fails. Optional does not mean lenient: a numeric brand or an incomplete per_100g rejects
// the food. Types are not converted, so 1 is no flag and 1.5 no takeaway count. Failures travel
// upwards: a food with the status "guessed" fails its list, and a food with just an id fails the
// dashboard.
INSTANTIATE_TEST_SUITE_P(
    DietWorkbench, RecordCoding,
    ::testing::Values(
        CodingCase{"foodRequiredOnly", recode<DietFoodItem>, "{" FOOD_REQUIRED "}", ""},
        CodingCase{"foodFull", recode<DietFoodItem>, kFoodFull, ""},
        CodingCase{"foodServingGramsNullIsAbsent", recode<DietFoodItem>, "{" FOOD_REQUIRED R"(,"serving_grams":null})",
                   "{" FOOD_REQUIRED "}"},
        CodingCase{"foodServingGramsZeroKept", recode<DietFoodItem>, "{" FOOD_REQUIRED R"(,"serving_grams":0})", ""},
        CodingCase{"foodEmptyTagsStayPresent", recode<DietFoodItem>, "{" FOOD_REQUIRED R"(,"tags":[]})", ""},
        CodingCase{"foodWithoutAliasesFails", recode<DietFoodItem>,
                   R"({"id":"milk","name":"牛奶","serving_desc":"250ml","per_serving":)" WORKBENCH_TOTALS
                   R"(,"source":"label","confidence":0.58,"status":"needs_label"})",
                   nullptr},
        CodingCase{"foodEmptyAliases", recode<DietFoodItem>,
                   R"({"id":"x","name":"x","aliases":[],"serving_desc":"1","per_serving":)" WORKBENCH_TOTALS
                   R"(,"source":"fsanz","confidence":1,"status":"verified"})",
                   ""},
        CodingCase{"foodSourceCapitalFails", recode<DietFoodItem>,
                   R"({"id":"x","name":"x","aliases":[],"serving_desc":"1","per_serving":)" WORKBENCH_TOTALS
                   R"(,"source":"Label","confidence":1,"status":"verified"})",
                   nullptr},
        CodingCase{"foodOptionalWrongTypeFails", recode<DietFoodItem>, "{" FOOD_REQUIRED R"(,"brand":7})", nullptr},
        CodingCase{"foodPer100gIncompleteFails", recode<DietFoodItem>,
                   "{" FOOD_REQUIRED R"(,"per_100g":{"calories_kcal":1}})", nullptr},
        CodingCase{"foodListWithUnknownStatusFails", recode<std::vector<DietFoodItem>>,
                   "[{" FOOD_REQUIRED R"(},{"id":"x","name":"x","aliases":[],"serving_desc":"1","per_serving":)" WORKBENCH_TOTALS
                   R"(,"source":"fsanz","confidence":1,"status":"guessed"}])",
                   nullptr},
        CodingCase{"templateAnyMealText", recode<DietMealTemplate>, "{" TEMPLATE_BODY "}", ""},
        CodingCase{"templateWithoutSubstitutionRulesFails", recode<DietMealTemplate>,
                   R"({"id":"t","meal":"lunch","kind":"rescue","title":"t","subtitle":"s","components":[],"nutrition":)" WORKBENCH_TOTALS
                   R"(,"cook_steps":[],"precision_status":"verified","tags":[]})",
                   nullptr},
        CodingCase{"templateWithoutTagsFails", recode<DietMealTemplate>,
                   R"({"id":"t","meal":"lunch","kind":"rescue","title":"t","subtitle":"s","components":[],"nutrition":)" WORKBENCH_TOTALS
                   R"(,"cook_steps":[],"substitution_rules":[],"precision_status":"verified"})",
                   nullptr},
        CodingCase{"templateUnknownKindFails", recode<DietMealTemplate>,
                   R"({"id":"t","meal":"lunch","kind":"takeaway","title":"t","subtitle":"s","components":[],"nutrition":)" WORKBENCH_TOTALS
                   R"(,"cook_steps":[],"substitution_rules":[],"precision_status":"verified","tags":[]})",
                   nullptr},
        CodingCase{"componentFull", recode<DietMealComponent>,
                   R"({"id":"c","role":"r","food_item_id":"milk","name":"n","amount_desc":"a","grams":150,"nutrition":)" WORKBENCH_TOTALS "}",
                   ""},
        CodingCase{"foodRequestWholeItem", recode<DietFoodItemRequest>, "{\"item\":{" FOOD_REQUIRED "}}", ""},
        CodingCase{"templateRequest", recode<DietMealTemplateRequest>, "{\"template\":{" TEMPLATE_BODY "}}", ""},
        CodingCase{"labelParseWithoutHint", recode<DietLabelParseRequest>, R"({"image_ref":"img-1"})", ""},
        CodingCase{"labelParseWithHint", recode<DietLabelParseRequest>,
                   R"({"image_ref":"img-1","food_name_hint":"酸奶"})", ""},
        CodingCase{"parseRequestWithoutZone", recode<DietParseRequest>, R"({"raw_text":"午饭","date":"2026-03-10"})", ""},
        CodingCase{"parseRequestWithZone", recode<DietParseRequest>,
                   R"({"raw_text":"午饭","date":"2026-03-10","timezone":"Australia/Melbourne"})", ""},
        CodingCase{"card", recode<DietPendingCard>, "{" CARD_BODY "}", ""},
        CodingCase{"cardEmptyLists", recode<DietPendingCard>,
                   R"({"id":"c","date":"d","meal":"lunch","raw_text":"x","status":"pending","confidence":0,)"
                   R"("line_items":[],"missing_fields":[],"safety_note":""})",
                   ""},
        CodingCase{"cardMissingFieldsNullFails", recode<DietPendingCard>,
                   R"({"id":"c","date":"d","meal":"lunch","raw_text":"x","status":"pending","confidence":0,)"
                   R"("line_items":[],"missing_fields":null,"safety_note":""})",
                   nullptr},
        CodingCase{"cardLineWithUnknownSourceFails", recode<DietPendingCard>,
                   R"({"id":"c","date":"d","meal":"lunch","raw_text":"x","status":"pending","confidence":0,)"
                   R"("line_items":[{"id":"l","food_name":"f","quantity_desc":"q","nutrition":)" WORKBENCH_TOTALS
                   R"(,"source":"guess","confidence":1}],"missing_fields":[],"safety_note":""})",
                   nullptr},
        CodingCase{"commitRequest", recode<DietPendingCommitRequest>, "{\"card\":{" CARD_BODY "}}", ""},
        CodingCase{"habit", recode<DietHabitProfile>, HABIT, ""},
        CodingCase{"habitWithoutAvoidancesFails", recode<DietHabitProfile>,
                   R"({"goal_function":"g","breakfast_frequency":"f","common_breakfasts":[],"lunch_dinner_pattern":"p",)"
                   R"("night_snack_reality":"r","night_snack_target":"t","staples":[],"default_store":"s"})",
                   nullptr},
        CodingCase{"rescue", recode<DietRescuePlan>, RESCUE, ""},
        CodingCase{"signalWithTimes", recode<DietSignalSummary>,
                   SIGNAL_HEAD R"("last_caffeine_time":"morning","last_food_time":"late_snack",)" SIGNAL_TAIL, ""},
        CodingCase{"signalWithoutTimes", recode<DietSignalSummary>, SIGNAL_HEAD SIGNAL_TAIL, ""},
        CodingCase{"signalNullTimesAreAbsent", recode<DietSignalSummary>,
                   SIGNAL_HEAD R"("last_caffeine_time":null,"last_food_time":null,)" SIGNAL_TAIL, SIGNAL_HEAD SIGNAL_TAIL},
        CodingCase{"signalNumericFlagFails", recode<DietSignalSummary>,
                   SIGNAL_HEAD R"("takeaway_count":2,"high_sodium_flag":1,"late_meal_flag":true,)"
                               R"("low_protein_flag":false,"low_fiber_flag":true,"notes":[]})",
                   nullptr},
        CodingCase{"signalFractionalTakeawayFails", recode<DietSignalSummary>,
                   SIGNAL_HEAD R"("takeaway_count":1.5,"high_sodium_flag":true,"late_meal_flag":true,)"
                               R"("low_protein_flag":false,"low_fiber_flag":true,"notes":[]})",
                   nullptr},
        CodingCase{"dashboardRequiredOnly", recode<DietDashboardV2>, "{" DASHBOARD_REQUIRED "}", ""},
        CodingCase{"dashboardNullOptionalsAreAbsent", recode<DietDashboardV2>,
                   "{" DASHBOARD_REQUIRED
                   R"(,"meal_plans":null,"shopping_plans":null,"inventory_items":null,"signal_summary":null})",
                   "{" DASHBOARD_REQUIRED "}"},
        CodingCase{"dashboardEmptyPlansStayPresent", recode<DietDashboardV2>,
                   "{" DASHBOARD_REQUIRED R"(,"meal_plans":[]})", ""},
        CodingCase{"dashboardFull", recode<DietDashboardV2>,
                   "{" DASHBOARD_REQUIRED R"(,"meal_plans":[)" DAY_PLAN R"(],"shopping_plans":[)" SHOPPING
                   R"(],"inventory_items":[)" INVENTORY R"(],"signal_summary":)" SIGNAL_HEAD SIGNAL_TAIL "}",
                   ""},
        CodingCase{"dashboardWithoutSourcePriorityFails", recode<DietDashboardV2>,
                   R"({"habit_profile":)" HABIT R"(,"food_items":[],"meal_templates":[],"pending_cards":[],"rescue_plans":[]})",
                   nullptr},
        CodingCase{"dashboardHabitNullFails", recode<DietDashboardV2>,
                   R"({"habit_profile":null,"food_items":[],"meal_templates":[],"pending_cards":[],"rescue_plans":[],)"
                   R"("source_priority":[]})",
                   nullptr},
        CodingCase{"dashboardBadFoodFailsAll", recode<DietDashboardV2>,
                   R"({"habit_profile":)" HABIT R"(,"food_items":[{"id":"x"}],"meal_templates":[],"pending_cards":[],)"
                   R"("rescue_plans":[],"source_priority":[]})",
                   nullptr},
        CodingCase{"planRowBare", recode<DietMealPlanItem>, PLAN_ROW, ""},
        CodingCase{"inventoryBare", recode<DietInventoryItem>,
                   R"({"id":"inv-eggs","name":"鸡蛋","quantity_desc":"待确认","location":"冰箱","status":"need_buy"})",
                   ""}),
    test::codingCaseName);

TEST(DietEnumerations, CasesTextsAndLabels)
{
    QStringList sources;
    // Joins wire text and label into one string, so a single list comparison checks the order, the
    // text and the label of the enumerators and shows all of them when it fails.
    for (DietNutritionSource s : allCases<DietNutritionSource>())
        sources << json::toText(s) + u'=' + displayName(s);
    EXPECT_EQ(sources, (QStringList{"label=包装标签", "fsanz=FSANZ", "ausnut=AUSNUT", "eat_for_health=Eat For Health",
                                    "llm_estimate=AI 估算", "manual=手动"}));
    QStringList statuses;
    for (DietFactStatus s : allCases<DietFactStatus>())
        statuses << json::toText(s) + u'=' + displayName(s);
    EXPECT_EQ(statuses, (QStringList{"verified=已精确", "needs_label=待拍标签", "estimated=估算中"}));
    QStringList kinds;
    for (DietTemplateKind k : allCases<DietTemplateKind>())
        kinds << json::toText(k) + u'=' + displayName(k);
    EXPECT_EQ(kinds, (QStringList{"home_cook=厨房餐品", "outside_food=外食模板", "rescue=救场方案"}));
    // The statuses are compared as enumerators, so this line fixes their number and order; the
    // wire text of NeedsEdit is checked further down.
    EXPECT_EQ(allCases<DietPendingStatus>(),
              (std::array{DietPendingStatus::Pending, DietPendingStatus::Committed, DietPendingStatus::NeedsEdit}));

    EXPECT_EQ(json::fromText<DietFactStatus>(QStringLiteral("needs_label")), DietFactStatus::NeedsLabel);
    // fromText answers an unknown word with an empty optional and does not throw, so callers have
    // to look before using the value.
    EXPECT_FALSE(json::fromText<DietFactStatus>(QStringLiteral("Needs_Label")).has_value());
    EXPECT_EQ(decode<DietPendingStatus>(R"("needs_edit")"), DietPendingStatus::NeedsEdit);
    // The enum is encoded as a JSON string with its quotes. Parsing it first lets the comparison
    // use the bare word.
    EXPECT_EQ(json::parse(encode(DietPendingStatus::NeedsEdit)), "needs_edit");
    // These texts carry their own quotes because decode expects JSON. Neither other capitals nor a
    // hyphen in place of the underscore is accepted.
    for (const char* text : {R"("Needs_Edit")", R"("needs-edit")", R"("")", R"("NEEDS_EDIT")"})
        EXPECT_THROW(decode<DietPendingStatus>(text), DecodeError) << text;
}

TEST(DietFoodItem, ValuesKeepWhatTheBackendSent)
{
    // Writes the food out in full, so that the members checked below can be read directly from
    // this text.
    const auto item = decode<DietFoodItem>(
        R"({"id":"x","name":"x","aliases":[],"serving_desc":"1","per_serving":)" WORKBENCH_TOTALS
        R"(,"source":"label","confidence":1,"status":"needs_label","serving_grams":0})");
    EXPECT_EQ(item.source, DietNutritionSource::Label);
    EXPECT_EQ(item.status, DietFactStatus::NeedsLabel);
    EXPECT_EQ(item.confidence, 1.0);
    // serving_grams is optional, and an empty optional never equals a number. The check therefore
    // proves both that the 0 was kept and that it counts as present.
    EXPECT_EQ(item.serving_grams, 0.0);
    EXPECT_FALSE(item.tags.has_value());
    // FOOD_REQUIRED already has a confidence of 0.58, so the key occurs twice in this text. The
    // expected 1.7 shows that the later one is taken.
    EXPECT_EQ(decode<DietFoodItem>("{" FOOD_REQUIRED R"(,"confidence":1.7})").confidence, 1.7); // never clamped

    // A changed note makes the foods unequal while their ids still match, so equality can be used
    // to notice an edit and the id to find the row.
    DietFoodItem other = item;
    other.note = QStringLiteral("另一条");
    EXPECT_NE(item, other);
    EXPECT_EQ(item.id, other.id);
    DietFoodItem emptyTags = item;
    // Giving tags an empty list is enough to make the value differ from item, whose tags were
    // never sent.
    emptyTags.tags = std::vector<QString>{};
    EXPECT_NE(item, emptyTags); // absent and empty are different values
    // Equal values must have equal hashes, or a copy could not be found in a hashed container.
    EXPECT_EQ(qHash(item), qHash(DietFoodItem(item)));
}

TEST(DietPendingCard, TotalsSumTheLines)
{
    auto card = decode<DietPendingCard>("{" CARD_BODY "}");
    // With no lines the sum must be the zero totals, not an error or a leftover of the decoded
    // line.
    card.line_items.clear();
    EXPECT_EQ(card.totals(), NutritionTotals::zero());

    // The members are filled by position, so reordering those of the line record or of
    // NutritionTotals changes what these numbers mean. The confidences 0.1 and 0.9 are there to
    // show that lines are not weighted: protein is 17 + 3.5 = 20.5 whatever they say. The fat of
    // -12 and 12 adds up to 0, which would not happen if negative values were dropped or raised to
    // 0.
    card.line_items = {
        {"a", "f", "q", {0.1, 17, 19, -12, 2, 80}, DietNutritionSource::Label, 0.1},
        {"b", "g", "q", {0.2, 3.5, 1, 12, 0.25, 1e-3}, DietNutritionSource::Manual, 0.9},
    };
    const NutritionTotals sum = card.totals();
    // EXPECT_EQ compares doubles exactly, and 0.1 + 0.2 is slightly more than 0.3. Rounding inside
    // totals() would therefore fail here.
    EXPECT_EQ(sum.calories_kcal, 0.1 + 0.2); // the plain double sum, not 0.3
    EXPECT_EQ(sum.protein_g, 20.5);
    EXPECT_EQ(sum.carb_g, 20);
    EXPECT_EQ(sum.fat_g, 0);
    EXPECT_EQ(sum.fiber_g, 2.25);
    // The expectation is computed with the same addition, which keeps the small part of 0.001
    // exact to the last bit and shows that it is not rounded away.
    EXPECT_EQ(sum.sodium_mg, 80.0 + 1e-3);
}

TEST(DietPendingCard, CommitSendsTheCardBackUnchanged)
{
    const auto card = decode<DietPendingCard>("{" CARD_BODY "}");
    // The unknown meal has to survive decoding, since replacing it by a known one would send back
    // something other than what the card said.
    EXPECT_EQ(card.meal, "brunch");
    const Json body = json::parse(encode(DietPendingCommitRequest{card}));
    // The request wraps the card in the single key "card". Checked first, so that the lookups
    // below start from an object of the expected shape.
    ASSERT_EQ(body.size(), 1u);
    // Compares with the text the card was decoded from, so a member that was lost, renamed or
    // changed on the way shows up here.
    EXPECT_EQ(body.at("card"), json::parse("{" CARD_BODY "}"));
    // Fixes the number of members by hand: the comparison above uses CARD_BODY on both sides and
    // would still pass if a key were taken out of the macro and the record together.
    EXPECT_EQ(body.at("card").size(), 9u);
    EXPECT_EQ(body.at("card").at("line_items").at(0).size(), 6u);
}

TEST(DietRescuePlan, EqualityCoversEveryField)
{
    const auto a = decode<DietRescuePlan>(RESCUE);
    DietRescuePlan b = a;
    // Adds a step and nothing else, so an equality or hash that looked just at the id or the texts
    // would not see the change.
    b.steps.push_back(QStringLiteral("再喝水。"));
    EXPECT_EQ(a.id, b.id);
    EXPECT_NE(a, b);
    // A collision would be legal in general; for these two values the differing hashes show that
    // the steps take part.
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(DietShopping, OnlyInStockTextCountsAsInStock)
{
    const auto plan = decode<DietShoppingPlan>(SHOPPING);
    // Guards the indexing below, which is undefined behaviour on a shorter vector.
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_FALSE(plan.items[0].isInStock());
    // The unknown word is kept as sent instead of failing the plan, unlike the source or status of
    // a food. It then counts as not in stock, the same as "need_buy" on the first item.
    EXPECT_EQ(plan.items[1].inventory_status, "maybe");
    EXPECT_FALSE(plan.items[1].isInStock());
    // Inventory items have the same test as shopping items, and this one has the text "in_stock",
    // the positive case for the two refusals above.
    EXPECT_TRUE(decode<DietInventoryItem>(INVENTORY).isInStock());
}

} // namespace
} // namespace kovalt
