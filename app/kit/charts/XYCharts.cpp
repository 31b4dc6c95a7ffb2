// SPDX-License-Identifier: MIT
#include "app/kit/charts/XYCharts.h"

#include "app/kit/text/ViewModifiers.h"
#include "app/kit/theme/Paint.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>
#include <numbers>

namespace kovalt::charts {

// Draws line and scatter charts on top of ChartView, which supplies the value scale, the plot
// rectangle and the frame. The setters store their input and ask for a repaint, and positions are
// worked out afresh on each use. valueRange() reports the extent of the data, and painting then
// turns the scale and plot rectangle into pixel places. In the line chart, pointPositions() and
// the painting share linePlot() and xsOf(), so both use the same horizontal layout. Values that
// are not finite are never drawn as points.
void LineChart::setSeries(std::vector<Series> series)
{
    m_series = std::move(series);
    // The day labels derive from the series' own days, so they are rebuilt once the new series are
    // in place. Without the day axis the existing labels stay as they are.
    if (m_dayAxis)
        setXLabels(dayLabels(axisDays()));
    update();
}

void LineChart::setIncludeZero(bool include)
{
    m_includeZero = include;
    update();
}

void LineChart::setDayAxis(bool dayAxis)
{
    // The flag has to be set first: axisDays() returns nothing while it is off. Switching the axis
    // off also clears the labels, whoever set them.
    m_dayAxis = dayAxis;
    setXLabels(dayAxis ? dayLabels(axisDays()) : QStringList());
    update();
}

std::vector<QDate> LineChart::axisDays() const
{
    // An invalid QDate stands for "none found yet", so the first valid day fills both ends. The
    // days of a series need not be sorted.
    QDate first;
    QDate last;
    for (const Series& s : m_series) {
        for (const QDate& day : s.days) {
            if (!day.isValid())
                continue;
            if (!first.isValid() || day < first)
                first = day;
            if (!last.isValid() || day > last)
                last = day;
        }
    }
    std::vector<QDate> days;
    if (!m_dayAxis || !first.isValid())
        return days;
    // Days without a value are included, so gaps in the data keep their width: values on the 1st
    // and the 4th give four columns.
    for (QDate d = first; d <= last; d = d.addDays(1))
        days.push_back(d);
    return days;
}

QStringList LineChart::dayLabels(const std::vector<QDate>& days)
{
    QStringList labels;
    // Chinese names whatever the system's language, as every date the application shows.
    for (const QDate& day : days)
        labels << DSFormat::weekday(day);
    return labels;
}

std::pair<double, double> LineChart::valueRange() const
{
    std::vector<double> all;
    for (const Series& s : m_series)
        all.insert(all.end(), s.values.begin(), s.values.end());
    // All series are pooled into one range, because they are drawn against the same value axis.
    return finiteRange(all);
}

QRectF LineChart::linePlot(const Scale& scale) const
{
    QRectF plot = plotRect(scale);
    // Day labels sit inside their columns; index labels are centred on the end points.
    if (!m_dayAxis && !axesHidden())
        plot.setRight(std::min(plot.right(), width() - halfLabelWidth()));
    return plot;
}

std::vector<double> LineChart::xsOf(const Series& s, const QRectF& plot) const
{
    // The result has one entry per value, which lets callers index it alongside `s.values`. A
    // value that cannot be placed gets NaN rather than being dropped.
    std::vector<double> xs;
    if (m_dayAxis) {
        const std::vector<QDate> days = axisDays();
        const double column = days.empty() ? plot.width() : plot.width() / double(days.size());
        for (std::size_t i = 0; i < s.values.size(); ++i) {
            const bool placed = i < s.days.size() && s.days[i].isValid() && !days.empty();
            // The half puts the point in the middle of its column: with 7 days over 700 px a
            // column is 100 px wide, and the third day lands at (2 + 0.5) * 100 = 250.
            xs.push_back(placed ? (double(days.front().daysTo(s.days[i])) + 0.5) * column
                                : std::numeric_limits<double>::quiet_NaN());
        }
        return xs;
    }
    // The longest series sets the spacing for all, so equal indexes line up and a shorter series
    // ends early. With 4 values over 300 px the places are 0, 100, 200 and 300.
    std::size_t n = 0;
    for (const Series& each : m_series)
        n = std::max(n, each.values.size());
    // A single value is centred; the general formula would divide 0 by 0.
    for (std::size_t i = 0; i < s.values.size(); ++i)
        xs.push_back(n == 1 ? plot.width() / 2 : plot.width() * double(i) / double(n - 1));
    return xs;
}

std::vector<QPointF> LineChart::pointPositions(std::size_t series) const
{
    // Gaps are skipped, so an index into the result need not match an index into the values. An
    // unknown series gives an empty result.
    std::vector<QPointF> points;
    if (series >= m_series.size())
        return points;
    const Scale scale = valueScale();
    const QRectF plot = linePlot(scale);
    const Series& s = m_series[series];
    const std::vector<double> xs = xsOf(s, plot);
    for (std::size_t i = 0; i < s.values.size(); ++i) {
        if (std::isfinite(s.values[i]) && std::isfinite(xs[i]))
            points.emplace_back(plot.left() + xs[i], yFor(plot, scale, s.values[i]));
    }
    return points;
}

void LineChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Scale scale = valueScale();
    const QRectF plot = linePlot(scale);
    std::vector<double> centers;
    if (m_dayAxis) {
        const std::size_t n = axisDays().size();
        const double column = n ? plot.width() / double(n) : plot.width();
        p.setPen(QPen(DSColor::gray300(), 0.3));
        // n columns need n + 1 lines; the extra test on n keeps an empty axis from drawing one.
        for (std::size_t i = 0; i <= n && n; ++i)
            p.drawLine(QPointF(plot.left() + double(i) * column, plot.top()),
                       QPointF(plot.left() + double(i) * column, plot.bottom()));
        for (std::size_t i = 0; i < n; ++i)
            centers.push_back((double(i) + 0.5) * column);
    } else {
        std::size_t n = 0;
        for (const Series& s : m_series)
            n = std::max(n, s.values.size());
        for (std::size_t i = 0; i < n; ++i)
            centers.push_back(n == 1 ? plot.width() / 2 : plot.width() * double(i) / double(n - 1));
    }
    paintFrame(p, plot, scale, centers);
    if (hasValueDomain()) // a curve may swing past a fixed range: cut it at the range's edges
        p.setClipRect(plot.adjusted(-plot.width(), 0, plot.width(), 0));
    for (const Series& s : m_series)
        paintSeries(p, s, plot, scale);
}

void LineChart::paintSeries(QPainter& p, const Series& s, const QRectF& plot, const Scale& scale) const
{
    const std::vector<double> xs = xsOf(s, plot);
    // Areas are filled down to zero, or to the nearest end of the scale when zero is outside it: a
    // scale of 50 to 80 gives a base at 50, one of -20 to -5 a base at -5.
    const double base = yFor(plot, scale, std::clamp(0.0, scale.min, scale.max));
    // One path per run of finite values.
    std::vector<std::vector<QPointF>> runs(1);
    for (std::size_t i = 0; i < s.values.size(); ++i) {
        if (!std::isfinite(s.values[i]) || !std::isfinite(xs[i])) {
            // A new run starts only after a non-empty one, so neighbouring gaps do not pile up
            // empty runs: 1, NaN, NaN, 4 gives {1} and {4}. A gap at the end still leaves one
            // empty run, which the drawing loop skips.
            if (!runs.back().empty())
                runs.emplace_back();
            continue;
        }
        // Far outside a fixed range the point is only a direction: keep it within reach of the
        // rasteriser, which works in fixed point.
        const double reach = 100 * std::max(plot.height(), 1.0);
        const double y = std::clamp(yFor(plot, scale, s.values[i]), plot.top() - reach, plot.bottom() + reach);
        runs.back().push_back({plot.left() + xs[i], y});
    }
    for (const auto& run : runs) {
        if (run.empty())
            continue;
        QPainterPath line(run.front());
        if (s.smooth) {
            for (const CubicSegment& piece : catmullRomSegments(run))
                line.cubicTo(piece.c1, piece.c2, piece.end);
        } else {
            for (std::size_t i = 1; i < run.size(); ++i)
                line.lineTo(run[i]);
        }
        if (s.area && run.size() > 1) {
            QPainterPath area = line;
            area.lineTo(run.back().x(), base);
            area.lineTo(run.front().x(), base);
            area.closeSubpath();
            // The gradient spans the plot and not the run, so equal heights have equal opacity in
            // every run.
            QLinearGradient fill(0, plot.top(), 0, plot.bottom());
            fill.setColorAt(0, withAlpha(s.color, s.areaOpacity.first));
            fill.setColorAt(1, withAlpha(s.color, s.areaOpacity.second));
            p.fillPath(area, fill);
        }
        p.setPen(QPen(s.color, s.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The dot drawn for an earlier single-point run leaves a brush set, and drawPath() would
        // fill this line with it.
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
        // A run of one point has no line to show, so it gets a dot of its own unless the series
        // brings marks.
        if (run.size() == 1 && s.marks.empty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(s.color);
            p.drawEllipse(run.front(), 3, 3);
        }
    }
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < s.values.size() && i < s.marks.size(); ++i) {
        const PointMark& mark = s.marks[i];
        if (mark.size <= 0 || !std::isfinite(s.values[i]) || !std::isfinite(xs[i]))
            continue;
        const double y = yFor(plot, scale, s.values[i]);
        if (y < plot.top() || y > plot.bottom())
            continue; // outside a fixed range
        // `size` is an area, so its root is the dot's width: 36 gives 6 px across and a radius of
        // 3.
        const double radius = std::sqrt(mark.size) / 2;
        p.setBrush(withAlpha(s.color, mark.opacity));
        p.drawEllipse(QPointF(plot.left() + xs[i], y), radius, radius);
    }
}

void ScatterChart::setPoints(std::vector<Point> points)
{
    m_points = std::move(points);
    update();
}

void ScatterChart::setXAxisText(AxisText text)
{
    // An empty function is replaced by the plain text, so paintEvent() can call m_xText for each
    // tick without a check.
    m_xText = text ? std::move(text) : AxisText(plainAxisText);
    update();
}

void ScatterChart::setPointArea(double area)
{
    // Solves area = π r² for r: 50 gives about 3.99, close to the initial 4. A negative area
    // counts as 0.
    m_radius = std::sqrt(std::max(0.0, area) / std::numbers::pi);
    update();
}

std::pair<double, double> ScatterChart::valueRange() const
{
    std::vector<double> ys;
    for (const Point& pt : m_points)
        ys.push_back(pt.y);
    return finiteRange(ys);
}

Scale ScatterChart::xScale() const
{
    std::vector<double> xs;
    for (const Point& pt : m_points)
        xs.push_back(pt.x);
    const auto [lo, hi] = finiteRange(xs);
    return niceScale(lo, hi, 4, true);
}

void ScatterChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Scale ys = valueScale();
    const Scale xs = xScale();
    // The x axis has its own ticks and texts instead of categories.
    QStringList labels;
    std::vector<double> centers;
    QRectF plot = plotRect(ys);
    const QFontMetricsF fm(axisFont());
    // Leaves one line of tick text plus 6 px under the plot: a 200 px high widget with a 14 px
    // font gets its bottom at 180.
    plot.setBottom(height() - fm.height() - 6);
    for (double t : xs.ticks)
        labels << m_xText(t);
    // The order matters here: the labels must exist before the right edge can make room for them,
    // and the centres below need the final plot width.
    plot.setRight(std::min(plot.right(), width() - halfLabelWidth(&labels)));
    for (double t : xs.ticks)
        centers.push_back(xs.fraction(t) * plot.width());
    paintFrame(p, plot, ys, centers, &labels);
    for (const Point& pt : m_points) {
        if (!std::isfinite(pt.x) || !std::isfinite(pt.y))
            continue;
        const QPointF at(plot.left() + xs.fraction(pt.x) * plot.width(), yFor(plot, ys, pt.y));
        const QColor color = pt.color.value_or(DSColor::indigo());
        p.setPen(QPen(color, 1));
        p.setBrush(withAlpha(color, 0.55));
        p.drawEllipse(at, m_radius, m_radius);
    }
}

} // namespace kovalt::charts
