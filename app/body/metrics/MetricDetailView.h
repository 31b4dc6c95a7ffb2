// SPDX-License-Identifier: MIT
// One metric's daily chart over a week, a month or a quarter with its average, highest and lowest
// value: a sheet of at least 560 × 460 that loads when shown and when its period changes.
#pragma once

#include "app/body/metrics/BodyMetricsComponentsModel.h"

#include <QDialog>

namespace kovalt {

class BodyEmptyState;
class BodySectionShell;
class BodyStatRow;
class PageHeader;
class SegmentedPill;
class TitledCard;
namespace charts {
class BarChart;
class ChartView;
class LineChart;
} // namespace charts

class MetricDetailView : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 560;
    static constexpr int kMinimumHeight = 460;

    MetricDetailView(BodyStore& store, const BodyMetric& initialMetric, const BodyScreenContext& context,
                     QWidget* parent = nullptr);

    MetricDetailModel& model() { return m_model; }
    BodySectionShell* shell() const { return m_shell; }
    PageHeader* header() const { return m_header; }
    SegmentedPill* rangePill() const { return m_pill; }
    TitledCard* trendCard() const { return m_card; }
    //! The chart now shown; null while the empty state shows.
    charts::ChartView* chart() const { return m_chart; }
    charts::LineChart* lineChart() const;
    charts::BarChart* barChart() const;
    BodyEmptyState* emptyState() const { return m_empty; }
    //! Null without a trend.
    BodyStatRow* stats() const { return m_stats; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void rebuildTrend();

    MetricDetailModel m_model;
    BodySectionShell* m_shell;
    PageHeader* m_header;
    //! Over the content's top right corner, where the header leaves room: it stays as the page scrolls.
    QWidget* m_close;
    SegmentedPill* m_pill;
    TitledCard* m_card;
    QWidget* m_trend = nullptr;
    charts::ChartView* m_chart = nullptr;
    BodyEmptyState* m_empty = nullptr;
    BodyStatRow* m_stats = nullptr;
    //! The points the trend was built for.
    std::optional<std::vector<SeriesPoint>> m_built;
};

} // namespace kovalt
