// SPDX-License-Identifier: MIT
#include "app/body/diet/BodyDietWorkbenchCardsModel.h"

#include "core/records/BodyFormat.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kovalt::DietWorkbench {

namespace {

// Turns diet records into the texts, symbols, tones and small fixed arrays that the cards show.
// The functions are free and keep no state between calls; the list-to-text ones go through one
// join helper and share the two separators here. Grouping runs in stages: foods are bucketed by
// type, each bucket is ordered by normalised name, then the buckets themselves by normalised key.
// That grouping and the recipe filter return pointers into the caller's vectors, so those vectors
// must outlive the result and must not be resized meanwhile.
const QString kDot = QStringLiteral(" · ");
const QString kSlash = QStringLiteral(" / ");

//! `text` after canonical composition: what plain text order compares, code point by code point.
QString orderKey(const QString& text)
{
    // Callers build these keys once before sorting, so the comparator does not normalise on each
    // comparison. An "e" followed by U+0301 and the single U+00E9 get the same key.
    return text.normalized(QString::NormalizationForm_C);
}

//! The code point at `i` in `text`, a lone surrogate read as U+FFFD; `i` moves past it.
char32_t nextCodePoint(const QString& text, qsizetype& i)
{
    // Needs `i` below `text.size()`; the loop in precedes checks that before each call.
    const QChar c = text[i++];
    if (!c.isSurrogate())
        return c.unicode();
    // The size test must come before `text[i]`, since a high surrogate can be the last unit. A
    // full pair moves `i` by two: D83C DF4E is read as U+1F34E.
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i++]);
    // Only the lone surrogate is consumed, so the unit after it is still read on its own at the
    // next call.
    return QChar::ReplacementCharacter;
}

//! Whether `a` comes before `b` in code point order, which UTF-16 order is not past U+FFFF. Read in
//! place: a list of code points per name was most of the grouping of a large library.
bool precedes(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nextCodePoint(a, i);
        const char32_t y = nextCodePoint(b, j);
        // The first difference decides. U+FF5E comes before U+1F34E here, whereas comparing UTF-16
        // units would set FF5E against D83C and give the reverse.
        if (x != y)
            return x < y;
    }
    // With no difference found, a proper prefix comes first: "ab" before "abc". Equal texts give
    // false both ways, which the sort needs from a strict ordering.
    return i == a.size() && j < b.size();
}

QString joined(const std::vector<QString>& parts, const QString& separator)
{
    QString out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Separators go between parts, even empty ones: "a", "" and "b" give two separators in a
        // row. An empty list gives an empty text, which metaLine relies on to drop it.
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace

std::vector<FoodGroup> groupedItems(const std::vector<DietFoodItem>& foods)
{
    // Groups in order of first appearance, so that keys equal after normalisation stay in a fixed order.
    std::vector<FoodGroup> groups;
    // Holds positions in `groups` rather than pointers, because push_back may move the groups to
    // new storage.
    QHash<QString, std::size_t> index;
    for (const DietFoodItem& food : foods) {
        // A food without a type and one whose type is literally "uncategorized" end up in the same
        // group.
        const QString key = food.type.value_or(QStringLiteral("uncategorized"));
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            // The size is read before the push_back below, so it is exactly the position the new
            // group will take. Swapping the two steps would store an index one too high.
            found = index.insert(key, groups.size());
            groups.push_back({key, groupTitle(key), {}});
        }
        // `food` is a reference to the caller's element, so this address points into `foods` and
        // not to a loop copy.
        groups[*found].items.push_back(&food);
    }
    for (FoodGroup& group : groups) {
        std::vector<QString> names;
        names.reserve(group.items.size());
        for (const DietFoodItem* food : group.items)
            names.push_back(orderKey(food->name));
        // Positions are sorted instead of the pointers, so that `names` stays parallel to
        // `group.items` while the comparator reads it.
        std::vector<std::size_t> order(group.items.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        // Names "b", "a", "b" give the order 1, 0, 2: the two equal names keep the order they had
        // in `foods`.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return precedes(names[a], names[b]); });
        std::vector<const DietFoodItem*> sorted;
        sorted.reserve(order.size());
        for (std::size_t i : order)
            sorted.push_back(group.items[i]);
        group.items = std::move(sorted);
    }
    std::vector<QString> keys;
    keys.reserve(groups.size());
    // The normalised keys serve only for sorting; each group keeps its key as stored. Keys that
    // differ only in composition are therefore separate groups that land side by side.
    for (const FoodGroup& group : groups)
        keys.push_back(orderKey(group.key));
    std::vector<std::size_t> order(groups.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Order follows the key, not the title shown: "drink", "packaged_food", "uncategorized".
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return precedes(keys[a], keys[b]); });
    std::vector<FoodGroup> sorted;
    sorted.reserve(groups.size());
    // `order` is a permutation, so each group is moved from exactly once. The comparator is
    // finished by now and read only `keys`.
    for (std::size_t i : order)
        sorted.push_back(std::move(groups[i]));
    return sorted;
}

QString groupTitle(const QString& key)
{
    if (key == u"packaged_food")
        return QStringLiteral("包装食品");
    if (key == u"drink")
        return QStringLiteral("饮品");
    if (key == u"uncategorized")
        return QStringLiteral("待分类");
    // An unknown type is shown as it is stored, so an empty key also gives an empty title.
    return key;
}

std::array<Fact, 3> libraryRules()
{
    return {Fact{QStringLiteral("统一对象"), QStringLiteral("原料、包装食品、外卖、自制菜都进同一个 Food Library；用 type/tags 区分。"),
                 QStringLiteral("square.stack.3d.up")},
            Fact{QStringLiteral("证据字段"), QStringLiteral("包装照片、标签、AI 估算、人工确认都挂在 food fact 上，不单独做证据模块。"),
                 QStringLiteral("camera.viewfinder")},
            Fact{QStringLiteral("调用方式"), QStringLiteral("每日记录、食谱、采购、库存都复用这批对象，后续再补精确数据。"),
                 QStringLiteral("arrow.triangle.2.circlepath")}};
}

bool isRecipe(const DietMealTemplate& meal)
{
    // Both conditions must hold: a template of another kind is no recipe even with the tag, nor is
    // a home-cooked one without it.
    return meal.kind == DietTemplateKind::HomeCook
        && std::any_of(meal.tags.begin(), meal.tags.end(), [](const QString& tag) { return tag == u"食谱"; });
}

std::vector<const DietMealTemplate*> recipes(const std::vector<DietMealTemplate>& templates)
{
    std::vector<const DietMealTemplate*> out;
    // Iterating by reference matters, because the address of each match is kept after the loop.
    for (const DietMealTemplate& meal : templates)
        if (isRecipe(meal))
            out.push_back(&meal);
    return out;
}

std::array<Fact, 3> recipeRules(std::size_t recipeCount)
{
    return {Fact{QStringLiteral("最小可食用单位"), QStringLiteral("一道菜作为可记录单元；内部组成保留原料、调料、做法和估算营养。"),
                 QStringLiteral("list.bullet.rectangle")},
            Fact{QStringLiteral("制作教程"), QStringLiteral("做法是食谱的子数据，后续可以接视频/照片教程。"), QStringLiteral("play.rectangle")},
            Fact{QStringLiteral("当前样例"),
                 QString::number(qulonglong(recipeCount)) + QStringLiteral(" 道自制菜种子数据，先用于明天参考和 UI 骨架验收。"),
                 QStringLiteral("sparkles")}};
}

QString cookStepLine(const QString& step)
{
    return QStringLiteral("• ") + step;
}

std::optional<QString> substitutionLine(const std::vector<QString>& rules)
{
    // Without this test an empty list would give a present but empty line instead of none.
    if (rules.empty())
        return std::nullopt;
    return joined(rules, QStringLiteral(" "));
}

std::optional<QString> metaLine(const DietFoodItem& item)
{
    std::vector<QString> parts;
    // Drops empty parts before joining, so no separator is left dangling. Brand "A", shops "X" and
    // "Y" and an empty tag list give "A · X / Y".
    const auto add = [&parts](const QString& part) {
        if (!part.isEmpty())
            parts.push_back(part);
    };
    if (item.brand)
        add(*item.brand);
    if (item.purchase_locations)
        add(joined(*item.purchase_locations, kSlash));
    if (item.tags)
        add(joined(*item.tags, kSlash));
    if (parts.empty())
        return std::nullopt;
    return joined(parts, kDot);
}

std::optional<QString> compositionLine(const DietFoodItem& item)
{
    // The presence test must stay first, since the list may only be dereferenced when there is
    // one.
    if (!item.composition_items || item.composition_items->empty())
        return std::nullopt;
    QString out = QStringLiteral("组成：");
    bool first = true;
    for (const DietFoodComposition& part : *item.composition_items) {
        if (!first)
            out += u'、';
        out += part.name;
        first = false;
    }
    return out;
}

std::array<MacroPill, 4> macroPills(const NutritionTotals& totals)
{
    const auto value = [](double v) { return BodyFormat::grouped(v, 0); };
    return {MacroPill{QStringLiteral("热"), value(totals.calories_kcal), QStringLiteral("kcal"), BodyRole::Intake},
            MacroPill{QStringLiteral("蛋"), value(totals.protein_g), QStringLiteral("g"), BodyRole::Protein},
            MacroPill{QStringLiteral("碳"), value(totals.carb_g), QStringLiteral("g"), BodyRole::Carb},
            MacroPill{QStringLiteral("脂"), value(totals.fat_g), QStringLiteral("g"), BodyRole::Fat}};
}

std::optional<std::int64_t> confidencePercent(double confidence)
{
    // 0.125 gives 12.5 and so 13, and -0.125 gives -13. A confidence of 1.2 stays 120.
    const double percent = std::round(confidence * 100.0);
    // 2^63 is exact as a double; a value at or past it, or below -2^63, has no int64.
    constexpr double kLimit = 9223372036854775808.0;
    // NaN would pass both range comparisons, as each is false for it, so the finite test is
    // needed. Converting a double outside the int64 range is undefined behaviour. The lower bound
    // itself is allowed, because -2^63 does fit.
    if (!std::isfinite(percent) || percent >= kLimit || percent < -kLimit)
        return std::nullopt;
    return std::int64_t(percent);
}

QString sourceBadgeText(DietNutritionSource source, double confidence)
{
    const QString name = displayName(source);
    const std::optional<std::int64_t> percent = confidencePercent(confidence);
    // A NaN or infinite confidence costs only the figure; the badge still names its source.
    if (!percent)
        return name;
    return name + u' ' + QString::number(qlonglong(*percent)) + u'%';
}

Tone sourceTone(DietNutritionSource source)
{
    // Only the estimate is singled out, so a source added to the enum gets success until it is
    // handled here.
    return source == DietNutritionSource::LlmEstimate ? Tone::Warning : Tone::Success;
}

Tone statusTone(DietFactStatus status)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a new status. Until then it falls through to neutral.
    switch (status) {
    case DietFactStatus::Verified:
        return Tone::Success;
    case DietFactStatus::NeedsLabel:
        return Tone::Warning;
    case DietFactStatus::Estimated:
        break;
    }
    return Tone::Neutral;
}

QString mealTitle(const QString& meal)
{
    if (meal == u"breakfast")
        return QStringLiteral("早餐");
    if (meal == u"lunch")
        return QStringLiteral("午餐");
    if (meal == u"dinner")
        return QStringLiteral("晚餐");
    if (meal == u"snack")
        return QStringLiteral("加餐");
    return meal;
}

QString mealPlanDetail(const DietMealPlanItem& item)
{
    // Presence is tested, not content: empty notes leave the quantity with a trailing " · ".
    return item.notes ? item.quantity_desc + kDot + *item.notes : item.quantity_desc;
}

std::array<Fact, 2> planRules()
{
    return {Fact{QStringLiteral("Phase 2"), QStringLiteral("先手动维护一天食谱；自动周计划和智能推荐只保留入口。"),
                 QStringLiteral("calendar.badge.clock")},
            Fact{QStringLiteral("依赖"), QStringLiteral("计划由 Food Library 和 Recipe 组成，采购清单从计划反推。"),
                 QStringLiteral("point.3.connected.trianglepath.dotted")}};
}

std::array<Fact, 2> shoppingRules()
{
    return {Fact{QStringLiteral("生成逻辑"), QStringLiteral("由选中的日食谱/周食谱聚合原料，扣减库存后生成待买清单。"),
                 QStringLiteral("cart.badge.plus")},
            Fact{QStringLiteral("当前范围"), QStringLiteral("先展示可编辑骨架；复杂库存扣减和自动补货放后续。"),
                 QStringLiteral("wrench.adjustable")}};
}

QString sourcePlansText(const std::vector<QString>& ids)
{
    // An empty list gives an empty text here, unlike substitutionLine, which returns none.
    return joined(ids, kSlash);
}

QString shoppingDetail(const DietShoppingItem& item)
{
    // The fallback stands in only for an absent store; a stored empty name is kept and leaves
    // nothing after the separator.
    return item.quantity_desc + kDot + item.preferred_store.value_or(QStringLiteral("待定"));
}

QString shoppingMark(const DietShoppingItem& item)
{
    // Gives the symbol only. Its colour comes separately from stockTone, so both must be fed the
    // same stock state to agree.
    return item.isInStock() ? QStringLiteral("checkmark.circle") : QStringLiteral("circle");
}

std::array<Fact, 2> inventoryRules()
{
    return {Fact{QStringLiteral("Phase 2 口子"), QStringLiteral("先记录冰箱/柜子里有什么、多少、是否需要补。"), QStringLiteral("refrigerator")},
            Fact{QStringLiteral("后续"), QStringLiteral("再做过期提醒、自动扣减、采购计划去重。"),
                 QStringLiteral("clock.badge.exclamationmark")}};
}

QString inventoryDetail(const DietInventoryItem& item)
{
    return item.quantity_desc + kDot + item.location;
}

QString inventoryMark(const DietInventoryItem& item)
{
    return item.isInStock() ? QStringLiteral("checkmark.seal") : QStringLiteral("exclamationmark.circle");
}

Tone stockTone(bool inStock)
{
    // Takes a plain bool so that shopping and inventory items, which are unrelated types here, can
    // share it.
    return inStock ? Tone::Success : Tone::Warning;
}

std::array<SignalMetric, 4> signalMetrics(const DietSignalSummary& summary)
{
    using A = SignalMetric::Accent;
    const auto value = [](double v) { return BodyFormat::grouped(v, 0); };
    // The accents are fixed per tile: sodium has the warning accent at any amount. Whether sodium
    // is too high is told by signalFlags, not by this colour.
    return {SignalMetric{QStringLiteral("热量"), value(summary.total_calories), QStringLiteral("kcal"), A::Intake},
            SignalMetric{QStringLiteral("蛋白"), value(summary.protein_g), QStringLiteral("g"), A::Protein},
            SignalMetric{QStringLiteral("钠"), value(summary.sodium_mg), QStringLiteral("mg"), A::Warning},
            SignalMetric{QStringLiteral("咖啡因"), value(summary.caffeine_total_mg), QStringLiteral("mg"), A::Indigo}};
}

std::array<SignalFlag, 3> signalFlags(const DietSignalSummary& summary)
{
    // Every flag is returned whether raised or not, so the rows keep their number and order and
    // only `active` changes.
    return {SignalFlag{summary.high_sodium_flag, QStringLiteral("高钠风险")},
            SignalFlag{summary.late_meal_flag, QStringLiteral("晚间进食")},
            SignalFlag{summary.low_fiber_flag, QStringLiteral("纤维偏低")}};
}

QString flagSymbol(bool active)
{
    return active ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle");
}

std::array<Fact, 2> signalRules()
{
    return {Fact{QStringLiteral("状态分析"), QStringLiteral("可以读取当日饮食时间、外卖次数、钠/咖啡因/纤维等信号。"),
                 QStringLiteral("waveform.path.ecg")},
            Fact{QStringLiteral("身体数据"), QStringLiteral("未来和体重、睡眠、训练恢复一起看，不直接用原始食物串联。"),
                 QStringLiteral("figure.mind.and.body")}};
}

} // namespace kovalt::DietWorkbench
