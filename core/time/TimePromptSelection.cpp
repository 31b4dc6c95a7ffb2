// SPDX-License-Identifier: MIT
// Which pending entries a prompt is about, and when segments start and end in Melbourne.
#include "core/records/IsoTimestamp.h"
#include "core/records/TimeDomainModels.h"
#include "core/time/TimePendingConfirmationRules.h"

namespace kovalt::TimePendingConfirmationRules {

namespace {

// Entry dates are compared with this form as plain text in the filters below, so changing it would
// stop entries from matching.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// An impossible day such as "2025-02-30" gives nullopt, and the entry then has no start or end
// instant.
std::optional<QDate> ruleDay(const QString& text)
{
    const QDate day = QDate::fromString(text, kDayFormat);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

// The instant of a wall time in the rule zone. A wall time that the spring-forward gap skips is
// moved forward by the gap: it is read with the offset in force just before the gap.
QDateTime wallTime(const QDate& day, std::int64_t minutes)
{
    const QTimeZone zone = ruleZone();
    // Minutes count from midnight: 545 becomes 09:05.
    const QTime time(int(minutes / 60), int(minutes % 60));
    QDateTime at(day, time, zone);
    // A skipped wall time may come back either invalid or shifted, depending on Qt, so both the
    // validity and the unchanged clock time are tested.
    if (at.isValid() && at.time() == time)
        return at;
    // Noon of the day before lies ahead of the gap. With a 02:00 to 03:00 gap, 02:30 read at the
    // old +10:00 is 16:30 UTC, which is 03:30 at the new +11:00.
    const int before = zone.offsetFromUtc(QDateTime(day.addDays(-1), QTime(12, 0), zone));
    return QDateTime(day, time, QTimeZone(before)).toTimeZone(zone);
}

std::optional<QDateTime> strictInstant(const QString& text)
{
    // The capture agent writes whole seconds; a fractional form is not its format.
    if (text.contains(u'.'))
        return std::nullopt;
    return parseIsoTimestamp(text);
}

} // namespace

QTimeZone ruleZone()
{
    // Initialised once and then shared. The system zone stands in when the time zone database does
    // not know Melbourne.
    static const QTimeZone zone = [] {
        QTimeZone melbourne(QByteArrayLiteral("Australia/Melbourne"));
        return melbourne.isValid() ? melbourne : QTimeZone::systemTimeZone();
    }();
    return zone;
}

QString todayString(const QDateTime& now)
{
    return now.toTimeZone(ruleZone()).date().toString(kDayFormat);
}

// The count includes today: 3 on 2025-03-02 gives 03-02, 03-01 and 02-28. A count below 1 gives an
// empty set, which matches no entry.
TimeDaySet recentDateStrings(const QDateTime& now, int recentDayCount)
{
    TimeDaySet days;
    if (recentDayCount < 1)
        return days;
    const QDate today = now.toTimeZone(ruleZone()).date();
    for (int i = 0; i < recentDayCount; ++i) {
        // Steps by calendar day rather than by 24 hours, so a daylight saving change can neither
        // repeat nor skip a date.
        const QDate day = today.addDays(-i);
        if (day.isValid())
            days.insert(day.toString(kDayFormat));
    }
    return days;
}

std::optional<QDateTime> entryBoundaryDate(const TimeEntry& entry)
{
    const std::optional<QDate> day = ruleDay(entry.date);
    const std::optional<std::int64_t> start = parseHM(entry.start_time);
    if (!day || !start)
        return std::nullopt;
    // Without an end time the boundary is the start itself.
    const std::optional<std::int64_t> end = parseHM(entry.end_time.value_or(entry.start_time));
    if (!end)
        return std::nullopt;
    // An end earlier than the start belongs to the next day: 23:30 to 00:15 compares 15 with 1410
    // and ends on day + 1. Equal times stay on the same day, with zero length.
    const bool crossesMidnight = entry.end_time && *end < *start;
    return wallTime(crossesMidnight ? day->addDays(1) : *day, *end);
}

std::optional<QDateTime> entryStartDate(const TimeEntry& entry)
{
    const std::optional<QDate> day = ruleDay(entry.date);
    const std::optional<std::int64_t> start = parseHM(entry.start_time);
    if (!day || !start)
        return std::nullopt;
    return wallTime(*day, *start);
}

std::vector<TimeEntry> autoPromptEntries(const std::vector<TimeEntry>& entries, const QDateTime& now)
{
    const QString today = todayString(now);
    std::vector<TimeEntry> out;
    for (const TimeEntry& e : entries)
        if (e.date == today)
            out.push_back(e);
    return out;
}

std::vector<TimeEntry> recentPromptEntries(const std::vector<TimeEntry>& entries, const QDateTime& now,
                                           int recentDayCount)
{
    const TimeDaySet days = recentDateStrings(now, recentDayCount);
    std::vector<TimeEntry> out;
    for (const TimeEntry& e : entries)
        if (days.contains(e.date))
            out.push_back(e);
    return out;
}

std::vector<TimeEntry> attentionPromptEntries(const std::vector<TimeEntry>& entries, const QDateTime& now,
                                              const QDateTime& cutoff)
{
    const QString today = todayString(now);
    std::vector<TimeEntry> out;
    for (const TimeEntry& e : entries) {
        // Today's entries pass whatever their times, even unreadable ones. Older entries need a
        // readable end at or after the cutoff, so yesterday's 23:50 to 00:10 passes a midnight
        // cutoff.
        if (e.date == today) {
            out.push_back(e);
            continue;
        }
        const std::optional<QDateTime> end = entryBoundaryDate(e);
        if (end && *end >= cutoff)
            out.push_back(e);
    }
    return out;
}

// Unlike attentionPromptEntries, today's entries get no exemption: an unreadable time drops the
// entry.
std::vector<TimeEntry> entriesEndingOnOrAfter(const std::vector<TimeEntry>& entries, const QDateTime& cutoff)
{
    std::vector<TimeEntry> out;
    for (const TimeEntry& e : entries) {
        const std::optional<QDateTime> end = entryBoundaryDate(e);
        if (end && *end >= cutoff)
            out.push_back(e);
    }
    return out;
}

std::optional<TimeOffscreenLeisureContext> offscreenLeisureContext(
    const QString& appName, const QString& updatedAt, std::optional<std::int64_t> idleSec,
    std::optional<bool> liveIsOffscreen, const std::optional<QString>& liveStartAt, const QDateTime& now,
    std::int64_t idleThreshold, double freshSeconds)
{
    const QString name = appName.trimmed();
    if (name.isEmpty() || !idleSec || *idleSec < idleThreshold)
        return std::nullopt;
    const std::optional<QDateTime> updated = strictInstant(updatedAt);
    if (!updated)
        return std::nullopt;
    const double age = double(updated->msecsTo(now)) / 1000.0;
    // A stamp later than `now` is refused as well as a stale one; an age of exactly `freshSeconds`
    // still counts.
    if (age < 0 || age > freshSeconds)
        return std::nullopt;
    // Without a live flag the start is worked back from the idle time: updated at 10:00:00 with
    // 600 idle seconds gives 09:50:00.
    if (!liveIsOffscreen)
        return TimeOffscreenLeisureContext{name, updated->addSecs(-*idleSec)};
    // Once the live flag is present it decides: false, or true without a readable start, gives no
    // context, and the idle time is not used instead.
    if (*liveIsOffscreen && liveStartAt)
        if (const std::optional<QDateTime> start = strictInstant(*liveStartAt))
            return TimeOffscreenLeisureContext{name, *start};
    return std::nullopt;
}

} // namespace kovalt::TimePendingConfirmationRules
