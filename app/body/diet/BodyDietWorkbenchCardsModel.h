// SPDX-License-Identifier: MIT
// What the diet workbench's read-only workspaces and their shared cards show of a dashboard: the
// library's groups, the recipe filter, the badge, meta and detail lines and the signal tiles.
// QtCore only: colours are given as tones and body roles, which the widgets map to tokens.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "core/records/DietV2Models.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt::DietWorkbench {

//! The colour of a badge, a stock mark or a flag: DSColor success, warning or gray500.
enum class Tone { Success, Warning, Neutral };

//! One labelled fact of an explanation card, with its symbol.
struct Fact {
    QString label;
    QString value;
    QString icon;
};

// ---- food library ---------------------------------------------------------------------------------

//! One card of the library: the foods of one type, pointing into the list they were grouped from.
struct FoodGroup {
    QString key;
    QString title;
    std::vector<const DietFoodItem*> items;
};

//! The library's groups: by `type` ("uncategorized" when absent, the empty text its own key), each
//! sorted by name and the groups by key, in code-point order after canonical normalisation, both
//! stable. The pointers stay valid while `foods` is unchanged.
std::vector<FoodGroup> groupedItems(const std::vector<DietFoodItem>& foods);
//! "包装食品", "饮品", "待分类" for their keys (exact comparison), any other key itself.
QString groupTitle(const QString& key);
//! The three rules above the library's groups.
std::array<Fact, 3> libraryRules();

// ---- recipes --------------------------------------------------------------------------------------

//! A home-cooked template carrying the exact tag "食谱".
bool isRecipe(const DietMealTemplate& meal);
//! The recipes among `templates`, in their order.
std::vector<const DietMealTemplate*> recipes(const std::vector<DietMealTemplate>& templates);
//! The cookbook's rules, the last one counting `recipeCount`.
std::array<Fact, 3> recipeRules(std::size_t recipeCount);
//! A cooking step's line: "• " and the step.
QString cookStepLine(const QString& step);
//! The substitution rules joined by one blank; none for an empty list.
std::optional<QString> substitutionLine(const std::vector<QString>& rules);

// ---- food fact row, capsules and badges -----------------------------------------------------------

//! Brand, shops joined by " / " and tags joined by " / ", the empty ones dropped, joined by " · ";
//! none when nothing is left.
std::optional<QString> metaLine(const DietFoodItem& item);
//! "组成：" and the component names joined by "、"; none without components.
std::optional<QString> compositionLine(const DietFoodItem& item);

//! One pill of the macro capsule row.
struct MacroPill {
    QString label;
    QString value; //!< a grouped whole number
    QString unit;
    BodyRole role;
};
//! Energy, protein, carbohydrate and fat, always all four.
std::array<MacroPill, 4> macroPills(const NutritionTotals& totals);

//! `confidence` × 100 rounded half away from zero, unclamped; none when that is not a finite
//! number within the signed 64-bit range.
std::optional<std::int64_t> confidencePercent(double confidence);
//! The source's name, a blank and the percentage with "%"; the name alone when there is none.
QString sourceBadgeText(DietNutritionSource source, double confidence);
//! Warning for an AI estimate, success for every other source.
Tone sourceTone(DietNutritionSource source);
//! Success when verified, warning when a label is wanted, neutral grey while estimated.
Tone statusTone(DietFactStatus status);

// ---- plans, shopping, inventory -------------------------------------------------------------------

//! "早餐", "午餐", "晚餐", "加餐" for the four meal keys (exact comparison), any other key itself.
QString mealTitle(const QString& meal);
//! The quantity, and " · " with the notes when there are notes (empty ones included).
QString mealPlanDetail(const DietMealPlanItem& item);
std::array<Fact, 2> planRules();

std::array<Fact, 2> shoppingRules();
//! The plans a list derives from, joined by " / ".
QString sourcePlansText(const std::vector<QString>& ids);
//! The quantity, " · ", and the preferred store or "待定" without one.
QString shoppingDetail(const DietShoppingItem& item);
//! The symbol of a shopping line: a check for "in_stock" (exact), an open circle otherwise.
QString shoppingMark(const DietShoppingItem& item);

std::array<Fact, 2> inventoryRules();
//! The quantity, " · " and the location.
QString inventoryDetail(const DietInventoryItem& item);
//! A seal for "in_stock" (exact), an exclamation circle otherwise.
QString inventoryMark(const DietInventoryItem& item);
//! Success for what is at home, warning for the rest.
Tone stockTone(bool inStock);

// ---- signals --------------------------------------------------------------------------------------

//! A figure tile of the signal summary.
struct SignalMetric {
    QString label;
    QString value; //!< a grouped whole number
    QString unit;
    enum class Accent { Intake, Protein, Warning, Indigo } accent;
};
//! Energy, protein, sodium and caffeine.
std::array<SignalMetric, 4> signalMetrics(const DietSignalSummary& summary);

//! A flag line: the warning triangle while raised, a green check otherwise, the same label.
struct SignalFlag {
    bool active;
    QString label;
};
//! High sodium, late meal and low fibre; low protein is not shown.
std::array<SignalFlag, 3> signalFlags(const DietSignalSummary& summary);
//! The symbol of a flag line.
QString flagSymbol(bool active);
std::array<Fact, 2> signalRules();

} // namespace kovalt::DietWorkbench
