// SPDX-License-Identifier: MIT
#include "app/body/diet/DietRecipeCookbookView.h"

#include "app/kit/cards/TintedPanel.h"
#include "app/kit/layout/LazyColumn.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

using namespace DietWorkbench;

namespace {

// Metrics these cards alone use.
constexpr int kComponentColumn = 156;    // the narrowest column of a recipe's components
constexpr int kRecipeCardEstimate = 420; // the estimated height of a recipe card not built yet

using DietCards::column;
using DietCards::factList;
using DietCards::textLine;

} // namespace

// Everything is read from the recipe while the card is built and there is no setter, so a changed
// recipe needs a new card.
DietTemplateCard::DietTemplateCard(const DietMealTemplate& meal, QWidget* parent)
    : TitledCard(meal.title, new DietStatusBadge(meal.precision_status), parent)
{
    auto* content = column(ds::spacing);
    content->addWidget(textLine(meal.subtitle, ds::fontSmall, DSColor::gray500));

    auto* grid = new QWidget;
    m_grid = new TimeActionGrid(kComponentColumn, ds::spacingSmall, grid);
    for (const DietMealComponent& component : meal.components) {
        auto* tile = new TintedPanel(TintedPanel::Look{DSColor::gray50, 1.0, 0, ds::radiusField});
        // Expanding lets a tile fill the width of its column, while its height stays led by its
        // three lines of text.
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* texts = column(ds::spacingTight, tile);
        texts->setContentsMargins(ds::margins(ds::spacingSmall));
        texts->addWidget(textLine(component.role, ds::fontCaption, DSColor::gray400));
        texts->addWidget(new LineLimitedLabel(component.name, Fonts::ui(ds::fontSmall, QFont::DemiBold), DSColor::gray900, 1));
        texts->addWidget(textLine(component.amount_desc, ds::fontCaption, DSColor::gray500));
        m_grid->addWidget(tile);
    }
    content->addWidget(grid);

    // The left alignment keeps the capsule at its own width; without it the layout would stretch
    // it across the card.
    content->addWidget(new DietMacroCapsule(meal.nutrition), 0, Qt::AlignLeft);

    auto* cooking = column(ds::spacingTight);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(ds::spacingCompact);
    heading->addWidget(new SymbolLabel(QStringLiteral("timer"), ds::fontSmall, DSColor::gray700));
    heading->addWidget(uiLabel(QStringLiteral("Cook mode"), ds::fontSmall, DSColor::gray700, nullptr, QFont::DemiBold));
    heading->addStretch(1);
    cooking->addLayout(heading);
    for (const QString& step : meal.cook_steps)
        cooking->addWidget(textLine(cookStepLine(step), ds::fontSmall, DSColor::gray500));
    content->addLayout(cooking);

    // Without a substitution line no label is made, so no empty gap is left at the foot of the
    // card.
    if (const std::optional<QString> rules = substitutionLine(meal.substitution_rules))
        content->addWidget(textLine(*rules, ds::fontCaption, DSColor::gray500));
    contentLayout()->addLayout(content);
}

DietRecipeCookbookView::DietRecipeCookbookView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

void DietRecipeCookbookView::setDashboard(const DietDashboardV2& dashboard)
{
    std::vector<DietMealTemplate> shown;
    // The pointers are followed and the recipes copied, so the view does not depend on the
    // dashboard living on after this call.
    for (const DietMealTemplate* recipe : recipes(dashboard.meal_templates))
        shown.push_back(*recipe);
    // The same recipes keep their cards.
    if (m_filled && shown == m_recipes)
        return;
    // Tells "never filled" from "filled with no recipes". On a first call without recipes both
    // lists are empty and equal, yet the facts card still has to be made.
    m_filled = true;
    // Goes before m_recipes is replaced, because the builder of an earlier LazyColumn reads that
    // vector by index.
    clear();
    m_recipes = std::move(shown);
    // Counts m_recipes, as `shown` has been moved from. This card is added even when the count is
    // 0.
    factsCard(QStringLiteral("食谱库"), factList(recipeRules(m_recipes.size())));
    if (m_recipes.empty())
        return;
    // The builder reads m_recipes when a card is made, which may be well after this call. The
    // vector must therefore stay as it is for as long as this column is in use.
    addCard(new LazyColumn(m_recipes.size(), ds::spacingColumn, kRecipeCardEstimate,
                               [this](std::size_t i) -> QWidget* { return new DietTemplateCard(m_recipes[i]); }));
}

} // namespace kovalt
