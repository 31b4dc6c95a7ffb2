// SPDX-License-Identifier: MIT
// Bar and stacked bar charts over categories.
#pragma once

#include "app/kit/charts/ChartView.h"

#include <optional>
#include <vector>

namespace kovalt::charts {

class BarChart : public ChartView {
    Q_OBJECT
public:
    struct Bar {
        double value = 0;
        std::optional<QColor> color; //!< indigo when none
        QString annotation;          //!< a short text above the bar ("45m"); none when empty
    };
    explicit BarChart(QWidget* parent = nullptr) : ChartView(parent) {}
    void setBars(std::vector<Bar> bars);
    const std::vector<Bar>& bars() const { return m_bars; }
    //! Each bar shades from a lighter tint at its end to its colour at the axis.
    void setGradientFill(bool gradient);

protected:
    std::pair<double, double> valueRange() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasAnnotations() const;

    std::vector<Bar> m_bars;
    bool m_gradient = false;
};

//! Bars of several series stacked per category; positive values stack up, negative ones down.
class StackedBarChart : public ChartView {
    Q_OBJECT
public:
    struct Series {
        QString name;
        QColor color;
        std::vector<double> values; //!< one per category
    };
    explicit StackedBarChart(QWidget* parent = nullptr) : ChartView(parent) {}
    void setSeries(std::vector<Series> series);
    //! Categories: the longest series.
    int categoryCount() const;

protected:
    std::pair<double, double> valueRange() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Series> m_series;
};

} // namespace kovalt::charts
