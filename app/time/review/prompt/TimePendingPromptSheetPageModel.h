// SPDX-License-Identifier: MIT
// The prompt sheet around its review model: the header's snooze and close, the batch row's five
// two-click deletions, the recommended batch card and its run, the status line and the capture
// warning, the scope picker's labels and the backlog card, the single cards' inputs, and what
// runs while the sheet is shown (the 15 s health poll, its own category load and the diagnostics
// snapshot). Its presenter owns it and keeps it until a running batch has ended, so a run that
// outlives the dialog still removes what it handled and reports the change. QtCore only.
#pragma once

#include "app/time/review/TimeBatchDeletions.h"
#include "app/time/review/TimeReviewGroupActions.h"
#include "app/time/review/cards/TimeConfirmCardModel.h"
#include "app/time/review/prompt/TimePendingPromptSheetModel.h"
#include "app/time/review/prompt/TimePendingPromptSnapshots.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace kovalt {

class Clock;
class TimeCaptureHealthPoll;
class TimeStore;

struct TimePromptSheetOptions {
    const Clock* clock = nullptr; //!< Clock::system() when null
    QString healthFile;           //!< TimeCaptureHealth::filePath() when empty
};

class TimePendingPromptSheetPageModel final : public QObject {
    Q_OBJECT
public:
    using PromptScope = TimePendingPromptSheetModel::PromptScope;

    //! `categories`: the presenter's; when empty the sheet loads its own once shown.
    TimePendingPromptSheetPageModel(TimeStore& store, std::vector<TimeEntry> entries,
                                    std::vector<TimeCategory> categories, TimePromptSheetOptions options = {},
                                    QObject* parent = nullptr);

    TimePendingPromptSheetModel& sheet() const { return *m_sheet; }
    TimeReviewGroupActions& actions() const { return *m_actions; }
    TimeStore& store() const { return m_store; }
    TimeCaptureHealthPoll& healthPoll() const { return *m_healthPoll; }
    QDateTime now() const;

    // ---- while shown ---------------------------------------------------------------------------
    //! The sheet is shown: writes the snapshot, reads the health at once and then every 15 s, and
    //! loads the categories when it has none. Idempotent.
    void appear();
    //! The sheet is gone: the poll stops; a batch under way runs on.
    void disappear();
    bool isShown() const { return m_shown; }
    //! Deletes the model once no batch runs (at once when none does).
    void releaseWhenIdle();
    //! Fills the sheet's own categories when the presenter gave none and none were loaded yet;
    //! a failure leaves them empty, without a word. Writes the snapshot when done.
    QCoro::Task<void> loadCategoriesIfNeeded();
    TimePendingPromptSheetDebugSnapshot debugSnapshot() const;
    //! Into the signed-in account's widget cache (nothing without an account).
    void saveSheetDebugSnapshot() const;

    // ---- header --------------------------------------------------------------------------------
    //! "24h 后提醒": the presenter's snooze, then the sheet closes.
    void snooze();
    //! The close button and Escape: the presenter's close, then the sheet closes.
    void close();

    // ---- status line and warning ---------------------------------------------------------------
    const std::optional<QString>& statusError() const { return m_sheet->batchError(); }
    //! The notice while no error shows.
    std::optional<QString> statusNotice() const;
    //! Unless a fresh reading with the accessibility permission is there, before the first too.
    bool showsHealthWarning() const;

    // ---- batch row -----------------------------------------------------------------------------
    bool showsBatchRow() const { return m_sheet->hasBatchActions(); }
    //! Replays, offscreen noise, short offscreen, system and long offscreen samples.
    TimeBatchDeletions& deletions() { return m_deletions; }

    // ---- recommended batch ---------------------------------------------------------------------
    bool showsRecommendedCard() const { return m_sheet->hasRecommendedBatch(); }
    bool isRecommendedArmed() const;
    QString recommendedRemainingTitle() const;
    //! "推荐：…" joined by " + " (the snapshot's title); none without a batch.
    std::optional<QString> recommendedTitle() const;
    //! Arms the card, or runs the batch when armed already (the actions' recommended batch).
    void pressRecommended();

    // ---- scope picker and queue ----------------------------------------------------------------
    //! "今天 3 项/5 段 · 1h20m" or "今天"; "历史 …" alike.
    QString scopeTitle(PromptScope scope) const;
    void setScope(PromptScope scope) { m_sheet->setPromptScope(scope); }
    bool showsBacklogCard() const;
    //! "可先删除离屏噪声 3 段；历史不会混入今天。" or "来自旧采集逻辑，单独处理，不混入今天。".
    QString historyBacklogSubtitle() const;
    //! "12 段 · 3h".
    QString historyBacklogCount() const;
    TimeConfirmCardInput cardInput(const TimeEntry& entry) const;

signals:
    void changed();
    void snoozeRequested();
    void closeRequested();
    //! The sheet closes: after the snooze or close, or when its last entry left.
    void dismissRequested();

private:
    const std::vector<TimeEntry>& deletionSet(TimeBatchDeletion kind) const;
    //! The suggestions against the sheet's entries, read once after each change of the sheet.
    const TimePendingConfirmationRules::ReviewContext& review() const;

    TimeStore& m_store;
    const Clock& m_clock;
    TimePendingPromptSheetModel* m_sheet;
    TimeReviewGroupActions* m_actions;
    TimeCaptureHealthPoll* m_healthPoll;
    TimeBatchDeletions m_deletions;
    bool m_shown = false;
    bool m_releasing = false;
    mutable std::shared_ptr<const TimePendingConfirmationRules::ReviewContext> m_review;
};

} // namespace kovalt
