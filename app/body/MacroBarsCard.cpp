// SPDX-License-Identifier: MIT
#include "app/body/MacroBarsCard.h"

#include "app/body/BodyPalette.h"
#include "app/body/BodyWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {
namespace {
// Builds the bars of a day's macros and the row of one logged food. MacroBarsCard makes one
// MacroBar for each spec from macroBars; a MacroBar stacks its dot, name and figures over a
// MacroBarTrack, which paints the track and its fill. The bars take their numbers at construction
// and have no setters, whereas a DietFoodRow can be given another entry through setEntry as long
// as that needs the same optional labels.
constexpr int kMacroBarHeight = 8;
constexpr int kMacroDot = 8;
constexpr int kMacroHeaderToBar = 5;
constexpr int kFoodNameToDetail = 3;
} // namespace

MacroBarTrack::MacroBarTrack(double value, double target, const DynamicColor& color, QWidget* parent)
    : QWidget(parent), m_value(value), m_target(target), m_color(color)
{
    setFixedHeight(kMacroBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

// 200 is only a preferred width: the Expanding policy lets the layout give more.
QSize MacroBarTrack::sizeHint() const
{
    return {200, kMacroBarHeight};
}

void MacroBarTrack::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(capsulePath(r), DSColor::gray100());
    // Worked out from the current width at each paint, so a resize needs no stored fill to be
    // updated.
    const MacroBarFill f = fill();
    // The fill is capped at the track's width: a computed width of 250 on a track of 200 is drawn
    // as 200.
    p.fillPath(capsulePath(QRectF(r.left(), r.top(), std::min(f.width, r.width()), r.height())),
               withAlpha(m_color(), f.opacity));
}

MacroBar::MacroBar(const QString& name, double value, double target, const DynamicColor& color, const QString& unit,
                   QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kMacroHeaderToBar);
    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacingCompact);
    // The negative radius makes the badge round; with full opacity and no symbol it is a plain
    // dot.
    header->addWidget(new TintBadge(kMacroDot, -1, color, 1.0), 0, Qt::AlignVCenter);
    header->addWidget(new KitLabel(name, Fonts::ui(ds::fontSmall), DSColor::gray700), 0, Qt::AlignVCenter);
    header->addStretch(1);
    // Only the over flag is read here, so 0 is passed for the width, which is not known before
    // layout. The track asks again with its real width when it paints.
    const bool over = macroBarFill(value, target, 0).over;
    m_figures = new KitLabel(macroFigures(value, target, unit), Fonts::figures(ds::fontCaption),
                             over ? DSColor::warning : DSColor::gray400);
    m_figures->setObjectName(QStringLiteral("macroBarFigures"));
    header->addWidget(m_figures, 0, Qt::AlignVCenter);
    stack->addLayout(header);
    m_track = new MacroBarTrack(value, target, color);
    stack->addWidget(m_track);
}

MacroBarsCard::MacroBarsCard(const NutritionTotals& totals, const BodyTargets& targets, const QString& title,
                             QWidget* parent)
    : TitledCard(title, nullptr, parent)
{
    auto* bars = new QVBoxLayout;
    bars->setSpacing(ds::spacing);
    for (const MacroBarSpec& spec : macroBars(totals, targets)) {
        auto* bar = new MacroBar(spec.name, spec.value, spec.target, BodyPalette::of(spec.role), spec.unit);
        bars->addWidget(bar);
        // m_bars is for access only; the widgets belong to the card once their layout is part of
        // it.
        m_bars.push_back(bar);
    }
    contentLayout()->addLayout(bars);
}

DietFoodRow::DietFoodRow(const DietEntry& entry, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, ds::spacingCompact, 0, ds::spacingCompact);
    row->setSpacing(ds::spacing);
    auto* left = new QVBoxLayout;
    left->setSpacing(kFoodNameToDetail);
    m_name = new FittedText(entry.food_name, ds::fontCallout, QFont::Normal, false, DSColor::gray900);
    m_name->setObjectName(QStringLiteral("dietFoodName"));
    left->addWidget(m_name);
    auto* detail = new QHBoxLayout;
    detail->setSpacing(ds::spacingSmall);
    // The label pointer stays null when there is no text, and setEntry relies on that to tell
    // which labels the row was built with.
    if (const std::optional<QString> quantity = foodQuantity(entry)) {
        m_quantity = new KitLabel(*quantity, Fonts::ui(ds::fontCaption), DSColor::gray400);
        detail->addWidget(m_quantity);
    }
    if (const std::optional<QString> macros = macroMicro(entry)) {
        m_macros = new KitLabel(*macros, Fonts::figures(ds::fontCaption), DSColor::gray400);
        detail->addWidget(m_macros);
    }
    if (m_quantity || m_macros) {
        detail->addStretch(1);
        left->addLayout(detail);
    } else {
        // This layout was never added to another one, so nothing else would delete it.
        delete detail;
    }
    row->addLayout(left, 1); // the row's spacing keeps more than 8 before the calories
    m_calories = new KitLabel(kcalText(entry.calories_kcal), Fonts::figures(ds::fontSmall), BodyPalette::intake());
    m_calories->setObjectName(QStringLiteral("dietFoodCalories"));
    row->addWidget(m_calories, 0, Qt::AlignTop);
}

bool DietFoodRow::setEntry(const DietEntry& entry)
{
    const std::optional<QString> quantity = foodQuantity(entry);
    const std::optional<QString> macros = macroMicro(entry);
    // Compared before any label is touched, so that a refusal leaves the row intact. In a row
    // built without a quantity, an entry that has one compares true with false and is refused.
    if (quantity.has_value() != bool(m_quantity) || macros.has_value() != bool(m_macros))
        return false;
    m_name->setText(entry.food_name);
    if (quantity)
        m_quantity->setText(*quantity);
    if (macros)
        m_macros->setText(*macros);
    m_calories->setText(kcalText(entry.calories_kcal));
    return true;
}

} // namespace kovalt
