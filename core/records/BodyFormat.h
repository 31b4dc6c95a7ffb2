// SPDX-License-Identifier: MIT
// Short number texts for body and diet tiles, rows and charts. Callers add the unit themselves.
#pragma once

#include <QString>

namespace kovalt::BodyFormat {

//! At most `fractionDigits` decimals, ties to even, no trailing zeros, in the current QLocale's
//! grouping, decimal and minus characters.
QString grouped(double value, int fractionDigits);

//! Energy as a grouped whole number.
QString kcal(double value);

//! One decimal for a fractional value in a unit that allows one ("kg", "%", "km", …);
//! whole numbers for steps, kcal, bpm, min and ms.
QString metricValue(double value, const QString& unit);

//! Minutes as "45m", "2h" or "2h5m", rounded half away from zero; negative, non-finite and
//! out-of-range input gives "0m". Plain digits, whatever the locale.
QString minutesHM(double minutes);

} // namespace kovalt::BodyFormat
