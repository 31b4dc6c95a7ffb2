// SPDX-License-Identifier: MIT
#include "app/body/diet/DietMealPlanView.h"

#include "app/kit/cards/TintedPanel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

using namespace DietWorkbench;

namespace {

// Metrics these cards alone use.
constexpr int kMealColumn = 44; // a plan row's meal label

using DietCards::badgePadding;
using DietCards::column;
using DietCards::factList;
using DietCards::listRow;
using DietCards::nameBlock;
using DietCards::textLine;

} // namespace

// The badge prints the plan's status as it stands, in the same indigo pair whatever the status is.
DietDayPlanCard::DietDayPlanCard(const DietDayPlan& plan, QWidget* parent)
    : TitledCard(plan.title,
                 new CapsuleLabel(plan.status, Fonts::ui(ds::fontCaption), badgePadding(),
                                  [] { return std::pair{DSColor::indigoSoft(), DSColor::indigo()}; }),
                 parent)
{
    auto* content = column(ds::spacing);
    content->addWidget(textLine(plan.goal, ds::fontSmall, DSColor::gray500));
    // One row per planned meal in the plan's order. A plan without meals shows the goal and, right
    // below it, the totals.
    for (const DietMealPlanItem& item : plan.meals) {
        QHBoxLayout* layout = nullptr;
        TintedPanel* row = listRow(layout);
        auto* meal = uiLabel(mealTitle(item.meal), ds::fontCaption, DSColor::indigo, nullptr, QFont::DemiBold);
        // The same fixed width in each row makes the meal names start at one left edge, however
        // long the label is; the stretch of 1 given to the name block below hands it the rest of
        // the row.
        meal->setFixedWidth(kMealColumn);
        meal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(meal, 0, Qt::AlignTop);
        layout->addLayout(nameBlock(item.title, mealPlanDetail(item), ds::spacingHairline), 1);
        content->addWidget(row);
    }
    // The totals are the plan's own figure, not a sum of the rows above, so the two agree only as
    // far as the data does.
    content->addWidget(new DietMacroCapsule(plan.nutrition), 0, Qt::AlignLeft);
    contentLayout()->addLayout(content);
}

DietMealPlanView::DietMealPlanView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

void DietMealPlanView::setDashboard(const DietDashboardV2& dashboard)
{
    clear();
    factsCard(QStringLiteral("食谱计划"), factList(planRules()));
    // Without a plan list the loop has nothing to run over and the explanation card stands alone.
    // The plans are a temporary copy, which works because the card reads its plan only while it is
    // constructed.
    for (const DietDayPlan& plan : dashboard.meal_plans.value_or(std::vector<DietDayPlan>{}))
        addCard(new DietDayPlanCard(plan));
}

} // namespace kovalt
