// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kovalt {

//! printf "%.<decimals>f" of `value` (sign kept), without the process locale; "nan"/"inf" for
//! values that are not finite.
QString fixedDecimals(double value, int decimals);

} // namespace kovalt
