// SPDX-License-Identifier: MIT
// Keeps the chat in step with the server while the root view is on screen: at the start it loads
// the session list and the open pending items once, then, 8 s after each round has ended, it
// refreshes the session list, syncs the active session's messages and refreshes the pending items.
// The sessions store is read anew for every call, since the application state replaces it when
// the user changes.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace kovalt {

class AppState;

class ChatAgentPoller final : public QObject {
    Q_OBJECT
public:
    struct Options {
        int periodMs = 8000;
    };

    explicit ChatAgentPoller(AppState& appState, Options options, QObject* parent = nullptr);
    explicit ChatAgentPoller(AppState& appState, QObject* parent = nullptr)
        : ChatAgentPoller(appState, Options{}, parent)
    {
    }
    ~ChatAgentPoller() override;

    //! Loads once at once, then polls. Does nothing while already running.
    void start();
    //! Ends the polling. A stop that falls into the wait still runs one last round.
    void stop();
    bool running() const { return m_running; }
    //! Waiting for the next round (the wait timer runs).
    bool waiting() const { return m_wait.isActive(); }
    const QTimer& waitTimer() const { return m_wait; }
    //! The wait is over: the next round starts now (the wait timer calls it).
    void endWait();
    //! Rounds run so far (the first load counts as none).
    int rounds() const { return m_rounds; }

signals:
    void roundFinished();

private:
    QCoro::Task<void> firstLoad();
    QCoro::Task<void> round();

    QPointer<AppState> m_appState;
    QTimer m_wait;
    bool m_running = false;
    bool m_busy = false;
    int m_rounds = 0;
    //! Each start bumps it; a run of an earlier start stops scheduling once it differs.
    unsigned m_generation = 0;
};

} // namespace kovalt
