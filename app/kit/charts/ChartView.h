// SPDX-License-Identifier: MIT
// Common frame of the axis charts: the plot rectangle, horizontal grid lines with the caller's
// axis texts, and category labels along the bottom, all in the design tokens.
#pragma once

#include "app/kit/charts/ChartScale.h"
#include "app/kit/theme/Theme.h"

#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

namespace kovalt::charts {

class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);

    //! Texts of the value axis ("Nh", "Nm", amounts); plain numbers by default.
    void setAxisText(AxisText text);
    //! Labels under the x axis (categories or days); may be fewer than the points.
    void setXLabels(QStringList labels);
    //! About how many grid intervals the value axis has.
    void setTickCount(int ticks);
    //! A value axis from `min` to `max` exactly, without widening to nice numbers; what lies
    //! outside is cut off at the plot's edges. Bounds out of order are swapped, equal ones moved
    //! apart; none (or a bound that is not finite) lets the data decide again.
    void setValueDomain(std::optional<std::pair<double, double>> domain);
    //! No grid lines and no axis texts: the plot takes the whole widget.
    void setAxesHidden(bool hidden);
    //! Solid grid lines in `color` with quiet axis texts, instead of the dashed default.
    void setGridColor(std::optional<DynamicColor> color);
    bool axesHidden() const { return m_axesHidden; }
    const QStringList& xLabels() const { return m_xLabels; }
    //! The scale the chart drew with (for tests and tooltips).
    Scale scale() const { return valueScale(); }

    QSize sizeHint() const override { return {360, 200}; }
    QSize minimumSizeHint() const override { return {120, 80}; }

protected:
    //! The values the value axis must cover.
    virtual std::pair<double, double> valueRange() const = 0;
    virtual bool includesZero() const { return true; }
    bool hasValueDomain() const { return m_domain.has_value(); }
    Scale valueScale() const;
    //! The plot area inside the axis texts.
    QRectF plotRect(const Scale& scale) const;
    //! Grid lines with their texts; the x labels (`labels`, else the chart's) centred on `centers`
    //! (plot coordinates).
    void paintFrame(QPainter& painter, const QRectF& plot, const Scale& scale, const std::vector<double>& centers,
                    const QStringList* labels = nullptr) const;
    double yFor(const QRectF& plot, const Scale& scale, double value) const;
    //! Half the widest of `labels` (or the chart's x labels), so labels at the plot's ends fit.
    double halfLabelWidth(const QStringList* labels = nullptr) const;
    static QFont axisFont();

private:
    AxisText m_axisText = plainAxisText;
    QStringList m_xLabels;
    int m_ticks = 4;
    std::optional<std::pair<double, double>> m_domain;
    bool m_axesHidden = false;
    std::optional<DynamicColor> m_gridColor;
};

} // namespace kovalt::charts
