// SPDX-License-Identifier: MIT
// The pending-time watcher: while started it asks the backend for the unconfirmed entries (at
// once, 0.75 s later, then every 30 s, and twice on each activation), lets the prompt decision
// say whether to open the prompt window, tell the user in the background or do nothing, and
// carries that out; it keeps the launcher count, the prompt memory's marks and the diagnostics
// record of the signed-in account up to date. It reads through the time store, so an answer meant
// for an account signed out meanwhile is dropped; a change of user also forgets what it kept of the
// previous account and closes the window it opened. Once stopped it checks nothing until started
// again. The application does not start one.
#pragma once

#include "app/time/review/prompt/TimePendingAttention.h"
#include "app/time/review/prompt/TimePendingPromptSheetPageModel.h"
#include "core/time/TimePendingPromptDecision.h"

#include <QCoroTask>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class QTimer;

namespace kovalt {

class AppState;
class Clock;
class TimePendingPromptPresentationGate;
class TimePendingPromptWindowPresenter;

//! What the watcher works with; the application's shared ones where left empty.
struct TimePendingPromptWatcherServices {
    TimePendingPromptWindowPresenter* presenter = nullptr;
    TimePendingPromptPresentationGate* gate = nullptr;
    DesktopAttention* desktop = nullptr;
    const Clock* clock = nullptr;
    QString healthFile; //!< the prompt sheet's; TimeCaptureHealth::filePath() when empty
};

class TimeGlobalPendingPromptModifier final : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstRepeatMs = 750;
    static constexpr int kPollMs = 30000;
    static constexpr int kSecondRefreshMs = 500;

    //! `onChanged` runs each time the sheet in the prompt window reports a change.
    TimeGlobalPendingPromptModifier(AppState& state, std::function<void()> onChanged,
                                    TimePendingPromptWatcherServices services = {}, QObject* parent = nullptr);
    ~TimeGlobalPendingPromptModifier() override;

    //! Starts watching: the polling loop, one refresh pair, and a refresh pair whenever the
    //! application's state changes to anything but hidden. Idempotent.
    void start();
    //! Stops the loop and lets go of the prompt (the window stays as it is); checks under way
    //! end without acting and later ones do nothing until the next start.
    void stop();
    bool isStarted() const { return m_started; }

    //! One check; a check while another runs, or after stop(), returns at once.
    QCoro::Task<void> refresh(bool presentPrompt);
    //! The user snoozed: the collected ids (or those of the last prompt) stay quiet for 24 h.
    void snoozePendingPrompt();
    //! The user closed the prompt: the same ids stay quiet for 10 minutes; they stay collected.
    void dismissPendingPromptBriefly();
    //! The application's state changed: activation and every change but hiding check twice.
    void applicationStateChanged(Qt::ApplicationState state);

    const std::vector<TimeEntry>& promptEntries() const { return m_promptEntries; }
    const std::vector<TimeCategory>& categories() const { return m_categories; }
    bool showingPrompt() const { return m_showingPrompt; }
    bool isRefreshing() const { return m_isRefreshing; }
    const TimeEntryIDSet& pendingPromptIDsToMark() const { return m_pendingPromptIDsToMark; }
    const QUuid& presenterID() const { return m_presenterID; }

    //! "presentSheet", "notifyBackground" or "none".
    static QString actionName(const TimePendingPromptDecision::Action& action);

signals:
    //! A check ended, whatever it did (also one dropped because another ran).
    void refreshed();

private:
    //! Refresh, 0.5 s, refresh; nothing keeps or cancels it but the watcher's end.
    void refreshTwice();
    void loopStep();
    QDateTime now() const;
    bool foreground() const;
    TimePendingPromptDebugSnapshot snapshot(const std::vector<TimeEntry>& fetched,
                                            const TimePendingPromptDecision& decision, bool foreground) const;
    void save(const TimePendingPromptDebugSnapshot& snapshot) const;
    void loadCachedCategoriesIfNeeded();
    QCoro::Task<void> loadCategoriesFromAPIIfNeeded();
    QCoro::Task<void> presentSheet(TimePendingPromptDecision decision, TimeEntryIDSet idsToSnooze, TimePendingPromptDebugSnapshot record);
    QCoro::Task<void> notifyBackground(TimePendingPromptDecision decision, TimeEntryIDSet ids, std::int64_t count);
    void failed(std::exception_ptr failure);
    void finishRefresh();
    //! Another account is signed in: what was kept of the previous one goes, with its window.
    void userChanged();

    AppState& m_state;
    std::function<void()> m_onChanged;
    TimePendingPromptWindowPresenter& m_presenter;
    TimePendingPromptPresentationGate& m_gate;
    TimePendingAttention m_attention;
    const Clock& m_clock;
    QString m_healthFile;
    QTimer* m_loop;
    bool m_loopRepeating = false;
    bool m_started = false;
    bool m_stopped = false;

    QUuid m_presenterID = QUuid::createUuid();
    std::vector<TimeEntry> m_promptEntries;
    std::vector<TimeCategory> m_categories;
    bool m_showingPrompt = false;
    bool m_isRefreshing = false;
    TimeEntryIDSet m_pendingPromptIDsToMark;
};

//! The failure as the diagnostics record writes it: "unauthorized(detail: nil)" and alike.
QString pendingPromptErrorText(std::exception_ptr failure);
//! The failure's type for the log: "OrvaneAPIError", "Cancelled" or "std::exception".
QString pendingPromptErrorType(std::exception_ptr failure);

} // namespace kovalt
