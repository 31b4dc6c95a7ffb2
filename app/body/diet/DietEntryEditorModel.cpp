// SPDX-License-Identifier: MIT
#include "app/body/diet/DietEntryEditorModel.h"

#include "app/kit/text/FixedDecimals.h"
#include "core/Clock.h"
#include "core/body/BodyStore.h"
#include "core/records/TrimBlanks.h"
#include "core/store/Detach.h"

#include <cmath>

namespace kovalt {

// Holds the texts of one diet entry while it is edited and turns them into a store request.
// Numbers stay as typed text and are parsed when a rule or a request needs them, so half-typed
// input is not lost. The content comes from populateIfEditing or restore, and a restored draft
// wins over a later populate. Setters and the estimate coroutine emit changed so that the view
// rereads the state. A save validates, hands the request to the store and emits finished without
// waiting for a reply.
QString DietEditorMode::day() const
{
    if (const DietEntry* e = entry())
        return e->date;
    // Without an entry the target holds the day text itself.
    return std::get<QString>(target);
}

namespace dieteditor {

// Writes 250.0 as "250" and 12.5 as "12.5". Infinities and NaN fail the first test and take the
// one-decimal path.
QString formatDouble(double value)
{
    // Whole values are written from the double itself: a cast to an integer would be undefined
    // for values beyond its range. Adding 0 turns −0 into 0.
    if (std::isfinite(value) && std::trunc(value) == value)
        return fixedDecimals(value + 0.0, 0);
    return fixedDecimals(value, 1);
}

std::optional<double> doubleOrNil(const QString& text)
{
    return readCNumber(trimBlanks(text));
}

// Empty text is not refused, since the macros are optional. The amount rule is only asked about
// text that reads as a number.
bool refusedNumber(const QString& text)
{
    const QString trimmed = trimBlanks(text);
    return !trimmed.isEmpty() && (!readCNumber(trimmed) || isRefusedAmount(trimmed));
}

// The bounds are whole hours, both inclusive: 9:59 still counts as breakfast and 10:00 is lunch.
// Hours 20 to 23 and 0 to 4 fall through to snack.
Meal defaultMeal(int hour)
{
    if (hour >= 5 && hour <= 9)
        return Meal::Breakfast;
    if (hour >= 10 && hour <= 14)
        return Meal::Lunch;
    if (hour >= 15 && hour <= 19)
        return Meal::Dinner;
    return Meal::Snack;
}

} // namespace dieteditor

using dieteditor::doubleOrNil;
using dieteditor::formatDouble;

DietEntryEditorModel::DietEntryEditorModel(BodyStore& store, DietEditorMode mode, BodyScreenContext context,
                                           QObject* parent)
    : QObject(parent), m_store(store), m_mode(std::move(mode)), m_context(std::move(context))
{
}

QString DietEntryEditorModel::title() const
{
    return m_mode.isEdit() ? QStringLiteral("编辑食物") : QStringLiteral("添加食物");
}

QString DietEntryEditorModel::subtitle() const
{
    return m_mode.day() + QStringLiteral(" · ") + displayName(m_selectedMeal);
}

void DietEntryEditorModel::populateIfEditing()
{
    // A restored draft must not be overwritten by the stored entry if the populate call comes
    // afterwards.
    if (m_restored)
        return;
    const DietEntry* entry = m_mode.entry();
    if (!entry) {
        m_selectedMeal = defaultMealForCurrentHour();
        emit changed();
        return;
    }
    // An absent macro becomes empty text and not "0", which would read as a recorded amount.
    auto optionalText = [](const std::optional<double>& value) { return value ? formatDouble(*value) : QString(); };
    m_foodName = entry->food_name;
    m_quantityDesc = entry->quantity_desc.value_or(QString());
    m_selectedMeal = entry->mealType();
    m_calories = formatDouble(entry->calories_kcal);
    m_protein = optionalText(entry->protein_g);
    m_carb = optionalText(entry->carb_g);
    m_fat = optionalText(entry->fat_g);
    // Keeps the inputs open even if the user then clears the calories, which would otherwise bring
    // the hint back.
    m_manualExpanded = true;
    emit changed();
}

void DietEntryEditorModel::restore(const DietEditorDraft& draft)
{
    m_restored = true;
    m_mode = draft.mode;
    m_foodName = draft.foodName;
    m_quantityDesc = draft.quantityDesc;
    m_selectedMeal = draft.meal;
    m_calories = draft.calories;
    m_protein = draft.protein;
    m_carb = draft.carb;
    m_fat = draft.fat;
    m_manualExpanded = true;
    emit changed();
}

DietEditorDraft DietEntryEditorModel::draft() const
{
    return {m_mode, m_foodName, m_quantityDesc, m_selectedMeal, m_calories, m_protein, m_carb, m_fat};
}

// The hour is taken in the context's time zone, not the machine's: 23:30 UTC in a zone eight hours
// ahead is 7:30, so breakfast. The system clock is used when the context has none.
Meal DietEntryEditorModel::defaultMealForCurrentHour() const
{
    const Clock& clock = m_context.clock ? *m_context.clock : Clock::system();
    return dieteditor::defaultMeal(clock.now().toTimeZone(m_context.zone).time().hour());
}

const QString& DietEntryEditorModel::text(NumberField field) const
{
    // Shares the switch in textOf. The reference goes back out as const, so nothing is written
    // through it.
    return const_cast<DietEntryEditorModel*>(this)->textOf(field);
}

QString& DietEntryEditorModel::textOf(NumberField field)
{
    switch (field) {
    case NumberField::Calories: return m_calories;
    case NumberField::Protein: return m_protein;
    case NumberField::Carb: return m_carb;
    case NumberField::Fat: break;
    }
    return m_fat;
}

void DietEntryEditorModel::setFoodName(const QString& text)
{
    m_foodName = text;
    emit changed();
}

void DietEntryEditorModel::setQuantityDesc(const QString& text)
{
    m_quantityDesc = text;
    emit changed();
}

void DietEntryEditorModel::setSelectedMeal(Meal meal)
{
    if (meal == m_selectedMeal)
        return;
    m_selectedMeal = meal;
    emit changed();
}

void DietEntryEditorModel::setText(NumberField field, const QString& text)
{
    textOf(field) = text;
    emit changed();
}

std::optional<double> DietEntryEditorModel::calories() const
{
    return doubleOrNil(m_calories);
}

bool DietEntryEditorModel::canSave() const
{
    // Calories must be present and above 0, while the macros only have to be not refused; empty
    // ones pass.
    const std::optional<double> kcal = calories();
    return !trimBlanks(m_foodName).isEmpty() && kcal && *kcal > 0 && !firstRefused();
}

bool DietEntryEditorModel::refused(NumberField field) const
{
    return dieteditor::refusedNumber(text(field));
}

std::optional<DietEntryEditorModel::NumberField> DietEntryEditorModel::firstRefused() const
{
    // Calories are left out because both callers test them separately with the stricter rule.
    for (NumberField field : {NumberField::Protein, NumberField::Carb, NumberField::Fat})
        if (refused(field))
            return field;
    return std::nullopt;
}

bool DietEntryEditorModel::showsEstimateButton() const
{
    return !trimBlanks(m_foodName).isEmpty();
}

bool DietEntryEditorModel::showsHint() const
{
    // Any text in the calories field, a failed estimate or the manual button is enough to replace
    // the hint with the inputs.
    return m_calories.isEmpty() && !m_estimateUnavailable && !m_manualExpanded;
}

void DietEntryEditorModel::expandManual()
{
    m_manualExpanded = true;
    emit changed();
}

void DietEntryEditorModel::startEstimate()
{
    detach(runEstimate(), "estimating a diet entry");
}

QCoro::Task<void> DietEntryEditorModel::runEstimate()
{
    const QString name = trimBlanks(m_foodName);
    // Also stops a second request while one is running, whatever the state of the button.
    if (name.isEmpty() || m_isEstimating)
        co_return;
    const QString quantity = trimBlanks(m_quantityDesc);
    // The ticket ties the answer to this request; dismiss drops it when the sheet closes.
    const LatestLoad::Ticket mine = m_estimate.begin(this);
    m_isEstimating = true;
    m_estimateUnavailable = false;
    emit changed();
    auto asking = m_store.estimateDiet(name, quantity.isEmpty() ? std::nullopt : std::optional<QString>(quantity));
    StoreReply<DietEstimate> answer = co_await std::move(asking);
    const std::optional<DietEstimate> estimate = std::move(answer.value);
    // The sheet may have closed during the wait, so no member is touched before this test. The
    // lines above it use locals only.
    if (!mine)
        co_return;
    m_isEstimating = false;
    if (estimate) {
        auto optionalText = [](const std::optional<double>& value) { return value ? formatDouble(*value) : QString(); };
        // An answer replaces all four texts, including anything typed meanwhile, and a macro it
        // lacks empties its field.
        m_calories = formatDouble(estimate->calories_kcal);
        m_protein = optionalText(estimate->protein_g);
        m_carb = optionalText(estimate->carb_g);
        m_fat = optionalText(estimate->fat_g);
    }
    // On failure the typed values stay, the warning appears and the inputs open for filling in by
    // hand.
    m_estimateUnavailable = !estimate;
    m_manualExpanded = true;
    emit changed();
}

// Checks name, calories and macros in that order and stops at the first failure with its message;
// nothing is sent in that case.
void DietEntryEditorModel::save()
{
    const QString name = trimBlanks(m_foodName);
    if (name.isEmpty()) {
        m_validationError = validationNameMissing();
        emit changed();
        return;
    }
    const std::optional<double> kcal = calories();
    // Written as a negated comparison so that NaN is refused too; `*kcal <= 0` would let it
    // through.
    if (!kcal || !(*kcal > 0)) {
        m_validationError = validationCaloriesMissing();
        // Opens the inputs, so the field that the message asks for can be seen.
        m_manualExpanded = true;
        emit changed();
        return;
    }
    // A macro that does not read would be sent as absent: lost on add, and on edit the stored
    // value would stay while the field shows another. One below 0 is no amount of food.
    if (firstRefused()) {
        m_validationError = invalidNumberText();
        emit changed();
        return;
    }
    m_validationError.reset();
    m_isSaving = true;
    const QString quantityText = trimBlanks(m_quantityDesc);
    const std::optional<QString> quantity =
        quantityText.isEmpty() ? std::nullopt : std::optional<QString>(quantityText);
    const QString meal = json::toText(m_selectedMeal);
    // The draft keeps the texts as typed, untrimmed, so the sheet can be opened again with them if
    // the store refuses the entry.
    UnsavedEntry ifRefused{dieteditor::kUnsavedSheet, name, draft()};
    if (const DietEntry* entry = m_mode.entry()) {
        UpdateDietRequest request;
        request.meal = meal;
        request.food_name = name;
        request.quantity_desc = quantity;
        request.calories_kcal = *kcal;
        request.protein_g = doubleOrNil(m_protein);
        request.carb_g = doubleOrNil(m_carb);
        request.fat_g = doubleOrNil(m_fat);
        // The day is not part of the update request, so the entry's own date is passed beside it.
        m_store.updateDiet(entry->id, std::move(request), entry->date, std::move(ifRefused));
    } else {
        CreateDietRequest request;
        request.date = m_mode.day();
        request.meal = meal;
        request.food_name = name;
        request.quantity_desc = quantity;
        request.calories_kcal = *kcal;
        request.protein_g = doubleOrNil(m_protein);
        request.carb_g = doubleOrNil(m_carb);
        request.fat_g = doubleOrNil(m_fat);
        request.source = QStringLiteral("manual");
        m_store.addDiet(std::move(request), std::move(ifRefused));
    }
    emit changed();
    // Comes last because it closes the sheet through accept and done.
    emit finished();
}

void DietEntryEditorModel::dismiss()
{
    m_estimate.drop();
}

QString DietEntryEditorModel::validationNameMissing()
{
    return QStringLiteral("请输入食物名称");
}

QString DietEntryEditorModel::validationCaloriesMissing()
{
    return QStringLiteral("请填写热量（kcal）");
}

QString DietEntryEditorModel::estimateUnavailableText()
{
    return QStringLiteral("估算不可用，请手动填写营养值");
}

QString DietEntryEditorModel::hintText()
{
    return QStringLiteral("先用 AI 估算填一版，或者手动输入热量和宏量。");
}

} // namespace kovalt
