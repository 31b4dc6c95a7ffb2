// SPDX-License-Identifier: MIT
// Arithmetic of the analysis widgets. QtCore only.
#pragma once

#include "core/records/RgbColor.h"

#include <QString>

#include <optional>
#include <vector>

namespace kovalt {

struct AnalysisMath {
    //! Widths of proportion-bar segments for a bar `width` wide: each value's share of the total
    //! (at least 0.0001); negative values draw nothing but still lower the total.
    static std::vector<double> segmentWidths(const std::vector<double>& values, double width);
    //! The filled part of a breakdown row: the fraction clamped to 0..1 times the width, never
    //! below 2 px (a fraction that is not a number counts as 0).
    static double breakdownFill(double fraction, double width);
    //! A legend percentage: rounded half away from zero, "34%"; none when not a finite whole number.
    static std::optional<QString> percentText(double pct);
    //! The colour of a time value dimension or of sleep; none (gray400) for any other text.
    static std::optional<RgbColor> dimColor(const QString& name);
};

} // namespace kovalt
