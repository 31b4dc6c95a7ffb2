// SPDX-License-Identifier: MIT
// What the confirmation queue and the prompt sheet derive alike from their pending segments: the
// review groups of a scope with their fixed precedence, the single cards, the recommended batch,
// the two-click keys and the notice after a removal. Each host decides which entries a scope holds.
#pragma once

#include "app/time/review/TimePendingReviewGroupItem.h"
#include "core/time/TimeReviewGroups.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace kovalt {

struct TimeCaptureHealth;

//! The entries with every repeated id dropped after its first occurrence; order kept.
std::vector<TimeEntry> uniqueTimeEntries(const std::vector<TimeEntry>& entries);
//! The key of a two-click action: the prefix, "-" and the ids ascending joined by "-" ("system-7-15-40";
//! "system-" for none).
QString batchSkipKey(const QString& prefix, const std::vector<TimeEntry>& entries);
//! The summed durations; an entry without one adds 0.
double totalMinutes(const std::vector<TimeEntry>& entries);
//! The entries whose id is not in `ids`; order kept.
std::vector<TimeEntry> withoutIDs(const std::vector<TimeEntry>& entries, const TimeEntryIDSet& ids);
//! The entries dated `date` (or not), order kept.
std::vector<TimeEntry> datedOn(const std::vector<TimeEntry>& entries, const QString& date, bool on = true);
//! Texts by Unicode scalar values (not UTF-16 units).
bool lessByScalarValues(const QString& a, const QString& b);
//! Categories by id; of a repeated id the first is kept.
TimeCategoryMap categoryMapOf(const std::vector<TimeCategory>& categories);

//! The line after a batch removed `removedCount` ids and `rest` still waits in the scope:
//! "已确认 4 段；还剩 6 段待判断 · 2h15m" or "已删除 3 段；当前范围已清空".
QString reviewRemovalNotice(const QString& prefix, std::size_t removedCount, const std::vector<TimeEntry>& rest);
//! After the recommended batch: "已处理推荐 5 段；还剩 2 段人工判断 · 1h15m", or "已处理推荐 5 段；当前范围已清空".
QString recommendedBatchCompletionNotice(std::size_t processedCount, const std::vector<TimeEntry>& remainingEntries);
//! The warning on a single segment's card: this application's own samples, the login window,
//! overnight offscreen stretches of 240 minutes or more, browsers without a title; none otherwise.
std::optional<QString> reviewHint(const TimeEntry& entry);
//! "微信 3 段 · 42m，选工作/学习/社交".
QString manualReviewSummaryText(const TimeFocusedManualReviewSummary& summary);

//! The review groups of one scope's unique entries and the entries no group took.
struct TimeReviewScope {
    std::vector<std::vector<TimeEntry>> offscreen;
    std::vector<TimeAmbiguousMessagingGroup> messaging;
    std::vector<TimeActivityReviewGroup> activity;
    std::vector<TimeLeisureReviewGroup> leisure;
    std::vector<TimeShortReviewGroup> shortGroups;
    //! The five lists as one ordered column of cards.
    std::vector<TimePendingReviewGroupItem> items;
    //! Single cards: the unique entries in no group, without lone fragments under 5 minutes.
    std::vector<TimeEntry> visible;
    TimeEntryIDSet offscreenIDs;
    TimeEntryIDSet messagingIDs;
    TimeEntryIDSet activityIDs;
    TimeEntryIDSet leisureIDs;
    TimeEntryIDSet shortIDs;

    //! Offscreen and messaging groups first, then activity, leisure and short fragments, each
    //! kind given only what the kinds before it left.
    static TimeReviewScope build(const std::vector<TimeEntry>& uniqueEntries, const TimeCategoryMap& categoryMap);
    //! Groups plus single cards.
    std::size_t itemCount() const { return items.size() + visible.size(); }
};

//! What the review takes from the capture agent's latest health reading at one moment.
struct TimeReviewAgentReading {
    //! A reading is there, fresh and has the accessibility permission: suggestions may be confirmed.
    bool allowsConfirmation = false;
    //! Where the user is away from the screen right now, if the reading says so.
    std::optional<TimeOffscreenLeisureContext> away;

    //! The reading at `now`: away after 30 idle minutes, from a reading at most 180 s old.
    static TimeReviewAgentReading of(const std::optional<TimeCaptureHealth>& health, const QDateTime& now);
    bool operator==(const TimeReviewAgentReading&) const = default;
};

//! Notes typed into the group and single cards, by card key.
class TimeReviewNotes {
public:
    //! The stored text, or empty.
    QString text(const QString& key) const { return m_notes.value(key); }
    //! Stored as typed: not trimmed, and an empty text is kept.
    void setText(const QString& key, const QString& text) { m_notes.insert(key, text); }
    //! The stored text trimmed of white space and line breaks; none when that leaves nothing.
    std::optional<QString> trimmedText(const QString& key) const;

private:
    QHash<QString, QString> m_notes;
};

//! The leisure segments of `groups` most likely recorded while the user was away; none without an
//! away context.
std::vector<TimeEntry> likelyLeisureMistakes(const std::vector<TimeLeisureReviewGroup>& groups,
                                             const std::optional<TimeOffscreenLeisureContext>& away);
//! The suggestions a batch may confirm: none unless the reading allows it.
std::vector<TimeBatchConfirmSuggestion> confirmableSuggestions(const TimeReviewAgentReading& reading,
                                                               const std::vector<TimeEntry>& uniqueEntries,
                                                               const TimeCategoryMap& categoryMap,
                                                               const TimeDaySet& allowedDates);

//! The one two-click action that confirms the suggestions and deletes replays and likely mistakes.
struct TimeRecommendedBatch {
    std::vector<TimeBatchConfirmSuggestion> confirmations;
    std::vector<TimeEntry> duplicateReplays;
    std::vector<TimeEntry> leisureMistakes;
    //! The replays, then the mistakes, each id once.
    std::vector<TimeEntry> deletions;
    TimeEntryIDSet processedIDs;
    //! "recommended-" and every id of the batch ascending, joined by "-".
    QString key;

    static TimeRecommendedBatch make(std::vector<TimeBatchConfirmSuggestion> confirmations,
                                     std::vector<TimeEntry> duplicateReplays, std::vector<TimeEntry> leisureMistakes);
    bool exists() const { return !processedIDs.empty(); }
    //! `active` without what the batch handles; order kept.
    std::vector<TimeEntry> remaining(const std::vector<TimeEntry>& active) const;
    //! "确认 5", "删重复 2", "删误采 1" (long: "确认建议 5 段" …), each only when its list is not empty.
    QStringList actionParts(bool shortWording) const;
    //! "推荐先处理 9 段：确认 5 + 删重复 3 + 删误采 1".
    QString summaryTitle() const;
    //! "推荐：确认 5 + 删重复 2", armed "确认：…".
    QString buttonText(bool armed) const;
    //! "准备确认建议 5 段，删除重复 2 段", armed "再次点击会…".
    QString helpText(bool armed) const;
};

//! What the recommended batch leaves for a manual decision: "二次点击后，当前范围会清空。", the one
//! group that covers everything, or "二次点击后剩 2 项/5 段人工判断 · 1h20m。".
QString recommendedBatchRemainingTitle(const std::vector<TimeEntry>& rest, const TimeCategoryMap& categoryMap);

} // namespace kovalt
