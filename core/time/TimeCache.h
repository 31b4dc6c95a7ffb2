// SPDX-License-Identifier: MIT
// What the time calendar views last fetched, in memory only: the confirmed entries of single days
// and the summaries of day ranges. Whoever changes entries drops the days around the change.
#pragma once

#include "core/records/Models.h"
#include "core/records/TimeDomainModels.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

class Clock;
class OrvaneAPIClient;

class TimeCache final : public QObject {
    Q_OBJECT
public:
    //! The application's one cache; lives for the whole process.
    static TimeCache& shared();

    //! The shared client and system clock when null; tests pass their own.
    explicit TimeCache(OrvaneAPIClient* client = nullptr, const Clock* clock = nullptr, QObject* parent = nullptr);

    std::optional<std::vector<TimeEntry>> entries(const QString& day) const;
    std::optional<TimeSummary> summary(const QString& from, const QString& to) const;
    void storeEntries(std::vector<TimeEntry> entries, const QString& day);
    void storeSummary(TimeSummary summary, const QString& from, const QString& to);

    //! Drops the day before, the day and the day after, and every summary whose range holds the
    //! day. A text that is not a "yyyy-MM-dd" day changes nothing.
    void invalidateAround(const QString& date);
    //! Drops everything; fetches still under way are not stored when they end.
    void invalidateAll();

    //! Fetches, one request at a time, what is missing of the `daysBack` days before today (their
    //! entries and day summaries), this week's and this month's summaries ("today" in the device's
    //! zone). Failures are dropped; their keys stay missing.
    QCoro::Task<void> prefetchRecent(int daysBack);

    const QHash<QString, std::vector<TimeEntry>>& entriesByDate() const { return m_entriesByDate; }
    const QHash<QString, TimeSummary>& summaryByKey() const { return m_summaryByKey; }

private:
    OrvaneAPIClient& api() const;
    QCoro::Task<void> prefetchSummary(QString from, QString to, std::uint64_t generation);

    OrvaneAPIClient* m_client;
    const Clock* m_clock;
    QHash<QString, std::vector<TimeEntry>> m_entriesByDate;
    QHash<QString, TimeSummary> m_summaryByKey;
    std::uint64_t m_generation = 0;
};

} // namespace kovalt
