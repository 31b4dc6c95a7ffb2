// SPDX-License-Identifier: MIT
// Donut (shares of a whole) and ring (progress towards targets) charts, and the sparkline.
#pragma once

#include "app/kit/charts/ChartScale.h"
#include "app/kit/theme/Theme.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace kovalt::charts {

class DonutChart : public QWidget {
    Q_OBJECT
public:
    struct Slice {
        QString label;
        double value = 0;
        QColor color;
    };
    explicit DonutChart(QWidget* parent = nullptr);
    void setSlices(std::vector<Slice> slices);
    const std::vector<Slice>& slices() const { return m_slices; }
    //! Two lines in the hole: a large value and a small caption.
    void setCenterText(const QString& value, const QString& caption = QString());
    //! The hole's radius as a fraction of the outer radius (0..1); none keeps the thin default ring.
    void setHoleRatio(std::optional<double> ratio);
    //! The ring's width at the current size.
    double thickness() const;
    std::vector<Span> spans() const;
    QSize sizeHint() const override { return {180, 180}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Slice> m_slices;
    QString m_value;
    QString m_caption;
    std::optional<double> m_holeRatio;
};

//! Concentric rings, each the progress of one value towards its target (over 100 % wraps to a
//! darker second lap, capped at two laps).
class RingChart : public QWidget {
    Q_OBJECT
public:
    struct Ring {
        double progress = 0; //!< 1 = target reached
        QColor color;
    };
    explicit RingChart(QWidget* parent = nullptr);
    void setRings(std::vector<Ring> rings);
    void setCenterText(const QString& text);
    //! The sweep in degrees a progress draws (0..720).
    static double sweepFor(double progress);
    QSize sizeHint() const override { return {140, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Ring> m_rings;
    QString m_center;
};

//! A small trend line without axes between the values' lowest and highest; the last point is
//! marked. Values that are not finite are left out.
class Sparkline : public QWidget {
    Q_OBJECT
public:
    enum class Form {
        Marked, //!< straight pieces, a flat fill, a dot on the last point
        //! A smoothed curve (kLineSmoothing) over a fading area, no dot; fewer than two values
        //! draw a faint bar across the middle.
        Smooth,
    };
    explicit Sparkline(QWidget* parent = nullptr);
    void setValues(std::vector<double> values, const DynamicColor& color = DSColor::indigo);
    void setFilled(bool filled);
    void setForm(Form form);
    Form form() const { return m_form; }
    //! Where each finite value is drawn, in widget coordinates.
    std::vector<QPointF> pointPositions() const;
    QSize sizeHint() const override { return {120, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintSmooth(QPainter& p, const std::vector<QPointF>& points, const QRectF& r) const;

    std::vector<double> m_values;
    DynamicColor m_color = DSColor::indigo;
    bool m_filled = true;
    Form m_form = Form::Marked;
};

} // namespace kovalt::charts
