// SPDX-License-Identifier: MIT
#include "core/records/DietV1Seed.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <QSet>

namespace kovalt {
namespace {

// Checks the built-in dashboard that DietV1Seed::dashboard() returns for a day text or a clock.
// The tests go from its shape (ids, order and counts) to the references between its rows, the
// uniqueness of ids and the handling of the date, and end with selected rows compared as full
// JSON. Each test builds its own dashboard, so none depends on another having run. The small
// templates at the top turn rows into id lists, find a row by id and write a record as JSON for
// those comparisons.
template <class T>
QStringList idsOf(const std::vector<T>& rows)
{
    QStringList ids;
    for (const T& row : rows)
        ids << row.id;
    return ids;
}

// Returns a reference into the vector, so the dashboard must outlive it; the callers keep theirs
// in a local variable. The first match wins, and IdsAreUniqueWithinEachList shows that the lists
// searched here hold no second one.
template <class T>
const T& byId(const std::vector<T>& rows, const QString& id)
{
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const T& row) { return row.id == id; });
    // Dereferencing end() would be undefined behaviour. The exception fails the calling test
    // instead and names the id that was not found.
    if (it == rows.end())
        throw std::out_of_range("no row " + id.toStdString());
    return *it;
}

// Comparing JSON rather than records lets the expectation be written as text, and also checks
// which optional keys are left out.
Json asJson(const auto& record)
{
    return json::write(record);
}

TEST(DietV1Seed, IsACompleteWorkbench)
{
    const DietDashboardV2 seed = DietV1Seed::dashboard(QStringLiteral("2026-03-10"));
    // Compares the ids as ordered lists, so adding, removing or moving a row fails here. The lists
    // below work in the same way.
    EXPECT_EQ(idsOf(seed.food_items),
              (QStringList{"high-protein-greek-yoghurt", "milk", "banana", "instant-noodles", "woolworths-croissant",
                           "dorsogna-ham", "nescafe-south-asia-capsule", "coffee-with-lite-milk", "senbei"}));
    EXPECT_EQ(idsOf(seed.meal_templates),
              (QStringList{"breakfast-ham-toast-egg", "breakfast-yoghurt-macadamia-raisin", "outside-lunch",
                           "outside-dinner", "night-rescue-yoghurt-banana", "tomato-egg", "pepper-lean-meat",
                           "broccoli-chicken", "beef-onion-rice", "shrimp-tofu-egg", "salmon-veg-rice", "soba-egg-veg",
                           "chicken-potato-carrot", "tuna-egg-rice-bowl", "tomato-beef-soup"}));
    // The date and pinned-row tests call front() on this list without a check of their own, so
    // they need the one card asserted here.
    ASSERT_EQ(seed.pending_cards.size(), 1u);
    EXPECT_EQ(idsOf(seed.rescue_plans), QStringList{"late-night-rescue"});
    EXPECT_EQ(seed.source_priority.size(), 4u);
    // These four members are optional. The assertion comes before the dereferences below, since
    // reading an empty optional with * is undefined behaviour.
    ASSERT_TRUE(seed.meal_plans && seed.shopping_plans && seed.inventory_items && seed.signal_summary);
    EXPECT_EQ(idsOf(*seed.meal_plans),
              (QStringList{"day-plan-balanced", "day-plan-high-protein", "day-plan-low-friction"}));
    for (const DietDayPlan& plan : *seed.meal_plans) {
        // One row for each of breakfast, lunch, dinner and snack would give four; the count is
        // checked here, and PinnedRows shows the meals of one plan.
        EXPECT_EQ(plan.meals.size(), 4u) << plan.id.toStdString();
        EXPECT_EQ(plan.status, "draft");
    }
    // Guards the call to front() on the next line, which needs at least one plan.
    ASSERT_EQ(seed.shopping_plans->size(), 1u);
    EXPECT_EQ(idsOf(seed.shopping_plans->front().items),
              (QStringList{"eggs", "tomato", "chicken-breast", "greek-yoghurt", "soba"}));
    EXPECT_EQ(idsOf(*seed.inventory_items), (QStringList{"inv-milk", "inv-coffee", "inv-eggs", "inv-yoghurt"}));

    // It is coded like a backend reply, so it can be merged with one and cached.
    const auto again = decode<DietDashboardV2>(encode(seed));
    EXPECT_EQ(again, seed);
}

TEST(DietV1Seed, ReferencesNameSeedRows)
{
    const DietDashboardV2 seed = DietV1Seed::dashboard(QStringLiteral("2026-03-10"));
    const QStringList foodIds = idsOf(seed.food_items);
    const QSet<QString> foods(foodIds.begin(), foodIds.end());
    // Starts as a copy of the food ids and gains the template ids, because a plan row may name
    // either kind in food_item_id. In day-plan-low-friction, "senbei" is a food and "soba-egg-veg"
    // is a template.
    QSet<QString> foodsAndTemplates = foods;
    for (const DietMealTemplate& t : seed.meal_templates)
        foodsAndTemplates.insert(t.id);

    // Foods without a composition list are replaced by an empty vector and contribute nothing.
    // value_or returns its vector by value, and the range-for keeps that copy alive for the whole
    // loop.
    for (const DietFoodItem& food : seed.food_items)
        for (const DietFoodComposition& part : food.composition_items.value_or(std::vector<DietFoodComposition>{}))
            EXPECT_TRUE(foods.contains(part.food_item_id.value_or(""))) << part.id.toStdString();
    for (const DietMealTemplate& t : seed.meal_templates) {
        for (const DietMealComponent& c : t.components) {
            // The id is optional: ingredients such as tomato-egg-c0 are described by name alone.
            // When it is present it must name a food, not a template.
            if (c.food_item_id) {
                EXPECT_TRUE(foods.contains(*c.food_item_id)) << t.id.toStdString() << "/" << c.id.toStdString();
            }
        }
    }
    for (const DietDayPlan& plan : *seed.meal_plans) {
        for (const DietMealPlanItem& row : plan.meals) {
            // Rows may have just a title. Those with an id are looked up in the wider set of foods
            // and templates.
            if (row.food_item_id) {
                EXPECT_TRUE(foodsAndTemplates.contains(*row.food_item_id)) << row.id.toStdString();
            }
        }
    }
    // Stock refers to foods alone, so the narrower set is used here.
    for (const DietInventoryItem& item : *seed.inventory_items) {
        if (item.food_item_id) {
            EXPECT_TRUE(foods.contains(*item.food_item_id)) << item.id.toStdString();
        }
    }
    // The shopping plan must list the ids of all the day plans in the same order, so adding or
    // reordering a plan means updating source_plan_ids as well.
    const QStringList planIds = idsOf(*seed.meal_plans);
    EXPECT_EQ(seed.shopping_plans->front().source_plan_ids, std::vector<QString>(planIds.begin(), planIds.end()));
}

TEST(DietV1Seed, IdsAreUniqueWithinEachList)
{
    const DietDashboardV2 seed = DietV1Seed::dashboard(QStringLiteral("2026-03-10"));
    // A set drops repeats, so its size falls below the list's when an id occurs twice: a, b, a
    // gives 2 against 3.
    const auto unique = [](const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()).size() == ids.size(); };
    EXPECT_TRUE(unique(idsOf(seed.food_items)));
    EXPECT_TRUE(unique(idsOf(seed.meal_templates)));
    EXPECT_TRUE(unique(idsOf(*seed.meal_plans)));
    EXPECT_TRUE(unique(idsOf(*seed.inventory_items)));
    // Component ids have to be unique just inside their own template. They may repeat ids used
    // elsewhere, as "milk" and "banana" do, being food ids and components of the night rescue
    // template.
    for (const DietMealTemplate& t : seed.meal_templates)
        EXPECT_TRUE(unique(idsOf(t.components))) << t.id.toStdString();
}

// date goes to dashboard() unchanged, and cardId is the full id expected for the pending card.
struct DateCase {
    const char* name;
    const char* date;
    const char* cardId;
};

class DietV1SeedDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(DietV1SeedDate, OnlyTheCardAndSignalsCarryTheDate)
{
    const QString date = QString::fromUtf8(GetParam().date);
    const DietDashboardV2 seed = DietV1Seed::dashboard(date);
    // The id holds a rewritten form of the date, while the two date members checked below keep the
    // text exactly as given.
    EXPECT_EQ(seed.pending_cards.front().id, QString::fromUtf8(GetParam().cardId));
    EXPECT_EQ(seed.pending_cards.front().date, date);
    EXPECT_EQ(seed.signal_summary->date, date);

    // Builds the seed for an unrelated day, copies over the places that carry a date and then
    // expects full equality. If the date leaked into another member, that last comparison would
    // fail without the member having to be listed here.
    DietDashboardV2 other = DietV1Seed::dashboard(QStringLiteral("1999-01-01"));
    // Shows that the two days do differ at first, so the equality at the end is owed to the three
    // assignments.
    EXPECT_NE(other, seed);
    // The id has to be copied as well, because it contains the date.
    other.pending_cards.front().id = seed.pending_cards.front().id;
    other.pending_cards.front().date = date;
    other.signal_summary->date = date;
    EXPECT_EQ(other, seed);
}

// In the id, letters, digits and the marks - . _ ~ stay, and each other character becomes one "-".
// So "3月10日" gives "3-10-", and " 10 Mar+" gives "-10-Mar-", which after the prefix shows as a
// double dash. The emoji takes two UTF-16 units but counts as one character, hence a single dash.
// Different texts can meet in one id: "2026-03-10" and "2026/03/10" do, though their date members
// differ.
INSTANTIATE_TEST_SUITE_P(
    Dates, DietV1SeedDate,
    ::testing::Values(DateCase{"isoDay", "2026-03-10", "pending-yoghurt-breakfast-2026-03-10"},
                      DateCase{"slashes", "2026/03/10", "pending-yoghurt-breakfast-2026-03-10"},
                      DateCase{"unreservedKept", "a.b_c~d-E9", "pending-yoghurt-breakfast-a.b_c~d-E9"},
                      DateCase{"chinesePerCharacter", "3月10日", "pending-yoghurt-breakfast-3-10-"},
                      DateCase{"emojiIsOneCodePoint", "d😀", "pending-yoghurt-breakfast-d-"},
                      DateCase{"blanksAndSymbols", " 10 Mar+", "pending-yoghurt-breakfast--10-Mar-"},
                      DateCase{"empty", "", "pending-yoghurt-breakfast-"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DietV1Seed, TodayIsTheMelbourneDay)
{
    struct Case {
        const char* instant;
        const char* expected;
    };
    // Melbourne is 11 hours ahead of UTC in summer time and 10 in winter, so the day changes at
    // 13:00Z in March and at 14:00Z in July; a fixed offset would fail one of the pairs. On 5
    // April 2026 the hour from 02:00 comes twice, and 15:30Z is its first pass. The last row is
    // 22:30Z on 9 March, so taking the UTC date would give the 9th.
    for (const Case& c : {Case{"2026-03-10T12:59:59Z", "2026-03-10"}, // 23:59:59 AEDT
                          Case{"2026-03-10T13:00:00Z", "2026-03-11"}, // midnight AEDT, still the 10th in UTC
                          Case{"2026-07-01T13:59:59Z", "2026-07-01"}, // 23:59:59 AEST
                          Case{"2026-07-01T14:00:00Z", "2026-07-02"},
                          Case{"2026-04-04T15:30:00Z", "2026-04-05"}, // 02:30 on the day daylight saving ends
                          Case{"2026-03-10T09:30:00+11:00", "2026-03-10"}}) {
        const test::TestClock clock(QDateTime::fromString(QString::fromUtf8(c.instant), Qt::ISODate));
        // An instant that does not parse stops the test here with its text, so a typing error in
        // the table is not mistaken for a wrong day.
        ASSERT_TRUE(clock.now().isValid()) << c.instant;
        EXPECT_EQ(DietV1Seed::todayString(clock), c.expected) << c.instant;
        // The overload that takes a clock must arrive at the same day as todayString().
        EXPECT_EQ(DietV1Seed::dashboard(clock).signal_summary->date, c.expected) << c.instant;
    }
}

// Rows pinned in full, written out independently of the seed's own source.
TEST(DietV1Seed, PinnedRows)
{
    const DietDashboardV2 seed = DietV1Seed::dashboard(QStringLiteral("2026-03-10"));

    // The comparison covers the complete object, so keys this drink does not set, such as brand
    // and per_100g, must be missing and not null. Its parts point to other foods of the seed
    // through food_item_id.
    EXPECT_EQ(asJson(byId(seed.food_items, "coffee-with-lite-milk")), json::parse(R"({
        "id":"coffee-with-lite-milk","name":"咖啡牛奶","type":"drink","aliases":["coffee milk"],
        "tags":["早餐","饮品","咖啡因"],"serving_desc":"咖啡胶囊 1 个 + Lite 牛奶 100ml",
        "per_serving":{"calories_kcal":45,"protein_g":3.4,"carb_g":4.9,"fat_g":1.5,"fiber_g":0,"sodium_mg":43},
        "source":"label","confidence":0.84,"status":"verified",
        "composition_items":[
          {"id":"coffee-capsule","food_item_id":"nescafe-south-asia-capsule","name":"咖啡胶囊","quantity":1,
           "unit":"capsule","role":"caffeine","confidence":0.7},
          {"id":"lite-milk-100ml","food_item_id":"milk","name":"Lite 牛奶","quantity":100,"unit":"ml","role":"milk",
           "confidence":0.7}],
        "version":"2026-07-05","note":"咖啡因 80mg 单独作为饮食信号。"})"));

    // The serving follows from the other numbers: 2 of 6 slices from 80 g are 26.7 g, and 26.7 %
    // of the values per 100 g gives 116 -> 31 kcal, 16 -> 4.3 g protein and 980 -> 262 mg sodium.
    // A change to per_100g or serving_grams therefore calls for new per_serving values too.
    EXPECT_EQ(asJson(byId(seed.food_items, "dorsogna-ham")), json::parse(R"({
        "id":"dorsogna-ham","name":"D Orsogna 火腿","brand":"D Orsogna","type":"packaged_food","aliases":["ham"],
        "tags":["包装食品","加工肉","高钠"],"serving_desc":"2 片，约 26.7g","serving_grams":26.7,
        "per_100g":{"calories_kcal":116,"protein_g":16,"carb_g":6.4,"fat_g":4,"fiber_g":0,"sodium_mg":980},
        "per_serving":{"calories_kcal":31,"protein_g":4.3,"carb_g":1.7,"fat_g":1.1,"fiber_g":0,"sodium_mg":262},
        "source":"label","confidence":0.88,"status":"verified",
        "evidence_refs":["nutrition_label_photo","pack_80g_6_slices"],
        "health_tags":["processed_meat","high_sodium","occasional"],
        "health_summary":"2 片不多，但不建议每天吃；钠和加工肉属性是主要问题。",
        "purchase_locations":["Woolworths"],"version":"2026-07-05"})"));

    // A food known just by estimate: type and tags have no key at all, and the status asks for a
    // label.
    EXPECT_EQ(asJson(byId(seed.food_items, "high-protein-greek-yoghurt")), json::parse(R"({
        "id":"high-protein-greek-yoghurt","name":"高蛋白希腊酸奶","aliases":["Greek yoghurt","high protein yoghurt"],
        "serving_desc":"1 份，待按包装确认",
        "per_serving":{"calories_kcal":120,"protein_g":15,"carb_g":8,"fat_g":3,"fiber_g":0,"sodium_mg":70},
        "source":"llm_estimate","confidence":0.62,"status":"needs_label","note":"高频食品，优先拍包装营养标签。"})"));

    // Component ids are the template id plus "-c" and a position from 0. The first ingredient has
    // the role 主料 and the following ones 配料, so moving an ingredient changes both its id and its
    // role.
    EXPECT_EQ(asJson(byId(seed.meal_templates, "tomato-egg")), json::parse(R"({
        "id":"tomato-egg","meal":"dinner","kind":"home_cook","title":"番茄炒蛋","subtitle":"简单、常做、适合午餐/晚餐",
        "components":[
          {"id":"tomato-egg-c0","role":"主料","name":"鸡蛋 2 个","amount_desc":"按食谱"},
          {"id":"tomato-egg-c1","role":"配料","name":"番茄 250g","amount_desc":"按食谱"},
          {"id":"tomato-egg-c2","role":"配料","name":"食用油 8g","amount_desc":"按食谱"},
          {"id":"tomato-egg-c3","role":"配料","name":"盐 1g","amount_desc":"按食谱"}],
        "nutrition":{"calories_kcal":430,"protein_g":22,"carb_g":34,"fat_g":22,"fiber_g":4,"sodium_mg":650},
        "cook_steps":["番茄切块。","鸡蛋炒散后盛出。","番茄炒软后回锅，少盐。"],
        "substitution_rules":["种子案例：份量和营养后续用电子秤校准。"],
        "precision_status":"estimated","tags":["自制菜","食谱"]})"));

    // Unlike the recipe above, the components have ids of their own and point to foods, so
    // ReferencesNameSeedRows covers them.
    EXPECT_EQ(asJson(byId(seed.meal_templates, "night-rescue-yoghurt-banana")), json::parse(R"({
        "id":"night-rescue-yoghurt-banana","meal":"snack","kind":"rescue","title":"夜宵救场：酸奶牛奶香蕉",
        "subtitle":"替代方便面 + 2 个鸡蛋的低摩擦路径",
        "components":[
          {"id":"yoghurt","role":"湿润蛋白","food_item_id":"high-protein-greek-yoghurt","name":"高蛋白希腊酸奶","amount_desc":"1 份"},
          {"id":"banana","role":"软碳水","food_item_id":"banana","name":"香蕉","amount_desc":"半根到 1 根"},
          {"id":"milk","role":"补水/蛋白","food_item_id":"milk","name":"牛奶","amount_desc":"可选 150-250ml"}],
        "nutrition":{"calories_kcal":260,"protein_g":19,"carb_g":39,"fat_g":5,"fiber_g":3,"sodium_mg":120},
        "cook_steps":["先喝水。","酸奶 + 半根香蕉。","仍饿再加牛奶，不开方便面调料包。"],
        "substitution_rules":["太晚时半份；睡前 1-2 小时可完整份。"],
        "precision_status":"needs_label","tags":["夜宵","救场"]})"));

    // Pins the card for an ISO day, where the date passes into the id unchanged. The card and its
    // line each have their own confidence, 0.82 and 0.72.
    EXPECT_EQ(asJson(seed.pending_cards.front()), json::parse(R"({
        "id":"pending-yoghurt-breakfast-2026-03-10","date":"2026-03-10","meal":"breakfast",
        "raw_text":"早餐吃了酸奶加 6 个夏威夷果 6 个葡萄干","status":"pending","confidence":0.82,
        "line_items":[{"id":"line-yoghurt-bowl","food_name":"希腊酸奶坚果葡萄干碗","quantity_desc":"1 碗",
          "nutrition":{"calories_kcal":245,"protein_g":17,"carb_g":19,"fat_g":12,"fiber_g":2,"sodium_mg":80},
          "source":"llm_estimate","confidence":0.72}],
        "missing_fields":["酸奶品牌标签"],"safety_note":"不会自动写入；确认后才进入正式记录。"})"));

    // The flags are stored next to the numbers and have to agree with them and with the note: high
    // sodium and low fiber are true and are named in the note, low protein is false and is not.
    EXPECT_EQ(asJson(*seed.signal_summary), json::parse(R"({
        "date":"2026-03-10","total_calories":1970,"protein_g":86,"sodium_mg":3400,"fiber_g":12,"caffeine_total_mg":80,
        "last_caffeine_time":"morning","last_food_time":"late_snack","takeaway_count":2,"high_sodium_flag":true,
        "late_meal_flag":true,"low_protein_flag":false,"low_fiber_flag":true,
        "notes":["今天主要风险是高钠、外卖偏多、纤维偏低。"]})"));

    // avoidances is empty but must still be written, since a profile without that key does not
    // decode.
    EXPECT_EQ(asJson(seed.habit_profile), json::parse(R"({
        "goal_function":"稳定执行","breakfast_frequency":"每周 3-4 天",
        "common_breakfasts":["火腿 + 全麦吐司/牛角包 + 煎蛋","高蛋白希腊酸奶 + 6 个夏威夷果 + 6 个葡萄干"],
        "lunch_dinner_pattern":"上个月几乎全是外卖或出去吃","night_snack_reality":"最累和最饿时随手煮方便面 + 2 个鸡蛋",
        "night_snack_target":"睡前 1-2 小时用低摩擦方案兜底","staples":["酸奶","牛奶","香蕉"],
        "default_store":"楼下 Woolworths","avoidances":[]})"));

    // The nutrition has the same six values as the template night-rescue-yoghurt-banana. Both rows
    // are pinned separately and no check ties them together, so keep them in step when editing
    // one.
    EXPECT_EQ(asJson(seed.rescue_plans.front()), json::parse(R"({
        "id":"late-night-rescue","title":"夜宵救场","trigger":"累 + 饿 + 没规划，想煮方便面",
        "action":"先用酸奶/牛奶/香蕉解决入口阻力",
        "nutrition":{"calories_kcal":260,"protein_g":19,"carb_g":39,"fat_g":5,"fiber_g":3,"sodium_mg":120},
        "steps":["喝水 3 口。","酸奶 + 半根香蕉。","10 分钟后仍饿，再加牛奶。"],
        "boundary":"如果最后还是吃方便面，也记录；系统用数据找触发点，不做道德判断。"})"));

    // Plain texts in a JSON array, where the order counts in the comparison.
    EXPECT_EQ(asJson(seed.source_priority), json::parse(R"(["高频包装食品：拍营养标签建档","中频基础食物：FSANZ / AUSNUT",
        "低频外食：AI 估算 + 待确认","长期目标：1-2 周记录后再校准热量和蛋白"])"));

    // Mixes the two kinds of reference: breakfast and snack name foods, lunch and dinner name
    // templates. The notes key appears on the snack alone, so the other rows must leave it out.
    EXPECT_EQ(asJson(byId(*seed.meal_plans, "day-plan-low-friction")), json::parse(R"({
        "id":"day-plan-low-friction","title":"Day Plan C：省事执行日","goal":"少做饭但仍可记录、可回顾、避免完全外卖化",
        "meals":[
          {"id":"c-breakfast","meal":"breakfast","food_item_id":"coffee-with-lite-milk","title":"咖啡牛奶 + 包装主食","quantity_desc":"1 份"},
          {"id":"c-lunch","meal":"lunch","food_item_id":"tuna-egg-rice-bowl","title":"金枪鱼鸡蛋饭碗","quantity_desc":"1 份"},
          {"id":"c-dinner","meal":"dinner","food_item_id":"soba-egg-veg","title":"鸡蛋蔬菜荞麦面","quantity_desc":"1 份"},
          {"id":"c-snack","meal":"snack","food_item_id":"senbei","title":"仙贝/水果","quantity_desc":"小份","notes":"系统标记钠风险"}],
        "nutrition":{"calories_kcal":1700,"protein_g":86,"carb_g":215,"fat_g":55,"fiber_g":18,"sodium_mg":2400},
        "status":"draft"})"));

    // back() is "soba", the last of the five items that IsACompleteWorkbench lists; an item
    // appended to the seed would take its place here.
    EXPECT_EQ(asJson(seed.shopping_plans->front().items.back()), json::parse(R"({
        "id":"soba","name":"荞麦面","quantity_desc":"1 包","preferred_store":"Asian grocery","inventory_status":"in_stock"})"));
    EXPECT_EQ(asJson(byId(*seed.inventory_items, "inv-milk")), json::parse(R"({
        "id":"inv-milk","food_item_id":"milk","name":"牛奶","quantity_desc":"约 1.5L","location":"冰箱",
        "expiry_hint":"看瓶身日期","status":"in_stock"})"));
}

} // namespace
} // namespace kovalt
