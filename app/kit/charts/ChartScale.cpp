// SPDX-License-Identifier: MIT
#include "app/kit/charts/ChartScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kovalt::charts {

double niceNumber(double x, bool roundUp)
{
    if (!(x > 0) || !std::isfinite(x))
        return 1;
    const double exponent = std::floor(std::log10(x));
    const double base = std::pow(10.0, exponent);
    const double f = x / base;
    double nice;
    if (roundUp) {
        // A tiny tolerance, so 0.3 / 0.1 = 2.9999999999999996 stays 5 rather than becoming 10.
        constexpr double eps = 1e-9;
        if (f <= 1 + eps)
            nice = 1;
        else if (f <= 2 + eps)
            nice = 2;
        else if (f <= 2.5 + eps)
            nice = 2.5;
        else if (f <= 5 + eps)
            nice = 5;
        else
            nice = 10;
    } else {
        if (f < 1.5)
            nice = 1;
        else if (f < 3)
            nice = 2;
        else if (f < 7)
            nice = 5;
        else
            nice = 10;
    }
    return nice * base;
}

Scale niceScale(double low, double high, int maxTicks, bool includeZero)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        low = 0, high = 1;
    if (low > high)
        std::swap(low, high);
    if (includeZero) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    if (high - low < 1e-12) {
        // A flat series: one unit above (or around) the value.
        const double pad = std::abs(high) > 0 ? std::abs(high) * 0.5 : 1;
        high += pad;
        if (!includeZero || low < 0)
            low -= pad;
    }
    maxTicks = std::max(1, maxTicks);
    const double step = niceNumber((high - low) / maxTicks, true);
    Scale s;
    s.step = step;
    s.min = std::floor(low / step + 1e-9) * step;
    s.max = std::ceil(high / step - 1e-9) * step;
    for (int i = 0;; ++i) {
        const double v = s.min + i * step;
        if (v > s.max + step * 1e-6)
            break;
        // Snap away floating dust (0.30000000000000004 → 0.3).
        s.ticks.push_back(std::round(v / step) * step);
    }
    return s;
}

QString plainAxisText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (std::abs(value) < 9e15 && std::abs(value - std::round(value)) < 1e-9)
        return QString::number(qint64(std::llround(value)));
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    QString text = QString::fromLatin1(buffer, r.ptr - buffer);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString hoursAxisText(double hours)
{
    return plainAxisText(hours) + u'h';
}

QString minutesAxisText(double minutes)
{
    return plainAxisText(minutes) + u'm';
}

} // namespace kovalt::charts
