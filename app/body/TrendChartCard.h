// SPDX-License-Identifier: MIT
// A titled card with the smoothed line and area of a day series, its newest day dotted; the
// empty state while there are fewer than two days.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/kit/cards/Cards.h"

#include <vector>

namespace kovalt {

class BodyEmptyState;
namespace charts {
class LineChart;
}

class TrendChartCard : public TitledCard {
    Q_OBJECT
public:
    //! `unit` belongs to the card's inputs; the card does not draw it.
    TrendChartCard(const QString& title, const std::vector<SeriesPoint>& points, const DynamicColor& accent,
                   const QString& unit, QWidget* trailing, int chartHeight, QWidget* parent = nullptr);

    //! "2025-03-07" → "3/7" (see kovalt::shortDate).
    static QString shortDate(const QString& key) { return kovalt::shortDate(key); }

    //! The chart, or null while the empty state shows.
    charts::LineChart* chart() const { return m_chart; }
    BodyEmptyState* emptyState() const { return m_empty; }
    const QString& unit() const { return m_unit; }

private:
    QString m_unit;
    charts::LineChart* m_chart = nullptr;
    BodyEmptyState* m_empty = nullptr;
};

} // namespace kovalt
