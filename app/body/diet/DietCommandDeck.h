// SPDX-License-Identifier: MIT
// The first card of the diet page's today workspace: the day's rule and the add action on a dark
// green panel with four signal tiles, then the advice for the next step.
#pragma once

#include "app/body/diet/DietTodayExecutionModel.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/cards/TintedPanel.h"

#include <array>
#include <functional>

namespace kovalt {

class FittedText;
class KitLabel;
class PlainRowButton;
class TimeActionGrid;

//! One figure of the deck on white at 8 %: label, value and unit, and a detail in its accent.
class DietSignalTile : public TintedPanel {
    Q_OBJECT
public:
    DietSignalTile(const QString& label, const QString& value, const QString& unit, const QString& detail,
                   const DynamicColor& accent, QWidget* parent = nullptr);
    const QString& value() const;
    QString unit() const;
    QString detail() const;
    const DynamicColor& accent() const { return m_accent; }

private:
    DynamicColor m_accent;
    FittedText* m_value;
    KitLabel* m_unit;
    KitLabel* m_detail;
};

class DietCommandDeck : public Card {
    Q_OBJECT
public:
    //! `hour` (0–23, the clock's now) picks the advice.
    DietCommandDeck(const NutritionTotals& totals, const BodyTargets& targets, int hour, std::function<void()> onAddRecord,
                    QWidget* parent = nullptr);

    const std::array<DietSignalTile*, 4>& tiles() const { return m_tiles; }
    TimeActionGrid* tileGrid() const { return m_grid; }
    PlainRowButton* addButton() const { return m_add; }
    KitLabel* nextActionLabel() const { return m_next; }

    //! The tile accent's colour.
    static const DynamicColor& colorOf(DietToday::Accent accent);

private:
    std::array<DietSignalTile*, 4> m_tiles{};
    TimeActionGrid* m_grid;
    PlainRowButton* m_add;
    KitLabel* m_next;
};

} // namespace kovalt
