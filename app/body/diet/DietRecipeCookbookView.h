// SPDX-License-Identifier: MIT
// The diet workbench's cookbook: the home-cooked recipes of the dashboard, one template card each.
#pragma once

#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/cards/Cards.h"

#include <vector>

namespace kovalt {

class TimeActionGrid;

//! The home-cooked recipes of the dashboard, one template card each, after the cookbook's rules.
class DietRecipeCookbookView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietRecipeCookbookView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;

private:
    std::vector<DietMealTemplate> m_recipes;
    bool m_filled = false;
};

//! One recipe: subtitle, components, macros, the cooking steps and the substitution rules.
class DietTemplateCard : public TitledCard {
    Q_OBJECT
public:
    explicit DietTemplateCard(const DietMealTemplate& meal, QWidget* parent = nullptr);
    TimeActionGrid* componentGrid() const { return m_grid; }

private:
    TimeActionGrid* m_grid;
};

} // namespace kovalt
