// SPDX-License-Identifier: MIT
#include "app/body/diet/DietInventoryView.h"

#include "app/body/BodyWidgets.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/cards/TintedPanel.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

using namespace DietWorkbench;

namespace {

// Metrics these cards alone use.
constexpr int kStockSide = 26; // the inventory's status tile

using DietCards::column;
using DietCards::factList;
using DietCards::kMarkSize;
using DietCards::kNameGap;
using DietCards::listRow;
using DietCards::nameBlock;
using DietCards::textLine;
using DietCards::toneColor;

} // namespace

DietInventoryView::DietInventoryView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

// Builds the column anew on each call: clear() comes first so that the cards of the last dashboard
// don't stay above the new ones, then the rules card, then one card with a row per item in the
// dashboard's order.
void DietInventoryView::setDashboard(const DietDashboardV2& dashboard)
{
    clear();
    factsCard(QStringLiteral("库存入口"), factList(inventoryRules()));
    auto* card = new TitledCard(QStringLiteral("当前库存"));
    auto* rows = column(ds::spacingSmall);
    // A dashboard without an inventory list counts as an empty one, so the card still shows, with
    // its title and no rows. The loop runs over a copy that ends with it: no row may keep a
    // reference to an item.
    for (const DietInventoryItem& item : dashboard.inventory_items.value_or(std::vector<DietInventoryItem>{})) {
        // listRow() sets this pointer to the new row's layout, so it may be used only after that
        // call.
        QHBoxLayout* layout = nullptr;
        TintedPanel* row = listRow(layout);
        auto* tile = new TintBadge(kStockSide, ds::radiusSmall, DSColor::gray50, 1.0, inventoryMark(item), kMarkSize);
        tile->setSymbolColor(toneColor(stockTone(item.isInStock())));
        layout->addWidget(tile, 0, Qt::AlignTop);
        QVBoxLayout* texts = nameBlock(item.name, inventoryDetail(item), kNameGap);
        if (item.expiry_hint)
            texts->addWidget(textLine(*item.expiry_hint, ds::fontCaption, DSColor::gray400));
        layout->addLayout(texts, 1);
        rows->addWidget(row);
    }
    card->contentLayout()->addLayout(rows);
    addCard(card);
}

} // namespace kovalt
