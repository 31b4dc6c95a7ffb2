// SPDX-License-Identifier: MIT
// The prompt sheet's inputs and state and every value it derives from them: the today and history
// scopes, replays, review groups, single cards and item counts, batch sets, the recommended batch
// and the count line under the title. The sheet adds loading, actions and widgets. "Today" is
// Melbourne's day of the clock's now.
#pragma once

#include "app/time/capture/TimeCaptureHealth.h"
#include "app/time/review/TimePendingReviewCore.h"
#include "app/time/review/TimeReviewHost.h"

#include <optional>
#include <vector>

namespace kovalt {

class Clock;

class TimePendingPromptSheetModel final : public TimeReviewHost {
    Q_OBJECT
public:
    enum class PromptScope { Today, History };

    explicit TimePendingPromptSheetModel(const Clock* clock = nullptr, QObject* parent = nullptr);

    // ---- inputs and state ----------------------------------------------------------------------
    //! The pending entries the sheet was given; its actions take entries out.
    const std::vector<TimeEntry>& entries() const { return m_entries; }
    void setEntries(std::vector<TimeEntry> entries);
    //! The categories handed in; when empty, the ones the sheet loaded itself count.
    const std::vector<TimeCategory>& categories() const { return m_categories; }
    void setCategories(std::vector<TimeCategory> categories);
    const std::vector<TimeCategory>& fetchedCategories() const { return m_fetchedCategories; }
    void setFetchedCategories(std::vector<TimeCategory> categories);
    PromptScope promptScope() const { return m_scope; }
    void setPromptScope(PromptScope scope);
    const std::optional<TimeCaptureHealth>& agentHealth() const override { return m_agentHealth; }
    void setAgentHealth(std::optional<TimeCaptureHealth> health);
    //! The sheet's error line; group actions write their failures here.
    const std::optional<QString>& batchError() const { return actionError(); }

    // ---- scopes and groups ---------------------------------------------------------------------
    QString today() const;
    const std::vector<TimeEntry>& todayEntries() const { return derived().todayEntries; }
    //! Every date but today.
    const std::vector<TimeEntry>& historicalEntries() const { return derived().historicalEntries; }
    //! Replays of an earlier capture, over all entries.
    const TimeEntryIDSet& duplicateIDs() const { return derived().duplicateIDs; }
    const std::vector<TimeEntry>& uniqueTodayEntries() const { return derived().uniqueTodayEntries; }
    const std::vector<TimeEntry>& uniqueHistoricalEntries() const { return derived().uniqueHistoricalEntries; }
    double uniqueTodayMinutes() const { return totalMinutes(uniqueTodayEntries()); }
    double uniqueHistoricalMinutes() const { return totalMinutes(uniqueHistoricalEntries()); }
    const TimeCategoryMap& categoryMap() const { return derived().categoryMap; }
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
    const std::vector<TimeEntry>& visibleTodayEntries() const { return todayReview().visible; }
    const std::vector<TimeEntry>& visibleHistoricalEntries() const { return historicalReview().visible; }
    std::size_t todayVisibleItemCount() const { return todayReview().itemCount(); }
    std::size_t historicalVisibleItemCount() const { return historicalReview().itemCount(); }

    // ---- the chosen scope's batch sets ---------------------------------------------------------
    //! {today}, or every date of a unique history entry.
    const TimeDaySet& activeAllowedDates() const { return derived().activeAllowedDates; }
    //! Every entry on those dates, replays included.
    const std::vector<TimeEntry>& activeEntries() const { return derived().activeEntries; }
    const std::vector<TimeEntry>& entriesInScope() const override { return activeEntries(); }
    const std::optional<TimeOffscreenLeisureContext>& currentOffscreenLeisureContext() const override
    {
        return derived().reading.away;
    }
    const std::vector<TimeEntry>& batchSkippableLikelyLeisureMistakes() const { return recommended().leisureMistakes; }
    const std::vector<TimeBatchConfirmSuggestion>& batchConfirmableRecent() const { return recommended().confirmations; }
    //! Always empty in the today scope.
    const std::vector<TimeEntry>& batchSkippableOffscreenNoise() const { return derived().offscreenNoise; }
    //! The history dates' offscreen noise, whatever the scope.
    const std::vector<TimeEntry>& historicalSkippableOffscreenNoise() const { return derived().historicalOffscreenNoise; }
    //! Self captures and login-window samples; long offscreen stretches are left out.
    const std::vector<TimeEntry>& batchSkippableSystemArtifacts() const { return derived().systemArtifacts; }
    const std::vector<TimeEntry>& batchSkippableDuplicateSensorReplays() const { return recommended().duplicateReplays; }
    const std::vector<TimeEntry>& batchSkippableShortOffscreenArtifacts() const { return derived().shortOffscreen; }
    const std::vector<TimeEntry>& batchSkippableOffscreenArtifacts() const { return derived().longOffscreen; }
    //! Any of the seven batch sets holds something.
    bool hasBatchActions() const;

    // ---- the recommended batch -----------------------------------------------------------------
    const TimeRecommendedBatch& recommended() const override { return derived().recommended; }
    bool hasRecommendedBatch() const { return recommended().exists(); }
    const TimeEntryIDSet& recommendedProcessedIDs() const { return recommended().processedIDs; }
    const QString& recommendedBatchKey() const { return recommended().key; }
    const std::vector<TimeEntry>& activeEntriesAfterRecommendations() const { return derived().afterRecommendations; }
    double activeMinutesAfterRecommendations() const { return totalMinutes(activeEntriesAfterRecommendations()); }

    //! "今天 3 项/5 段 · 1h20m · 历史 2 段 · 40m · 重复 1", or "暂无待处理"; both scopes always.
    const QString& promptCountSummary() const { return derived().promptCountSummary; }

    // ---- removal -------------------------------------------------------------------------------
    //! A batch or group action handled these ids: they leave the list, and the notice counts them
    //! against what still waits in the scope. When the list is left empty there is no notice and
    //! `emptied` asks the sheet to close. Nothing happens for an empty set.
    void removeEntries(const TimeEntryIDSet& ids, const QString& noticePrefix) override;
    //! A single card is done with its segment: it leaves without a notice, the sheet closes when
    //! nothing is left and its presenter hears of it. An id no longer listed changes nothing, so a
    //! card that reports twice closes nothing twice; but the first report of an id a reload took
    //! (its card kept asking the rest quality) closes a sheet left with nothing.
    void remove(std::int64_t id);

signals:
    void emptied();
    //! Entries left the list through an action of the sheet; the presenter writes the list back.
    void entriesEdited();

private:
    struct Derivation {
        QString today;
        TimeReviewAgentReading reading;
        std::vector<TimeEntry> todayEntries, historicalEntries;
        TimeEntryIDSet duplicateIDs;
        std::vector<TimeEntry> uniqueTodayEntries, uniqueHistoricalEntries;
        TimeCategoryMap categoryMap;
        TimeReviewScope todayReview, historicalReview;
        TimeEntryIDSet groupedOffscreenIDs, groupedAmbiguousMessagingIDs, groupedActivityReviewIDs,
            groupedLeisureReviewIDs, groupedShortReviewIDs;
        TimeDaySet activeAllowedDates;
        std::vector<TimeEntry> activeEntries;
        std::vector<TimeEntry> offscreenNoise, historicalOffscreenNoise, systemArtifacts, shortOffscreen, longOffscreen;
        TimeRecommendedBatch recommended;
        std::vector<TimeEntry> afterRecommendations;
        QString promptCountSummary;
    };

    //! The values of the current inputs, today and agent reading; computed again when any changed.
    const Derivation& derived() const;
    Derivation derive(QString today, TimeReviewAgentReading reading) const;
    QString countPart(const char* label, const std::vector<TimeEntry>& unique, const TimeCategoryMap& categories) const;
    void stateChanged();

    const Clock& m_clock;
    std::vector<TimeEntry> m_entries;
    //! Listed once, then left out by a newer list: their cards may still be asking the rest quality.
    TimeEntryIDSet m_takenByReload;
    std::vector<TimeCategory> m_categories;
    std::vector<TimeCategory> m_fetchedCategories;
    PromptScope m_scope = PromptScope::Today;
    std::optional<TimeCaptureHealth> m_agentHealth;
    mutable std::optional<Derivation> m_derived;
};

} // namespace kovalt
