// SPDX-License-Identifier: MIT
#include "app/body/TrendChartCard.h"

#include "app/body/BodySectionShell.h"
#include "app/kit/charts/XYCharts.h"

#include <QVBoxLayout>

namespace kovalt {
namespace {
// Builds a card that holds either a trend chart or an empty state, settled once in the
// constructor. The points first pass through drawablePoints, and the message, values, marks,
// domain and date labels are all derived from that list, not from the input. One of m_chart and
// m_empty is set, the other stays null.
constexpr double kTrendLineWidth = 2.5;
constexpr double kTrendNewestDot = 60; // symbol area of the newest day's dot
} // namespace

TrendChartCard::TrendChartCard(const QString& title, const std::vector<SeriesPoint>& points,
                               const DynamicColor& accent, const QString& unit, QWidget* trailing, int chartHeight,
                               QWidget* parent)
    : TitledCard(title, trailing, parent), m_unit(unit)
{
    const std::vector<SeriesPoint> drawn = drawablePoints(points);
    if (const std::optional<QString> message = trendEmptyMessage(drawn.size())) {
        m_empty = new BodyEmptyState(QStringLiteral("chart.xyaxis.line"), QStringLiteral("暂无趋势数据"), message,
                                     DSColor::indigo, true);
        contentLayout()->addWidget(m_empty);
        return;
    }
    charts::LineChart::Series series;
    series.name = title;
    series.color = accent();
    series.smooth = true;
    series.area = true;
    series.lineWidth = kTrendLineWidth;
    series.areaOpacity = {0.16, 0.0};
    for (const SeriesPoint& p : drawn)
        series.values.push_back(p.value);
    // Points without a dot still get a mark, of size 0, so that each mark keeps the position of
    // its flag.
    for (bool dot : trendDots(drawn))
        series.marks.push_back({dot ? kTrendNewestDot : 0.0, 1.0});
    m_chart = new charts::LineChart;
    m_chart->setObjectName(QStringLiteral("trendChart"));
    m_chart->setFixedHeight(chartHeight);
    m_chart->setTickCount(4);
    // Taken from the drawn points, so a point that was filtered out cannot stretch the scale.
    const TrendDomain domain = trendDomain(drawn);
    m_chart->setValueDomain(std::pair{domain.min, domain.max});
    m_chart->setAxisText(trendAxisLabel);
    m_chart->setGridColor(DSColor::gray100);
    m_chart->setXLabels(trendDateLabels(drawn));
    m_chart->setSeries({series});
    contentLayout()->addWidget(m_chart);
}

} // namespace kovalt
