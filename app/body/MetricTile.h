// SPDX-License-Identifier: MIT
// The small card of one body metric: icon badge and name, the value with its unit, and the
// change badge, whose line is kept even without a change so that tiles line up.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/kit/cards/Cards.h"

#include <functional>
#include <optional>

namespace kovalt {

class FittedText;
class KitLabel;
class SymbolLabel;

class MetricTile : public Card {
    Q_OBJECT
public:
    MetricTile(const QString& icon, const QString& name, const QString& value, const QString& unit,
               const DynamicColor& accent, std::optional<double> delta = std::nullopt,
               std::function<bool(double)> deltaGood = {}, QWidget* parent = nullptr);

    const std::optional<DeltaBadge>& badge() const { return m_badge; }
    FittedText* valueText() const { return m_value; }
    //! Null when the unit is empty.
    KitLabel* unitLabel() const { return m_unit; }
    //! The badge's line: the arrow and figure, or a blank of the same height.
    QWidget* deltaLine() const { return m_deltaLine; }
    SymbolLabel* arrow() const { return m_arrow; }
    KitLabel* deltaFigure() const { return m_figure; }

private:
    std::optional<DeltaBadge> m_badge;
    FittedText* m_value;
    KitLabel* m_unit = nullptr;
    QWidget* m_deltaLine;
    SymbolLabel* m_arrow = nullptr;
    KitLabel* m_figure = nullptr;
};

} // namespace kovalt
