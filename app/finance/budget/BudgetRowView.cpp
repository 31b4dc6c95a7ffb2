// SPDX-License-Identifier: MIT
#include "app/finance/budget/BudgetRowView.h"

#include "app/finance/categories/CategoryManagementView.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

// Draws one budget line and the bar beneath it. BudgetRowView builds its labels in the constructor
// from a BudgetRow and adds a BudgetBar only when budgetProgress gives a value. Neither widget has
// a setter for its data, so a changed row needs a new widget. The bar clamps its fraction to 0 to
// 1, which keeps the fill inside the track.
BudgetBar::BudgetBar(double fraction, QColor fill, QWidget* parent)
    : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0)), m_fill(std::move(fill))
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

void BudgetBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), height());
    p.fillPath(capsulePath(track), DSColor::gray100());
    // At 0 only the track is drawn. Otherwise the fill scales with the current width: 0.25 of a
    // 200-pixel track is 50 pixels.
    if (m_fraction > 0)
        p.fillPath(capsulePath(QRectF(0, 0, track.width() * m_fraction, track.height())), m_fill);
}

BudgetRowView::BudgetRowView(const BudgetRow& row, QWidget* parent) : QWidget(parent), m_row(row)
{
    setObjectName(QStringLiteral("budgetRow"));
    setAccessibleName(row.categoryName);
    followTheme(this);
    // Decided once so that the spent amount and the bar change colour together. With a budget of
    // 100, spending 100 is not over and 100.01 is.
    const bool over = isOverBudget(row.budget, row.actual);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(ds::margins(ds::spacingSmall, ds::spacingTight));
    column->setSpacing(ds::spacingTight);
    auto* line = new QHBoxLayout;
    line->setSpacing(ds::spacingSmall);
    auto* dot = new CategoryDot(row.color, 10);
    dot->setObjectName(QStringLiteral("budgetDot"));
    line->addWidget(dot);
    auto* name = new KitLabel(row.categoryName, Fonts::ui(ds::fontCallout), SystemColor::label);
    name->setObjectName(QStringLiteral("budgetName"));
    // The name takes all the spare width, which pushes the two fixed columns to the trailing edge.
    line->addWidget(name, 1);
    auto* actual = new KitLabel(budgetMoney(row.actual), Fonts::ui(ds::fontCallout, QFont::Medium),
                                over ? DSColor::expense : SystemColor::label);
    actual->setObjectName(QStringLiteral("budgetActual"));
    // The list header uses the same constant, so the amounts stay under their titles.
    actual->setFixedWidth(kBudgetColumnWidth);
    actual->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(actual);
    auto* budget = new KitLabel(budgetColumnText(row), Fonts::ui(ds::fontSmall),
                                row.budget > 0 ? SystemColor::secondaryLabel : DSColor::gray400);
    budget->setObjectName(QStringLiteral("budgetAmount"));
    budget->setFixedWidth(kBudgetColumnWidth);
    budget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(budget);
    column->addLayout(line);

    // Without a budget above 0 there is no bar and the row is shorter. A budget of 200 gives 0.25
    // for 50 spent and a full bar for 300 spent, where the colour alone tells that the budget is
    // exceeded.
    if (const std::optional<double> progress = budgetProgress(row)) {
        auto* bar = new BudgetBar(*progress, over ? DSColor::expense() : colorFromHex(row.color));
        bar->setObjectName(QStringLiteral("budgetBar"));
        column->addWidget(bar);
    }
}

void BudgetRowView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A parent widget paints before its children, so this rounded background lies under the labels
    // and the bar.
    p.fillPath(roundedPath(QRectF(rect()), ds::radiusSmall), SystemColor::controlBackground());
}

} // namespace kovalt
