// SPDX-License-Identifier: MIT
#include "app/kit/text/FixedDecimals.h"

#include <QByteArray>

#include <charconv>
#include <cmath>

namespace kovalt {

QString fixedDecimals(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

std::optional<double> readCNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        // Only the characters of a C-locale number; anything else (blanks, grouping, symbols,
        // non-ASCII digits) makes the whole text unreadable.
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E'))
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars takes no leading "+", which the C conversion allows before the number.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-' || *begin == '+')
            return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace kovalt
