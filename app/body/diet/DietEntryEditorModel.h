// SPDX-License-Identifier: MIT
// The diet entry editor's state and rules: what it opens for, the default meal by the hour, the
// nutrition section's estimate and what it shows, when it may save, and the request it hands to
// the body store. Texts are trimmed of blanks and tabs only; numbers are read and written in the
// C locale. QtCore only.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/body/BodyViewModel.h"
#include "app/kit/page/StoreAwait.h"
#include "core/records/DietLogModels.h"

#include <QCoroTask>
#include <QObject>

#include <optional>
#include <variant>

namespace kovalt {

class BodyStore;

//! What the editor opens for: a new entry of a day ("yyyy-MM-dd", shown and sent as given), or a
//! stored entry.
struct DietEditorMode {
    std::variant<QString, DietEntry> target;

    static DietEditorMode add(QString date) { return {std::move(date)}; }
    static DietEditorMode edit(DietEntry entry) { return {std::move(entry)}; }
    bool isEdit() const { return std::holds_alternative<DietEntry>(target); }
    //! The entry of edit mode.
    const DietEntry* entry() const { return std::get_if<DietEntry>(&target); }
    //! The add mode's day, or the entry's.
    QString day() const;
};

//! What the editor holds: what it opened for and every field as typed. The body store keeps it
//! as an unsaved entry ("diet") when the backend refuses the save.
struct DietEditorDraft {
    DietEditorMode mode;
    QString foodName;
    QString quantityDesc;
    Meal meal = Meal::Lunch;
    QString calories;
    QString protein;
    QString carb;
    QString fat;
};

namespace dieteditor {

//! The body store's name for the editor's unsaved entries.
inline const QString kUnsavedSheet = QStringLiteral("diet");

//! A finite whole value without a point ("520", "-3", "0" for −0), anything else as printf "%.1f"
//! in the C locale ("12.3", "4.0", "nan", "inf").
QString formatDouble(double value);
//! The text without blanks and tabs at either end, read whole as one C-locale number: optional
//! sign, "." as the point, optional exponent. None when that leaves nothing, for anything else
//! (blanks inside, a decimal comma, a unit, full-width digits, hexadecimal), and for numbers that
//! are not finite or lie outside the double range ("inf", "nan", "1e309"): the request writer
//! refuses those once the sheet has closed.
std::optional<double> doubleOrNil(const QString& text);
//! Something besides blanks and tabs that doesn't read as a number, or reads as one below 0.
bool refusedNumber(const QString& text);
//! Breakfast 5–9, lunch 10–14, dinner 15–19, snack otherwise.
Meal defaultMeal(int hour);

} // namespace dieteditor

class DietEntryEditorModel : public QObject {
    Q_OBJECT
public:
    //! The four number fields of the nutrition section, in grid order.
    enum class NumberField { Calories, Protein, Carb, Fat };

    DietEntryEditorModel(BodyStore& store, DietEditorMode mode, BodyScreenContext context = {},
                         QObject* parent = nullptr);

    const DietEditorMode& mode() const { return m_mode; }
    //! "添加食物" / "编辑食物".
    QString title() const;
    //! The day, " · " and the selected meal's name: "2025-03-14 · 午餐".
    QString subtitle() const;

    //! What the sheet shows once on screen: in add mode the meal of the current hour, in edit
    //! mode the entry's fields with the nutrition inputs open; nothing after restore().
    void populateIfEditing();
    //! Every field as `draft` holds it, the nutrition inputs open: an entry not saved before.
    void restore(const DietEditorDraft& draft);
    DietEditorDraft draft() const;
    Meal defaultMealForCurrentHour() const;

    const QString& foodName() const { return m_foodName; }
    const QString& quantityDesc() const { return m_quantityDesc; }
    Meal selectedMeal() const { return m_selectedMeal; }
    const QString& text(NumberField field) const;
    bool isEstimating() const { return m_isEstimating; }
    //! The last estimate gave nothing: the warning "估算不可用，请手动填写营养值" shows.
    bool estimateUnavailable() const { return m_estimateUnavailable; }
    bool manualExpanded() const { return m_manualExpanded; }
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString>& validationError() const { return m_validationError; }

    void setFoodName(const QString& text);
    void setQuantityDesc(const QString& text);
    void setSelectedMeal(Meal meal);
    void setText(NumberField field, const QString& text);

    //! The calorie text read as a number; none when it does not read.
    std::optional<double> calories() const;
    //! A name, calories above 0, and no protein, carbohydrate or fat text that is refused.
    bool canSave() const;
    bool saveEnabled() const { return canSave() && !m_isSaving; }
    //! The field holds text that is not a number, or a number below 0: "请输入有效数字" shows
    //! under it.
    bool refused(NumberField field) const;

    //! The estimate button shows while the trimmed name is not empty.
    bool showsEstimateButton() const;
    //! The manual-entry button and the hint show together, until the inputs open.
    bool showsHint() const;
    //! The manual-entry button: opens the inputs.
    void expandManual();

    //! Asks the store for an estimate of the trimmed name and quantity; its answer replaces the
    //! four texts, or opens the inputs with the warning when none comes. Nothing for a blank
    //! name or while one runs; an answer after dismiss() is dropped.
    void startEstimate();
    QCoro::Task<void> runEstimate();

    //! Hands the entry to the store and emits finished(), or says in validationError() what is
    //! missing and keeps every field.
    void save();
    //! The sheet closes without saving: nothing is sent, and an estimate still out is dropped.
    void dismiss();

    static QString validationNameMissing();
    static QString validationCaloriesMissing();
    static QString estimateUnavailableText();
    static QString hintText();

signals:
    void changed();
    //! The entry was handed to the store: the sheet closes.
    void finished();

private:
    QString& textOf(NumberField field);
    //! The first of protein, carbohydrate and fat that is refused.
    std::optional<NumberField> firstRefused() const;

    BodyStore& m_store;
    DietEditorMode m_mode;
    BodyScreenContext m_context;
    LatestLoad m_estimate;
    QString m_foodName;
    QString m_quantityDesc;
    Meal m_selectedMeal = Meal::Lunch;
    QString m_calories;
    QString m_protein;
    QString m_carb;
    QString m_fat;
    bool m_isEstimating = false;
    bool m_estimateUnavailable = false;
    bool m_manualExpanded = false;
    bool m_isSaving = false;
    bool m_restored = false;
    std::optional<QString> m_validationError;
};

} // namespace kovalt
