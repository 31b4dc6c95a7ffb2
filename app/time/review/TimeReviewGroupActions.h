// SPDX-License-Identifier: MIT
// The review group cards' actions and the recommended batch, for either host. They run as the
// time store's batches: confirmations six at a time, stopping after the wave in which one failed;
// deletions one at a time, stopping at the first failure. A batch, once started, ends whatever the
// host does meanwhile; the store raises its change version when it took anything. Each action
// takes the host's busy flag for its whole run and returns at once when it is already taken, so
// two clicks never send the same ids twice. Where the hosts differ: the queue signs out on an
// authentication failure, the sheet only shows it and then reports `handled`. QtCore only.
#pragma once

#include "app/time/review/cards/TimeReviewGroupCardModel.h"
#include "core/store/StoreReply.h"
#include "core/time/TimeOffscreenQuickLabels.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace kovalt {

namespace TimePendingConfirmationRules {
class ReviewContext;
}

class TimeStore;
struct TimeBatchConfirmRequest;
struct TimeBatchUpdateRequest;

class TimeReviewGroupActions final : public QObject {
    Q_OBJECT
public:
    //! The host may go first (a closed sheet): an action then ends without touching it.
    TimeReviewGroupActions(TimeReviewHost& host, TimeStore& store, QObject* parent = nullptr);

    TimeReviewHost& host() const { return *m_host; }

    // ---- the group actions ---------------------------------------------------------------------
    void confirmAmbiguousMessagingGroup(std::vector<TimeEntry> entries, std::int64_t categoryId, QString activity);
    void skipAmbiguousMessagingGroup(std::vector<TimeEntry> entries);
    void confirmActivityReviewGroup(const TimeActivityReviewGroup& group, std::optional<std::int64_t> categoryId,
                                    std::optional<QString> activity, std::optional<QString> restQuality);
    //! The leisure and continuous-activity cards' deletion.
    void skipLeisureReviewGroup(std::vector<TimeEntry> entries);
    //! The note, else the rules' "<name>（<label>）" ("消遣" for "只确认"), in the group's category.
    void confirmLeisureReviewGroup(const TimeLeisureReviewGroup& group, const QString& reviewLabel,
                                   std::optional<QString> restQuality);
    //! The note as activity when there is one; the suggested category only when asked and present.
    void confirmShortReviewGroup(const TimeShortReviewGroup& group, bool applySuggestedCategory);
    //! The run's note wins over `activity`; the category stays the caller's.
    void confirmOffscreenGroup(std::vector<TimeEntry> entries, QString activity, std::optional<std::int64_t> categoryId);
    void skipOffscreenGroup(std::vector<TimeEntry> entries);
    //! One of the queue header's deletions: `entries` one at a time, a failure under `failurePrefix`.
    void skipBatch(std::vector<TimeEntry> entries, QString failurePrefix);

    // ---- what the cards' buttons start ---------------------------------------------------------
    //! The note, else "<name>（<label>）", in the choice's category.
    void chooseMessaging(const TimeAmbiguousMessagingGroup& group, const TimeReviewGroupChoice& choice);
    //! "按建议：…": the suggestion's category with the note.
    void chooseActivitySuggestion(const TimeActivityReviewGroup& group);
    //! A choice with a rest quality falls back to "<name>（<label>）"; one without sends the note or nothing.
    void chooseActivity(const TimeActivityReviewGroup& group, const TimeReviewGroupChoice& choice);
    //! "只确认": the note alone; category and rest quality stay.
    void chooseActivityConfirmOnly(const TimeActivityReviewGroup& group);
    void chooseOffscreenLabel(const std::vector<TimeEntry>& entries, const TimeOffscreenQuickLabel& label);
    //! A label typed in the label sheet: the category of the single-segment preset of that text.
    void chooseOffscreenCustom(const std::vector<TimeEntry>& entries, const QString& typed);

    //! A two-click delete: arms `key`, or, when it is armed already, deletes `entries` with `skip`.
    using Skip = void (TimeReviewGroupActions::*)(std::vector<TimeEntry>);
    void pressDelete(const QString& key, std::vector<TimeEntry> entries, Skip skip);

    // ---- the recommended batch -----------------------------------------------------------------
    bool isRecommendedArmed() const;
    //! Arms the host's recommended batch, or runs it when armed already: confirms the suggestions
    //! with the activity `review` suggests, then, when all went through, deletes the replays and
    //! likely mistakes. Nothing while an action runs or without a batch.
    void pressRecommended(const TimePendingConfirmationRules::ReviewContext& review);

private:
    QCoro::Task<void> runConfirm(std::vector<TimeBatchConfirmRequest> requests, QString failurePrefix);
    QCoro::Task<void> runUpdate(std::vector<TimeBatchUpdateRequest> requests, QString failurePrefix);
    QCoro::Task<void> runSkip(std::vector<TimeEntry> entries, QString failurePrefix);
    QCoro::Task<void> runRecommended(std::vector<TimeBatchConfirmRequest> confirmations,
                                     std::vector<std::int64_t> deletions);
    //! What the host does with a rejected token: the queue signs out, the sheet shows the message.
    OnAuthFailure onAuth() const;
    //! Removal, error line, busy flag and the sheet's report, in that order.
    void finish(const StoreReply<TimeEntryIDSet>& reply, const QString& noticePrefix, const QString& failurePrefix);
    //! As `finish`, with the recommended batch's removal and notice.
    void finishRecommended(const StoreReply<TimeEntryIDSet>& reply);
    //! Error line, busy flag and the sheet's report.
    void end(const std::optional<QString>& error, const QString& failurePrefix);
    std::vector<TimeBatchConfirmRequest> confirmations(const std::vector<TimeEntry>& entries,
                                                       std::optional<std::int64_t> categoryId,
                                                       std::optional<QString> activity) const;

    QPointer<TimeReviewHost> m_host;
    TimeReviewHost::Kind m_kind;
    TimeStore& m_store;
};

} // namespace kovalt
