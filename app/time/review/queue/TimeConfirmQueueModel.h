// SPDX-License-Identifier: MIT
// The confirmation queue's state and every queue it derives: today's and history's segments,
// replays, review groups, single cards, batch sets and the recommended batch. The page adds loading,
// actions and widgets. "Today" is Melbourne's day of the clock's now.
#pragma once

#include "app/time/capture/TimeCaptureHealth.h"
#include "app/time/review/TimePendingReviewCore.h"
#include "app/time/review/TimeReviewHost.h"

#include <optional>
#include <vector>

namespace kovalt {

class Clock;

class TimeConfirmQueueModel final : public TimeReviewHost {
    Q_OBJECT
public:
    enum class QueueScope { Today, History };

    //! One history date as the scope picker shows it.
    struct HistoryDateBucket {
        QString date;
        std::int64_t count = 0;
        double minutes = 0; //!< an entry without a duration adds 0
        bool operator==(const HistoryDateBucket&) const = default;
    };

    //! The attention cutoff is the clock's now at construction and never changes.
    explicit TimeConfirmQueueModel(const Clock* clock = nullptr, QObject* parent = nullptr);

    // ---- state ---------------------------------------------------------------------------------
    const std::vector<TimeEntry>& pending() const { return m_pending; }
    //! As loaded, in the backend's order; recomputes the replay ids.
    void setPending(std::vector<TimeEntry> entries);
    const std::vector<TimeCategory>& categories() const { return m_categories; }
    void setCategories(std::vector<TimeCategory> categories);
    QueueScope queueScope() const { return m_scope; }
    void setQueueScope(QueueScope scope);
    const std::optional<QString>& selectedHistoryDate() const { return m_selectedHistoryDate; }
    void setSelectedHistoryDate(std::optional<QString> date);
    const std::optional<TimeCaptureHealth>& agentHealth() const override { return m_agentHealth; }
    void setAgentHealth(std::optional<TimeCaptureHealth> health);
    const TimeEntryIDSet& duplicateSensorReplayIDsCache() const { return m_replayIDs; }
    const QDateTime& promptCutoff() const { return m_promptCutoff; }
    //! The page's error line; group actions write their failures here.
    const std::optional<QString>& loadError() const { return actionError(); }

    // ---- today and history ---------------------------------------------------------------------
    QString today() const;
    const std::vector<TimeEntry>& todayPending() const { return derived().todayPending; }
    //! Every date but today, later dates included.
    const std::vector<TimeEntry>& historicalPending() const { return derived().historicalPending; }
    const std::vector<TimeEntry>& uniqueTodayPending() const { return derived().uniqueTodayPending; }
    const std::vector<TimeEntry>& uniqueHistoricalPending() const { return derived().uniqueHistoricalPending; }
    double uniqueTodayMinutes() const { return derived().uniqueTodayMinutes; }
    double uniqueHistoricalMinutes() const { return derived().uniqueHistoricalMinutes; }
    //! Newest first.
    const std::vector<QString>& historicalDates() const { return derived().historicalDates; }
    //! The selected date while it has entries, else the newest.
    const std::optional<QString>& activeHistoryDate() const { return derived().activeHistoryDate; }
    const std::vector<TimeEntry>& activeHistoricalPending() const { return derived().activeHistoricalPending; }
    const std::vector<HistoryDateBucket>& historyDateBuckets() const { return derived().historyDateBuckets; }
    const TimeDaySet& activeAllowedDates() const { return derived().activeAllowedDates; }
    const TimeCategoryMap& categoryMap() const { return derived().categoryMap; }
    //! Today's and yesterday's entries dated today or ending at or after the cutoff.
    const std::vector<TimeEntry>& attentionPending() const { return derived().attentionPending; }
    //! What waits in the scope: every entry of today (replays too), or the active history date's.
    const std::vector<TimeEntry>& activePromptEntries() const { return derived().activePromptEntries; }
    const std::vector<TimeEntry>& entriesInScope() const override { return activePromptEntries(); }

    // ---- groups and single cards ---------------------------------------------------------------
    const TimeReviewScope& todayReview() const { return derived().todayReview; }
    const TimeReviewScope& historicalReview() const { return derived().historicalReview; }
    const std::vector<TimeLeisureReviewGroup>& todayLeisureReviewGroups() const { return todayReview().leisure; }
    const std::vector<TimeLeisureReviewGroup>& historicalLeisureReviewGroups() const { return historicalReview().leisure; }
    const std::vector<TimeShortReviewGroup>& todayShortReviewGroups() const { return todayReview().shortGroups; }
    const std::vector<TimeShortReviewGroup>& historicalShortReviewGroups() const { return historicalReview().shortGroups; }
    const std::vector<TimePendingReviewGroupItem>& todayReviewGroups() const { return todayReview().items; }
    const std::vector<TimePendingReviewGroupItem>& historicalReviewGroups() const { return historicalReview().items; }
    const TimeEntryIDSet& groupedOffscreenIDs() const { return derived().groupedOffscreenIDs; }
    const TimeEntryIDSet& groupedAmbiguousMessagingIDs() const { return derived().groupedAmbiguousMessagingIDs; }
    const TimeEntryIDSet& groupedActivityReviewIDs() const { return derived().groupedActivityReviewIDs; }
    const TimeEntryIDSet& groupedLeisureReviewIDs() const { return derived().groupedLeisureReviewIDs; }
    const TimeEntryIDSet& groupedShortReviewIDs() const { return derived().groupedShortReviewIDs; }
    const std::vector<TimeEntry>& visibleTodayPending() const { return todayReview().visible; }
    const std::vector<TimeEntry>& visibleHistoricalPending() const { return historicalReview().visible; }

    // ---- batch sets and the recommended batch --------------------------------------------------
    //! In the scope's dates, by date, start and id.
    const std::vector<TimeEntry>& batchSkippableDuplicateReplays() const { return recommended().duplicateReplays; }
    //! Always empty in the today scope.
    const std::vector<TimeEntry>& batchSkippableOffscreenNoise() const { return derived().offscreenNoise; }
    //! Self captures and login-window samples; long offscreen stretches are left out.
    const std::vector<TimeEntry>& batchSkippableSystemArtifacts() const { return derived().systemArtifacts; }
    //! Standalone offscreen samples of at most 15 minutes on the scope's dates.
    const std::vector<TimeEntry>& batchSkippableShortOffscreen() const { return derived().shortOffscreen; }
    //! Offscreen entries of at least 240 minutes on the scope's dates.
    const std::vector<TimeEntry>& batchSkippableLongOffscreen() const { return derived().longOffscreen; }
    const std::optional<TimeOffscreenLeisureContext>& currentOffscreenLeisureContext() const override
    {
        return derived().reading.away;
    }
    const std::vector<TimeEntry>& batchSkippableLikelyLeisureMistakes() const { return recommended().leisureMistakes; }
    const std::vector<TimeBatchConfirmSuggestion>& batchConfirmableAttention() const { return recommended().confirmations; }
    const TimeRecommendedBatch& recommended() const override { return derived().recommended; }
    bool hasRecommendedBatch() const { return recommended().exists(); }
    const TimeEntryIDSet& recommendedProcessedIDs() const { return recommended().processedIDs; }
    const QString& recommendedBatchKey() const { return recommended().key; }
    const std::vector<TimeEntry>& activeEntriesAfterRecommendations() const { return derived().afterRecommendations; }
    double activeMinutesAfterRecommendations() const { return totalMinutes(activeEntriesAfterRecommendations()); }
    //! The recommended batch's parts: "确认 5", "删重复 2", "删误采 1" (long: "确认建议 5 段" …).
    QStringList recommendedActionParts(bool shortWording) const { return recommended().actionParts(shortWording); }

    // ---- removal -------------------------------------------------------------------------------
    //! A single card is done with its segment: it leaves without a notice.
    void removeEntry(std::int64_t id);
    //! A batch or group action handled these ids: they leave and the notice counts them against
    //! what still waits in the scope. Nothing happens for an empty set.
    void removeEntries(const TimeEntryIDSet& ids, const QString& noticePrefix) override;

    // ---- loading -------------------------------------------------------------------------------
    //! A load starts: the error and notice lines clear.
    void clearLines();
    //! A load's answer. Keeps the history date while an entry not dated today carries it, else
    //! picks the newest such date; keeps the categories when none came.
    void applyLoad(std::vector<TimeEntry> entries, std::optional<std::vector<TimeCategory>> categories,
                   std::optional<TimeCaptureHealth> health);

private:
    struct Derivation {
        QString today;
        TimeReviewAgentReading reading;
        std::vector<TimeEntry> todayPending, historicalPending, uniqueTodayPending, uniqueHistoricalPending;
        double uniqueTodayMinutes = 0, uniqueHistoricalMinutes = 0;
        std::vector<QString> historicalDates;
        std::optional<QString> activeHistoryDate;
        std::vector<TimeEntry> activeHistoricalPending;
        std::vector<HistoryDateBucket> historyDateBuckets;
        TimeDaySet activeAllowedDates;
        TimeCategoryMap categoryMap;
        std::vector<TimeEntry> attentionPending, activePromptEntries;
        TimeReviewScope todayReview, historicalReview;
        TimeEntryIDSet groupedOffscreenIDs, groupedAmbiguousMessagingIDs, groupedActivityReviewIDs,
            groupedLeisureReviewIDs, groupedShortReviewIDs;
        std::vector<TimeEntry> offscreenNoise, systemArtifacts, shortOffscreen, longOffscreen;
        TimeRecommendedBatch recommended;
        std::vector<TimeEntry> afterRecommendations;
    };

    //! The values of the current state, today and agent reading; computed again when any changed.
    const Derivation& derived() const;
    Derivation derive(QString today, TimeReviewAgentReading reading, const QDateTime& now) const;
    void stateChanged();

    const Clock& m_clock;
    std::vector<TimeEntry> m_pending;
    std::vector<TimeCategory> m_categories;
    QueueScope m_scope = QueueScope::Today;
    std::optional<QString> m_selectedHistoryDate;
    std::optional<TimeCaptureHealth> m_agentHealth;
    TimeEntryIDSet m_replayIDs;
    QDateTime m_promptCutoff;
    mutable std::optional<Derivation> m_derived;
};

} // namespace kovalt
