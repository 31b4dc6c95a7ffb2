// SPDX-License-Identifier: MIT
#include "app/body/diet/BodyDietWorkbenchCardsModel.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt {
namespace workbench_model_test {

using namespace DietWorkbench;

// Checks the functions that turn diet records into what the workbench displays: groups, joined
// text lines, rounded figures, symbol names and tones. Each test builds small records by hand,
// calls one or two functions and compares the result with exact strings, so spacing and separators
// count as much as words. Grouping and the meta line run from case tables, and groups are first
// flattened by shape() to make them comparable. Tests whose figures carry thousands separators run
// in a fixture that fixes the default locale and puts the old one back.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The type has three distinct states: absent (the default), present but empty, and present with
// text. Passing QString() is therefore not the same as leaving the argument out, and the grouping
// cases rely on that difference. All other fields keep their defaults.
DietFoodItem food(const QString& id, const QString& name, std::optional<QString> type = std::nullopt)
{
    DietFoodItem item;
    item.id = id;
    item.name = name;
    item.type = std::move(type);
    return item;
}

//! The groups as "key:title:id,id" lines.
QStringList shape(const std::vector<FoodGroup>& groups)
{
    QStringList out;
    for (const FoodGroup& group : groups) {
        // The group holds pointers to foods, not copies, so the foods handed to groupedItems()
        // must still be alive while the ids are read here.
        QStringList ids;
        for (const DietFoodItem* item : group.items)
            ids << item->id;
        out << group.key + u':' + group.title + u':' + ids.join(u',');
    }
    return out;
}

// ---- grouping -------------------------------------------------------------------------------------

struct GroupingCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores, and no two cases may share it.
    const char* name;
    // The order matters as input too: foods whose names compare equal are expected back in this
    // order.
    std::vector<DietFoodItem> foods;
    QStringList expected;
};

class DietWorkbenchGroupedItems : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(DietWorkbenchGroupedItems, GroupsByTypeAndOrdersByPlainText)
{
    // GetParam() returns a reference to the stored case, which outlives the call, so the pointers
    // in the groups stay valid while shape() reads them.
    EXPECT_EQ(shape(groupedItems(GetParam().foods)), GetParam().expected);
}

// In each expected line the ids show the order inside a group. For the shared "uncategorized" card
// the names are a (u), b (n1) and c (n2), hence "u,n1,n2". In the stable case both "Apple" foods,
// up and dup, come before both "apple" foods, lo and dup, each pair as it was listed. U+1F600
// starts with the unit 0xD83D in UTF-16, which is below 0xFF21; that is why comparing units would
// put the emoji first.
INSTANTIATE_TEST_SUITE_P(
    Cases, DietWorkbenchGroupedItems,
    ::testing::Values(
        // Ordered by the raw key, titled by the table.
        GroupingCase{"keysOrderedRawTitlesTranslated",
                     {food("a", "a", QStringLiteral("uncategorized")), food("b", "b", QStringLiteral("packaged_food")),
                      food("c", "c", QStringLiteral("drink")), food("d", "d", QStringLiteral("fruit"))},
                     {QStringLiteral("drink:饮品:c"), QStringLiteral("fruit:fruit:d"), QStringLiteral("packaged_food:包装食品:b"),
                      QStringLiteral("uncategorized:待分类:a")}},
        // No type and the type "uncategorized" share one card; the empty type is its own, first.
        GroupingCase{"absentAndUncategorizedShareEmptyFirst",
                     {food("n1", "b"), food("u", "a", QStringLiteral("uncategorized")), food("e", "x", QString()),
                      food("n2", "c")},
                     {QStringLiteral("::e"), QStringLiteral("uncategorized:待分类:u,n1,n2")}},
        // Case matters: "Drink" is a key of its own, before "drink", titled as written.
        GroupingCase{"capitalKeyIsItsOwnGroup",
                     {food("1", "x", QStringLiteral("drink")), food("2", "y", QStringLiteral("Drink"))},
                     {QStringLiteral("Drink:Drink:2"), QStringLiteral("drink:饮品:1")}},
        // Upper case before lower case, Latin before Chinese; equal names (and ids) keep their order.
        GroupingCase{"namesInCodePointOrderStable",
                     {food("cn", "香蕉"), food("lo", "apple"), food("up", "Apple"), food("dup", "apple"), food("dup", "Apple")},
                     {QStringLiteral("uncategorized:待分类:up,dup,lo,dup,cn")}},
        // Code points, not UTF-16 units: U+FF21 comes before U+1F600, which UTF-16 order would reverse.
        GroupingCase{"codePointsNotUtf16Units",
                     {food("emoji", QStringLiteral("\U0001F600")), food("wide", QStringLiteral("\uFF21"))},
                     {QStringLiteral("uncategorized:待分类:wide,emoji")}},
        // A lone surrogate is read as U+FFFD: after U+FFFC, before U+FFFE.
        GroupingCase{"loneSurrogateAsReplacement",
                     {food("lone", QString(QChar(0xD800))), food("fffe", QString(QChar(0xFFFE))),
                      food("fffc", QString(QChar(0xFFFC)))},
                     {QStringLiteral("uncategorized:待分类:fffc,lone,fffe")}},
        // Canonically equal names are equal: a decomposed é keeps its place beside a composed one,
        // and sorts after "f" as é does.
        GroupingCase{"canonicalNormalisation",
                     {food("decomposed", QStringLiteral("e\u0301")), food("f", "f"), food("composed", QStringLiteral("\u00e9"))},
                     {QStringLiteral("uncategorized:待分类:f,decomposed,composed")}},
        GroupingCase{"noFoodsNoGroups", {}, {}}),
    [](const ::testing::TestParamInfo<GroupingCase>& info) { return std::string(info.param.name); });

// ---- recipes --------------------------------------------------------------------------------------

DietMealTemplate mealTemplate(const QString& id, DietTemplateKind kind, std::vector<QString> tags)
{
    // Sets only what the recipe filter is tested on: kind and tags decide, and the id tells which
    // templates came through.
    DietMealTemplate meal;
    meal.id = id;
    meal.kind = kind;
    meal.tags = std::move(tags);
    return meal;
}

// A template must pass both tests, kind and tag. The tag has to equal a whole element: "食谱库"
// merely starts with it and is refused, while "z" passes with the tag in second place. Both
// templates with the id "a" come back, so nothing is sorted or merged by id.
TEST(DietWorkbenchRecipes, OnlyHomeCookedWithTheExactTagInTheirOrder)
{
    // Kept in a named vector because recipes() returns pointers to its templates; they are
    // followed in the loop below.
    const std::vector<DietMealTemplate> templates{
        mealTemplate("z", DietTemplateKind::HomeCook, {QStringLiteral("晚餐"), QStringLiteral("食谱")}),
        mealTemplate("longer", DietTemplateKind::HomeCook, {QStringLiteral("食谱库")}),
        mealTemplate("none", DietTemplateKind::HomeCook, {QStringLiteral("自制菜")}),
        mealTemplate("rescue", DietTemplateKind::Rescue, {QStringLiteral("食谱")}),
        mealTemplate("outside", DietTemplateKind::OutsideFood, {QStringLiteral("食谱")}),
        mealTemplate("a", DietTemplateKind::HomeCook, {QStringLiteral("食谱")}),
        mealTemplate("a", DietTemplateKind::HomeCook, {QStringLiteral("食谱")}),
    };
    QStringList ids;
    for (const DietMealTemplate* recipe : recipes(templates))
        ids << recipe->id;
    EXPECT_EQ(ids, (QStringList{"z", "a", "a"}));
}

// The count goes into the third rule as plain digits: 1234 has no comma here, unlike the macro
// pills. An empty substitution list gives no line at all instead of an empty one, so a caller can
// tell that there is nothing to show.
TEST(DietWorkbenchRecipes, RulesCountTheRecipesAndJoinSubstitutions)
{
    EXPECT_EQ(recipeRules(0)[2].value, QStringLiteral("0 道自制菜种子数据，先用于明天参考和 UI 骨架验收。"));
    EXPECT_EQ(recipeRules(1234)[2].value, QStringLiteral("1234 道自制菜种子数据，先用于明天参考和 UI 骨架验收。"));
    EXPECT_EQ(recipeRules(0)[2].label, QStringLiteral("当前样例"));
    EXPECT_EQ(substitutionLine({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("A B"));
    EXPECT_EQ(substitutionLine({}), std::nullopt);
    EXPECT_EQ(cookStepLine(QStringLiteral("切块。")), QStringLiteral("• 切块。"));
}

// ---- fact row lines -------------------------------------------------------------------------------

struct MetaCase {
    const char* name;
    std::optional<QString> brand;
    // Absent and present but empty are separate inputs that must give the same result: the part is
    // left out.
    std::optional<std::vector<QString>> shops;
    std::optional<std::vector<QString>> tags;
    // No value means the whole line is absent, which is not the same as an empty line.
    std::optional<QString> expected;
};

class DietWorkbenchMetaLine : public ::testing::TestWithParam<MetaCase> {};

// The food's own id and name are "x" in every case and must never show up in the line; only brand,
// shops and tags feed it.
TEST_P(DietWorkbenchMetaLine, JoinsTheNonEmptyParts)
{
    DietFoodItem item = food("x", "x");
    item.brand = GetParam().brand;
    item.purchase_locations = GetParam().shops;
    item.tags = GetParam().tags;
    EXPECT_EQ(metaLine(item), GetParam().expected);
}

// Two separators are at work: " / " inside a list and " · " between parts. With brand X, shops A
// and B and tag t the line is "X · A / B · t". A part that is empty brings no separator with it,
// so shops alone give just the shop's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DietWorkbenchMetaLine,
    ::testing::Values(
        MetaCase{"all", QStringLiteral("X"), std::vector<QString>{"A", "B"}, std::vector<QString>{"t"},
                 QStringLiteral("X · A / B · t")},
        MetaCase{"emptyBrandEmptyShopsNoTags", QString(), std::vector<QString>{}, std::nullopt, std::nullopt},
        MetaCase{"allAbsent", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        MetaCase{"shopsOnly", std::nullopt, std::vector<QString>{"Coles"}, std::vector<QString>{}, QStringLiteral("Coles")},
        MetaCase{"brandAndTags", QStringLiteral("X"), std::nullopt, std::vector<QString>{"a", "b"}, QStringLiteral("X · a / b")}),
    [](const ::testing::TestParamInfo<MetaCase>& info) { return std::string(info.param.name); });

// An absent list and an empty list both give no line. Once there are parts, every name is joined
// as it is: A, an unnamed part and B give "A、、B", with two separators in a row, whereas the meta
// line drops its empty parts.
TEST(DietWorkbenchCompositionLine, NamesJoinedUnfiltered)
{
    DietFoodItem item = food("x", "x");
    EXPECT_EQ(compositionLine(item), std::nullopt);
    item.composition_items = std::vector<DietFoodComposition>{};
    EXPECT_EQ(compositionLine(item), std::nullopt);
    DietFoodComposition a;
    a.name = QStringLiteral("A");
    DietFoodComposition empty;
    DietFoodComposition b;
    b.name = QStringLiteral("B");
    item.composition_items = std::vector<DietFoodComposition>{a, b};
    EXPECT_EQ(compositionLine(item), QStringLiteral("组成：A、B"));
    item.composition_items = std::vector<DietFoodComposition>{a, empty, b};
    EXPECT_EQ(compositionLine(item), QStringLiteral("组成：A、、B"));
}

// The pills and tiles format numbers with the default QLocale, which is shared by the whole
// process. Without a fixed one, "1,234" would depend on the machine the tests run on.
class DietWorkbenchNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default constructed QLocale copies the current default, so it has to be taken before
        // setDefault() replaces it.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_locale); }

private:
    QLocale m_locale;
};

// Also fixes the order of the pills and the body role of each, since the label, unit and role of a
// figure must stay together when pills are added or moved.
TEST_F(DietWorkbenchNumbers, MacroPillsAreFourGroupedWholeNumbers)
{
    // The first four figures are energy, protein, carbohydrate and fat; 1234.4 becomes "1,234" and
    // 1849.6 becomes "1,850". The last two, both 99, must not appear in any pill, and a zero still
    // gets its pill.
    const auto pills = macroPills(NutritionTotals{1234.4, 20.5, 0, 1849.6, 99, 99});
    QStringList texts;
    for (const MacroPill& pill : pills)
        texts << pill.label + u'|' + pill.value + u'|' + pill.unit;
    // 20.5 rounds half to even.
    EXPECT_EQ(texts, (QStringList{"热|1,234|kcal", "蛋|20|g", "碳|0|g", "脂|1,850|g"}));
    EXPECT_EQ(pills[0].role, BodyRole::Intake);
    EXPECT_EQ(pills[1].role, BodyRole::Protein);
    EXPECT_EQ(pills[2].role, BodyRole::Carb);
    EXPECT_EQ(pills[3].role, BodyRole::Fat);
}

// Tiles are rounded and grouped like the pills: 2300.2 becomes "2,300". Flags are taken from the
// summary's own fields and not worked out from the figures, so the sodium flag stays down at
// 2300.2 mg because nobody raised it.
TEST_F(DietWorkbenchNumbers, SignalTilesAndFlags)
{
    DietSignalSummary summary;
    summary.total_calories = 1849.6;
    summary.protein_g = 0;
    summary.sodium_mg = 2300.2;
    summary.caffeine_total_mg = 95;
    summary.low_protein_flag = true;
    summary.late_meal_flag = true;
    QStringList tiles;
    for (const SignalMetric& metric : signalMetrics(summary))
        tiles << metric.label + u'|' + metric.value + u'|' + metric.unit;
    EXPECT_EQ(tiles, (QStringList{"热量|1,850|kcal", "蛋白|0|g", "钠|2,300|mg", "咖啡因|95|mg"}));
    const auto flags = signalFlags(summary);
    // Stops the test here on a wrong count, since the lines below index the flags.
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(flags[0].label, QStringLiteral("高钠风险"));
    EXPECT_FALSE(flags[0].active);
    EXPECT_EQ(flags[1].label, QStringLiteral("晚间进食"));
    EXPECT_TRUE(flags[1].active);
    EXPECT_EQ(flags[2].label, QStringLiteral("纤维偏低"));
    EXPECT_FALSE(flags[2].active); // the raised low-protein flag is not among them
    EXPECT_EQ(flagSymbol(true), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(flagSymbol(false), QStringLiteral("checkmark.circle"));
}

// ---- badges ---------------------------------------------------------------------------------------

struct PercentCase {
    double confidence;
    // No value stands for a confidence whose percentage does not fit a 64-bit integer or is not a
    // number.
    std::optional<std::int64_t> percent;
};

// The value is multiplied by 100 and rounded with halves away from zero: 0.125 gives 12.5 and then
// 13, and -0.125 gives -13. The pills differ, taking 20.5 to 20. Nothing is clamped, so 1.2 reads
// 120. The limit is the integer's range: 1e16 gives 1e18, which fits, while 9.3e16 gives 9.3e18,
// above the largest value of about 9.22e18.
TEST(DietWorkbenchSourceBadge, PercentRoundsHalfAwayUnclampedAndRefusesWhatHasNoInteger)
{
    const PercentCase cases[] = {
        {0.125, 13},        {0.957, 96},           {0.999, 100},           {0, 0},
        {1.2, 120},         {-0.125, -13},         {-0.004, 0},            {0.005, 1},
        {1e16, std::int64_t(1e18)},
        {9.3e16, std::nullopt}, {1e300, std::nullopt}, {-1e300, std::nullopt},
        {kNaN, std::nullopt},   {kInf, std::nullopt},  {-kInf, std::nullopt},
    };
    for (const PercentCase& c : cases)
        EXPECT_EQ(confidencePercent(c.confidence), c.percent) << c.confidence;
    // The badge text is the source's name followed by the percentage, sign included. When
    // confidencePercent() has no value the name stands alone, without a trailing space or percent
    // sign.
    EXPECT_EQ(sourceBadgeText(DietNutritionSource::Fsanz, 0.957), QStringLiteral("FSANZ 96%"));
    EXPECT_EQ(sourceBadgeText(DietNutritionSource::Manual, -0.5), QStringLiteral("手动 -50%"));
    for (double bad : {kNaN, kInf, -kInf, 1e300, -1e300})
        EXPECT_EQ(sourceBadgeText(DietNutritionSource::LlmEstimate, bad), QStringLiteral("AI 估算")) << bad;
}

// The tone of a source depends on the source alone. For the status there are three outcomes:
// verified is a success, a missing label warns and an estimate stays neutral.
TEST(DietWorkbenchSourceBadge, OnlyTheAiEstimateWarns)
{
    using S = DietNutritionSource;
    for (S source : {S::Label, S::Fsanz, S::Ausnut, S::EatForHealth, S::Manual})
        EXPECT_EQ(sourceTone(source), Tone::Success) << displayName(source).toStdString();
    EXPECT_EQ(sourceTone(S::LlmEstimate), Tone::Warning);
    EXPECT_EQ(statusTone(DietFactStatus::Verified), Tone::Success);
    EXPECT_EQ(statusTone(DietFactStatus::NeedsLabel), Tone::Warning);
    EXPECT_EQ(statusTone(DietFactStatus::Estimated), Tone::Neutral);
}

// ---- plans, shopping, inventory -------------------------------------------------------------------

TEST(DietWorkbenchPlans, MealTitlesExactAndDetailSeparatorFollowsPresence)
{
    // Keys are compared exactly. A key outside the table, a capitalised one such as "Lunch" or an
    // empty one is returned unchanged, so an unknown meal still shows something the user can
    // recognise.
    const std::pair<const char*, const char*> titles[] = {{"breakfast", "早餐"}, {"lunch", "午餐"}, {"dinner", "晚餐"},
                                                          {"snack", "加餐"},     {"brunch", "brunch"}, {"Lunch", "Lunch"},
                                                          {"", ""}};
    for (const auto& [key, title] : titles)
        EXPECT_EQ(mealTitle(QString::fromUtf8(key)), QString::fromUtf8(title)) << key;

    // What counts is whether notes are present, not whether they hold text: absent notes give "1
    // 碗", while empty ones still bring the separator and give "1 碗 · ". The same item is reused,
    // so each step changes only the notes.
    DietMealPlanItem item;
    item.quantity_desc = QStringLiteral("1 碗");
    EXPECT_EQ(mealPlanDetail(item), QStringLiteral("1 碗"));
    item.notes = QString();
    EXPECT_EQ(mealPlanDetail(item), QStringLiteral("1 碗 · "));
    item.notes = QStringLiteral("少油");
    EXPECT_EQ(mealPlanDetail(item), QStringLiteral("1 碗 · 少油"));
}

// An absent store is replaced by "待定", but an empty one is kept and leaves the separator at the
// end of the line. The sources are joined with " / ", and an empty list gives an empty string and
// not an absent one.
TEST(DietWorkbenchShopping, StoreSourcesAndStockMark)
{
    DietShoppingItem item;
    item.quantity_desc = QStringLiteral("2 盒");
    EXPECT_EQ(shoppingDetail(item), QStringLiteral("2 盒 · 待定"));
    item.preferred_store = QString();
    EXPECT_EQ(shoppingDetail(item), QStringLiteral("2 盒 · "));
    item.preferred_store = QStringLiteral("Coles");
    EXPECT_EQ(shoppingDetail(item), QStringLiteral("2 盒 · Coles"));

    EXPECT_EQ(sourcePlansText({}), QString());
    EXPECT_EQ(sourcePlansText({QStringLiteral("plan-1")}), QStringLiteral("plan-1"));
    EXPECT_EQ(sourcePlansText({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a / b"));

    // Near misses of "in_stock": another status, none, upper case and a trailing space. The
    // comparison neither trims nor folds case, so each of them counts as not in stock, for the
    // mark as well as for the tone.
    for (const char* status : {"need_buy", "", "IN_STOCK", "in_stock "}) {
        item.inventory_status = QString::fromUtf8(status);
        EXPECT_EQ(shoppingMark(item), QStringLiteral("circle")) << status;
        EXPECT_EQ(stockTone(item.isInStock()), Tone::Warning) << status;
    }
    item.inventory_status = QStringLiteral("in_stock");
    EXPECT_EQ(shoppingMark(item), QStringLiteral("checkmark.circle"));
    EXPECT_EQ(stockTone(item.isInStock()), Tone::Success);
}

// Quantity and location are joined whether or not the location holds text, so an empty one leaves
// "1 袋 · ". The status follows the same exact rule as the shopping list but has its own pair of
// symbols.
TEST(DietWorkbenchInventory, DetailKeepsTheSeparatorAndMarksOnlyExactStock)
{
    DietInventoryItem item;
    item.quantity_desc = QStringLiteral("1 袋");
    item.location = QStringLiteral("冰箱");
    EXPECT_EQ(inventoryDetail(item), QStringLiteral("1 袋 · 冰箱"));
    item.location = QString();
    EXPECT_EQ(inventoryDetail(item), QStringLiteral("1 袋 · "));
    item.status = QStringLiteral("In_Stock");
    EXPECT_EQ(inventoryMark(item), QStringLiteral("exclamationmark.circle"));
    item.status = QStringLiteral("in_stock");
    EXPECT_EQ(inventoryMark(item), QStringLiteral("checkmark.seal"));
}

// Picks single entries by position, so reordering the rules of a card fails here even when their
// wording is unchanged.
TEST(DietWorkbenchRules, ExplanationCardsSayWhatTheWorkspacesAreFor)
{
    EXPECT_EQ(libraryRules()[0].label, QStringLiteral("统一对象"));
    EXPECT_EQ(libraryRules()[2].icon, QStringLiteral("arrow.triangle.2.circlepath"));
    EXPECT_EQ(planRules()[1].value, QStringLiteral("计划由 Food Library 和 Recipe 组成，采购清单从计划反推。"));
    EXPECT_EQ(shoppingRules()[0].icon, QStringLiteral("cart.badge.plus"));
    EXPECT_EQ(inventoryRules()[0].label, QStringLiteral("Phase 2 口子"));
    EXPECT_EQ(signalRules()[1].value, QStringLiteral("未来和体重、睡眠、训练恢复一起看，不直接用原始食物串联。"));
}

} // namespace workbench_model_test
} // namespace kovalt
