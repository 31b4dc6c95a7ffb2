// SPDX-License-Identifier: MIT
#include "app/body/diet/DietRescueHabitCards.h"

#include "app/body/BodyPalette.h"
#include "app/body/BodyWidgets.h"
#include "app/body/diet/DietTodayExecutionModel.h"
#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/cards/TintedPanel.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

namespace {
namespace rescue {

// Turns a rescue plan and an eating profile into two finished cards. Each constructor reads its
// whole record once, stacks the texts in a column and hands that column to the card's content
// layout, so showing other data means building another card. The rescue card also puts its step
// tiles in a grid and keeps them in a list, while the profile card leaves the choice and order of
// its rows to DietToday::habitFacts.
constexpr int kStepColumn = 142; // the narrowest column of the step tiles
constexpr int kNumberSide = 22;  // a step's numbered circle

//! A step's number, white and bold on an intake-coloured circle.
QWidget* numberCircle(std::size_t index)
{
    auto* circle = new TintBadge(kNumberSide, -1, BodyPalette::intake(), 1.0);
    auto* layout = new QHBoxLayout(circle);
    layout->setContentsMargins(0, 0, 0, 0);
    // The label starts without a parent; adding it to the circle's layout gives the circle
    // ownership.
    auto* number = uiLabel(DietToday::stepNumber(index), ds::fontCaption, DynamicColor(QColor(Qt::white)), nullptr, QFont::Bold);
    number->setAlignment(Qt::AlignCenter);
    layout->addWidget(number);
    return circle;
}

} // namespace rescue
} // namespace

DietNightRescueCard::DietNightRescueCard(const DietRescuePlan& plan, QWidget* parent)
    : TitledCard(QStringLiteral("夜宵救场"), uiLabel(QStringLiteral("救场优先"), ds::fontCaption, DSColor::success, nullptr), parent)
{
    setObjectName(QStringLiteral("dietNightRescueCard"));
    auto* content = DietCards::column(ds::spacing);
    content->addWidget(DietCards::textLine(plan.trigger, ds::fontSmall, DSColor::gray500));
    content->addWidget(DietCards::textLine(plan.action, ds::fontHeadline, DSColor::gray900, QFont::DemiBold));

    auto* grid = new QWidget;
    m_grid = new TimeActionGrid(rescue::kStepColumn, ds::spacingSmall, grid);
    // The grid and m_steps are filled in the same pass, so stepTiles()[i] is the tile of
    // plan.steps[i].
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        auto* tile = new TintedPanel(TintedPanel::Look{DSColor::gray50, 1.0, 0, ds::radiusField});
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(ds::margins(ds::spacingSmall));
        row->setSpacing(ds::spacingSmall);
        // Top alignment keeps the number level with the start of the step when its text is taller
        // than the circle.
        row->addWidget(rescue::numberCircle(i), 0, Qt::AlignTop);
        row->addWidget(DietCards::textLine(plan.steps[i], ds::fontSmall, DSColor::gray700), 1, Qt::AlignTop);
        m_grid->addWidget(tile);
        m_steps.push_back(tile);
    }
    grid->setVisible(!plan.steps.empty());
    content->addWidget(grid);

    // Left alignment lets the capsule keep its own width; without it the column would stretch it
    // across the card.
    content->addWidget(new DietMacroCapsule(plan.nutrition), 0, Qt::AlignLeft);
    content->addWidget(DietCards::textLine(plan.boundary, ds::fontCaption, DSColor::gray500));
    contentLayout()->addLayout(content);
}

DietHabitProfileCard::DietHabitProfileCard(const DietHabitProfile& profile, QWidget* parent)
    : TitledCard(QStringLiteral("个人饮食基线"), nullptr, parent)
{
    setObjectName(QStringLiteral("dietHabitProfileCard"));
    auto* rows = DietCards::column(ds::spacing);
    for (const DietWorkbench::Fact& fact : DietToday::habitFacts(profile))
        rows->addWidget(new DietFactRow(fact));
    contentLayout()->addLayout(rows);
}

} // namespace kovalt
