// SPDX-License-Identifier: MIT
// Axis scales of the charts: "nice" ticks (1, 2, 2.5, 5 × 10^n) and the axis texts the screens
// pass in. QtCore only.
#pragma once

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

//! Plain numbers: whole values without decimals, others with up to two.
QString plainAxisText(double value);
//! "Nh" for hours (values in hours).
QString hoursAxisText(double hours);
//! "Nm" for minutes (values in minutes).
QString minutesAxisText(double minutes);

} // namespace kovalt::charts
