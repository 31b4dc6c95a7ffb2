// SPDX-License-Identifier: MIT
#include "app/kit/charts/RadialCharts.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kovalt::charts {
namespace {

// Paints donut, ring and sparkline widgets that fit themselves into their own rectangle instead of
// using the axes of ChartView. Donuts and rings are arcs stroked with a wide pen, so their
// rectangles describe the middle of the stroke and lie half a stroke inside the square found here;
// centerTexts() then writes into the hole. A sparkline first turns its values into pixel positions
// with pointPositions(), and both of its forms draw from those points.
QRectF squareIn(const QRectF& r, double inset)
{
    const double side = std::min(r.width(), r.height()) - 2 * inset;
    return QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
}

// Qt angles run counter-clockwise from 3 o'clock in 1/16 degree; ours clockwise from 12.
int qtAngle(double degreesFromTop)
{
    // 0 at the top becomes 1440, 90 becomes 0 and 180 becomes -1440. This converts a position
    // only; clockwise sweeps are negated where the arcs are drawn.
    return int(std::lround((90.0 - degreesFromTop) * 16));
}

void centerTexts(QPainter& p, const QRectF& hole, const QString& value, const QString& caption, int valuePx)
{
    if (value.isEmpty() && caption.isEmpty())
        return;
    const QFont big = Fonts::figures(valuePx, QFont::Bold);
    const QFont small = Fonts::ui(ds::fontCaption);
    // A missing text takes no height, so the other one is centred on its own.
    const double hBig = value.isEmpty() ? 0 : QFontMetricsF(big).height();
    const double hSmall = caption.isEmpty() ? 0 : QFontMetricsF(small).height();
    double y = hole.center().y() - (hBig + hSmall) / 2;
    if (!value.isEmpty()) {
        p.setFont(big);
        p.setPen(DSColor::gray900());
        p.drawText(QRectF(hole.left(), y, hole.width(), hBig), Qt::AlignCenter,
                   QFontMetricsF(big).elidedText(value, Qt::ElideRight, hole.width()));
        y += hBig;
    }
    if (!caption.isEmpty()) {
        p.setFont(small);
        p.setPen(DSColor::gray500());
        p.drawText(QRectF(hole.left(), y, hole.width(), hSmall), Qt::AlignCenter,
                   QFontMetricsF(small).elidedText(caption, Qt::ElideRight, hole.width()));
    }
}

} // namespace

DonutChart::DonutChart(QWidget* parent)
    : QWidget(parent)
{
    followTheme(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DonutChart::setSlices(std::vector<Slice> slices)
{
    m_slices = std::move(slices);
    update();
}

void DonutChart::setCenterText(const QString& value, const QString& caption)
{
    m_value = value;
    m_caption = caption;
    update();
}

void DonutChart::setHoleRatio(std::optional<double> ratio)
{
    // A ratio of 0 gives a full disc; at 1 thickness() still leaves a ring one pixel wide.
    if (ratio)
        ratio = std::clamp(*ratio, 0.0, 1.0);
    m_holeRatio = ratio;
    update();
}

double DonutChart::thickness() const
{
    const double side = squareIn(rect(), 2).width();
    // A square of 200 with a hole ratio of 0.6 gives a band of 100 × 0.4 = 40.
    if (m_holeRatio)
        return std::max(1.0, side / 2 * (1 - *m_holeRatio));
    // Without a ratio the band is 16% of the side; the floor of 8 takes over below a side of 50.
    return std::max(8.0, side * 0.16);
}

std::vector<Span> DonutChart::spans() const
{
    std::vector<double> values;
    for (const Slice& s : m_slices)
        values.push_back(s.value);
    // Gives one span per slice, including empty ones, which lets paintEvent() look up the colour
    // by the same index.
    return sliceSpans(values);
}

void DonutChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = squareIn(rect(), 2);
    const double band = thickness();
    // A pen paints half its width on either side of the path, so moving in by half the band puts
    // the outer edge on the box.
    const QRectF ring = box.adjusted(band / 2, band / 2, -band / 2, -band / 2);
    p.setBrush(Qt::NoBrush);
    // This grey track goes under the slices and is all that shows of the ring when no slice has a
    // positive value.
    p.setPen(QPen(DSColor::gray100(), band));
    p.drawEllipse(ring);
    const std::vector<Span> s = spans();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].sweep <= 0)
            continue;
        // A hairline gap between slices in the card colour keeps neighbours apart.
        p.setPen(QPen(m_slices[i].color, band, Qt::SolidLine, Qt::FlatCap));
        // Positive spans run counter-clockwise in Qt, hence the minus: a quarter slice is -1440.
        p.drawArc(ring, qtAngle(s[i].start), -int(std::lround(s[i].sweep * 16)));
        // A slice that fills the circle has no neighbour, so no gap is cut into it.
        if (s[i].sweep < 360) {
            p.setPen(QPen(SystemColor::controlBackground(), 1.5));
            // With y growing downwards, cos and sin run clockwise from 3 o'clock; taking off 90
            // moves the start to 12. A start of 0 thus points straight up.
            const double a = (s[i].start - 90) * std::numbers::pi / 180;
            const QPointF c = ring.center();
            // r0 and r1 are the inner and outer edge of the band, so the gap crosses it
            // completely.
            const double r0 = ring.width() / 2 - band / 2;
            const double r1 = ring.width() / 2 + band / 2;
            p.drawLine(c + QPointF(std::cos(a) * r0, std::sin(a) * r0), c + QPointF(std::cos(a) * r1, std::sin(a) * r1));
        }
    }
    // The ring's width less one band is the diameter of the hole; the texts get 80% of it and are
    // cut with an ellipsis beyond that.
    const double holeSide = (ring.width() - band) * 0.8;
    // The figure's size follows the hole: a text box of 100 gives 20 pixels, held between 12 and
    // 28.
    centerTexts(p, QRectF(ring.center().x() - holeSide / 2, ring.center().y() - holeSide / 2, holeSide, holeSide), m_value,
                m_caption, std::clamp(int(holeSide / 5), 12, 28));
}

RingChart::RingChart(QWidget* parent)
    : QWidget(parent)
{
    followTheme(this);
}

void RingChart::setRings(std::vector<Ring> rings)
{
    m_rings = std::move(rings);
    update();
}

void RingChart::setCenterText(const QString& text)
{
    m_center = text;
    update();
}

double RingChart::sweepFor(double progress)
{
    // NaN and infinity both count as no progress, so an infinite value does not show as a full
    // ring.
    if (!std::isfinite(progress) || progress <= 0)
        return 0;
    // Two laps are the limit: 1.25 gives 450 degrees, and anything above 2 gives 720.
    return std::min(progress, 2.0) * 360.0;
}

void RingChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box = squareIn(rect(), 2);
    const double thickness = std::max(6.0, box.width() * 0.1);
    const double gap = thickness * 0.25;
    // As in the donut, the box now follows the middle of the outermost stroke.
    box.adjust(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2);
    for (const Ring& ring : m_rings) {
        // Once the box is no wider than the stroke there is no hole left inside it, so this ring
        // and the ones after it are left out.
        if (box.width() <= thickness)
            break;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(ring.color, 0.18), thickness));
        p.drawEllipse(box);
        const double sweep = sweepFor(ring.progress);
        if (sweep > 0) {
            p.setPen(QPen(ring.color, thickness, Qt::SolidLine, Qt::RoundCap));
            // The first lap stops at a full circle; what goes beyond is drawn over it in a darker
            // tone, so 1.25 shows a full ring with a dark quarter on top.
            p.drawArc(box, qtAngle(0), -int(std::lround(std::min(sweep, 360.0) * 16)));
            if (sweep > 360) {
                p.setPen(QPen(ring.color.darker(130), thickness, Qt::SolidLine, Qt::RoundCap));
                p.drawArc(box, qtAngle(0), -int(std::lround((sweep - 360) * 16)));
            }
        }
        // Moving in by the thickness plus the gap on each side leaves exactly the gap between the
        // edges of neighbouring strokes.
        box.adjust(thickness + gap, thickness + gap, -thickness - gap, -thickness - gap);
    }
    // The box has moved one ring further in than the innermost ring: step back to its inner edge.
    const double back = thickness / 2 + gap;
    // With a thickness of 20 the gap is 5 and the box has moved in by 25; going back 15 leaves it
    // 10 inside the middle of the last stroke, which is half a stroke.
    const QRectF hole = box.adjusted(-back, -back, back, back);
    centerTexts(p, hole, m_center, QString(), std::clamp(int(hole.height() / 3), 11, 22));
}

Sparkline::Sparkline(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

void Sparkline::setValues(std::vector<double> values, const DynamicColor& color)
{
    // A page hands each of its sparklines their values again at every change of any one of them:
    // a line given what it shows already is not painted again.
    if (values == m_values && color.light() == m_color.light() && color.dark() == m_color.dark())
        return;
    // A list that holds NaN is not equal even to a copy of itself, so it gets past the comparison
    // and repaints at every call.
    m_values = std::move(values);
    m_color = color;
    update();
}

void Sparkline::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

void Sparkline::setForm(Form form)
{
    m_form = form;
    update();
}

std::vector<QPointF> Sparkline::pointPositions() const
{
    // The smooth form keeps room for the curve's swing and its line.
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    std::vector<QPointF> points;
    const auto [lo, hi] = finiteRange(m_values);
    const double span = hi - lo;
    // Also true when no value is finite, or when the span overflows; the points then sit at
    // mid-height instead of being divided by an unusable span.
    const bool flat = !(span > 1e-12) || !std::isfinite(span);
    const std::size_t n = m_values.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The point is dropped but x still counts its index, so time gaps keep their width: of 1,
        // NaN, 3 and 5 the three points lie at 0, 2/3 and 1 of the width.
        if (!std::isfinite(m_values[i]))
            continue;
        // A single value is centred, which also avoids dividing by n - 1 = 0.
        const double x = n == 1 ? r.center().x() : r.left() + r.width() * double(i) / double(n - 1);
        const double y = flat ? r.center().y() : r.bottom() - (m_values[i] - lo) / span * r.height();
        points.push_back({x, y});
    }
    return points;
}

void Sparkline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    const std::vector<QPointF> points = pointPositions();
    // This comes before the check for an empty list because the smooth form draws a placeholder
    // line when it has too few points.
    if (m_form == Form::Smooth) {
        paintSmooth(p, points, r);
        return;
    }
    if (points.empty())
        return;
    const QColor color = m_color();
    QPainterPath line(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    if (m_filled && points.size() > 1) {
        // A copy, so that closing the area down to the bottom does not add its sides to the line
        // stroked afterwards.
        QPainterPath area = line;
        area.lineTo(points.back().x(), r.bottom());
        area.lineTo(points.front().x(), r.bottom());
        area.closeSubpath();
        p.fillPath(area, withAlpha(color, 0.15));
    }
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);
    // The dot marks the last finite value; without turning the pen off it would get an outline and
    // grow beyond its radius.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(points.back(), 2.5, 2.5);
}

void Sparkline::paintSmooth(QPainter& p, const std::vector<QPointF>& points, const QRectF& r) const
{
    const QColor color = m_color();
    constexpr double kLine = 1.5;
    // One point or none makes no curve, so a faint level line across the whole widget stands in
    // for it.
    if (points.size() < 2) {
        p.fillRect(QRectF(0, (height() - kLine) / 2, width(), kLine), withAlpha(color, 0.25));
        return;
    }
    // The path has to begin at the first point, since each cubic segment carries only its control
    // points and its end.
    QPainterPath line(points.front());
    for (const CubicSegment& piece : catmullRomSegments(points))
        line.cubicTo(piece.c1, piece.c2, piece.end);
    p.setClipRect(rect());
    if (m_filled) {
        QPainterPath area = line;
        // Unlike the straight form, the fill runs to the widget's bottom edge and not to the inset
        // rectangle; the gradient ends at the same height, so it is almost clear there.
        area.lineTo(points.back().x(), height());
        area.lineTo(points.front().x(), height());
        area.closeSubpath();
        QLinearGradient fade(0, r.top(), 0, height());
        fade.setColorAt(0, withAlpha(color, 0.25));
        fade.setColorAt(1, withAlpha(color, 0.02));
        p.fillPath(area, fade);
    }
    p.setPen(QPen(color, kLine, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    p.drawPath(line);
}

} // namespace kovalt::charts
