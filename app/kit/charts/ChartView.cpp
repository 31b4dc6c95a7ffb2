// SPDX-License-Identifier: MIT
#include "app/kit/charts/ChartView.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QPainter>

#include <cmath>

namespace kovalt::charts {

// Holds the axis settings of the charts and turns them into a scale, a plot rectangle and a
// painted frame. The setters store a value and request a repaint. While painting, a subclass takes
// valueScale(), passes it to plotRect(), and gives both to paintFrame() and yFor(). The same scale
// has to go through all of these, because the left margin is measured from the texts of its ticks.
// A value domain, once set, replaces the subclass's valueRange() as the source of the scale.
ChartView::ChartView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    followTheme(this);
}

void ChartView::setAxisText(AxisText text)
{
    // Calling an empty std::function throws, so an empty one puts the plain numbers back.
    m_axisText = text ? std::move(text) : AxisText(plainAxisText);
    update();
}

void ChartView::setXLabels(QStringList labels)
{
    m_xLabels = std::move(labels);
    update();
}

void ChartView::setTickCount(int ticks)
{
    // At least one interval, because the scales divide their span by this number.
    m_ticks = std::max(1, ticks);
    update();
}

void ChartView::setValueDomain(std::optional<std::pair<double, double>> domain)
{
    if (domain && (!std::isfinite(domain->first) || !std::isfinite(domain->second)))
        domain.reset();
    m_domain = domain;
    update();
}

void ChartView::setAxesHidden(bool hidden)
{
    m_axesHidden = hidden;
    update();
}

void ChartView::setGridColor(std::optional<DynamicColor> color)
{
    m_gridColor = std::move(color);
    update();
}

QFont ChartView::axisFont()
{
    return Fonts::figures(ds::fontCaption);
}

Scale ChartView::valueScale() const
{
    if (m_domain)
        return fixedScale(m_domain->first, m_domain->second, m_ticks);
    const auto [lo, hi] = valueRange();
    return niceScale(lo, hi, m_ticks, includesZero());
}

QRectF ChartView::plotRect(const Scale& scale) const
{
    if (m_axesHidden) // room for half a line on every side
        return QRectF(rect()).adjusted(2, 2, -2, -2);
    const QFontMetricsF fm(axisFont());
    double textWidth = 0;
    for (double t : scale.ticks)
        textWidth = std::max(textWidth, fm.horizontalAdvance(m_axisText(t)));
    // Tick texts are centred on their grid lines, so the outermost ones reach half a line beyond
    // the plot. With x labels, the extra 6 is 4 of gap above the label line and 2 below it.
    const double bottom = m_xLabels.isEmpty() ? fm.height() / 2 : fm.height() + 6;
    return QRectF(rect()).adjusted(textWidth + 8, fm.height() / 2, -4, -bottom);
}

double ChartView::halfLabelWidth(const QStringList* labels) const
{
    const QFontMetricsF fm(axisFont());
    double widest = 0;
    for (const QString& l : labels ? *labels : m_xLabels)
        widest = std::max(widest, fm.horizontalAdvance(l));
    return widest / 2;
}

double ChartView::yFor(const QRectF& plot, const Scale& scale, double value) const
{
    // y grows downwards, so min lands on the bottom edge and max on the top. Nothing is clamped
    // here: a value outside the scale gives a y outside the plot.
    return plot.bottom() - scale.fraction(value) * plot.height();
}

void ChartView::paintFrame(QPainter& p, const QRectF& plot, const Scale& scale, const std::vector<double>& centers,
                           const QStringList* labels) const
{
    if (m_axesHidden)
        return;
    const QStringList& xLabels = labels ? *labels : m_xLabels;
    p.save();
    const QFont font = axisFont();
    const QFontMetricsF fm(font);
    p.setFont(font);
    for (double t : scale.ticks) {
        const double y = yFor(plot, scale, t);
        // A grid colour applies to every line, so the zero line loses its darker solid stroke. In
        // the default style the exact test against 0 works because the scale builders form each
        // tick as a whole number times the step.
        if (m_gridColor)
            p.setPen(QPen((*m_gridColor)(), 1));
        else
            p.setPen(QPen(t == 0 ? DSColor::gray300() : DSColor::gray200(), 1, t == 0 ? Qt::SolidLine : Qt::DashLine));
        drawHorizontalLine(p, QPointF(plot.left(), y), plot.width());
        p.setPen(DSColor::gray400());
        p.drawText(QRectF(0, y - fm.height() / 2, plot.left() - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   m_axisText(t));
    }
    if (!xLabels.isEmpty() && !centers.empty()) {
        // Thin the labels out so neighbours never overlap.
        double widest = 0;
        for (const QString& l : xLabels)
            widest = std::max(widest, fm.horizontalAdvance(l));
        // The gap between the first two centres stands for all of them, so the centres must be
        // evenly spaced, as those from bandLayout() are.
        const double spacing = centers.size() > 1 ? (centers[1] - centers[0]) : plot.width();
        // Labels 40 wide at a spacing of 20 need 46 / 20 = 2.3, so every third one is drawn. A
        // spacing of 0 or less falls back to 1 instead of being divided by.
        const int every = spacing > 0 ? std::max(1, int(std::ceil((widest + 6) / spacing))) : 1;
        p.setPen(m_gridColor ? DSColor::gray400() : DSColor::gray500());
        // Stops at the shorter of the two lists, as there may be fewer labels than centres.
        for (std::size_t i = 0; i < centers.size() && i < std::size_t(xLabels.size()); i += std::size_t(every)) {
            const double x = plot.left() + centers[i];
            p.drawText(QRectF(x - widest / 2 - 3, plot.bottom() + 4, widest + 6, fm.height()), Qt::AlignCenter,
                       xLabels[qsizetype(i)]);
        }
    }
    p.restore();
}

} // namespace kovalt::charts
