// SPDX-License-Identifier: MIT
#include "core/time/TimeCache.h"

#include "core/Clock.h"
#include "core/client/OrvaneAPIClient.h"

#include <QPointer>

namespace kovalt {

namespace {

// Holds fetched day entries and range summaries in two hash maps and fills them ahead of use.
// Lookups answer from memory alone and return nothing for a missing key; they send no request. A
// prefetch walks the past days, then the week and the month, awaiting each request before the
// next. It notes the generation number when it starts, and invalidateAll raises that number, so an
// answer requested before a clear is not stored after it.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
constexpr std::int64_t kPrefetchLimit = 100;
constexpr std::int64_t kCachedConfirmedOnly = 1;

QString dayText(const QDate& day)
{
    return day.toString(kDayFormat);
}

QString rangeKey(const QString& from, const QString& to)
{
    return from + QStringLiteral("..") + to;
}

} // namespace

TimeCache& TimeCache::shared()
{
    // Allocated once and not deleted, so no destructor runs for it during static teardown at exit.
    static TimeCache* cache = new TimeCache;
    return *cache;
}

TimeCache::TimeCache(OrvaneAPIClient* client, const Clock* clock, QObject* parent)
    : QObject(parent), m_client(client), m_clock(clock ? clock : &Clock::system())
{
}

OrvaneAPIClient& TimeCache::api() const
{
    return m_client ? *m_client : OrvaneAPIClient::shared();
}

std::optional<std::vector<TimeEntry>> TimeCache::entries(const QString& day) const
{
    const auto found = m_entriesByDate.constFind(day);
    if (found == m_entriesByDate.cend())
        return std::nullopt;
    return *found;
}

std::optional<TimeSummary> TimeCache::summary(const QString& from, const QString& to) const
{
    const auto found = m_summaryByKey.constFind(rangeKey(from, to));
    if (found == m_summaryByKey.cend())
        return std::nullopt;
    return *found;
}

void TimeCache::storeEntries(std::vector<TimeEntry> entries, const QString& day)
{
    m_entriesByDate.insert(day, std::move(entries));
}

void TimeCache::storeSummary(TimeSummary summary, const QString& from, const QString& to)
{
    m_summaryByKey.insert(rangeKey(from, to), std::move(summary));
}

void TimeCache::invalidateAround(const QString& date)
{
    const QDate day = QDate::fromString(date, kDayFormat);
    if (!day.isValid())
        return;
    for (int offset = -1; offset <= 1; ++offset)
        m_entriesByDate.remove(dayText(day.addDays(offset)));
    for (auto it = m_summaryByKey.begin(); it != m_summaryByKey.end();) {
        const qsizetype dots = it.key().indexOf(QStringLiteral(".."));
        const QString from = dots < 0 ? it.key() : it.key().left(dots);
        const QString to = dots < 0 ? QString() : it.key().mid(dots + 2);
        // Days written as "yyyy-MM-dd" sort as text in calendar order, so plain string comparison
        // finds the ranges that hold the day, both ends included.
        const bool holds = dots >= 0 && !from.isEmpty() && !to.isEmpty() && from <= date && date <= to;
        // erase returns the entry after the removed one, so the loop header must not advance as
        // well.
        it = holds ? m_summaryByKey.erase(it) : std::next(it);
    }
}

void TimeCache::invalidateAll()
{
    m_entriesByDate.clear();
    m_summaryByKey.clear();
    ++m_generation;
}

QCoro::Task<void> TimeCache::prefetchSummary(QString from, QString to, std::uint64_t generation)
{
    QPointer<TimeCache> self(this);
    if (m_summaryByKey.contains(rangeKey(from, to)))
        co_return;
    try {
        TimeSummary fetched = co_await api().timeSummary(from, to);
        // `self` is tested first because the cache may have been destroyed during the wait, and
        // reading m_generation would then touch freed memory.
        if (self && m_generation == generation)
            storeSummary(std::move(fetched), from, to);
    } catch (...) {
        // A failed prefetch leaves the key missing; the next prefetch asks again.
    }
}

QCoro::Task<void> TimeCache::prefetchRecent(int daysBack)
{
    QPointer<TimeCache> self(this);
    const std::uint64_t generation = m_generation;
    const QDate today = m_clock->now().toLocalTime().date();
    // Counting starts at 1, so today is not fetched as a single day. With `daysBack` at 0 or
    // below, only the week and month remain.
    for (int i = 1; i <= daysBack; ++i) {
        const QDate day = today.addDays(-i);
        if (!day.isValid())
            continue;
        const QString key = dayText(day);
        if (!m_entriesByDate.contains(key)) {
            try {
                std::vector<TimeEntry> fetched = co_await api().timeList(key, kPrefetchLimit, kCachedConfirmedOnly);
                if (!self)
                    co_return;
                if (m_generation == generation)
                    storeEntries(std::move(fetched), key);
            } catch (...) {
                // If the cache still exists, a failed list request does not end the walk: the
                // day's summary is tried next.
                if (!self)
                    co_return;
            }
        }
        co_await prefetchSummary(key, key, generation);
        if (!self)
            co_return;
    }
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days and a
    // Sunday 6.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    if (monday.isValid()) {
        const QString weekStart = dayText(monday);
        const QString weekEnd = dayText(monday.addDays(6));
        co_await prefetchSummary(weekStart, weekEnd, generation);
        if (!self)
            co_return;
    }
    const QDate first(today.year(), today.month(), 1);
    if (first.isValid()) {
        const QString monthStart = dayText(first);
        const QString monthEnd = dayText(first.addDays(first.daysInMonth() - 1));
        co_await prefetchSummary(monthStart, monthEnd, generation);
    }
}

} // namespace kovalt
