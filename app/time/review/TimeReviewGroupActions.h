// SPDX-License-Identifier: MIT
// The review group cards' actions, for either host. Confirmations go through the batch runner,
// six at a time, and stop after the wave in which one failed; deletions go one at a time and stop
// at the first failure. Each action takes the host's busy flag for its whole run and returns at
// once when it is already taken, so two clicks never send the same ids twice. Where the hosts
// differ: the queue raises the time store's change counter after every action and signs out on
// an authentication failure; the sheet raises it only when something was handled and then
// reports `handled`. QtCore only.
#pragma once

#include "app/time/review/TimeBatchMutation.h"
#include "app/time/review/TimeReviewGroupCardModel.h"
#include "core/time/TimeOffscreenQuickLabels.h"

#include <QObject>
#include <QPointer>

namespace kovalt {

class TimeStore;

class TimeReviewGroupActions final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConcurrent = 6;

    //! `writes` must outlive the actions; the host may go first (a closed sheet): an action then
    //! ends without touching it.
    TimeReviewGroupActions(TimeReviewHost& host, TimeStore& store, TimeEntryWrites& writes, QObject* parent = nullptr);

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

private:
    QCoro::Task<void> runConfirm(std::vector<TimeBatchConfirmRequest> requests, QString failurePrefix);
    QCoro::Task<void> runUpdate(std::vector<TimeBatchUpdateRequest> requests, QString failurePrefix);
    QCoro::Task<void> runSkip(std::vector<TimeEntry> entries, QString failurePrefix);
    //! Removal, counter, error line, busy flag and the sheet's report, in that order.
    void finish(const TimeEntryIDSet& handled, const QString& noticePrefix, std::exception_ptr error,
                const QString& failurePrefix);
    std::vector<TimeBatchConfirmRequest> confirmations(const std::vector<TimeEntry>& entries,
                                                       std::optional<std::int64_t> categoryId,
                                                       std::optional<QString> activity) const;

    QPointer<TimeReviewHost> m_host;
    TimeReviewHost::Kind m_kind;
    TimeStore& m_store;
    TimeEntryWrites& m_writes;
};

} // namespace kovalt
