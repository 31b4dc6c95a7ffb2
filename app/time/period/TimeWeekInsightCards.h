// SPDX-License-Identifier: MIT
// The week page's insight cards over the backend's weekly trend: the push line, the hours when
// rest got lost, and the factor that went most closely with the week's push time.
#pragma once

#include "app/time/period/TimePeriodModels.h"

#include <QWidget>

namespace kovalt {

class TitledCard;

//! "高效时长走势": the week's push total against the week before, the backend's insight and a
//! smoothed line of the daily push minutes with today's point stressed.
TitledCard* trendLineCard(const WeeklyTrend& trend, QDate today);
//! "失控高发时段": one cell per hour of the day, tinted by the week's lost minutes.
TitledCard* lostHeatCard(const WeeklyTrend& trend);
//! "最强关联因子", or null when the trend names no factor.
TitledCard* topFactorCard(const WeeklyTrend& trend);

//! The 24-hour strip of the lost-time card.
class TimeLostStrip : public QWidget {
    Q_OBJECT
public:
    explicit TimeLostStrip(std::array<std::optional<double>, 24> opacities, QWidget* parent = nullptr);
    const std::array<std::optional<double>, 24>& opacities() const { return m_opacities; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<std::optional<double>, 24> m_opacities;
};

//! The coefficient as a bar over a grey track.
class TimeFactorBar : public QWidget {
    Q_OBJECT
public:
    explicit TimeFactorBar(double r, QWidget* parent = nullptr);
    TimeFactorLook look() const { return timeFactorLook(m_r, width()); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_r;
};

} // namespace kovalt
