// SPDX-License-Identifier: MIT
// The time section's drawings: the 24-hour ring, a category bar, the breakdown card and one day
// column of a bar chart. They keep no data of their own beyond what the caller last passed.
#pragma once

#include "app/kit/cards/Cards.h"
#include "app/time/TimeChartsModel.h"

#include <QColor>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <utility>

namespace kovalt {

//! A day as a clock ring, midnight at the top and time running clockwise, with a figure inside.
class TimeRing : public QWidget {
    Q_OBJECT
public:
    using ColorFor = std::function<QColor(std::optional<std::int64_t> categoryID)>;
    explicit TimeRing(QWidget* parent = nullptr);
    void setData(std::vector<TimeEntry> entries, ColorFor colorFor, QString centerValue, QString centerLabel,
                 std::optional<QString> anchorDate, int diameter, int lineWidth);
    const std::vector<TimeRingArc>& arcs() const { return m_arcs; }
    const QString& centerValue() const { return m_centerValue; }
    const QString& centerLabel() const { return m_centerLabel; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TimeRingArc> m_arcs;
    ColorFor m_colorFor;
    QString m_centerValue;
    QString m_centerLabel;
    int m_diameter = 180;
    int m_lineWidth = 18;
};

//! Dot, name, proportional bar, minutes and percentage of one category.
class TimeCategoryBar : public QWidget {
    Q_OBJECT
public:
    TimeCategoryBar(QString name, QColor color, double minutes, double fraction, int percent, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QColor m_color;
    double m_minutes;
    double m_fraction;
    int m_percent;
};

//! A titled card listing the categories of a period, or "暂无记录".
class TimeBreakdownCard : public TitledCard {
    Q_OBJECT
public:
    using Resolve = std::function<std::pair<QString, QColor>(std::optional<std::int64_t> categoryID)>;
    TimeBreakdownCard(const QString& title, const std::vector<TimeCategoryMinutes>& items, double totalMin,
                      const Resolve& resolve, QWidget* parent = nullptr);
};

struct TimeDayCategoryLook;

//! Where a page shows its category breakdown: the card is made anew only when its title, the total
//! or a row's category, minutes, name or colour changed, so a reload with the same figures keeps it.
class TimeBreakdownSlot : public QVBoxLayout {
public:
    using Look = std::function<TimeDayCategoryLook(std::optional<std::int64_t> categoryID)>;
    TimeBreakdownSlot();
    void setBreakdown(const QString& title, const std::vector<TimeCategoryMinutes>& items, double totalMin,
                      const Look& look);

private:
    QWidget* m_card = nullptr;
    QString m_key;
};

//! One column of a week chart: minutes, a bar at the bottom, weekday and day number.
class TimeDayBar : public QWidget {
    Q_OBJECT
public:
    TimeDayBar(QString weekday, QString dateNum, double minutes, double fraction, bool isToday, int maxBarHeight,
               QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_weekday;
    QString m_dateNum;
    double m_minutes;
    double m_fraction;
    bool m_isToday;
    int m_maxBarHeight;
};

} // namespace kovalt
