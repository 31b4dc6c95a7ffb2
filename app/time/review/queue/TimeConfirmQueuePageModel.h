// SPDX-License-Identifier: MIT
// The confirmation queue page around its state: the load where the newest wins, the capture
// health poll while shown, the header's four deletions with their two-click faces, the count summary,
// the scope picker, the recommended batch card and its run, and the inputs of the single cards.
// Every action takes the queue's one busy flag when it starts. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "app/time/review/TimeBatchDeletions.h"
#include "app/time/review/TimeReviewGroupActions.h"
#include "app/time/review/cards/TimeConfirmCardModel.h"
#include "app/time/review/queue/TimeConfirmQueueModel.h"

#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kovalt {

namespace TimePendingConfirmationRules {
class ReviewContext;
}

class Clock;
class TimeCaptureHealthPoll;
class TimeStore;

//! One choice of the scope picker; the today button has no date.
struct TimeQueueScopeChoice {
    QString title;
    QString subtitle;
    bool selected = false;
    std::optional<QString> date;
    bool operator==(const TimeQueueScopeChoice&) const = default;
};

//! "今天 3 项/7 段 · 1h20m · 历史 4 段 · 45m · 重复 2"; items under 1 or equal to the count are
//! not shown; "暂无待处理" without any part.
QString queueCountSummary(std::int64_t todayItems, std::size_t todayCount, double todayMinutes,
                          std::size_t historyCount, double historyMinutes, std::size_t duplicates);

class TimeConfirmQueuePageModel final : public QObject {
    Q_OBJECT
public:
    //! `healthFile`: TimeCaptureHealth::filePath() when empty.
    TimeConfirmQueuePageModel(TimeStore& store, const Clock* clock = nullptr, QString healthFile = {},
                              QObject* parent = nullptr);

    TimeConfirmQueueModel& queue() const { return *m_queue; }
    TimeReviewGroupActions& actions() const { return *m_actions; }
    TimeStore& store() const { return m_store; }

    // ---- loading and the poll ------------------------------------------------------------------
    bool isLoading() const { return m_loading; }
    //! Clears the error and notice lines, then fetches entries, categories and health at once;
    //! only the newest load applies its answer. While the page is shown, every rise of the time
    //! store's change version (whoever wrote) fetches again, leaving the lines as they are.
    QCoro::Task<void> load();
    void startLoad();
    //! The page is shown: loads, reads the health at once and then every 15 s. Idempotent.
    void appear();
    //! The page is hidden: the poll stops.
    void disappear();

    // ---- what the page shows -------------------------------------------------------------------
    //! The status banner's loading line: only while a load runs on an empty queue.
    bool showsLoadingLine() const { return m_loading && m_queue->pending().empty(); }
    //! The page-wide empty state: nothing pending and no load running.
    bool showsEmptyState() const { return !m_loading && m_queue->pending().empty(); }
    bool showsCountCapsule() const { return !m_queue->pending().empty(); }
    QString countSummary() const;
    //! The notice while no error shows.
    std::optional<QString> visibleNotice() const;
    bool showsHealthBanner() const;
    QDateTime now() const;

    // ---- header deletions ----------------------------------------------------------------------
    //! Offscreen noise, short offscreen, system and long offscreen samples; replays go with the
    //! recommended batch.
    TimeBatchDeletions& deletions() { return m_deletions; }

    // ---- scope picker --------------------------------------------------------------------------
    std::vector<TimeQueueScopeChoice> scopeButtons() const;
    //! Today; the picked history date stays.
    void pickToday();
    void pickHistoryDate(const QString& date);

    // ---- recommended batch ---------------------------------------------------------------------
    bool isRecommendedArmed() const;
    QString recommendedRemainingTitle() const;
    //! "推荐：…" or, armed, "确认：…".
    QString recommendedButtonText(bool armed) const;
    //! "准备确认建议 5 段，删除重复 3 段" or, armed, "再次点击会…".
    QString recommendedHelpText(bool armed) const;
    //! Arms the card, or runs the batch when armed already (the actions' recommended batch).
    void pressRecommended();

    // ---- single cards --------------------------------------------------------------------------
    //! The segment card's input: the rules' guess and suggestions over everything pending, the
    //! application breakdown and the review hint.
    TimeConfirmCardInput cardInput(const TimeEntry& entry) const;

signals:
    void changed();

private:
    QCoro::Task<void> fetch();
    void storeChanged();
    const std::vector<TimeEntry>& deletionSet(TimeBatchDeletion kind) const;
    //! The suggestions against the pending list, read once after each change of the queue.
    const TimePendingConfirmationRules::ReviewContext& review() const;

    TimeStore& m_store;
    TimeConfirmQueueModel* m_queue;
    TimeReviewGroupActions* m_actions;
    TimeCaptureHealthPoll* m_healthPoll;
    TimeBatchDeletions m_deletions;
    bool m_loading = false;
    //! A newer load owns the page: an older one's answer is dropped.
    LatestLoad m_loads;
    std::int64_t m_seenStoreVersion;
    const Clock& m_clock;
    mutable std::shared_ptr<const TimePendingConfirmationRules::ReviewContext> m_review;
};

} // namespace kovalt
