// SPDX-License-Identifier: MIT
#include "core/records/DietV1Seed.h"

#include <QTimeZone>

namespace kovalt {

namespace {

using Strings = std::vector<QString>;
using Source = DietNutritionSource;
using Status = DietFactStatus;
using Kind = DietTemplateKind;

// Builds a ready-made diet dashboard from literals compiled into the program, so no backend,
// storage or network call takes part. Both public entry points end in the same assembly step,
// which joins freshly built rows with fixed lists that are created once and copied out. A date
// only labels the result: it reaches the pending card and the signal summary and selects no
// content. Rows refer to each other by plain string ids that nothing here checks, so renaming an
// id means searching the other lists for it. This version stamp goes on the fixed food rows and
// not on the per-call ones.
constexpr const char* kSeedVersion = "2026-07-05";

// ---- food library ----------------------------------------------------------------------------

std::vector<DietFoodItem> perCallFoods()
{
    // These four rows are built anew on each call and lead the dashboard's food list. Their ids
    // are used elsewhere: "milk" by the coffee drink and the pantry, "banana" by the night rescue
    // template, and "high-protein-greek-yoghurt" by templates, a day plan and the pantry. The
    // nutrition braces are positional, so two swapped numbers would still compile.
    return {
        {.id = "high-protein-greek-yoghurt",
         .name = "高蛋白希腊酸奶",
         .aliases = {"Greek yoghurt", "high protein yoghurt"},
         .serving_desc = "1 份，待按包装确认",
         .per_serving = {120, 15, 8, 3, 0, 70},
         .source = Source::LlmEstimate,
         .confidence = 0.62,
         .status = Status::NeedsLabel,
         .note = "高频食品，优先拍包装营养标签。"},
        {.id = "milk",
         .name = "牛奶",
         .aliases = {"milk"},
         .serving_desc = "250ml",
         .serving_grams = 250,
         .per_serving = {155, 8, 12, 8, 0, 105},
         .source = Source::LlmEstimate,
         .confidence = 0.58,
         .status = Status::NeedsLabel,
         .note = "常备饮品，品牌确定后拍标签。"},
        {.id = "banana",
         .name = "香蕉",
         .aliases = {"banana"},
         .serving_desc = "1 根中等",
         .serving_grams = 120,
         .per_serving = {105, 1, 27, 0, 3, 1},
         .source = Source::Fsanz,
         .confidence = 0.78,
         .status = Status::Verified,
         .note = "楼下 Woolworths 可持续补给。"},
        {.id = "instant-noodles",
         .name = "方便面",
         .aliases = {"instant noodles"},
         .serving_desc = "1 包",
         .per_serving = {430, 9, 58, 18, 3, 1600},
         .source = Source::LlmEstimate,
         .confidence = 0.5,
         .status = Status::Estimated,
         .note = "夜宵真实 fallback；先用于风险提示，不作为推荐。"},
    };
}

// Returns a reference to one shared list, which the dashboard copies when it appends these rows to
// the per-call foods. An id added here must also be unused in perCallFoods(), because the join
// does not remove duplicates.
const std::vector<DietFoodItem>& seedFoodItems()
{
    // Initialised on the first call and then kept; C++ makes that initialisation happen once even
    // with several threads. Where both per_100g and per_serving are given, the second is the first
    // scaled by serving_grams and rounded by hand: the croissant has 368 per 100 g, and 368 × 0.47
    // = 172.96, written as 173. Nothing recomputes it, so change the three together. The ham's
    // 26.7 g is two slices of an 80 g pack of six.
    static const std::vector<DietFoodItem> items = {
        {.id = "woolworths-croissant",
         .name = "Woolworths 牛角包",
         .brand = "Woolworths",
         .type = "packaged_food",
         .aliases = {"croissant"},
         .tags = Strings{"包装食品", "早餐", "高饱和脂肪"},
         .serving_desc = "1 个",
         .serving_grams = 47,
         .per_100g = NutritionTotals{368, 8.6, 44.2, 17, 1, 377},
         .per_serving = {173, 4, 21, 8, 0.5, 177},
         .source = Source::Label,
         .confidence = 0.92,
         .status = Status::Verified,
         .evidence_refs = Strings{"nutrition_label_photo"},
         .health_tags = Strings{"high_saturated_fat", "low_fiber", "occasional"},
         .health_summary = "偶尔吃可以，不适合作为稳定早餐主食。",
         .purchase_locations = Strings{"Woolworths"},
         .version = kSeedVersion},
        {.id = "dorsogna-ham",
         .name = "D Orsogna 火腿",
         .brand = "D Orsogna",
         .type = "packaged_food",
         .aliases = {"ham"},
         .tags = Strings{"包装食品", "加工肉", "高钠"},
         .serving_desc = "2 片，约 26.7g",
         .serving_grams = 26.7,
         .per_100g = NutritionTotals{116, 16, 6.4, 4, 0, 980},
         .per_serving = {31, 4.3, 1.7, 1.1, 0, 262},
         .source = Source::Label,
         .confidence = 0.88,
         .status = Status::Verified,
         .evidence_refs = Strings{"nutrition_label_photo", "pack_80g_6_slices"},
         .health_tags = Strings{"processed_meat", "high_sodium", "occasional"},
         .health_summary = "2 片不多，但不建议每天吃；钠和加工肉属性是主要问题。",
         .purchase_locations = Strings{"Woolworths"},
         .version = kSeedVersion},
        {.id = "nescafe-south-asia-capsule",
         .name = "Nescafe South Asia Espresso 胶囊",
         .brand = "Nescafe",
         .type = "packaged_food",
         .aliases = {"coffee capsule", "South Asia Espresso"},
         .tags = Strings{"咖啡", "咖啡因", "饮品组件"},
         .serving_desc = "1 capsule",
         .serving_grams = 4.6,
         .per_serving = {0, 0, 0, 0, 0, 0},
         .source = Source::LlmEstimate,
         .confidence = 0.72,
         .status = Status::Estimated,
         .health_tags = Strings{"caffeine"},
         .health_summary = "咖啡因按 80mg/capsule 记录；重点看饮用时间。",
         .purchase_locations = Strings{"Woolworths", "Amazon"},
         .version = kSeedVersion,
         .note = "官方未公开 caffeine mg；按 4.6g pure Robusta capsule 估算。"},
        {.id = "coffee-with-lite-milk",
         .name = "咖啡牛奶",
         .type = "drink",
         .aliases = {"coffee milk"},
         .tags = Strings{"早餐", "饮品", "咖啡因"},
         .serving_desc = "咖啡胶囊 1 个 + Lite 牛奶 100ml",
         .per_serving = {45, 3.4, 4.9, 1.5, 0, 43},
         .source = Source::Label,
         .confidence = 0.84,
         .status = Status::Verified,
         .composition_items =
             std::vector<DietFoodComposition>{
                 {.id = "coffee-capsule",
                  .food_item_id = "nescafe-south-asia-capsule",
                  .name = "咖啡胶囊",
                  .quantity = 1,
                  .unit = "capsule",
                  .role = "caffeine",
                  .confidence = 0.7},
                 {.id = "lite-milk-100ml",
                  .food_item_id = "milk",
                  .name = "Lite 牛奶",
                  .quantity = 100,
                  .unit = "ml",
                  .role = "milk",
                  .confidence = 0.7},
             },
         .version = kSeedVersion,
         .note = "咖啡因 80mg 单独作为饮食信号。"},
        {.id = "senbei",
         .name = "仙贝",
         .type = "packaged_food",
         .aliases = {},
         .tags = Strings{"零食", "待拍标签", "钠风险"},
         .serving_desc = "4 个，待包装确认",
         .per_serving = {150, 2, 26, 5, 0.5, 350},
         .source = Source::LlmEstimate,
         .confidence = 0.45,
         .status = Status::NeedsLabel,
         .health_tags = Strings{"high_sodium_risk", "snack"},
         .health_summary = "先按低置信度估算；需要补包装标签。",
         .version = kSeedVersion},
    };
    // The reference stays valid until the program's static objects are destroyed, so callers need
    // not copy the list just to keep it alive.
    return items;
}

// ---- meal templates --------------------------------------------------------------------------

DietMealComponent component(const char* id, const char* role, std::optional<QString> foodItemId, const char* name,
                            const char* amount)
{
    // A std::nullopt food id marks an ingredient known only by its name, with no row in the food
    // list to look up. The id is taken by value and moved, so passing a literal builds the string
    // just once. Designated initialisers must follow the declaration order of the struct's
    // members.
    return {.id = id, .role = role, .food_item_id = std::move(foodItemId), .name = name, .amount_desc = amount};
}

// Builds the everyday templates that come before the recipes in the dashboard. Each nutrition
// total is typed in and not summed from the components: whole servings of the yoghurt, banana and
// milk rows would give 120 + 105 + 155 = 380, while the night rescue template says 260 for its
// flexible portions. Changing a food row therefore leaves these totals as they are.
std::vector<DietMealTemplate> perCallTemplates()
{
    // Lunch and dinner share these steps, so one edit changes both. Each template receives its own
    // copy.
    const Strings outsideSteps = {"对 Zuli 说吃了什么。", "看待确认卡。", "只改明显不对的份量和菜名。"};
    const Strings outsideRules = {"常吃店出现 2 次后沉淀成模板。"};
    // Two entries are repeated by hand elsewhere. The yoghurt bowl's title and totals appear again
    // in pendingCard(), and the night rescue totals appear again in rescuePlan(). Edit each pair
    // together, or the dashboard will show two different figures for the same meal.
    return {
        {.id = "breakfast-ham-toast-egg",
         .meal = "breakfast",
         .kind = Kind::HomeCook,
         .title = "火腿吐司煎蛋早餐",
         .subtitle = "适合作息不稳但还能开火的早晨",
         .components = {component("ham", "蛋白", std::nullopt, "火腿", "2 片"),
                        component("toast", "主食", std::nullopt, "全麦吐司/牛角包", "1 份"),
                        component("egg", "蛋白/脂肪", std::nullopt, "煎蛋", "1 个")},
         .nutrition = {420, 24, 34, 20, 5, 850},
         .cook_steps = {"先喝水。", "煎蛋和火腿同锅处理。", "吐司或牛角包只选一种，吃完记录。"},
         .substitution_rules = {"牛角包日热量更高，记录时单独标注。"},
         .precision_status = Status::NeedsLabel,
         .tags = {"高频早餐", "待标签"}},
        {.id = "breakfast-yoghurt-macadamia-raisin",
         .meal = "breakfast",
         .kind = Kind::HomeCook,
         .title = "希腊酸奶坚果葡萄干碗",
         .subtitle = "不用开火，适合低食欲早晨",
         .components = {component("yoghurt", "湿润蛋白", "high-protein-greek-yoghurt", "高蛋白希腊酸奶", "1 份"),
                        component("macadamia", "小份脂肪", std::nullopt, "夏威夷果", "6 个"),
                        component("raisin", "甜味点缀", std::nullopt, "葡萄干", "6 个")},
         .nutrition = {245, 17, 19, 12, 2, 80},
         .cook_steps = {"酸奶入碗。", "夏威夷果固定 6 个。", "葡萄干固定 6 个，不把整袋放桌上。"},
         .substitution_rules = {"拍酸奶标签后替换估算值。"},
         .precision_status = Status::NeedsLabel,
         .tags = {"高频早餐", "无开火"}},
        {.id = "outside-lunch",
         .meal = "lunch",
         .kind = Kind::OutsideFood,
         .title = "午餐外食/外卖快速估算",
         .subtitle = "午餐先承认现实，用可编辑估算卡覆盖",
         .components = {component("main", "主菜", std::nullopt, "餐馆/外卖主食", "1 份")},
         .nutrition = {650, 28, 78, 24, 5, 1200},
         .cook_steps = outsideSteps,
         .substitution_rules = outsideRules,
         .precision_status = Status::Estimated,
         .tags = {"午餐", "外食"}},
        {.id = "outside-dinner",
         .meal = "dinner",
         .kind = Kind::OutsideFood,
         .title = "晚餐外食/外卖快速估算",
         .subtitle = "晚餐先承认现实，用可编辑估算卡覆盖",
         .components = {component("main", "主菜", std::nullopt, "餐馆/外卖主食", "1 份")},
         .nutrition = {650, 28, 78, 24, 5, 1200},
         .cook_steps = outsideSteps,
         .substitution_rules = outsideRules,
         .precision_status = Status::Estimated,
         .tags = {"晚餐", "外食"}},
        {.id = "night-rescue-yoghurt-banana",
         .meal = "snack",
         .kind = Kind::Rescue,
         .title = "夜宵救场：酸奶牛奶香蕉",
         .subtitle = "替代方便面 + 2 个鸡蛋的低摩擦路径",
         .components = {component("yoghurt", "湿润蛋白", "high-protein-greek-yoghurt", "高蛋白希腊酸奶", "1 份"),
                        component("banana", "软碳水", "banana", "香蕉", "半根到 1 根"),
                        component("milk", "补水/蛋白", "milk", "牛奶", "可选 150-250ml")},
         .nutrition = {260, 19, 39, 5, 3, 120},
         .cook_steps = {"先喝水。", "酸奶 + 半根香蕉。", "仍饿再加牛奶，不开方便面调料包。"},
         .substitution_rules = {"太晚时半份；睡前 1-2 小时可完整份。"},
         .precision_status = Status::NeedsLabel,
         .tags = {"夜宵", "救场"}},
    };
}

// Compact input for recipeTemplate(), holding just what differs between recipes; the values they
// share are filled in there. The table sets these members by position, so reordering them can
// silently swap texts such as title and subtitle.
struct Recipe {
    // Becomes the template id and the prefix of its component ids. Day plans also refer to recipes
    // by this text.
    const char* id;
    const char* meal;
    const char* title;
    const char* subtitle;
    // Typed in for the whole dish; it is not calculated from the ingredients.
    NutritionTotals nutrition;
    // Order matters, since the first entry is labelled as the main ingredient. Any amount is part
    // of the text, as in "番茄 250g", and is not parsed out.
    Strings ingredients;
    Strings steps;
};

// A recipe's ingredients become its components: "<id>-c<i>", the first the main one.
DietMealTemplate recipeTemplate(const Recipe& recipe)
{
    // Converted once, because the loop needs it as a prefix for each component and the template
    // needs it as its own id.
    const QString id = QString::fromUtf8(recipe.id);
    std::vector<DietMealComponent> components;
    // For "tomato-egg" this gives "tomato-egg-c0" with the eggs as main ingredient, then
    // "tomato-egg-c1" with the tomato as a side one. The index keeps ids distinct within a recipe,
    // but inserting or reordering ingredients shifts the ids that follow. No food_item_id is set,
    // so these components link to no food row. An empty ingredient list gives a template without
    // components.
    for (std::size_t i = 0; i < recipe.ingredients.size(); ++i)
        components.push_back({.id = id + QStringLiteral("-c") + QString::number(i),
                              .role = i == 0 ? QStringLiteral("主料") : QStringLiteral("配料"),
                              .name = recipe.ingredients[i],
                              .amount_desc = QStringLiteral("按食谱")});
    // Kind, substitution rule, precision status and tags are the same for every recipe, so a
    // recipe that needs a different value needs a new member in Recipe. The components are moved
    // because the local vector is not used again.
    return {.id = id,
            .meal = recipe.meal,
            .kind = Kind::HomeCook,
            .title = recipe.title,
            .subtitle = recipe.subtitle,
            .components = std::move(components),
            .nutrition = recipe.nutrition,
            .cook_steps = recipe.steps,
            .substitution_rules = {"种子案例：份量和营养后续用电子秤校准。"},
            .precision_status = Status::Estimated,
            .tags = {"自制菜", "食谱"}};
}

// Expands the recipe table into full templates once and shares the result. The day plans name
// several of these ids, for example "tomato-egg" and "soba-egg-veg", so a rename here has to be
// repeated in seedMealPlans().
const std::vector<DietMealTemplate>& seedRecipeTemplates()
{
    // The lambda is called on the spot, which lets a static constant be filled by a loop. It runs
    // on the first call only.
    static const std::vector<DietMealTemplate> templates = [] {
        // Needed only during the conversion, and released when the lambda returns. The row order
        // here is the order in which the recipes appear in the dashboard.
        const std::vector<Recipe> recipes = {
            {"tomato-egg", "dinner", "番茄炒蛋", "简单、常做、适合午餐/晚餐", {430, 22, 34, 22, 4, 650},
             {"鸡蛋 2 个", "番茄 250g", "食用油 8g", "盐 1g"},
             {"番茄切块。", "鸡蛋炒散后盛出。", "番茄炒软后回锅，少盐。"}},
            {"pepper-lean-meat", "lunch", "青椒瘦肉", "高蛋白家常菜，注意酱油钠", {520, 35, 30, 28, 4, 900},
             {"瘦肉 150g", "青椒 150g", "蒜", "酱油", "油"},
             {"肉片腌 5 分钟。", "先炒肉再下青椒。", "酱油减量，最后记录。"}},
            {"broccoli-chicken", "dinner", "西兰花鸡胸肉", "高蛋白、低油、适合减脂", {470, 45, 32, 16, 8, 520},
             {"鸡胸肉 180g", "西兰花 250g", "蒜", "油 6g"},
             {"鸡胸肉切片。", "西兰花焯水。", "少油快炒。"}},
            {"beef-onion-rice", "lunch", "牛肉洋葱盖饭", "省事主食，注意酱汁钠和糖", {680, 34, 82, 24, 5, 980},
             {"牛肉片 150g", "洋葱 150g", "米饭 180g", "酱油"},
             {"洋葱炒软。", "下牛肉。", "盖饭时酱汁少放。"}},
            {"shrimp-tofu-egg", "dinner", "虾仁豆腐蒸蛋", "高蛋白、低油、适合晚餐", {360, 34, 12, 18, 1, 620},
             {"鸡蛋 2 个", "嫩豆腐 150g", "虾仁 100g", "少量酱油"},
             {"蛋液加水。", "豆腐虾仁入碗。", "蒸 10-12 分钟。"}},
            {"salmon-veg-rice", "dinner", "香煎三文鱼 + 蔬菜饭", "优质脂肪，适合晚餐", {650, 38, 58, 30, 7, 520},
             {"三文鱼 160g", "米饭 160g", "混合蔬菜 250g"},
             {"三文鱼少油煎。", "蔬菜蒸/炒。", "柠檬黑胡椒调味。"}},
            {"soba-egg-veg", "dinner", "鸡蛋蔬菜荞麦面", "省事执行日，注意汤底钠", {520, 26, 72, 16, 7, 900},
             {"荞麦面 1 捆", "鸡蛋 2 个", "青菜", "蘑菇", "汤底"},
             {"先煮面。", "加青菜和蛋。", "汤底减半。"}},
            {"chicken-potato-carrot", "lunch", "鸡肉土豆胡萝卜", "一锅出，适合备餐", {610, 42, 65, 20, 8, 650},
             {"鸡腿/鸡胸 180g", "土豆 250g", "胡萝卜 120g", "洋葱"},
             {"食材切块。", "先煎鸡肉。", "加水焖熟，少盐。"}},
            {"tuna-egg-rice-bowl", "lunch", "金枪鱼鸡蛋饭碗", "少做饭但可控", {560, 34, 64, 18, 5, 720},
             {"金枪鱼罐头", "鸡蛋 1-2 个", "米饭", "黄瓜/生菜"},
             {"米饭打底。", "放金枪鱼和鸡蛋。", "少量酱油或黑胡椒。"}},
            {"tomato-beef-soup", "dinner", "番茄牛肉汤", "低油、可配米饭", {480, 36, 38, 18, 5, 700},
             {"牛肉 150g", "番茄 300g", "土豆可选", "盐"},
             {"牛肉焯水。", "番茄煮出汤。", "合煮 20 分钟。"}},
        };
        std::vector<DietMealTemplate> out;
        for (const Recipe& recipe : recipes)
            out.push_back(recipeTemplate(recipe));
        return out;
    }();
    return templates;
}

// ---- day plans, shopping and pantry ----------------------------------------------------------

DietMealPlanItem planRow(const char* id, const char* meal, std::optional<QString> foodItemId, const char* title)
{
    // Notes stay unset and the quantity is one portion; a row that differs is adjusted after the
    // call, as the snack of the third day plan is. The optional id may name a food or a recipe
    // template, and std::nullopt leaves the row as plain text.
    return {.id = id, .meal = meal, .food_item_id = std::move(foodItemId), .title = title, .quantity_desc = "1 份"};
}

// The day plans tie the other lists together: their meals point at foods such as "senbei" and at
// recipes such as "broccoli-chicken", and the shopping plan points back at the three plan ids. A
// day's nutrition is typed in for the whole day, including side dishes that appear only in a
// title, so it will not match a sum over the linked rows.
const std::vector<DietDayPlan>& seedMealPlans()
{
    static const std::vector<DietDayPlan> plans = [] {
        // Built apart from the others because planRow() has no parameter for quantity or notes. It
        // must be complete before the list below copies it.
        DietMealPlanItem lowFrictionSnack = planRow("c-snack", "snack", "senbei", "仙贝/水果");
        lowFrictionSnack.quantity_desc = QStringLiteral("小份");
        lowFrictionSnack.notes = QStringLiteral("系统标记钠风险");
        // Row ids carry the plan's letter, as in "a-lunch" and "b-lunch", which keeps them
        // distinct across plans.
        return std::vector<DietDayPlan>{
            {.id = "day-plan-balanced",
             .title = "Day Plan A：普通均衡日",
             .goal = "正常热量、蛋白足够、外卖为 0",
             .meals = {planRow("a-breakfast", "breakfast", "coffee-with-lite-milk", "咖啡牛奶 + 燕麦/牛角包"),
                       planRow("a-lunch", "lunch", "tomato-egg", "番茄炒蛋 + 米饭 + 青菜"),
                       planRow("a-dinner", "dinner", "broccoli-chicken", "西兰花鸡胸肉 + 米饭/土豆"),
                       planRow("a-snack", "snack", std::nullopt, "水果或酸奶")},
             .nutrition = {1850, 105, 210, 62, 24, 1900},
             .status = "draft"},
            {.id = "day-plan-high-protein",
             .title = "Day Plan B：高蛋白低油日",
             .goal = "高蛋白、低油、钠不过高",
             .meals = {planRow("b-breakfast", "breakfast", std::nullopt, "鸡蛋 2 个 + 咖啡牛奶"),
                       planRow("b-lunch", "lunch", "shrimp-tofu-egg", "虾仁豆腐蒸蛋 + 米饭 + 青菜"),
                       planRow("b-dinner", "dinner", "salmon-veg-rice", "香煎三文鱼 + 蔬菜饭"),
                       planRow("b-snack", "snack", "high-protein-greek-yoghurt", "希腊酸奶")},
             .nutrition = {1950, 125, 175, 75, 20, 1850},
             .status = "draft"},
            {.id = "day-plan-low-friction",
             .title = "Day Plan C：省事执行日",
             .goal = "少做饭但仍可记录、可回顾、避免完全外卖化",
             .meals = {planRow("c-breakfast", "breakfast", "coffee-with-lite-milk", "咖啡牛奶 + 包装主食"),
                       planRow("c-lunch", "lunch", "tuna-egg-rice-bowl", "金枪鱼鸡蛋饭碗"),
                       planRow("c-dinner", "dinner", "soba-egg-veg", "鸡蛋蔬菜荞麦面"), lowFrictionSnack},
             .nutrition = {1700, 86, 215, 55, 18, 2400},
             .status = "draft"},
        };
    }();
    return plans;
}

// One starter list covering all three day plans. The ids in source_plan_ids must match those in
// seedMealPlans().
const std::vector<DietShoppingPlan>& seedShoppingPlans()
{
    // Item fields are positional: id, name, quantity, store, stock status. All are text, so a
    // swapped pair compiles. The status has to be exactly "in_stock" to count as at home in
    // DietShoppingItem::isInStock(). Item ids are the list's own and are not food ids:
    // "greek-yoghurt" here is "high-protein-greek-yoghurt" in the food list.
    static const std::vector<DietShoppingPlan> plans = {
        {.id = "shopping-plan-starter",
         .title = "本周启动采购清单",
         .period = "next-7-days",
         .source_plan_ids = {"day-plan-balanced", "day-plan-high-protein", "day-plan-low-friction"},
         .items = {{"eggs", "鸡蛋", "12 个", "Woolworths", "need_buy"},
                   {"tomato", "番茄", "1kg", "Woolworths", "need_buy"},
                   {"chicken-breast", "鸡胸肉", "600g", "Woolworths", "need_buy"},
                   {"greek-yoghurt", "高蛋白希腊酸奶", "1 盒", "Woolworths", "need_buy"},
                   {"soba", "荞麦面", "1 包", "Asian grocery", "in_stock"}},
         .status = "draft"},
    };
    return plans;
}

// Pantry rows link to foods through the second field, which is empty for the eggs because the food
// list has no egg row.
const std::vector<DietInventoryItem>& seedInventoryItems()
{
    // Fields are positional, with the optional expiry hint sixth and the status last. The quantity
    // is display text, even the yoghurt's "0"; DietInventoryItem::isInStock() reads the status
    // alone, so a changed quantity needs its status changed by hand.
    static const std::vector<DietInventoryItem> items = {
        {"inv-milk", "milk", "牛奶", "约 1.5L", "冰箱", "看瓶身日期", "in_stock"},
        {"inv-coffee", "nescafe-south-asia-capsule", "咖啡胶囊", "剩余若干", "厨房柜", std::nullopt, "in_stock"},
        {"inv-eggs", std::nullopt, "鸡蛋", "待确认", "冰箱", std::nullopt, "need_buy"},
        {"inv-yoghurt", "high-protein-greek-yoghurt", "高蛋白希腊酸奶", "0", "冰箱", std::nullopt, "need_buy"},
    };
    return items;
}

// ---- per-call rows ---------------------------------------------------------------------------

// Every code point outside [A-Za-z0-9._~-] becomes one "-".
QString dateSlug(const QString& date)
{
    // An empty date gives an empty slug. Different inputs can give the same one: "2026/07/05" and
    // "2026-07-05" both end as "2026-07-05".
    QString slug;
    // Walks code points and not UTF-16 units, so a character stored as a surrogate pair yields one
    // dash instead of two.
    for (const char32_t cp : date.toUcs4()) {
        // The ranges are spelled out because QChar's letter and digit tests also accept characters
        // outside ASCII, which would then pass into the id.
        const bool keep = (cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z') || (cp >= U'0' && cp <= U'9')
            || cp == U'.' || cp == U'_' || cp == U'~' || cp == U'-';
        // The narrowing cast loses nothing, since each kept code point is ASCII.
        slug += keep ? QChar(char16_t(cp)) : QChar(u'-');
    }
    return slug;
}

// Builds the sample breakfast card that waits for confirmation. The same date gives the same id on
// every call, so repeated dashboards for one day carry the same card id.
DietPendingCard pendingCard(const QString& date)
{
    // The slug is used in the id only, while the date field keeps the caller's text unchanged. For
    // "2026-07-05" the id is "pending-yoghurt-breakfast-2026-07-05". The line item repeats the
    // yoghurt bowl template's totals by value, with no link to it.
    return {.id = QStringLiteral("pending-yoghurt-breakfast-") + dateSlug(date),
            .date = date,
            .meal = "breakfast",
            .raw_text = "早餐吃了酸奶加 6 个夏威夷果 6 个葡萄干",
            .status = DietPendingStatus::Pending,
            .confidence = 0.82,
            .line_items = {{"line-yoghurt-bowl", "希腊酸奶坚果葡萄干碗", "1 碗", {245, 17, 19, 12, 2, 80},
                            Source::LlmEstimate, 0.72}},
            .missing_fields = {"酸奶品牌标签"},
            .safety_note = "不会自动写入；确认后才进入正式记录。"};
}

DietRescuePlan rescuePlan()
{
    // Describes the same snack as the "night-rescue-yoghurt-banana" template, but neither refers
    // to the other by id, so steps and totals have to be kept in line by hand.
    return {.id = "late-night-rescue",
            .title = "夜宵救场",
            .trigger = "累 + 饿 + 没规划，想煮方便面",
            .action = "先用酸奶/牛奶/香蕉解决入口阻力",
            .nutrition = {260, 19, 39, 5, 3, 120},
            .steps = {"喝水 3 口。", "酸奶 + 半根香蕉。", "10 分钟后仍饿，再加牛奶。"},
            .boundary = "如果最后还是吃方便面，也记录；系统用数据找触发点，不做道德判断。"};
}

DietHabitProfile habitProfile()
{
    // Plain descriptive text; nothing here derives other rows from it. The empty avoidances list
    // means that none are recorded.
    return {.goal_function = "稳定执行",
            .breakfast_frequency = "每周 3-4 天",
            .common_breakfasts = {"火腿 + 全麦吐司/牛角包 + 煎蛋", "高蛋白希腊酸奶 + 6 个夏威夷果 + 6 个葡萄干"},
            .lunch_dinner_pattern = "上个月几乎全是外卖或出去吃",
            .night_snack_reality = "最累和最饿时随手煮方便面 + 2 个鸡蛋",
            .night_snack_target = "睡前 1-2 小时用低摩擦方案兜底",
            .staples = {"酸奶", "牛奶", "香蕉"},
            .default_store = "楼下 Woolworths",
            .avoidances = {}};
}

Strings sourcePriority()
{
    // The order carries the meaning: packaged foods with a label come first, then basic foods,
    // then estimates for meals out, and the long-term goal last.
    return {"高频包装食品：拍营养标签建档", "中频基础食物：FSANZ / AUSNUT", "低频外食：AI 估算 + 待确认",
            "长期目标：1-2 周记录后再校准热量和蛋白"};
}

// Every value except the date is fixed, so asking for another day changes the label and not the
// figures.
DietSignalSummary signalSummary(const QString& date)
{
    // The flags and the note are literals and are not worked out from the numbers beside them.
    // Lowering sodium_mg, for instance, would leave high_sodium_flag true until it is edited too.
    // The 80 mg of caffeine equals the one capsule described in the food list.
    return {.date = date,
            .total_calories = 1970,
            .protein_g = 86,
            .sodium_mg = 3400,
            .fiber_g = 12,
            .caffeine_total_mg = 80,
            .last_caffeine_time = "morning",
            .last_food_time = "late_snack",
            .takeaway_count = 2,
            .high_sodium_flag = true,
            .late_meal_flag = true,
            .low_protein_flag = false,
            .low_fiber_flag = true,
            .notes = {"今天主要风险是高钠、外卖偏多、纤维偏低。"}};
}

// Joins two lists, keeping the order of each and any duplicates. The head is taken by value so
// that a temporary can be moved in and extended, while the tail is only read, which leaves the
// shared static lists untouched.
template <class T>
std::vector<T> concat(std::vector<T> head, const std::vector<T>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

} // namespace

// Assembles the whole dashboard. The caller owns the result, because the static lists are copied
// into it, and may change it without affecting later calls. The date is neither parsed nor
// checked; an empty one leaves the card id ending in "-".
DietDashboardV2 DietV1Seed::dashboard(const QString& date)
{
    // The per-call rows come first in both joined lists: four foods before the five fixed ones,
    // and five templates before the ten recipes. The plan, shopping, pantry and signal members are
    // optional in the model but are always filled here.
    return {.habit_profile = habitProfile(),
            .food_items = concat(perCallFoods(), seedFoodItems()),
            .meal_templates = concat(perCallTemplates(), seedRecipeTemplates()),
            .pending_cards = {pendingCard(date)},
            .rescue_plans = {rescuePlan()},
            .source_priority = sourcePriority(),
            .meal_plans = seedMealPlans(),
            .shopping_plans = seedShoppingPlans(),
            .inventory_items = seedInventoryItems(),
            .signal_summary = signalSummary(date)};
}

DietDashboardV2 DietV1Seed::dashboard(const Clock& clock)
{
    // The day is worked out once and passed on as text, so the card and the signals cannot fall on
    // different days if midnight passes during the call.
    return dashboard(todayString(clock));
}

// Takes the clock as a parameter, so a fixed clock gives a repeatable day.
QString DietV1Seed::todayString(const Clock& clock)
{
    // Looked up by its IANA name, so daylight saving is covered by the time zone data. If that
    // data lacks the name, the object is invalid, which is tested before use.
    const QTimeZone melbourne(QByteArrayLiteral("Australia/Melbourne"));
    const QDateTime now = clock.now();
    // The conversion has to come before the date is taken, because the day can differ between
    // zones. At 15:00 UTC on 4 July 2026 it is 01:00 on 5 July in Melbourne, so the result is
    // "2026-07-05".
    const QDateTime local = melbourne.isValid() ? now.toTimeZone(melbourne) : now.toLocalTime();
    // The fixed numeric pattern does not depend on the user's locale, and its characters pass
    // through dateSlug() unchanged. An invalid time from the clock would give an empty string.
    return local.date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace kovalt
