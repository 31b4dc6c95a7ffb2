// SPDX-License-Identifier: MIT
#include "app/kit/charts/ChartScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kovalt::charts {

// Does the arithmetic behind the charts without painting anything: scales and their ticks, axis
// texts, bar bands, slice angles and smoothed curves. Both scale builders divide their span by the
// wanted number of intervals and let niceNumber() round that up to a step; niceScale() then widens
// its bounds to whole steps, while fixedScale() keeps them and places ticks inside. The functions
// share no state. Here, an x that is zero, negative or not finite gives 1, so a step is never zero
// for such input.
double niceNumber(double x, bool roundUp)
{
    if (!(x > 0) || !std::isfinite(x))
        return 1;
    // Splits x into a power of ten and a factor: 230 is 100 × 2.3, which gives 250 when rounding
    // up and 200 otherwise.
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
    // One bad bound discards both, since the other alone says nothing about the span.
    if (!std::isfinite(low) || !std::isfinite(high))
        low = 0, high = 1;
    if (low > high)
        std::swap(low, high);
    if (includeZero) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    // With zero included, only a range within 1e-12 of zero gets here, and 0..0 becomes 0..1.
    // Without it, 10..10 becomes 5..15.
    if (high - low < 1e-12) {
        // A flat series: one unit above (or around) the value.
        const double pad = std::abs(high) > 0 ? std::abs(high) * 0.5 : 1;
        high += pad;
        if (!includeZero || low < 0)
            low -= pad;
    }
    maxTicks = std::max(1, maxTicks);
    // For 0..87 and 4 intervals, 21.75 rounds up to a step of 25, so the scale becomes 0..100 with
    // five ticks.
    const double step = niceNumber((high - low) / maxTicks, true);
    Scale s;
    s.step = step;
    // The tolerance keeps a bound that is already a multiple of the step where it is: 0.3 / 0.1
    // comes out just under 3, and a bare floor would start the axis at 0.2.
    s.min = std::floor(low / step + 1e-9) * step;
    s.max = std::ceil(high / step - 1e-9) * step;
    for (int i = 0;; ++i) {
        // Computed from the index rather than by repeated adding, so rounding errors do not build
        // up along the axis.
        const double v = s.min + i * step;
        if (v > s.max + step * 1e-6)
            break;
        // Snap away floating dust (0.30000000000000004 → 0.3).
        s.ticks.push_back(std::round(v / step) * step);
    }
    return s;
}

Scale fixedScale(double low, double high, int maxTicks)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        low = 0, high = 1;
    if (low > high)
        std::swap(low, high);
    if (!(high > low)) {
        // 5..5 becomes just over 4.5..5.5. For numbers so large that adding 0.5 changes nothing,
        // nextafter() still moves the bounds apart, which keeps the span above zero.
        low = std::nextafter(low - 0.5, -std::numeric_limits<double>::max());
        high = std::nextafter(high + 0.5, std::numeric_limits<double>::max());
    }
    Scale s;
    s.min = low;
    s.max = high;
    const double span = high - low;
    // Bounds near opposite ends of the double range overflow the subtraction; the scale then keeps
    // its bounds and has no ticks.
    if (!std::isfinite(span))
        return s;
    s.step = niceNumber(span / std::max(1, maxTicks), true);
    // Ticks at whole multiples of the step; a span much smaller than its bounds gives none.
    const double first = std::ceil(low / s.step - 1e-9);
    // For 3..17 and 4 intervals the step is 5 and the first multiple is 1, giving ticks at 5, 10
    // and 15. The count is bounded so that the loop ends even where the step is too small to
    // change v.
    for (int i = 0; i <= std::max(1, maxTicks) + 1; ++i) {
        const double v = (first + i) * s.step;
        if (v > high + s.step * 1e-6)
            break;
        if (v >= low - s.step * 1e-6)
            s.ticks.push_back(v);
    }
    return s;
}

QString plainAxisText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Values within 1e-9 of a whole number print as that number, so 2.9999999999 reads "3". Below
    // 9e15 the rounded value fits a qint64 and is exact as a double.
    if (std::abs(value) < 9e15 && std::abs(value - std::round(value)) < 1e-9)
        return QString::number(qint64(std::llround(value)));
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    QString text = QString::fromLatin1(buffer, r.ptr - buffer);
    // The trimming stops at the decimal point, so zeros of the whole part survive: 100.001 goes
    // from "100.00" to "100." and then to "100".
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

namespace kovalt::charts {

std::vector<Band> bandLayout(int count, double width, double fill)
{
    std::vector<Band> bands;
    // Written as !(width > 0) so that a NaN width is turned away as well.
    if (count <= 0 || !(width > 0))
        return bands;
    const double band = width / count;
    // Four bands across 200 at a fill of 0.6 are 50 wide with bars of 30; the first bar starts at
    // 10 and is centred on 25.
    const double bar = band * std::clamp(fill, 0.05, 1.0);
    for (int i = 0; i < count; ++i) {
        const double center = band * (i + 0.5);
        bands.push_back({center - bar / 2, bar, center});
    }
    return bands;
}

std::vector<Span> sliceSpans(const std::vector<double>& values)
{
    double total = 0;
    for (double v : values) {
        if (std::isfinite(v) && v > 0)
            total += v;
    }
    std::vector<Span> spans;
    double at = 0;
    for (double v : values) {
        const double sweep = (total > 0 && std::isfinite(v) && v > 0) ? 360.0 * v / total : 0.0;
        // Empty spans are added too, so spans[i] always belongs to values[i]: 1, 0 and 3 give
        // sweeps of 90, 0 and 270 starting at 0, 90 and 90.
        spans.push_back({at, sweep});
        at += sweep;
    }
    return spans;
}

std::pair<double, double> finiteRange(const std::vector<double>& values)
{
    bool any = false;
    double lo = 0;
    double hi = 0;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        // The first finite value sets both ends; without the flag the initial 0 would count as
        // data, and 5 and 8 would give 0..8.
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    return {lo, hi};
}

std::vector<CubicSegment> catmullRomSegments(const std::vector<QPointF>& points, double alpha)
{
    std::vector<CubicSegment> segments;
    // This must come before the search below, whose results are dereferenced and would be end
    // iterators for an empty list.
    if (points.size() < 2)
        return segments;
    constexpr double kEpsilon = 1e-12;
    const auto length = [](QPointF a, QPointF b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); };
    // A curve stays inside its control points: held within the data's own heights, it never swings
    // past the lowest or highest point (below a chart's 0 line after a fall to zero).
    const auto [lowest, highest] = std::minmax_element(points.begin(), points.end(),
                                                       [](QPointF a, QPointF b) { return a.y() < b.y(); });
    const auto held = [low = lowest->y(), high = highest->y()](QPointF c) {
        return QPointF(c.x(), std::clamp(c.y(), low, high));
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF p0 = points[i == 0 ? 0 : i - 1];
        const QPointF p1 = points[i];
        const QPointF p2 = points[i + 1];
        // The last pair has no point after it, so p3 repeats p2; that makes l23 zero and leaves c2
        // on p2. The first pair does the same with p0 and c1.
        const QPointF p3 = points[i + 2 < points.size() ? i + 2 : i + 1];
        const double l01 = std::pow(length(p0, p1), alpha);
        const double l12 = std::pow(length(p1, p2), alpha);
        const double l23 = std::pow(length(p2, p3), alpha);
        QPointF c1 = p1;
        QPointF c2 = p2;
        // Skipping a zero length also avoids dividing by n = 0, which repeated points in the data
        // would cause.
        if (l01 > kEpsilon) {
            // With equal spacing, where all three lengths are 1, a and n are both 6 and c1 becomes
            // p1 + (p2 - p0) / 6, the usual Catmull-Rom tangent.
            const double a = 2 * l01 * l01 + 3 * l01 * l12 + l12 * l12;
            const double n = 3 * l01 * (l01 + l12);
            c1 = (p1 * a - p0 * (l12 * l12) + p2 * (l01 * l01)) / n;
        }
        if (l23 > kEpsilon) {
            const double b = 2 * l23 * l23 + 3 * l23 * l12 + l12 * l12;
            const double m = 3 * l23 * (l23 + l12);
            c2 = (p2 * b + p1 * (l23 * l23) - p3 * (l12 * l12)) / m;
        }
        segments.push_back({held(c1), held(c2), p2});
    }
    return segments;
}

} // namespace kovalt::charts
