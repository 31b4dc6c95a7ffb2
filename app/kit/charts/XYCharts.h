// SPDX-License-Identifier: MIT
// Line (optionally filled as an area) and scatter charts.
#pragma once

#include "app/kit/charts/ChartView.h"

#include <QDate>

#include <optional>
#include <vector>

namespace kovalt::charts {

//! Series over evenly spaced points (days, weeks), or over calendar days; a value that is not a
//! number leaves a gap.
class LineChart : public ChartView {
    Q_OBJECT
public:
    //! A dot on a value: `size` is its symbol area (the dot is √size across), none when 0.
    struct PointMark {
        double size = 0;
        double opacity = 1;
    };
    struct Series {
        QString name;
        QColor color;
        std::vector<double> values;
        bool area = false;            //!< fill under the line
        bool smooth = false;          //!< a curve through the points (kLineSmoothing)
        std::vector<QDate> days;      //!< with the day axis: the day of each value
        std::vector<PointMark> marks; //!< a dot per value; empty draws none
        double lineWidth = 2;
        //! The area's gradient: the opacity of `color` at the plot's top and at its bottom.
        std::pair<double, double> areaOpacity{0.28, 0.04};
    };
    explicit LineChart(QWidget* parent = nullptr) : ChartView(parent) {}
    void setSeries(std::vector<Series> series);
    //! Let the value axis start near the data instead of at zero (weights, heart rates).
    void setIncludeZero(bool include);
    //! One column per calendar day from the series' first to last day, a thin grid line between
    //! days and the short weekday name centred under each; a value sits in the middle of its day,
    //! and a day without a value has no point.
    void setDayAxis(bool dayAxis);
    bool hasDayAxis() const { return m_dayAxis; }
    //! The days the axis shows, first to last (empty without the day axis or days).
    std::vector<QDate> axisDays() const;
    //! Where each value of `series` is drawn, in widget coordinates (NaN values left out).
    std::vector<QPointF> pointPositions(std::size_t series) const;

protected:
    std::pair<double, double> valueRange() const override;
    bool includesZero() const override { return m_includeZero; }
    void paintEvent(QPaintEvent* event) override;

private:
    static QStringList dayLabels(const std::vector<QDate>& days);
    QRectF linePlot(const Scale& scale) const;
    //! The x of each value of `s` inside `plot` (plot coordinates).
    std::vector<double> xsOf(const Series& s, const QRectF& plot) const;
    void paintSeries(QPainter& p, const Series& s, const QRectF& plot, const Scale& scale) const;

    std::vector<Series> m_series;
    bool m_includeZero = true;
    bool m_dayAxis = false;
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
