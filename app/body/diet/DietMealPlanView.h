// SPDX-License-Identifier: MIT
// The diet workbench's day plans: the plans of the dashboard after the explanation card.
#pragma once

#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/cards/Cards.h"

namespace kovalt {

//! The day plans of the dashboard after the explanation card.
class DietMealPlanView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietMealPlanView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;
};

//! One day plan: goal, planned meals and their totals, its raw status as the badge.
class DietDayPlanCard : public TitledCard {
    Q_OBJECT
public:
    explicit DietDayPlanCard(const DietDayPlan& plan, QWidget* parent = nullptr);
    static QString mealTitle(const QString& meal) { return DietWorkbench::mealTitle(meal); }
};

} // namespace kovalt
