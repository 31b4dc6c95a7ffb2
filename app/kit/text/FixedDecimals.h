// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kovalt {

//! printf "%.<decimals>f" of `value` (sign kept), without the process locale; "nan"/"inf" for
//! values that are not finite.
QString fixedDecimals(double value, int decimals);

//! A whole text read as a C-locale number: an optional sign, digits with "." as the decimal point,
//! an optional exponent; nothing else (no blanks, no grouping). Non-finite values are refused.
std::optional<double> readCNumber(QStringView text);

} // namespace kovalt
