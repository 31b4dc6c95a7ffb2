// SPDX-License-Identifier: MIT
#include "app/body/diet/DietFoodLibraryView.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/layout/LazyColumn.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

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

DietFoodLibraryView::~DietFoodLibraryView()
{
    dropSetAside();
}

void DietFoodLibraryView::setDashboard(const DietDashboardV2& dashboard)
{
    // Another day's dashboard mostly lists the same foods: then the cards and their built rows stay.
    if ((m_shown && dashboard.food_items == m_shown->foods) || bringBack(dashboard.food_items, false))
        return;
    dropSetAside();
    clear();
    build(dashboard.food_items, false);
}

void DietFoodLibraryView::showUntilAnswered(const DietDashboardV2& dashboard)
{
    if ((m_shown && dashboard.food_items == m_shown->foods) || bringBack(dashboard.food_items, true))
        return;
    dropSetAside();
    setShownAside(true);
    clear();
    // Shown for the moments until the answer comes, which mostly brings back the list shown
    // before: the rows out of sight are built only if this list stays.
    build(dashboard.food_items, true);
}

void DietFoodLibraryView::settled()
{
    if (m_awaiting)
        dropSetAside();
    setShownUntilAnswered(false);
}

void DietFoodLibraryView::setShownUntilAnswered(bool untilAnswered)
{
    if (m_shown)
        for (LazyColumn* column : m_shown->columns)
            column->setBuildsOnlyInSight(untilAnswered);
}

bool DietFoodLibraryView::bringBack(const std::vector<DietFoodItem>& foods, bool awaiting)
{
    if (!m_setAside || foods != m_setAside->foods)
        return false;
    std::optional<Listing> back = std::exchange(m_setAside, std::nullopt);
    setShownAside(awaiting);
    clear();
    m_shown = std::move(back);
    setShownUntilAnswered(awaiting);
    addCard(m_shown->cards);
    // Shown with the view when that is hidden now.
    m_shown->cards->show();
    return true;
}

void DietFoodLibraryView::setShownAside(bool awaiting)
{
    if (!m_shown)
        return;
    // Hidden first: the show the layout queued when the cards were added would otherwise show them,
    // parentless, as a window of their own.
    m_shown->cards->hide();
    m_shown->cards->setParent(nullptr);
    m_setAside = std::exchange(m_shown, std::nullopt);
    m_awaiting = awaiting;
}

void DietFoodLibraryView::dropSetAside()
{
    if (m_setAside)
        delete m_setAside->cards;
    m_setAside.reset();
}

void DietFoodLibraryView::build(const std::vector<DietFoodItem>& foods, bool untilAnswered)
{
    m_shown = Listing{foods, new QWidget, {}};
    QVBoxLayout* cards = column(ds::spacingColumn, m_shown->cards);
    QVBoxLayout* rules = nullptr;
    cards->addWidget(DietCards::factsCard(QStringLiteral("大食物库规则"), factList(libraryRules()), rules));
    for (FoodGroup& group : groupedItems(m_shown->foods)) {
        auto* card = new TitledCard(group.title);
        std::vector<const DietFoodItem*> items = std::move(group.items);
        const std::size_t count = items.size();
        auto* rows = new LazyColumn(count, ds::spacingSmall, kFoodRowEstimate,
                                        [items = std::move(items)](std::size_t i) -> QWidget* {
                                            return new DietFoodFactRow(*items[i], true);
                                        });
        rows->setBuildsOnlyInSight(untilAnswered);
        m_shown->columns.push_back(rows);
        card->contentLayout()->addWidget(rows);
        cards->addWidget(card);
    }
    // The column comes on screen with all its cards: the rows in sight are built once they are placed.
    addCard(m_shown->cards);
}

} // namespace kovalt
