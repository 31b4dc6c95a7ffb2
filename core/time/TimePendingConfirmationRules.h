// SPDX-License-Identifier: MIT
// The rules that turn the capture agent's unconfirmed segments (source "tarnix") into prompts,
// review groups and batch recommendations. Every function is pure: its result depends only on its
// arguments, and never on the order of the entries given (ties are broken by id).
//
// "Today" and every day boundary are those of Australia/Melbourne (the device's zone only when that
// zone is unknown), on the Gregorian calendar with ASCII digits.
#pragma once

#include "core/time/TimeReviewGroups.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>

namespace kovalt::TimePendingConfirmationRules {

namespace detail {
class SegmentTable;
}

//! What the classification rules say of one entry: each flag is the answer of the rule it names.
struct SegmentKinds {
    bool offscreen = false;                  //!< isOffscreen
    bool selfCapture = false;                //!< isSelfCapture
    bool systemForegroundArtifact = false;   //!< isSystemForegroundArtifact
    bool genericBrowserWithoutTitle = false; //!< isGenericBrowserWithoutTitle
    bool ambiguousMessaging = false;         //!< isAmbiguousMessagingActivity
};

//! A list of entries read once, for a caller that runs several rules over the same list: the rules
//! given it walk its compact rows instead of reading every entry (and its texts) again. Their
//! results are those of the same rules given the list. The entries must outlive it, unchanged.
class SegmentDigest {
public:
    explicit SegmentDigest(const std::vector<TimeEntry>& entries);
    ~SegmentDigest();
    SegmentDigest(const SegmentDigest&) = delete;
    SegmentDigest& operator=(const SegmentDigest&) = delete;

    const detail::SegmentTable& table() const { return *m_table; }
    std::size_t size() const;
    //! The kinds of the list's entry at `index`, from its row rather than its texts.
    SegmentKinds kinds(std::size_t index) const;

private:
    std::unique_ptr<const detail::SegmentTable> m_table;
};

// ---- prompt entry selection --------------------------------------------------------------------

//! The zone every rule day is taken in.
QTimeZone ruleZone();
//! The Melbourne day of `now` as "yyyy-MM-dd".
QString todayString(const QDateTime& now);
//! Today and the `recentDayCount` − 1 days before it; empty below 1.
TimeDaySet recentDateStrings(const QDateTime& now, int recentDayCount);
//! When a segment ends: its wall end time in Melbourne, a day later when it crosses midnight.
std::optional<QDateTime> entryBoundaryDate(const TimeEntry& entry);
//! When a segment starts: its wall start time in Melbourne.
std::optional<QDateTime> entryStartDate(const TimeEntry& entry);

std::vector<TimeEntry> autoPromptEntries(const std::vector<TimeEntry>& entries, const QDateTime& now);
std::vector<TimeEntry> recentPromptEntries(const std::vector<TimeEntry>& entries, const QDateTime& now,
                                           int recentDayCount);
std::vector<TimeEntry> attentionPromptEntries(const std::vector<TimeEntry>& entries, const QDateTime& now,
                                              const QDateTime& cutoff);
std::vector<TimeEntry> entriesEndingOnOrAfter(const std::vector<TimeEntry>& entries, const QDateTime& cutoff);

//! The application in front and the start of the current away window, from the capture agent's
//! health record; none unless the user has been idle long enough and the record is fresh.
std::optional<TimeOffscreenLeisureContext> offscreenLeisureContext(
    const QString& appName, const QString& updatedAt, std::optional<std::int64_t> idleSec,
    std::optional<bool> liveIsOffscreen, const std::optional<QString>& liveStartAt, const QDateTime& now,
    std::int64_t idleThreshold, double freshSeconds);

// ---- segment classification and suggestions ------------------------------------------------------

bool isOffscreen(const TimeEntry& entry);
bool isSelfCapture(const TimeEntry& entry);
bool isSystemForegroundArtifact(const TimeEntry& entry);
bool isGenericBrowserWithoutTitle(const TimeEntry& entry);
bool isAmbiguousMessagingActivity(const TimeEntry& entry);
bool isVeryLongOffscreenArtifact(const TimeEntry& entry, double thresholdMinutes);
bool isShortOffscreenArtifact(const TimeEntry& entry, double thresholdMinutes);
bool isSystemSkippableArtifact(const TimeEntry& entry);
bool isShortStandaloneReviewCandidate(const TimeEntry& entry, double maximumStandaloneMinutes);

std::optional<TimeCategory> suggestedCategory(const TimeEntry& entry, const TimeCategoryMap& categoryMap);
std::optional<TimeCategory> reviewSuggestedCategory(const TimeEntry& entry, const TimeCategoryMap& categoryMap);
std::optional<TimeCategory> reviewSuggestedCategory(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                                    const TimeCategoryMap& categoryMap);
std::optional<QString> reviewSuggestedActivity(const TimeEntry& entry, const std::vector<TimeEntry>& entries);
std::optional<QString> reviewGuessedValueDim(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                             const TimeCategoryMap& categoryMap);

//! The review suggestions for many entries against one list: the list is read once, so asking
//! for every entry of it costs about one pass. The context keeps its own copy of the list and
//! the categories.
class ReviewContext {
public:
    ReviewContext(const std::vector<TimeEntry>& entries, const TimeCategoryMap& categoryMap);
    ~ReviewContext();
    ReviewContext(const ReviewContext&) = delete;
    ReviewContext& operator=(const ReviewContext&) = delete;

    //! As reviewSuggestedCategory(entry, entries, categoryMap).
    std::optional<TimeCategory> suggestedCategory(const TimeEntry& entry) const;
    //! As reviewSuggestedActivity(entry, entries).
    std::optional<QString> suggestedActivity(const TimeEntry& entry) const;
    //! As reviewGuessedValueDim(entry, entries, categoryMap).
    std::optional<QString> guessedValueDim(const TimeEntry& entry) const;

private:
    struct Tables;
    std::unique_ptr<Tables> m;
};

// Building blocks the other rules share.
bool containsCourseTitleSignal(const QString& text);
std::optional<QString> genericMessagingAppName(const QString& text);
bool isGenericOfficeActivity(const QString& text);
//! The category of that exact name; of several, the one with the lowest id.
std::optional<TimeCategory> category(const QString& name, const TimeCategoryMap& categoryMap);
std::optional<TimeCategory> contextualOfficeCategory(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                                     const TimeCategoryMap& categoryMap, int gapToleranceMinutes);
std::optional<QString> contextualOfficeActivity(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                                int gapToleranceMinutes);

// ---- review groups -------------------------------------------------------------------------------

std::vector<TimeAmbiguousMessagingGroup> ambiguousMessagingGroups(const std::vector<TimeEntry>& entries,
                                                                  int minimumCount);
std::vector<TimeLeisureReviewGroup> leisureReviewGroups(const std::vector<TimeEntry>& entries,
                                                        const TimeCategoryMap& categoryMap, int minimumCount);
std::vector<TimeShortReviewGroup> shortReviewGroups(const std::vector<TimeEntry>& entries,
                                                    const TimeCategoryMap& categoryMap,
                                                    const TimeEntryIDSet& excludingIDs,
                                                    double maximumStandaloneMinutes, double minimumGroupMinutes,
                                                    int minimumCount, bool includeMixedFallback);
std::vector<TimeActivityReviewGroup> contiguousActivityReviewGroups(const std::vector<TimeEntry>& entries,
                                                                    const TimeCategoryMap& categoryMap,
                                                                    const TimeEntryIDSet& excludingIDs,
                                                                    int gapToleranceMinutes,
                                                                    double minimumGroupMinutes, int minimumCount);
std::vector<std::vector<TimeEntry>> contiguousOffscreenGroups(const std::vector<TimeEntry>& entries,
                                                              int gapToleranceMinutes);
// The same over one reading of a list, for a caller that groups one list several ways.
std::vector<TimeAmbiguousMessagingGroup> ambiguousMessagingGroups(const SegmentDigest& entries, int minimumCount);
std::vector<TimeShortReviewGroup> shortReviewGroups(const SegmentDigest& entries, const TimeCategoryMap& categoryMap,
                                                    const TimeEntryIDSet& excludingIDs,
                                                    double maximumStandaloneMinutes, double minimumGroupMinutes,
                                                    int minimumCount, bool includeMixedFallback);
std::vector<TimeActivityReviewGroup> contiguousActivityReviewGroups(const SegmentDigest& entries,
                                                                    const TimeCategoryMap& categoryMap,
                                                                    const TimeEntryIDSet& excludingIDs,
                                                                    int gapToleranceMinutes,
                                                                    double minimumGroupMinutes, int minimumCount);
std::vector<std::vector<TimeEntry>> contiguousOffscreenGroups(const SegmentDigest& entries, int gapToleranceMinutes);

QString leisureReviewDisplayName(const TimeEntry& entry);
QString shortReviewDisplayName(const TimeEntry& entry);
QString activityReviewDisplayName(const TimeEntry& entry);
QString normalizedLeisureName(const QString& name);
bool leisureNamesMatch(const QString& a, const QString& b);
QString leisureDisplayName(const QString& name);

//! The activity written into entries confirmed from a messaging group: "微信（学习）".
QString messagingReviewActivity(const QString& displayName, const QString& contextLabel);
//! The activity written into entries confirmed from a leisure group; "只确认" stands for "消遣".
QString leisureReviewActivity(const QString& displayName, const QString& reviewLabel);

// ---- breakdown and batch recommendations --------------------------------------------------------

TimePendingReviewBreakdown reviewBreakdown(const std::vector<TimeEntry>& entries, const TimeCategoryMap& categoryMap);
TimePendingReviewBreakdown reviewBreakdown(const SegmentDigest& entries, const TimeCategoryMap& categoryMap);
std::optional<TimeFocusedManualReviewSummary> focusedManualReviewSummary(const std::vector<TimeEntry>& entries,
                                                                         const TimeCategoryMap& categoryMap);

std::vector<TimeBatchConfirmSuggestion> batchConfirmableSuggested(const std::vector<TimeEntry>& entries,
                                                                  const TimeCategoryMap& categoryMap,
                                                                  const TimeDaySet& allowedDates);
std::vector<TimeBatchConfirmSuggestion> batchConfirmableSuggested(const SegmentDigest& entries,
                                                                  const TimeCategoryMap& categoryMap,
                                                                  const TimeDaySet& allowedDates);
std::vector<TimeBatchConfirmSuggestion> batchConfirmableSuggested(const std::vector<TimeEntry>& entries,
                                                                  const TimeCategoryMap& categoryMap,
                                                                  const QString& today);

//! Later sends of one segment (same day, start, end and label); the lowest id of each is kept.
TimeEntryIDSet duplicateSensorReplayIDs(const std::vector<TimeEntry>& entries);
TimeEntryIDSet duplicateSensorReplayIDs(const SegmentDigest& entries);
//! Every id of a segment sent more than once, the kept one included.
TimeEntryIDSet duplicateSensorReplayGroupIDs(const std::vector<TimeEntry>& entries);

std::vector<TimeEntry> batchSkippableDuplicateSensorReplays(const std::vector<TimeEntry>& entries);
std::vector<TimeEntry> batchSkippableDuplicateSensorReplays(const std::vector<TimeEntry>& entries,
                                                            const TimeDaySet& allowedDates);
std::vector<TimeEntry> batchSkippableDuplicateSensorReplays(const SegmentDigest& entries,
                                                            const TimeDaySet& allowedDates);
std::vector<TimeEntry> batchSkippableOffscreenArtifacts(const std::vector<TimeEntry>& entries);
std::vector<TimeEntry> batchSkippableOffscreenArtifacts(const std::vector<TimeEntry>& entries,
                                                        const TimeDaySet& allowedDates);
std::vector<TimeEntry> batchSkippableOffscreenArtifacts(const SegmentDigest& entries, const TimeDaySet& allowedDates);
std::vector<TimeEntry> batchSkippableShortOffscreenArtifacts(const std::vector<TimeEntry>& entries);
std::vector<TimeEntry> batchSkippableShortOffscreenArtifacts(const std::vector<TimeEntry>& entries,
                                                             const TimeDaySet& allowedDates);
std::vector<TimeEntry> batchSkippableShortOffscreenArtifacts(const SegmentDigest& entries,
                                                             const TimeDaySet& allowedDates);
std::vector<TimeEntry> batchSkippableOffscreenNoise(const std::vector<TimeEntry>& entries,
                                                    const TimeDaySet& allowedDates, const TimeDaySet& protectedDates);
std::vector<TimeEntry> batchSkippableOffscreenNoise(const SegmentDigest& entries, const TimeDaySet& allowedDates,
                                                    const TimeDaySet& protectedDates);
std::vector<TimeEntry> batchSkippableSystemArtifacts(const std::vector<TimeEntry>& entries);
std::vector<TimeEntry> batchSkippableSystemArtifacts(const std::vector<TimeEntry>& entries,
                                                     const TimeDaySet& allowedDates);
std::vector<TimeEntry> batchSkippableSystemArtifacts(const SegmentDigest& entries, const TimeDaySet& allowedDates);
std::vector<TimeEntry> batchSkippableSelfCaptures(const std::vector<TimeEntry>& entries);

//! Leisure segments recorded while the user was away: those of the application in front since the
//! away window began, and every segment of a short-video application left playing.
std::vector<TimeEntry> offscreenBackedLeisureMistakeEntries(const std::vector<TimeLeisureReviewGroup>& groups,
                                                            const QString& currentAppName,
                                                            const QDateTime& offscreenStart,
                                                            double toleranceSeconds, int shortFormMinimumCount);
std::vector<TimeEntry> currentOffscreenLeisureMistakeEntries(const std::vector<TimeLeisureReviewGroup>& groups,
                                                             const QString& currentAppName,
                                                             const QDateTime& offscreenStart,
                                                             double toleranceSeconds);
std::vector<TimeEntry> shortFormVideoIdleMistakeEntries(const std::vector<TimeLeisureReviewGroup>& groups,
                                                        const QString& currentAppName, int minimumCount);
std::vector<TimeEntry> shortFormVideoIdleMistakeEntries(const std::vector<TimeLeisureReviewGroup>& groups,
                                                        int minimumCount);
bool leisureGroupFullyInsideCurrentOffscreenWindow(const TimeLeisureReviewGroup& group,
                                                   const QString& currentAppName, const QDateTime& offscreenStart,
                                                   double toleranceSeconds);

} // namespace kovalt::TimePendingConfirmationRules
