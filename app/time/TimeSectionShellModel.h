// SPDX-License-Identifier: MIT
// The state behind every time screen's banner band: the unconfirmed entries that need attention
// (listed every 30 s while shown), the capture agent's latest reading (every 15 s while shown),
// the prompt sheet's binding and the snooze. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "app/time/capture/TimeCaptureHealth.h"
#include "core/records/Models.h"
#include "core/time/TimeReviewGroups.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace kovalt {

class AppState;
class Clock;
class TimePendingPromptSheetPageModel;

struct TimeSectionShellOptions {
    const Clock* clock = nullptr;     //!< Clock::system() when null
    QString healthFile;               //!< TimeCaptureHealth::filePath() when empty
    std::function<void()> onMutation; //!< the wrapped screen reloads its time data
};

class TimeSectionShellModel : public QObject {
    Q_OBJECT
public:
    using Options = TimeSectionShellOptions;
    //! What the band shows under the pending banner.
    enum class StatusRow { None, InProgress, AutoCapture };

    static constexpr int kPendingPollMs = 30000;
    static constexpr int kHealthPollMs = 15000;

    //! `promptCutoff` is the clock's now at this moment and never moves.
    explicit TimeSectionShellModel(AppState& state, Options options = {}, QObject* parent = nullptr);

    AppState& appState() const { return m_state; }
    //! The model's clock; null for the system's.
    const Clock* clock() const { return m_clock; }
    //! The model's clock reading.
    QDateTime now() const;
    const QDateTime& promptCutoff() const { return m_promptCutoff; }
    //! The entries needing attention as the last applied load left them (duplicates included).
    const std::vector<TimeEntry>& pendingPromptEntries() const { return m_pending; }
    const std::optional<TimeCaptureHealth>& agentHealth() const { return m_health; }
    bool showingPendingPrompt() const { return m_showingPrompt; }
    void setShowingPendingPrompt(bool showing);

    //! Later sends of one captured segment, each after the first.
    TimeEntryIDSet duplicatePendingIDs() const;
    //! The pending entries without the duplicates, in order: what the prompt sheet shows.
    std::vector<TimeEntry> uniquePendingPromptEntries() const;
    //! The prompt sheet's edit: the pending entries become exactly `entries`.
    void setUniquePendingPromptEntries(std::vector<TimeEntry> entries);
    //! Today in Melbourne, "yyyy-MM-dd", read afresh.
    QString todayString() const;
    int todayPendingCount() const;
    int historyPendingCount() const;
    double todayPendingMinutes() const;

    bool showsPendingBanner() const { return !m_pending.empty(); }
    QString pendingBannerTitle() const;
    //! The running timer when it has an activity, else a fresh trusted capture reading, else none.
    StatusRow statusRow() const;

    //! The screen is shown: loads and reads at once, then polls. Idempotent.
    void appear();
    //! The screen is hidden: polling stops and loads under way are dropped when they end.
    void disappear();
    bool isActive() const { return m_active; }

    //! Lists the unconfirmed entries; a failure changes nothing. Only the last started load applies.
    QCoro::Task<void> loadPendingEntries();
    //! Reads the status file (none when missing or undecodable).
    QCoro::Task<void> refreshHealth();
    //! Marks every pending id (duplicates included) as prompted; nothing for an empty list.
    void snoozePendingPrompt();
    //! The prompt sheet changed entries: reload, and let the screen know at once.
    void pendingPromptDidChange();
    //! The prompt sheet's model over the pending list without duplicates and the store's
    //! categories: its removals write the list back, the shell's loads reach it, its changes
    //! reload and its snooze marks the pending ids. Owned here until released after its dialog.
    TimePendingPromptSheetPageModel* makePromptSheet();
    //! "结束" on the running-timer banner.
    void stopTimer();
    //! An entry editor the band opened handed its change to the store: the screen reloads.
    void entryEdited();

signals:
    void changed();
    //! The pending banner was clicked: the host presents the prompt sheet.
    void pendingPromptRequested();

private:
    void setPending(std::vector<TimeEntry> entries);
    void userChanged();
    //! A time write landed (any screen's): the pending count is read again while shown.
    void storeChanged();

    AppState& m_state;
    const Clock* m_clock;
    QString m_healthFile;
    std::function<void()> m_onMutation;
    QDateTime m_promptCutoff;
    std::vector<TimeEntry> m_pending;
    std::optional<TimeCaptureHealth> m_health;
    bool m_showingPrompt = false;
    bool m_active = false;
    //! Of each read the newest wins; what is under way when the section hides (or, for the list,
    //! when the user changes) counts for nothing.
    LatestLoad m_pendingLoads;
    LatestLoad m_healthReads;
    QTimer* m_pendingTimer;
    QTimer* m_healthTimer;
    std::int64_t m_seenStoreVersion;
};

} // namespace kovalt
