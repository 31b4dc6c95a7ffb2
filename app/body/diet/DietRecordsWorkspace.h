// SPDX-License-Identifier: MIT
// The diet page's records workspace: the calorie card (ring and legend), the macro bars and the
// four meal sections of the viewed day; the empty state when there is no such day, nothing while
// it loads. A row opens the entry in the editor; its context menu "删除" and the Delete key delete
// it at once.
#pragma once

#include "app/body/diet/BodyDietModel.h"
#include "app/kit/cards/Cards.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;

namespace kovalt {

class ActivityRingView;
class BodyEmptyState;
class DietFoodRow;
class LazyColumn;
class KitLabel;
class MacroBarsCard;

//! One line of the calorie legend: a dot, the label, then the value and its unit.
class DietCalorieLegendRow : public QWidget {
    Q_OBJECT
public:
    DietCalorieLegendRow(const DynamicColor& color, const QString& label, const QString& value, const QString& unit,
                         bool bold, QWidget* parent = nullptr);
    const DynamicColor& dotColor() const { return m_color; }
    KitLabel* label() const { return m_label; }
    KitLabel* value() const { return m_value; }
    KitLabel* unit() const { return m_unit; }

private:
    DynamicColor m_color;
    KitLabel* m_label;
    KitLabel* m_value;
    KitLabel* m_unit;
};

//! "今日热量": the ring of what was eaten against the target and its legend.
class DietCalorieCard : public TitledCard {
    Q_OBJECT
public:
    //! The ring and dot colour of an excess.
    static const DynamicColor& overColor();

    explicit DietCalorieCard(const diet::CalorieFigures& figures, QWidget* parent = nullptr);
    ActivityRingView* ring() const { return m_ring; }
    //! Eaten, target, rest.
    const std::vector<DietCalorieLegendRow*>& legend() const { return m_legend; }

private:
    ActivityRingView* m_ring;
    std::vector<DietCalorieLegendRow*> m_legend;
};

//! One meal: its header (symbol tile, name, kcal when above 0) and its rows, or "暂无记录". A row is
//! built as it comes near the view, after all those above it.
class DietMealSectionView : public Card {
    Q_OBJECT
public:
    DietMealSectionView(const diet::MealGroup& group, std::function<void(const DietEntry&)> onEdit,
                        std::function<void(const DietEntry&)> onDelete, QWidget* parent = nullptr);
    //! Shows `group` of the same meal in place: its rows take the new entries and only the rows
    //! beyond them are added or removed. False (nothing changed) for another meal.
    bool setGroup(const diet::MealGroup& group);
    Meal meal() const { return m_meal; }
    KitLabel* nameLabel() const { return m_name; }
    //! Null when the meal adds up to nothing.
    KitLabel* kcalLabel() const { return m_kcal; }
    //! "暂无记录"; null while rows are listed.
    KitLabel* emptyLabel() const { return m_empty; }
    //! The clickable rows built so far, in the order shown: those of the first entries.
    const std::vector<QAbstractButton*>& rows() const { return m_rows; }
    //! The entry a row shows.
    const DietEntry& entryAt(std::size_t row) const { return m_entries[row]; }
    //! The row's context menu, as a right click shows it.
    void showRowMenu(QAbstractButton* row, const QPoint& at);

protected:
    //! The Delete key on a focused row deletes its entry.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    //! The row of the entry at `index` (the first one not built), under its divider after the first.
    QWidget* buildRow(std::size_t index);
    //! The entry `row` shows now; null for a row no longer listed.
    const DietEntry* entryOf(const QAbstractButton* row) const;

    Meal m_meal;
    std::function<void(const DietEntry&)> m_onEdit;
    std::function<void(const DietEntry&)> m_onDelete;
    std::vector<DietEntry> m_entries;
    QHBoxLayout* m_header;
    QVBoxLayout* m_rowColumn;
    LazyColumn* m_lazyRows;
    KitLabel* m_name;
    KitLabel* m_kcal = nullptr;
    KitLabel* m_empty = nullptr;
    std::vector<QAbstractButton*> m_rows;
    std::vector<DietFoodRow*> m_foods;      //!< the content of each row
};

class DietRecordsWorkspace : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> add;
        std::function<void(const DietEntry&)> edit;
        std::function<void(const DietEntry&)> remove;
    };
    explicit DietRecordsWorkspace(Actions actions, QWidget* parent = nullptr);

    //! Shows `day` (the viewed day, or none) against `targets`, only when what it shows changes; a
    //! day shown after another keeps the meals' rows, which take its entries.
    void showDay(const DietDay* day, const BodyTargets& targets, bool loading);

    //! Null while not shown.
    DietCalorieCard* calorieCard() const { return m_dayShown ? m_calorie : nullptr; }
    MacroBarsCard* macroCard() const { return m_dayShown ? m_macros : nullptr; }
    const std::vector<DietMealSectionView*>& sections() const;
    BodyEmptyState* emptyState() const { return m_empty; }

private:
    struct Shown {
        std::optional<DietDay> day;
        BodyTargets targets;
        bool loading = false;
        bool operator==(const Shown&) const;
    };
    //! Shows the day over the one shown before without building its meals again; false when the
    //! sections kept are not those of the day's meals.
    bool showInPlace();
    void buildDay();
    void buildEmpty();
    void dropEmpty();

    Actions m_actions;
    QVBoxLayout* m_column;
    std::optional<Shown> m_shown;
    //! The day's cards, kept (hidden) between days; shown with a day.
    QWidget* m_dayContent = nullptr;
    bool m_dayShown = false;
    DietCalorieCard* m_calorie = nullptr;
    MacroBarsCard* m_macros = nullptr;
    //! The totals and targets the calorie and macro cards show.
    std::optional<std::pair<NutritionTotals, BodyTargets>> m_totalsShown;
    std::vector<DietMealSectionView*> m_sections;
    QWidget* m_emptyContent = nullptr;
    BodyEmptyState* m_empty = nullptr;
};

} // namespace kovalt
