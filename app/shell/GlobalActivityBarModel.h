// SPDX-License-Identifier: MIT
// The activity bar's state: its one-second clock, the running entry's texts, the capture agent's
// status and the restart of the agent. QtCore only.
#pragma once

#include "app/time/capture/TimeCaptureHealth.h"
#include "core/records/Models.h"

#include "core/appstate/AppState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace kovalt {

class Clock;
class ServiceManager;

namespace activitybar {

//! The three accepted forms; a time without a zone is UTC.
std::optional<QDateTime> parseISO(const QString& s);
//! "HH:mm" in the device's zone, or nothing.
std::optional<QString> startISOToHHMM(const std::optional<QString>& s);
//! "m:ss" under an hour, else "h:mm:ss"; "—" without a readable start.
QString elapsedString(const TimeCurrent& current, const QDateTime& tick);
QString subtitleFor(const TimeCurrent& current, const std::vector<TimeCategory>& categories);
QString titleFor(const TimeCurrent& current);

struct CaptureStatus {
    QString title;
    QString detail;
    QString symbol;
    QString colorToken; //!< a design-token name
    bool operator==(const CaptureStatus&) const = default;
};

CaptureStatus passiveCaptureStatus(bool loaded, const std::optional<TimeCaptureHealth>& health, const QDateTime& now);
std::optional<TimeCaptureHealthIssue> agentHealthIssue(const std::optional<TimeCaptureHealth>& health,
                                                       const QDateTime& now);
QString passiveCaptureDetail(const TimeCaptureHealth& health, const QString& fallback);
QString captureFallbackDetail(const TimeCaptureHealth& health);

} // namespace activitybar

class GlobalActivityBarModel final : public QObject {
    Q_OBJECT
public:
    struct Options {
        const Clock* clock = nullptr;       //!< Clock::system() when null
        ServiceManager* services = nullptr; //!< ServiceManager::shared() when null
        QString healthFile;                 //!< TimeCaptureHealth::filePath() when empty
        int tickMs = 1000;
        int refreshMs = 8000;
        int healthMs = 15000;
        int restartSettleMs = 2000;
    };

    GlobalActivityBarModel(AppState& appState, Options options, QObject* parent = nullptr);

    //! The bar came on screen: the clock ticks, the running entry and the health file are read
    //! at once and then polled.
    void start();
    //! The bar left the screen: everything stops.
    void stop();
    bool isRunning() const { return m_running; }
    //! A read of the running entry has not come back yet.
    bool refreshInFlight() const { return m_refreshInFlight; }
    //! A read of the health file has not come back yet.
    bool healthReadInFlight() const { return m_healthReadsInFlight > 0; }

    //! Reads the running entry now: the chat changed the time log.
    void refreshRunningEntry();

    //! Moves the clock to now; the one-second timer calls it.
    void tickNow();
    const QDateTime& tick() const { return m_tick; }

    //! The running entry, or nothing when the capture status shows.
    std::optional<TimeCurrent> runningEntry() const;
    QString title() const;
    QString subtitle() const;
    //! The stop error when there is one, else the elapsed time.
    QString trailingText() const;
    bool showsStopError() const;
    void stopEntry();

    activitybar::CaptureStatus captureStatus() const;
    bool showsRestartButton() const;
    bool isRestartingAgent() const { return m_restarting; }
    QString restartAccessibleName() const;
    void restartAgent();

    const std::optional<TimeCaptureHealth>& agentHealth() const { return m_health; }
    bool agentHealthLoaded() const { return m_healthLoaded; }

signals:
    void changed();

private:
    QCoro::Task<void> refreshCurrentRound();
    QCoro::Task<void> readHealthRound();
    QCoro::Task<void> runRestart();

    QPointer<AppState> m_appState;
    const Clock* m_clock;
    ServiceManager* m_services;
    QString m_healthFile;
    Options m_options;
    QTimer m_tickTimer;
    QTimer m_refreshTimer;
    QTimer m_healthTimer;
    QDateTime m_tick;
    bool m_running = false;
    bool m_refreshInFlight = false;
    int m_healthReadsInFlight = 0;
    std::optional<TimeCaptureHealth> m_health;
    bool m_healthLoaded = false;
    bool m_restarting = false;
};

} // namespace kovalt
