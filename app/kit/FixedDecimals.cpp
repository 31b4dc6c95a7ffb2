// SPDX-License-Identifier: MIT
#include "app/kit/FixedDecimals.h"

#include <charconv>
#include <cmath>

namespace kovalt {

// Formats a double through std::to_chars, which ignores the locale, after answering NaN and the
// infinities itself.
QString fixedDecimals(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // The largest double has 309 digits before the point; with sign and point, 89 decimals still
    // fit. Beyond the buffer to_chars reports an error and the result is "0".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace kovalt
