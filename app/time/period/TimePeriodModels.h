// SPDX-License-Identifier: MIT
// What the week and month pages draw, as pure functions: the month's grid and heat squares, the
// three tiles, the seven day bars and the weekly insight cards' texts, tints and points.
// QtCore only.
#pragma once

#include "core/records/TimeDomainModels.h"
#include "core/records/WeeklyTrendModels.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kovalt {

// ---- month grid and heat map ---------------------------------------------------------------------

//! The month holding a day, laid out in weeks that begin on Monday.
struct MonthGrid {
    QDate firstDate;
    int daysInMonth = 30;
    int leadingBlanks = 0; //!< empty cells before day 1, 0 to 6
    bool operator==(const MonthGrid&) const = default;
};
MonthGrid monthGrid(QDate day);
//! Day 1 of the month holding `day`.
QDate monthStart(QDate day);

//! Minutes by day key, the first row of a date winning; empty without a summary.
QHash<QString, double> summaryDayMinutes(const std::optional<TimeSummary>& summary);
//! Rows with time above 0, counted as rows (a date listed twice counts twice).
int summaryActiveDays(const std::optional<TimeSummary>& summary);

enum class TimeHeatTextTone { Muted, OnStrong, Standard };

//! One square of the heat map; a blank before day 1 has no day.
struct TimeHeatCell {
    std::optional<int> day;
    double minutes = 0;
    double intensity = 0; //!< minutes over the month's largest day, 0 to 1
    bool isToday = false;
    bool operator==(const TimeHeatCell&) const = default;

    //! Opacity of the indigo fill: 0.16 for the faintest day up to 1 for the largest; none for a
    //! day without time (drawn grey) or a blank (not drawn).
    std::optional<double> fillOpacity() const;
    //! Grey without time, white above 55 % of the largest day, dark text otherwise.
    TimeHeatTextTone textTone() const;
};
//! The blanks, then one cell per day of the month.
std::vector<TimeHeatCell> monthHeatCells(const MonthGrid& grid, const std::optional<TimeSummary>& summary, QDate today);

// ---- tiles --------------------------------------------------------------------------------------

struct TimePeriodTiles {
    QString total;
    QString average;
    QString active; //!< "12/31", shown with "天"
    bool operator==(const TimePeriodTiles&) const = default;
};
//! Total, total over every day of the month, and days with time over the month's days.
TimePeriodTiles monthTiles(const std::optional<TimeSummary>& summary, const MonthGrid& grid);
//! Total, total over seven, and days with time over seven.
TimePeriodTiles weekTiles(const std::optional<TimeSummary>& summary);

// ---- week bars ----------------------------------------------------------------------------------

struct TimeWeekDay {
    QDate date;
    QString weekday; //!< "一" … "日"
    QString dateNum; //!< day of the month
    double minutes = 0;
    double fraction = 0; //!< minutes over the week's largest day
    bool isToday = false;
    bool operator==(const TimeWeekDay&) const = default;
};
std::vector<TimeWeekDay> weekDays(QDate weekStart, const std::optional<TimeSummary>& summary, QDate today);

// ---- weekly insight cards -----------------------------------------------------------------------

//! "本周共 5h30m，比上周 +10%", without the comparison when there was no previous week.
QString weeklyPushSummary(const WeeklyTrend& trend);

//! One point of the push line: its day, minutes and whether it is today's (stressed).
struct TimeTrendPoint {
    QDate date;
    double push = 0;
    bool isToday = false;
    bool operator==(const TimeTrendPoint&) const = default;
};
//! A point per row whose date reads, in the rows' order.
std::vector<TimeTrendPoint> weeklyTrendPoints(const WeeklyTrend& trend, QDate today);
//! "0m" … on whole ticks; a tick between minutes has no text.
QString trendAxisText(double minutes);

//! The warning tint of each hour's cell: none for an hour without lost time.
std::array<std::optional<double>, 24> lostHourOpacities(const WeeklyTrend& trend);
//! 0.3 + 0.7 × min(minutes, 120) / 120.
double lostOpacity(double minutes);

enum class TimeFactorTone { Weak, Positive, Negative };
struct TimeFactorLook {
    TimeFactorTone tone = TimeFactorTone::Weak;
    QString rText;          //!< "r = +0.45"
    double barWidth = 0;    //!< |r| of the track, at least 2 px
    bool operator==(const TimeFactorLook&) const = default;
};
TimeFactorLook timeFactorLook(double r, double trackWidth);
//! "相关提示，非因果 · n=14天".
QString timeFactorFootnote(std::int64_t pairs);

} // namespace kovalt
