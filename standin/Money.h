// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

namespace kovalt::standin {

//! Rounds to cents; computed sums are shown, so they should not carry binary noise.
inline double cents(double value)
{
    const double r = std::round(value * 100.0) / 100.0;
    return r == 0 ? 0.0 : r;
}

} // namespace kovalt::standin
