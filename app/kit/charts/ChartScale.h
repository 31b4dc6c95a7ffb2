// SPDX-License-Identifier: MIT
// Axis scales of the charts: "nice" ticks (1, 2, 2.5, 5 × 10^n) and the axis texts the screens
// pass in. QtCore only.
#pragma once

#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

namespace kovalt::charts {

//! Formats an axis value.
using AxisText = std::function<QString(double)>;

struct Scale {
    double min = 0;
    double max = 1;
    double step = 1;
    std::vector<double> ticks; //!< from min to max, step apart

    //! Position of `value` between min (0) and max (1).
    double fraction(double value) const { return max > min ? (value - min) / (max - min) : 0; }
};

//! The nice number near `x` (> 0): rounded to 1, 2, 5 or 10 × 10^n, or, when `roundUp`, the
//! smallest of 1, 2, 2.5, 5, 10 × 10^n not below x.
double niceNumber(double x, bool roundUp);

//! Ticks covering [low, high] with at most about `maxTicks` intervals. A zero-height range is
//! widened, non-finite input gives 0..1, and a range starting at or above 0 keeps 0 as floor when
//! `includeZero`.
Scale niceScale(double low, double high, int maxTicks = 5, bool includeZero = true);

//! The scale of a fixed range: exactly `low` to `high` (put in order; equal bounds moved half a
//! unit apart), with nice ticks inside it, about `maxTicks` intervals; none for a range beyond the
//! doubles. A bound that is not finite gives 0..1.
Scale fixedScale(double low, double high, int maxTicks = 4);

//! Plain numbers: whole values without decimals, others with up to two.
QString plainAxisText(double value);
//! "Nh" for hours (values in hours).
QString hoursAxisText(double hours);
//! "Nm" for minutes (values in minutes).
QString minutesAxisText(double minutes);

} // namespace kovalt::charts

namespace kovalt::charts {

//! One band of a category axis: where its bar goes.
struct Band {
    double start = 0; //!< left edge of the bar
    double width = 0; //!< bar width
    double center = 0;
};
//! `count` equal bands across `width`, each bar `fill` (0..1) of its band, centred.
std::vector<Band> bandLayout(int count, double width, double fill = 0.6);

//! Angles (degrees, clockwise from 12 o'clock) of donut slices: each finite positive value's
//! share of 360; zero, negative and non-finite values get an empty span.
struct Span {
    double start = 0;
    double sweep = 0;
};
std::vector<Span> sliceSpans(const std::vector<double>& values);

//! Every value that is finite, or the fallback range [0, 0] when none is.
std::pair<double, double> finiteRange(const std::vector<double>& values);

//! The smoothing of every smoothed line chart: the Catmull-Rom parameter (centripetal).
inline constexpr double kLineSmoothing = 0.5;

//! One cubic piece of a smoothed line, from the previous point to `end`.
struct CubicSegment {
    QPointF c1;
    QPointF c2;
    QPointF end;
};
//! The Catmull-Rom curve through `points` with parameter `alpha`, as one cubic per neighbouring
//! pair (none for fewer than two points); the ends repeat their end point, so two points give a
//! straight line and the curve passes through every point.
std::vector<CubicSegment> catmullRomSegments(const std::vector<QPointF>& points, double alpha = kLineSmoothing);

} // namespace kovalt::charts
