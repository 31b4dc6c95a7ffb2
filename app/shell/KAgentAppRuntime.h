// SPDX-License-Identifier: MIT
// The process-wide runtime: the one application state and its one-time start-up.
#pragma once

#include "core/appstate/AppState.h"

#include <QObject>

namespace kovalt {

class KAgentAppRuntime final : public QObject {
    Q_OBJECT
public:
    explicit KAgentAppRuntime(AppStateOptions options = {}, QObject* parent = nullptr);

    AppState& appState() { return m_appState; }

    //! Runs the start-up once per process: arms the updater (official builds installed under the
    //! install prefix, off the main thread) and restores the sign-in. Later calls do nothing.
    void bootstrapOnce();
    bool bootstrapStarted() const { return m_started; }
    bool bootstrapFinished() const { return m_finished; }

signals:
    void bootstrapped();

private:
    QCoro::Task<void> runBootstrap();

    AppState m_appState;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace kovalt
