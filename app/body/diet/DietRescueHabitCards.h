// SPDX-License-Identifier: MIT
// Two read-only cards of the today workspace: the night rescue plan (trigger, action, numbered
// steps, what it adds up to and its boundary) and the personal eating baseline as five facts.
#pragma once

#include "app/kit/cards/Cards.h"
#include "core/records/DietHabitModels.h"

#include <vector>

namespace kovalt {

class KitLabel;
class TimeActionGrid;

class DietNightRescueCard : public TitledCard {
    Q_OBJECT
public:
    explicit DietNightRescueCard(const DietRescuePlan& plan, QWidget* parent = nullptr);
    TimeActionGrid* stepGrid() const { return m_grid; }
    //! One tile per step, in order.
    const std::vector<QWidget*>& stepTiles() const { return m_steps; }

private:
    TimeActionGrid* m_grid;
    std::vector<QWidget*> m_steps;
};

class DietHabitProfileCard : public TitledCard {
    Q_OBJECT
public:
    explicit DietHabitProfileCard(const DietHabitProfile& profile, QWidget* parent = nullptr);
};

} // namespace kovalt
