// SPDX-License-Identifier: MIT
#include "app/kit/charts/BarCharts.h"

#include "app/kit/theme/Paint.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kovalt::charts {
namespace {

// Draws plain and stacked bar charts on the frame that ChartView supplies. The setters replace the
// data and request a repaint; valueRange() feeds the base class's valueScale(), and each
// paintEvent() hands that one scale to plotRect(), paintFrame() and yFor(), so grid, labels and
// bars agree. Bands come back relative to the plot's left edge, so painting adds plot.left() to
// them. A value that is not finite counts as 0 when bars are drawn and so leaves no bar.
double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0;
}

// A bar with rounded ends away from the axis; `gradient` lightens it towards its end (y1).
void paintBar(QPainter& p, double x, double w, double y0, double y1, const QColor& color, bool gradient = false)
{
    const QRectF r(x, std::min(y0, y1), w, std::abs(y1 - y0));
    // Under half a pixel nothing is drawn, so a zero value leaves no sliver on the axis.
    if (r.height() < 0.5)
        return;
    if (!gradient) {
        p.fillPath(roundedPath(r, std::min(4.0, w / 2)), color);
        return;
    }
    // Running from y1 to y0, not from top to bottom, keeps the light tint at the value end of
    // negative bars too.
    QLinearGradient shade(QPointF(x, y1), QPointF(x, y0));
    shade.setColorAt(0, color.lighter(135));
    shade.setColorAt(1, color);
    p.fillPath(roundedPath(r, std::min(4.0, w / 2)), shade);
}

} // namespace

void BarChart::setBars(std::vector<Bar> bars)
{
    m_bars = std::move(bars);
    update();
}

void BarChart::setGradientFill(bool gradient)
{
    m_gradient = gradient;
    update();
}

std::pair<double, double> BarChart::valueRange() const
{
    std::vector<double> values;
    for (const Bar& b : m_bars)
        values.push_back(b.value);
    // No finite value at all gives [0, 0], which niceScale() then widens to 0..1.
    return finiteRange(values);
}

bool BarChart::hasAnnotations() const
{
    return std::any_of(m_bars.begin(), m_bars.end(), [](const Bar& b) { return !b.annotation.isEmpty(); });
}

void BarChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Scale scale = valueScale();
    QRectF plot = plotRect(scale);
    const QFontMetricsF fm(axisFont());
    if (hasAnnotations()) // the tallest bar's text stays inside the widget
        plot.setTop(std::max(plot.top(), fm.height() + 2));
    // One band per bar, so bands[i] and m_bars[i] belong together; a plot without width gives no
    // bands and the loop below does not run.
    const std::vector<Band> bands = bandLayout(int(m_bars.size()), plot.width());
    std::vector<double> centers;
    for (const Band& b : bands)
        centers.push_back(b.center);
    paintFrame(p, plot, scale, centers);
    // With a value domain of 10..20, 0 would lie a whole plot height below the bottom edge;
    // clamped, the bars start at that edge.
    const double zero = std::clamp(yFor(plot, scale, 0), plot.top(), plot.bottom());
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Bar& bar = m_bars[i];
        const double end = std::clamp(yFor(plot, scale, finiteOr0(bar.value)), plot.top(), plot.bottom());
        paintBar(p, plot.left() + bands[i].start, bands[i].width, zero, end, bar.color.value_or(DSColor::indigo()),
                 m_gradient);
        if (bar.annotation.isEmpty())
            continue;
        // For a negative bar this is the axis, not the bar's end, so its text stands above the
        // axis.
        const double top = std::min(zero, end);
        const double textWidth = fm.horizontalAdvance(bar.annotation) + 4;
        p.setFont(axisFont());
        p.setPen(DSColor::gray500());
        p.drawText(QRectF(plot.left() + bands[i].center - textWidth / 2, top - fm.height() - 2, textWidth, fm.height()),
                   Qt::AlignCenter, bar.annotation);
    }
}

void StackedBarChart::setSeries(std::vector<Series> series)
{
    m_series = std::move(series);
    update();
}

int StackedBarChart::categoryCount() const
{
    std::size_t n = 0;
    for (const Series& s : m_series)
        n = std::max(n, s.values.size());
    return int(n);
}

std::pair<double, double> StackedBarChart::valueRange() const
{
    double lo = 0;
    double hi = 0;
    for (int c = 0; c < categoryCount(); ++c) {
        double up = 0;
        double down = 0;
        for (const Series& s : m_series) {
            // A series shorter than the longest one counts as 0 in the categories it lacks.
            const double v = std::size_t(c) < s.values.size() ? finiteOr0(s.values[std::size_t(c)]) : 0;
            (v >= 0 ? up : down) += v;
        }
        // Positive and negative sums are kept apart: 3, -2 and 4 in one category need the range
        // -2..7, not their sum of 5.
        hi = std::max(hi, up);
        lo = std::min(lo, down);
    }
    return {lo, hi};
}

void StackedBarChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Scale scale = valueScale();
    const QRectF plot = plotRect(scale);
    const std::vector<Band> bands = bandLayout(categoryCount(), plot.width());
    std::vector<double> centers;
    for (const Band& b : bands)
        centers.push_back(b.center);
    paintFrame(p, plot, scale, centers);
    for (std::size_t c = 0; c < bands.size(); ++c) {
        double up = 0;
        double down = 0;
        for (const Series& s : m_series) {
            const double v = c < s.values.size() ? finiteOr0(s.values[c]) : 0;
            if (v == 0)
                continue;
            // A reference, so that adding v below advances the right pile: 3, -2 and 4 are drawn
            // as 0..3, 0..-2 and 3..7. The first series therefore lies nearest the axis.
            double& base = v > 0 ? up : down;
            const QRectF r(plot.left() + bands[c].start, std::min(yFor(plot, scale, base), yFor(plot, scale, base + v)),
                           bands[c].width, std::abs(yFor(plot, scale, base + v) - yFor(plot, scale, base)));
            p.fillRect(r, s.color); // inner segments stay square so the stack reads as one bar
            base += v;
        }
    }
}

} // namespace kovalt::charts
