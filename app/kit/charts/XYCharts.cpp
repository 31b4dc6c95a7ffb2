// SPDX-License-Identifier: MIT
#include "app/kit/charts/XYCharts.h"

#include "app/kit/Paint.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace kovalt::charts {

void LineChart::setSeries(std::vector<Series> series)
{
    m_series = std::move(series);
    update();
}

void LineChart::setIncludeZero(bool include)
{
    m_includeZero = include;
    update();
}

std::pair<double, double> LineChart::valueRange() const
{
    std::vector<double> all;
    for (const Series& s : m_series)
        all.insert(all.end(), s.values.begin(), s.values.end());
    return finiteRange(all);
}

void LineChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Scale scale = valueScale();
    QRectF plot = plotRect(scale);
    plot.setRight(std::min(plot.right(), width() - halfLabelWidth()));
    std::size_t n = 0;
    for (const Series& s : m_series)
        n = std::max(n, s.values.size());
    std::vector<double> xs;
    for (std::size_t i = 0; i < n; ++i)
        xs.push_back(n == 1 ? plot.width() / 2 : plot.width() * double(i) / double(n - 1));
    paintFrame(p, plot, scale, xs);
    const double base = yFor(plot, scale, std::clamp(0.0, scale.min, scale.max));
    for (const Series& s : m_series) {
        // One path per run of finite values.
        std::vector<std::vector<QPointF>> runs(1);
        for (std::size_t i = 0; i < s.values.size(); ++i) {
            if (!std::isfinite(s.values[i])) {
                if (!runs.back().empty())
                    runs.emplace_back();
                continue;
            }
            runs.back().push_back({plot.left() + xs[i], yFor(plot, scale, s.values[i])});
        }
        for (const auto& run : runs) {
            if (run.empty())
                continue;
            QPainterPath line(run.front());
            for (std::size_t i = 1; i < run.size(); ++i)
                line.lineTo(run[i]);
            if (s.area && run.size() > 1) {
                QPainterPath area = line;
                area.lineTo(run.back().x(), base);
                area.lineTo(run.front().x(), base);
                area.closeSubpath();
                QLinearGradient fill(0, plot.top(), 0, plot.bottom());
                fill.setColorAt(0, withAlpha(s.color, 0.28));
                fill.setColorAt(1, withAlpha(s.color, 0.04));
                p.fillPath(area, fill);
            }
            p.setPen(QPen(s.color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(line);
            if (run.size() == 1) {
                p.setPen(Qt::NoPen);
                p.setBrush(s.color);
                p.drawEllipse(run.front(), 3, 3);
            }
        }
    }
}

void ScatterChart::setPoints(std::vector<Point> points)
{
    m_points = std::move(points);
    update();
}

void ScatterChart::setXAxisText(AxisText text)
{
    m_xText = text ? std::move(text) : AxisText(plainAxisText);
    update();
}

void ScatterChart::setPointArea(double area)
{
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
    plot.setBottom(height() - fm.height() - 6);
    for (double t : xs.ticks)
        labels << m_xText(t);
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
