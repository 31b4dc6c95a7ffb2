// SPDX-License-Identifier: MIT
#include "app/body/diet/DietShoppingPlanView.h"

#include "app/kit/cards/TintedPanel.h"
#include "app/kit/page/BasicWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

using namespace DietWorkbench;

namespace {

using DietCards::factList;
using DietCards::kMarkSide;
using DietCards::kMarkSize;
using DietCards::listRow;
using DietCards::nameBlock;
using DietCards::toneColor;

} // namespace

// Rebuilds a column of shopping cards from a dashboard: first the fixed shopping rules, then one
// card per plan with its period and sources above its items. Nothing is kept between calls, since
// setDashboard clears the column and starts afresh.
DietShoppingPlanView::DietShoppingPlanView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

void DietShoppingPlanView::setDashboard(const DietDashboardV2& dashboard)
{
    clear();
    factsCard(QStringLiteral("采购计划"), factList(shoppingRules()));
    // An absent list and an empty one end alike, with the rules card alone.
    if (!dashboard.shopping_plans)
        return;
    for (const DietShoppingPlan& plan : *dashboard.shopping_plans) {
        QVBoxLayout* rows = factsCard(plan.title, {Fact{QStringLiteral("周期"), plan.period, QStringLiteral("calendar")},
                                                   Fact{QStringLiteral("来源"), sourcePlansText(plan.source_plan_ids),
                                                        QStringLiteral("link")}});
        for (const DietShoppingItem& item : plan.items) {
            // listRow hands back the row's layout through this pointer, so it must run before the
            // mark and the name are added.
            QHBoxLayout* layout = nullptr;
            TintedPanel* row = listRow(layout);
            auto* mark = new SymbolLabel(shoppingMark(item), kMarkSize, toneColor(stockTone(item.isInStock())));
            mark->setFixedWidth(kMarkSide);
            layout->addWidget(mark, 0, Qt::AlignTop);
            layout->addLayout(nameBlock(item.name, shoppingDetail(item), ds::spacingHairline), 1);
            rows->addWidget(row);
        }
    }
}

} // namespace kovalt
