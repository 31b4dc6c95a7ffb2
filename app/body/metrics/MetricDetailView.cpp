// SPDX-License-Identifier: MIT
#include "app/body/metrics/MetricDetailView.h"

#include "app/body/BodyComponentsModel.h"
#include "app/body/BodySectionShell.h"
#include "app/body/metrics/BodyMetricsComponents.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/charts/BarCharts.h"
#include "app/kit/charts/XYCharts.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Shows one metric's trend in a sheet: a chart with a row of statistics, or an empty state.
// Showing the sheet loads the model and the range pill changes its period; the model's changed
// signal then runs sync(). sync() refreshes state, titles and pill each time, but calls
// rebuildTrend() only when the points differ from those in m_built. m_trend owns the place in the
// card, and m_chart or m_empty is a typed view of that same widget.
constexpr int kDetailChartHeight = 200;
constexpr int kDetailTicks = 4;
constexpr double kDetailLineWidth = 2.5;
constexpr double kDetailNewestDot = 60; // symbol area of the newest day's dot
constexpr int kDetailCloseSide = 30;
constexpr int kDetailCloseSymbol = 12;

// Returns a reference, possibly to the caller's own metric colour, so that colour must outlive the
// use of the result.
const DynamicColor& detailStatColor(StatAccent accent, const DynamicColor& metric)
{
    switch (accent) {
    case StatAccent::Metric: return metric;
    case StatAccent::Success: return DSColor::success;
    case StatAccent::Gray: return DSColor::gray500;
    }
    // Reached only by a value outside the enumerators; with no default case above, the compiler
    // can warn when a new accent is left out.
    return metric;
}

} // namespace

MetricDetailView::MetricDetailView(BodyStore& store, const BodyMetric& initialMetric, const BodyScreenContext& context,
                                   QWidget* parent)
    : QDialog(parent), m_model(store, initialMetric, context)
{
    setObjectName(QStringLiteral("metricDetailView"));
    setWindowTitle(m_model.type().displayName);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    fillWithWindowBackground(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    m_shell = new BodySectionShell([this] { m_model.load(); });
    root->addWidget(m_shell);
    m_header = new PageHeader(m_model.type().displayName,
                              PageHeaderOptions{detailSubtitle(m_model.type(), m_model.range()), {}, {}, {}, nullptr});
    m_shell->addContent(m_header);
    // Escape alone was no way out for a pointer: the sheet has its close button, as the editors do.
    DSButton* close = DSButton::icon(QStringLiteral("xmark"), kDetailCloseSide, this);
    close->setSymbolSize(kDetailCloseSymbol);
    close->setObjectName(QStringLiteral("closeButton"));
    SheetKeyboard::setAction(close, SheetKeyboard::Action::Close);
    close->setAccessibleName(QStringLiteral("关闭"));
    close->resize(close->sizeHint()); // outside any layout: a child starts 100 wide
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    // resizeEvent() uses m_close without a null check, so it has to be set before the sheet is
    // first shown.
    m_close = close;

    std::vector<SegmentedPill::Option> options;
    for (const RangeOption range : kRangeOptions)
        options.push_back({rawValue(range), rawValue(range)});
    m_pill = new SegmentedPill(std::move(options), rawValue(m_model.range()));
    m_pill->setObjectName(QStringLiteral("metricRangePill"));
    connect(m_pill, &SegmentedPill::selectionChanged, this, [this](const QVariant& value) {
        // Turns the option's value back into a range; text that matches no range is ignored and
        // the period stays.
        if (const std::optional<RangeOption> range = rangeOption(value.toString()))
            m_model.setRange(*range);
    });
    auto* pillRow = new QWidget;
    auto* pillLayout = new QHBoxLayout(pillRow);
    pillLayout->setContentsMargins(0, 0, 0, 0);
    pillLayout->addWidget(m_pill);
    pillLayout->addStretch(1);
    m_shell->addContent(pillRow);

    m_card = new TitledCard(detailCardTitle(m_model.type(), m_model.range()));
    m_card->setObjectName(QStringLiteral("metricTrendCard"));
    m_shell->addContent(m_card);

    connect(&m_model, &MetricDetailModel::changed, this, &MetricDetailView::sync);
    // Builds the first content from the model as it stands, before showEvent() starts a load.
    sync();
}

charts::LineChart* MetricDetailView::lineChart() const
{
    // Null when bars are shown and also when there is no chart, as the cast passes null through.
    return qobject_cast<charts::LineChart*>(m_chart);
}

charts::BarChart* MetricDetailView::barChart() const
{
    return qobject_cast<charts::BarChart*>(m_chart);
}

void MetricDetailView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show by the window system, such as restoring a minimized window, does not load again.
    if (!event->spontaneous())
        m_model.load();
}

void MetricDetailView::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The button is in no layout, so each resize has to place it again, measured from the right
    // edge.
    m_close->move(width() - m_close->width() - ds::spacingLarge, ds::spacingLarge);
    // The button and the shell are siblings; raising it keeps the shell from covering it.
    m_close->raise();
}

void MetricDetailView::sync()
{
    m_shell->setState(m_model.isBusy(), m_model.errorText());
    // The header may have no subtitle label, hence the check.
    if (KitLabel* subtitle = m_header->subtitleLabel())
        subtitle->setText(detailSubtitle(m_model.type(), m_model.range()));
    m_card->titleLabel()->setText(detailCardTitle(m_model.type(), m_model.range()));
    // Sets the pill from the model, so it also follows a range that was not chosen by a click.
    m_pill->setSelection(rawValue(m_model.range()));
    // An unset m_built differs even from an empty list, so the empty state is built on the first
    // call. A new range with equal points changes the titles above and keeps the chart.
    if (m_built == m_model.points())
        return;
    m_built = m_model.points();
    rebuildTrend();
}

void MetricDetailView::rebuildTrend()
{
    // This frees the chart or the empty state, whichever is shown, so m_chart and m_empty are only
    // cleared and must not be deleted too. On the first build it is null and the delete does
    // nothing.
    delete m_trend;
    m_trend = nullptr;
    m_chart = nullptr;
    m_empty = nullptr;
    // The statistics live in the shell, not in the card, so they are removed separately.
    if (m_stats) {
        m_stats->hide();
        m_stats->deleteLater();
        m_stats = nullptr;
    }
    const MetricType& type = m_model.type();
    const std::vector<SeriesPoint>& points = m_model.points();
    // Leaves m_chart and m_stats null, which is how callers see that there is no trend.
    if (!m_model.hasTrend()) {
        m_empty = new BodyEmptyState(type.systemImage, QStringLiteral("暂无趋势数据"), QStringLiteral("还没有足够的记录"),
                                     DSColor::indigo, true);
        m_trend = m_empty;
        m_card->contentLayout()->addWidget(m_trend);
        return;
    }

    const DynamicColor color = metricColor(type);
    // Decides from the metric and its points between bars and a line, and gives the value range
    // used for either.
    const DetailChart kind = detailChart(type, points);
    if (kind.bars) {
        auto* bars = new charts::BarChart;
        std::vector<charts::BarChart::Bar> values;
        for (const SeriesPoint& p : points)
            values.push_back({p.value, color(), QString()});
        bars->setBars(std::move(values));
        m_chart = bars;
    } else {
        charts::LineChart::Series series;
        series.name = type.displayName;
        series.color = color();
        series.smooth = true;
        series.area = true;
        series.lineWidth = kDetailLineWidth;
        for (const SeriesPoint& p : points)
            series.values.push_back(p.value);
        // Marks follow the order of the values. Dots of false, false, true give sizes 0, 0 and 60,
        // so only the last point shows one.
        for (const bool dot : trendDots(points))
            series.marks.push_back({dot ? kDetailNewestDot : 0.0, 1.0});
        auto* line = new charts::LineChart;
        line->setSeries({series});
        m_chart = line;
    }
    // From here on both kinds of chart are set up alike through their common base.
    m_chart->setObjectName(QStringLiteral("metricDetailChart"));
    m_chart->setFixedHeight(kDetailChartHeight);
    m_chart->setTickCount(kDetailTicks);
    m_chart->setValueDomain(std::pair{kind.min, kind.max});
    m_chart->setAxisText(trendAxisLabel);
    m_chart->setGridColor(DSColor::gray100);
    m_chart->setXLabels(trendDateLabels(points));
    m_trend = m_chart;
    m_card->contentLayout()->addWidget(m_trend);

    std::vector<BodyStatRow::Item> items;
    // The model part supplies finished texts; only the accent is turned into a colour here, with
    // the metric's own colour as one of the choices.
    for (const DetailStat& stat : detailStats(type, points)) {
        BodyStatRow::Item item;
        item.label = stat.label;
        item.value = stat.value;
        item.detail = stat.detail;
        item.accent = detailStatColor(stat.accent, color);
        item.primary = stat.primary;
        items.push_back(std::move(item));
    }
    m_stats = new BodyStatRow(items);
    m_stats->setObjectName(QStringLiteral("metricDetailStats"));
    // Added after the card, so the row follows it in the shell's content.
    m_shell->addContent(m_stats);
}

} // namespace kovalt
