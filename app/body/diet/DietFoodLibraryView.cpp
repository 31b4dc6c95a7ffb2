// SPDX-License-Identifier: MIT
#include "app/body/diet/DietFoodLibraryView.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

using namespace DietWorkbench;

namespace {

// Metrics these cards alone use.
constexpr int kFoodRowEstimate = 150; // the estimated height of a food row not built yet

using DietCards::column;
using DietCards::factList;
using DietCards::kNameGap;
using DietCards::textLine;

} // namespace

DietFoodFactRow::DietFoodFactRow(const DietFoodItem& item, bool expanded, QWidget* parent)
    : TintedPanel(Look{DSColor::gray50, 1.0, 0, ds::radiusField}, parent)
{
    auto* layout = column(ds::spacingSmall, this);
    layout->setContentsMargins(ds::marginCard);

    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacing);
    auto* names = column(kNameGap);
    names->addWidget(textLine(item.name, ds::fontCallout, DSColor::gray900, QFont::Medium));
    names->addWidget(textLine(item.serving_desc, ds::fontCaption, DSColor::gray400));
    header->addLayout(names, 1);
    header->addSpacing(ds::spacingSmall);
    auto* badges = column(ds::spacingTight);
    badges->addWidget(new DietStatusBadge(item.status), 0, Qt::AlignRight);
    badges->addWidget(new DietSourceBadge(item.source, item.confidence), 0, Qt::AlignRight);
    header->addLayout(badges);
    header->setAlignment(badges, Qt::AlignTop);
    header->setAlignment(names, Qt::AlignTop);
    layout->addLayout(header);

    layout->addWidget(new DietMacroCapsule(item.per_serving), 0, Qt::AlignLeft);
    if (expanded) {
        if (item.health_summary)
            layout->addWidget(textLine(*item.health_summary, ds::fontCaption, DSColor::gray700));
        if (const std::optional<QString> meta = metaLine(item))
            layout->addWidget(textLine(*meta, ds::fontCaption, DSColor::gray400));
        if (const std::optional<QString> composition = compositionLine(item))
            layout->addWidget(textLine(*composition, ds::fontCaption, DSColor::gray500));
    }
    if (item.note)
        layout->addWidget(textLine(*item.note, ds::fontCaption, DSColor::gray500));
}

DietFoodLibraryView::DietFoodLibraryView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

void DietFoodLibraryView::setDashboard(const DietDashboardV2& dashboard)
{
    // Another day's dashboard mostly lists the same foods: then the cards and their built rows stay.
    if (m_filled && dashboard.food_items == m_foods)
        return;
    m_filled = true;
    clear();
    m_foods = dashboard.food_items;
    factsCard(QStringLiteral("大食物库规则"), factList(libraryRules()));
    for (FoodGroup& group : groupedItems(m_foods)) {
        auto* card = new TitledCard(group.title);
        std::vector<const DietFoodItem*> items = std::move(group.items);
        const std::size_t count = items.size();
        card->contentLayout()->addWidget(new DietLazyColumn(count, ds::spacingSmall, kFoodRowEstimate,
                                                            [items = std::move(items)](std::size_t i) -> QWidget* {
                                                                return new DietFoodFactRow(*items[i], true);
                                                            }));
        addCard(card);
    }
}

} // namespace kovalt
