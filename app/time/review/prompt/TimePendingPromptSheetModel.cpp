// SPDX-License-Identifier: MIT
#include "app/time/review/prompt/TimePendingPromptSheetModel.h"

#include "core/Clock.h"
#include "core/records/TimeDomainModels.h"
#include "core/time/TimePendingConfirmationRules.h"

#include <algorithm>

namespace kovalt {

namespace rules = TimePendingConfirmationRules;

namespace {

TimeEntryIDSet sheetUnitedIDs(const TimeEntryIDSet& a, const TimeEntryIDSet& b)
{
    TimeEntryIDSet all = a;
    all.insert(b.begin(), b.end());
    return all;
}

TimeDaySet datesOf(const std::vector<TimeEntry>& entries)
{
    TimeDaySet dates;
    for (const TimeEntry& e : entries)
        dates.insert(e.date);
    return dates;
}

std::vector<TimeEntry> onAllowedDates(const std::vector<TimeEntry>& entries, const TimeDaySet& dates)
{
    std::vector<TimeEntry> kept;
    for (const TimeEntry& e : entries)
        if (dates.contains(e.date))
            kept.push_back(e);
    return kept;
}

} // namespace

TimePendingPromptSheetModel::TimePendingPromptSheetModel(const Clock* clock, QObject* parent)
    : TimeReviewHost(Kind::Sheet, parent), m_clock(clock ? *clock : Clock::system())
{
}

void TimePendingPromptSheetModel::setEntries(std::vector<TimeEntry> entries)
{
    for (const TimeEntry& e : m_entries)
        if (std::none_of(entries.begin(), entries.end(), [&e](const TimeEntry& n) { return n.id == e.id; }))
            m_takenByReload.insert(e.id);
    m_entries = std::move(entries);
    stateChanged();
}

void TimePendingPromptSheetModel::setCategories(std::vector<TimeCategory> categories)
{
    m_categories = std::move(categories);
    stateChanged();
}

void TimePendingPromptSheetModel::setFetchedCategories(std::vector<TimeCategory> categories)
{
    m_fetchedCategories = std::move(categories);
    stateChanged();
}

void TimePendingPromptSheetModel::setPromptScope(PromptScope scope)
{
    m_scope = scope;
    stateChanged();
}

void TimePendingPromptSheetModel::setAgentHealth(std::optional<TimeCaptureHealth> health)
{
    m_agentHealth = std::move(health);
    stateChanged();
}

QString TimePendingPromptSheetModel::today() const
{
    return rules::todayString(m_clock.now());
}

bool TimePendingPromptSheetModel::hasBatchActions() const
{
    const Derivation& d = derived();
    return d.recommended.exists() || !d.offscreenNoise.empty() || !d.shortOffscreen.empty() ||
           !d.systemArtifacts.empty() || !d.longOffscreen.empty();
}

void TimePendingPromptSheetModel::removeEntries(const TimeEntryIDSet& ids, const QString& noticePrefix)
{
    if (ids.empty())
        return;
    const std::size_t before = m_entries.size();
    m_entries = withoutIDs(m_entries, ids);
    m_derived.reset();
    if (m_entries.size() != before)
        emit entriesEdited();
    if (m_entries.empty()) {
        emit changed();
        emit emptied();
        return;
    }
    // The notice reads the scope after the removal; it feeds no derived value itself.
    setBatchNotice(reviewRemovalNotice(noticePrefix, ids.size(), activeEntries()));
    emit changed();
}

void TimePendingPromptSheetModel::remove(std::int64_t id)
{
    const auto listed = std::find_if(m_entries.begin(), m_entries.end(), [id](const TimeEntry& e) { return e.id == id; });
    if (listed == m_entries.end()) {
        // A reload took the entry while its card still asked the rest quality: that card is done
        // now, and when it was the last the sheet closes as it would have without the reload.
        if (m_takenByReload.erase(id) == 0)
            return;
        emit changed();
        if (m_entries.empty())
            emit emptied();
        return;
    }
    m_entries = withoutIDs(m_entries, TimeEntryIDSet{id});
    stateChanged();
    emit entriesEdited();
    if (m_entries.empty())
        emit emptied();
    emit handled();
}

void TimePendingPromptSheetModel::stateChanged()
{
    m_derived.reset();
    emit changed();
}

const TimePendingPromptSheetModel::Derivation& TimePendingPromptSheetModel::derived() const
{
    const QDateTime now = m_clock.now();
    QString day = rules::todayString(now);
    TimeReviewAgentReading reading = TimeReviewAgentReading::of(m_agentHealth, now);
    if (!m_derived || m_derived->today != day || m_derived->reading != reading)
        m_derived = derive(std::move(day), std::move(reading));
    return *m_derived;
}

QString TimePendingPromptSheetModel::countPart(const char* label, const std::vector<TimeEntry>& unique,
                                               const TimeCategoryMap& categories) const
{
    const std::int64_t items = rules::reviewBreakdown(unique, categories).itemCount;
    const std::int64_t segments = std::int64_t(unique.size());
    QString text = QString::fromUtf8(label) + QLatin1Char(' ');
    if (items >= 1 && items != segments)
        text += QString::number(items) + QStringLiteral(" 项/");
    return text + QString::number(segments) + QStringLiteral(" 段 · ") + timeHM(totalMinutes(unique));
}

TimePendingPromptSheetModel::Derivation TimePendingPromptSheetModel::derive(QString today,
                                                                            TimeReviewAgentReading reading) const
{
    Derivation d;
    d.today = std::move(today);
    d.reading = std::move(reading);
    d.todayEntries = datedOn(m_entries, d.today);
    d.historicalEntries = datedOn(m_entries, d.today, false);
    const rules::SegmentDigest entries(m_entries); // read once for the replay and skip rules
    d.duplicateIDs = rules::duplicateSensorReplayIDs(entries);
    d.uniqueTodayEntries = withoutIDs(d.todayEntries, d.duplicateIDs);
    d.uniqueHistoricalEntries = withoutIDs(d.historicalEntries, d.duplicateIDs);
    d.categoryMap = categoryMapOf(m_categories.empty() ? m_fetchedCategories : m_categories);

    d.todayReview = TimeReviewScope::build(d.uniqueTodayEntries, d.categoryMap);
    d.historicalReview = TimeReviewScope::build(d.uniqueHistoricalEntries, d.categoryMap);
    d.groupedOffscreenIDs = sheetUnitedIDs(d.todayReview.offscreenIDs, d.historicalReview.offscreenIDs);
    d.groupedAmbiguousMessagingIDs = sheetUnitedIDs(d.todayReview.messagingIDs, d.historicalReview.messagingIDs);
    d.groupedActivityReviewIDs = sheetUnitedIDs(d.todayReview.activityIDs, d.historicalReview.activityIDs);
    d.groupedLeisureReviewIDs = sheetUnitedIDs(d.todayReview.leisureIDs, d.historicalReview.leisureIDs);
    d.groupedShortReviewIDs = sheetUnitedIDs(d.todayReview.shortIDs, d.historicalReview.shortIDs);

    const TimeDaySet historyDates = datesOf(d.uniqueHistoricalEntries);
    const TimeDaySet todayOnly = {d.today};
    d.activeAllowedDates = m_scope == PromptScope::Today ? todayOnly : historyDates;
    d.activeEntries = onAllowedDates(m_entries, d.activeAllowedDates);

    d.offscreenNoise = rules::batchSkippableOffscreenNoise(entries, d.activeAllowedDates, todayOnly);
    d.historicalOffscreenNoise = rules::batchSkippableOffscreenNoise(entries, historyDates, todayOnly);
    for (const TimeEntry& e : rules::batchSkippableSystemArtifacts(entries, d.activeAllowedDates))
        if (!rules::isOffscreen(e))
            d.systemArtifacts.push_back(e);
    d.shortOffscreen = rules::batchSkippableShortOffscreenArtifacts(entries, d.activeAllowedDates);
    d.longOffscreen = rules::batchSkippableOffscreenArtifacts(entries, d.activeAllowedDates);

    const TimeReviewScope& scope = m_scope == PromptScope::Today ? d.todayReview : d.historicalReview;
    d.recommended = TimeRecommendedBatch::make(
        confirmableSuggestions(d.reading, withoutIDs(d.activeEntries, d.duplicateIDs), d.categoryMap,
                               d.activeAllowedDates),
        rules::batchSkippableDuplicateSensorReplays(entries, d.activeAllowedDates),
        likelyLeisureMistakes(scope.leisure, d.reading.away));
    d.afterRecommendations = d.recommended.remaining(d.activeEntries);

    QStringList parts;
    if (!d.uniqueTodayEntries.empty())
        parts.append(countPart("今天", d.uniqueTodayEntries, d.categoryMap));
    if (!d.uniqueHistoricalEntries.empty())
        parts.append(countPart("历史", d.uniqueHistoricalEntries, d.categoryMap));
    if (!d.duplicateIDs.empty())
        parts.append(QStringLiteral("重复 ") + QString::number(d.duplicateIDs.size()));
    d.promptCountSummary = parts.isEmpty() ? QStringLiteral("暂无待处理") : parts.join(QStringLiteral(" · "));
    return d;
}

} // namespace kovalt
