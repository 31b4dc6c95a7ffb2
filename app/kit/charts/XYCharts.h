// SPDX-License-Identifier: MIT
// Line (optionally filled as an area) and scatter charts.
#pragma once

#include "app/kit/charts/ChartView.h"

#include <optional>
#include <vector>

namespace kovalt::charts {

//! Series over evenly spaced points (days, weeks); a value that is not a number leaves a gap.
class LineChart : public ChartView {
    Q_OBJECT
public:
    struct Series {
        QString name;
        QColor color;
        std::vector<double> values;
        bool area = false; //!< fill under the line
    };
    explicit LineChart(QWidget* parent = nullptr) : ChartView(parent) {}
    void setSeries(std::vector<Series> series);
    //! Let the value axis start near the data instead of at zero (weights, heart rates).
    void setIncludeZero(bool include);

protected:
    std::pair<double, double> valueRange() const override;
    bool includesZero() const override { return m_includeZero; }
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Series> m_series;
    bool m_includeZero = true;
};

//! Points on two value axes, each with its own texts.
class ScatterChart : public ChartView {
    Q_OBJECT
public:
    struct Point {
        double x = 0;
        double y = 0;
        std::optional<QColor> color; //!< indigo when none
    };
    explicit ScatterChart(QWidget* parent = nullptr) : ChartView(parent) {}
    void setPoints(std::vector<Point> points);
    void setXAxisText(AxisText text);
    //! The area of each point in square pixels (about 50 by default: an 8 px dot).
    void setPointArea(double area);
    Scale xScale() const;

protected:
    std::pair<double, double> valueRange() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Point> m_points;
    AxisText m_xText = plainAxisText;
    double m_radius = 4;
};

} // namespace kovalt::charts
