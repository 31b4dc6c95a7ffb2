// SPDX-License-Identifier: MIT
// The pieces of the metrics grid: the card of a metric with a latest value (clickable, with a
// seven-day sparkline), the greyed card of one without, the sparkline itself, and the notice that
// Apple Health is connected on the iPhone. Each paints from its inputs and talks to no store.
#pragma once

#include "app/body/metrics/BodyMetricsComponentsModel.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/charts/RadialCharts.h"

#include <QWidget>

namespace kovalt {

class FittedText;
class KitLabel;
class SymbolLabel;
class TintBadge;

//! The colour of a metric type ("#RRGGBB", grey when unreadable).
DynamicColor metricColor(const MetricType& type);

//! A trend line without axes over the last seven points: a smoothed line over a fading area, or a
//! faint bar across the middle with fewer than two.
class SparklineView : public charts::Sparkline {
    Q_OBJECT
public:
    SparklineView(const std::vector<SeriesPoint>& points, const DynamicColor& accent, QWidget* parent = nullptr);
    void setPoints(const std::vector<SeriesPoint>& points);
    const std::vector<double>& drawnValues() const { return m_values; }

private:
    DynamicColor m_accent;
    std::vector<double> m_values;
};

//! The card of a metric with a latest sample: icon and name with a chevron, the value with its
//! unit, the sparkline. A click (or Space/Return) anywhere on it taps it.
class MetricGridCell : public Card {
    Q_OBJECT
public:
    MetricGridCell(const BodyMetric& metric, const std::vector<SeriesPoint>& sparkPoints, QWidget* parent = nullptr);

    const BodyMetric& metric() const { return m_metric; }
    void setSparkPoints(const std::vector<SeriesPoint>& points);
    FittedText* nameText() const { return m_name; }
    FittedText* valueText() const { return m_value; }
    //! Null when the value has no unit.
    KitLabel* unitLabel() const { return m_unit; }
    TintBadge* badge() const { return m_badge; }
    SparklineView* sparkline() const { return m_sparkline; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BodyMetric m_metric;
    TintBadge* m_badge;
    FittedText* m_name;
    FittedText* m_value;
    KitLabel* m_unit = nullptr;
    SparklineView* m_sparkline;
    bool m_pressed = false;
};

//! The greyed card of a metric type without a value: its icon and name, "—", no action.
class MetricEmptyCell : public QWidget {
    Q_OBJECT
public:
    explicit MetricEmptyCell(const MetricType& type, QWidget* parent = nullptr);
    FittedText* valueText() const { return m_value; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FittedText* m_value;
};

//! The notice that Apple Health syncs on the iPhone: no button, no sync state.
class HealthKitCTACard : public Card {
    Q_OBJECT
public:
    explicit HealthKitCTACard(QWidget* parent = nullptr);
    KitLabel* titleLabel() const { return m_title; }
    KitLabel* messageLabel() const { return m_message; }

private:
    KitLabel* m_title;
    KitLabel* m_message;
};

} // namespace kovalt
