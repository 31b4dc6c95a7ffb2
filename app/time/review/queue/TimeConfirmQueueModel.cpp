// SPDX-License-Identifier: MIT
#include "app/time/review/queue/TimeConfirmQueueModel.h"

#include "core/Clock.h"
#include "core/time/TimePendingConfirmationRules.h"

#include <algorithm>

namespace kovalt {

namespace rules = TimePendingConfirmationRules;

namespace {

// Attention reaches back to yesterday.
constexpr int kQueueRecentDays = 2;

// Keeps the pending entries, categories, scope and agent health, and derives the page's queues,
// groups and batch sets from them. Changing the state drops the cached derivation and emits
// changed; the next getter rebuilds it all through derive. The cache is also rebuilt when the day
// or the agent reading has moved on. Replay ids depend on the pending list alone and live outside
// the cache, so code that replaces the list must recompute them.
TimeEntryIDSet unitedIDs(const TimeEntryIDSet& a, const TimeEntryIDSet& b)
{
    TimeEntryIDSet all = a;
    all.insert(b.begin(), b.end());
    return all;
}

} // namespace

// The clock is held by reference, so one passed in must outlive the model. The cutoff is read
// through m_clock, which therefore has to stay declared before m_promptCutoff.
TimeConfirmQueueModel::TimeConfirmQueueModel(const Clock* clock, QObject* parent)
    : TimeReviewHost(Kind::Queue, parent), m_clock(clock ? *clock : Clock::system()), m_promptCutoff(m_clock.now())
{
}

void TimeConfirmQueueModel::setPending(std::vector<TimeEntry> entries)
{
    m_pending = std::move(entries);
    m_replayIDs = rules::duplicateSensorReplayIDs(m_pending);
    stateChanged();
}

void TimeConfirmQueueModel::setCategories(std::vector<TimeCategory> categories)
{
    m_categories = std::move(categories);
    stateChanged();
}

void TimeConfirmQueueModel::setQueueScope(QueueScope scope)
{
    m_scope = scope;
    stateChanged();
}

void TimeConfirmQueueModel::setSelectedHistoryDate(std::optional<QString> date)
{
    m_selectedHistoryDate = std::move(date);
    stateChanged();
}

void TimeConfirmQueueModel::setAgentHealth(std::optional<TimeCaptureHealth> health)
{
    m_agentHealth = std::move(health);
    stateChanged();
}

QString TimeConfirmQueueModel::today() const
{
    return rules::todayString(m_clock.now());
}

void TimeConfirmQueueModel::removeEntry(std::int64_t id)
{
    // Going through setPending recomputes the replay ids against the entries that remain.
    setPending(withoutIDs(m_pending, TimeEntryIDSet{id}));
}

void TimeConfirmQueueModel::removeEntries(const TimeEntryIDSet& ids, const QString& noticePrefix)
{
    if (ids.empty())
        return;
    // The steps of setPending are spelled out here because its changed signal would reach
    // listeners before the notice is set.
    m_pending = withoutIDs(m_pending, ids);
    m_replayIDs = rules::duplicateSensorReplayIDs(m_pending);
    // Must come before the notice is built: derived() checks only the day and the agent reading,
    // so activePromptEntries would still count the removed entries.
    m_derived.reset();
    // The notice reads the scope after the removal; it feeds no derived value itself.
    setBatchNotice(reviewRemovalNotice(noticePrefix, ids.size(), activePromptEntries()));
    emit changed();
}

void TimeConfirmQueueModel::clearLines()
{
    setActionError(std::nullopt);
    setBatchNotice(std::nullopt);
    emit changed();
}

void TimeConfirmQueueModel::applyLoad(std::vector<TimeEntry> entries,
                                      std::optional<std::vector<TimeCategory>> categories,
                                      std::optional<TimeCaptureHealth> health)
{
    // With entries dated the 8th and 9th, a selection of the 8th stays and one of the 7th becomes
    // the 9th. When every entry is today's, the selection is cleared.
    const QString day = today();
    std::optional<QString> newest;
    bool keepsSelection = false;
    for (const TimeEntry& e : entries) {
        if (e.date == day)
            continue;
        if (!newest || lessByScalarValues(*newest, e.date))
            newest = e.date;
        keepsSelection = keepsSelection || (m_selectedHistoryDate && *m_selectedHistoryDate == e.date);
    }
    if (!keepsSelection)
        m_selectedHistoryDate = newest;
    m_pending = std::move(entries);
    m_replayIDs = rules::duplicateSensorReplayIDs(m_pending);
    if (categories)
        m_categories = std::move(*categories);
    // Unlike the categories, a missing health reading replaces the old one.
    m_agentHealth = std::move(health);
    stateChanged();
}

void TimeConfirmQueueModel::stateChanged()
{
    m_derived.reset();
    emit changed();
}

const TimeConfirmQueueModel::Derivation& TimeConfirmQueueModel::derived() const
{
    // The day and the agent reading shift with the clock without any setter being called, so both
    // are worked out on each call and compared with the cached ones. References handed out by the
    // getters hold their values only until the next rebuild, so don't keep one across a state
    // change.
    const QDateTime now = m_clock.now();
    QString day = rules::todayString(now);
    TimeReviewAgentReading reading = TimeReviewAgentReading::of(m_agentHealth, now);
    if (!m_derived || m_derived->today != day || m_derived->reading != reading)
        m_derived = derive(std::move(day), std::move(reading), now);
    return *m_derived;
}

TimeConfirmQueueModel::Derivation TimeConfirmQueueModel::derive(QString today, TimeReviewAgentReading reading,
                                                                const QDateTime& now) const
{
    Derivation d;
    d.today = std::move(today);
    d.reading = std::move(reading);
    d.todayPending = datedOn(m_pending, d.today);
    d.historicalPending = datedOn(m_pending, d.today, false);
    d.uniqueTodayPending = withoutIDs(d.todayPending, m_replayIDs);
    d.uniqueHistoricalPending = withoutIDs(d.historicalPending, m_replayIDs);
    d.uniqueTodayMinutes = totalMinutes(d.uniqueTodayPending);
    d.uniqueHistoricalMinutes = totalMinutes(d.uniqueHistoricalPending);

    // Dates come from the list without replays, so a date with nothing but replays gets no bucket.
    for (const TimeEntry& e : d.uniqueHistoricalPending)
        if (std::find(d.historicalDates.begin(), d.historicalDates.end(), e.date) == d.historicalDates.end())
            d.historicalDates.push_back(e.date);
    // The swapped arguments sort descending, which makes front() the newest date below.
    std::sort(d.historicalDates.begin(), d.historicalDates.end(),
              [](const QString& a, const QString& b) { return lessByScalarValues(b, a); });
    // applyLoad counts replays when it picks a date, so the selection can name one that is absent
    // here. The newest date then stands in, and the stored selection stays as it is.
    if (m_selectedHistoryDate && std::find(d.historicalDates.begin(), d.historicalDates.end(), *m_selectedHistoryDate) !=
                                     d.historicalDates.end())
        d.activeHistoryDate = m_selectedHistoryDate;
    else if (!d.historicalDates.empty())
        d.activeHistoryDate = d.historicalDates.front();
    if (d.activeHistoryDate)
        d.activeHistoricalPending = datedOn(d.uniqueHistoricalPending, *d.activeHistoryDate);
    for (const QString& date : d.historicalDates) {
        const std::vector<TimeEntry> ofDate = datedOn(d.uniqueHistoricalPending, date);
        d.historyDateBuckets.push_back({date, std::int64_t(ofDate.size()), totalMinutes(ofDate)});
    }

    // In the history scope without any date the set stays empty, and no replays are collected
    // below.
    if (m_scope == QueueScope::Today)
        d.activeAllowedDates = {d.today};
    else if (d.activeHistoryDate)
        d.activeAllowedDates = {*d.activeHistoryDate};
    d.categoryMap = categoryMapOf(m_categories);

    d.attentionPending = rules::attentionPromptEntries(rules::recentPromptEntries(m_pending, now, kQueueRecentDays),
                                                       now, m_promptCutoff);
    // Today's list comes from the attention entries and still holds replays; the history list has
    // already lost them.
    d.activePromptEntries =
        m_scope == QueueScope::Today ? datedOn(d.attentionPending, d.today) : d.activeHistoricalPending;

    // Both scopes are built whichever is active, since the grouped id sets unite the two.
    d.todayReview = TimeReviewScope::build(d.uniqueTodayPending, d.categoryMap);
    d.historicalReview = TimeReviewScope::build(d.activeHistoricalPending, d.categoryMap);
    d.groupedOffscreenIDs = unitedIDs(d.todayReview.offscreenIDs, d.historicalReview.offscreenIDs);
    d.groupedAmbiguousMessagingIDs = unitedIDs(d.todayReview.messagingIDs, d.historicalReview.messagingIDs);
    d.groupedActivityReviewIDs = unitedIDs(d.todayReview.activityIDs, d.historicalReview.activityIDs);
    d.groupedLeisureReviewIDs = unitedIDs(d.todayReview.leisureIDs, d.historicalReview.leisureIDs);
    d.groupedShortReviewIDs = unitedIDs(d.todayReview.shortIDs, d.historicalReview.shortIDs);

    std::vector<TimeEntry> replays;
    for (const TimeEntry& e : m_pending)
        if (d.activeAllowedDates.contains(e.date) && m_replayIDs.contains(e.id))
            replays.push_back(e);
    std::sort(replays.begin(), replays.end(), [](const TimeEntry& a, const TimeEntry& b) {
        if (a.date != b.date)
            return lessByScalarValues(a.date, b.date);
        if (a.start_time != b.start_time)
            return lessByScalarValues(a.start_time, b.start_time);
        return a.id < b.id;
    });
    const rules::SegmentDigest pending(m_pending); // read once for the four skip rules
    d.offscreenNoise = rules::batchSkippableOffscreenNoise(pending, d.activeAllowedDates, {d.today});
    d.shortOffscreen = rules::batchSkippableShortOffscreenArtifacts(pending, d.activeAllowedDates);
    d.longOffscreen = rules::batchSkippableOffscreenArtifacts(pending, d.activeAllowedDates);
    // Offscreen entries are left to the offscreen sets above, so the system set holds none.
    for (const TimeEntry& e : rules::batchSkippableSystemArtifacts(pending, d.activeAllowedDates))
        if (!rules::isOffscreen(e))
            d.systemArtifacts.push_back(e);

    const TimeReviewScope& scope = m_scope == QueueScope::Today ? d.todayReview : d.historicalReview;
    // Replays are taken out of the entries offered for confirmation because the same batch deletes
    // them; otherwise one segment could be both confirmed and deleted.
    d.recommended = TimeRecommendedBatch::make(
        confirmableSuggestions(d.reading, withoutIDs(d.activePromptEntries, m_replayIDs), d.categoryMap,
                               d.activeAllowedDates),
        std::move(replays), likelyLeisureMistakes(scope.leisure, d.reading.away));
    d.afterRecommendations = d.recommended.remaining(d.activePromptEntries);
    return d;
}

} // namespace kovalt
