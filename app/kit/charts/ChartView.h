// SPDX-License-Identifier: MIT
// Common frame of the axis charts: the plot rectangle, horizontal grid lines with the caller's
// axis texts, and category labels along the bottom, all in the design tokens.
#pragma once

#include "app/kit/Theme.h"
#include "app/kit/charts/ChartScale.h"

#include <QStringList>
#include <QWidget>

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
    const QStringList& xLabels() const { return m_xLabels; }
    //! The scale the chart drew with (for tests and tooltips).
    Scale scale() const { return valueScale(); }

    QSize sizeHint() const override { return {360, 200}; }
    QSize minimumSizeHint() const override { return {120, 80}; }

protected:
    //! The values the value axis must cover.
    virtual std::pair<double, double> valueRange() const = 0;
    virtual bool includesZero() const { return true; }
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
};

} // namespace kovalt::charts
