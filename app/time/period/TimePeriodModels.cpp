// SPDX-License-Identifier: MIT
#include "app/time/period/TimePeriodModels.h"

#include "app/time/TimeFmt.h"


#include <algorithm>
#include <charconv>
#include <cmath>

namespace kovalt {
namespace {

// Turns a time summary and a weekly trend into the values and texts that the week and month pages
// show, in functions that keep no state. monthGrid() settles the month's shape, which
// monthHeatCells() and monthTiles() then take; weekDays() starts from a first day instead. Both
// day series find their minutes through summaryDayMinutes() under the key TimeFmt::ymd() writes,
// so a summary date in another form is not found and its day shows 0. A missing summary counts as
// no time, and the divisions by a largest day are guarded against 0.
const std::array<QString, 7> kPeriodWeekdayLabels{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                                  QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                                  QStringLiteral("日")};
constexpr double kHeatStrongText = 0.55;
constexpr double kLostFullMinutes = 120;

QString periodActiveText(const std::optional<TimeSummary>& summary, int days)
{
    return QString::number(summaryActiveDays(summary)) + u'/' + QString::number(days);
}

} // namespace

MonthGrid monthGrid(QDate day)
{
    MonthGrid grid;
    grid.firstDate = monthStart(day);
    // For an invalid day the grid keeps its defaults of 30 days and no blanks, with an invalid
    // first date.
    if (!grid.firstDate.isValid())
        return grid;
    grid.daysInMonth = grid.firstDate.daysInMonth();
    // A month that begins on a Wednesday (3) gets 2 blanks, one that begins on a Monday gets none.
    grid.leadingBlanks = grid.firstDate.dayOfWeek() - 1; // Monday 1 … Sunday 7
    return grid;
}

QDate monthStart(QDate day)
{
    // An invalid QDate reports 0 for year and month, so the date built here is invalid too and the
    // input is returned unchanged.
    const QDate first(day.year(), day.month(), 1);
    return first.isValid() ? first : day;
}

QHash<QString, double> summaryDayMinutes(const std::optional<TimeSummary>& summary)
{
    QHash<QString, double> minutes;
    if (!summary)
        return minutes;
    for (const TimeSummaryDay& day : summary->days) {
        // QHash::insert() replaces an existing value, so without this test the last row of a
        // repeated date would win.
        if (!minutes.contains(day.date))
            minutes.insert(day.date, day.total_min);
    }
    return minutes;
}

int summaryActiveDays(const std::optional<TimeSummary>& summary)
{
    if (!summary)
        return 0;
    return int(std::count_if(summary->days.begin(), summary->days.end(),
                             [](const TimeSummaryDay& d) { return d.total_min > 0; }));
}

std::optional<double> TimeHeatCell::fillOpacity() const
{
    if (!day || minutes <= 0)
        return std::nullopt;
    // With a largest day of 240 minutes, a day of 120 has intensity 0.5 and gets 0.16 + 0.42 =
    // 0.58. The base keeps a day of a few minutes visible.
    return 0.16 + 0.84 * intensity;
}

TimeHeatTextTone TimeHeatCell::textTone() const
{
    if (minutes <= 0)
        return TimeHeatTextTone::Muted;
    // Exactly 0.55 still takes the standard tone; white starts where the fill's opacity passes
    // 0.16 + 0.84 × 0.55 = 0.622.
    return intensity > kHeatStrongText ? TimeHeatTextTone::OnStrong : TimeHeatTextTone::Standard;
}

std::vector<TimeHeatCell> monthHeatCells(const MonthGrid& grid, const std::optional<TimeSummary>& summary, QDate today)
{
    const QHash<QString, double> byDay = summaryDayMinutes(summary);
    double maxMinutes = 0;
    if (summary) {
        for (const TimeSummaryDay& d : summary->days)
            maxMinutes = std::max(maxMinutes, d.total_min);
    }
    // Default cells have no day, which marks them as blanks. They come first so that a cell's
    // index modulo 7 is its weekday column.
    std::vector<TimeHeatCell> cells(std::size_t(grid.leadingBlanks));
    for (int d = 1; d <= grid.daysInMonth; ++d) {
        const QDate date = grid.firstDate.addDays(d - 1);
        TimeHeatCell cell;
        cell.day = d;
        cell.minutes = byDay.value(TimeFmt::ymd(date), 0);
        cell.intensity = maxMinutes > 0 ? std::min(1.0, cell.minutes / maxMinutes) : 0;
        cell.isToday = date == today;
        cells.push_back(cell);
    }
    return cells;
}

TimePeriodTiles monthTiles(const std::optional<TimeSummary>& summary, const MonthGrid& grid)
{
    const double total = summary ? summary->total_min : 0;
    // Divides by the whole month, including days still to come: 620 minutes in a month of 31 days
    // average 20.
    const double average = grid.daysInMonth < 1 ? 0 : total / double(grid.daysInMonth);
    return {timeHM(total), timeHM(average), periodActiveText(summary, grid.daysInMonth)};
}

TimePeriodTiles weekTiles(const std::optional<TimeSummary>& summary)
{
    const double total = summary ? summary->total_min : 0;
    return {timeHM(total), timeHM(total / 7), periodActiveText(summary, 7)};
}

std::vector<TimeWeekDay> weekDays(QDate weekStart, const std::optional<TimeSummary>& summary, QDate today)
{
    const QHash<QString, double> byDay = summaryDayMinutes(summary);
    std::vector<TimeWeekDay> days;
    double maxMinutes = 0;
    for (int i = 0; i < 7; ++i) {
        TimeWeekDay day;
        day.date = weekStart.addDays(i);
        // The label goes by position, not by the date, so weekStart has to be a Monday for the two
        // to agree.
        day.weekday = kPeriodWeekdayLabels[std::size_t(i)];
        day.dateNum = QString::number(day.date.day());
        day.minutes = byDay.value(TimeFmt::ymd(day.date), 0);
        day.isToday = day.date == today;
        maxMinutes = std::max(maxMinutes, day.minutes);
        days.push_back(day);
    }
    // A second pass is needed because the largest of the seven days is known only after the first.
    for (TimeWeekDay& day : days)
        day.fraction = maxMinutes > 0 ? day.minutes / maxMinutes : 0;
    return days;
}

QString weeklyPushSummary(const WeeklyTrend& trend)
{
    QString text = QStringLiteral("本周共 ") + timeHM(double(trend.push_min_total));
    const std::optional<double> change = trend.pushChangePct();
    if (!change)
        return text;
    text += QStringLiteral("，比上周 ");
    // Only the plus is added by hand, as a negative number brings its own minus: 10.4 reads
    // "+10%", -3.6 reads "-4%" and 0.2 reads "+0%".
    if (*change >= 0)
        text += u'+';
    // A change between -0.5 and 0 rounds to 0 and is written without a sign.
    text += QString::number(std::llround(*change)) + u'%';
    return text;
}

std::vector<TimeTrendPoint> weeklyTrendPoints(const WeeklyTrend& trend, QDate today)
{
    std::vector<TimeTrendPoint> points;
    for (const WeeklyTrendDay& day : trend.daily) {
        const QDate date = QDate::fromString(day.date, QStringLiteral("yyyy-MM-dd"));
        // The parsed date must also format back to the very same text; otherwise the row is
        // dropped.
        if (!date.isValid() || TimeFmt::ymd(date) != day.date)
            continue;
        points.push_back({date, double(day.push_min), date == today});
    }
    return points;
}

QString trendAxisText(double minutes)
{
    // Infinity equals its own floor, so the whole-minute test alone would let it through.
    if (!std::isfinite(minutes) || minutes != std::floor(minutes))
        return QString();
    return timeHM(minutes);
}

std::array<std::optional<double>, 24> lostHourOpacities(const WeeklyTrend& trend)
{
    std::array<std::optional<double>, 24> tints;
    // Kept apart from the tints because a first bucket of 0 minutes leaves no tint, yet still has
    // to shut out later buckets of the same hour.
    std::array<bool, 24> seen{};
    for (const LostHourBucket& bucket : trend.lost_by_hour) {
        if (bucket.hour < 0 || bucket.hour > 23 || seen[std::size_t(bucket.hour)])
            continue;
        seen[std::size_t(bucket.hour)] = true;
        if (bucket.minutes != 0)
            tints[std::size_t(bucket.hour)] = lostOpacity(double(bucket.minutes));
    }
    return tints;
}

double lostOpacity(double minutes)
{
    // 60 minutes give 0.3 + 0.7 × 0.5 = 0.65; from 120 minutes on the tint stays at 1.
    return 0.3 + 0.7 * std::min(minutes, kLostFullMinutes) / kLostFullMinutes;
}

TimeFactorLook timeFactorLook(double r, double trackWidth)
{
    TimeFactorLook look;
    const double strength = std::fabs(r);
    // Compares the unrounded value, so 0.299 stays weak although its text reads 0.30.
    if (strength >= 0.3)
        look.tone = r >= 0 ? TimeFactorTone::Positive : TimeFactorTone::Negative;
    // printf's "%+.2f" without the process locale's decimal comma.
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, strength, std::chars_format::fixed, 2);
    const QString number = QString::fromLatin1(digits, int(written.ptr - digits));
    // The digits come from the absolute value, so the sign is added here. signbit() keeps the
    // minus of a tiny negative: -0.001 reads "r = -0.00".
    look.rText = QStringLiteral("r = ") + (std::signbit(r) ? u'-' : u'+') + number;
    // On a track of 200, an r of 0.45 gives 90 and 0.005 gives 1, raised to 2; a strength above 1
    // fills the track and no more.
    look.barWidth = std::max(2.0, std::min(strength, 1.0) * trackWidth);
    return look;
}

QString timeFactorFootnote(std::int64_t pairs)
{
    return QStringLiteral("相关提示，非因果 · n=") + QString::number(pairs) + QStringLiteral("天");
}

} // namespace kovalt
