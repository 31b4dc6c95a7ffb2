// SPDX-License-Identifier: MIT
// What the time section's banners say: the load-status row, the running timer, the passive
// capture line, the pending-time banner and the capture health warning. QtCore only.
#pragma once

#include "app/kit/page/TimeStatusBannerModel.h"
#include "app/time/capture/TimeCaptureHealth.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kovalt {

class TimeStore;

// ---- running timer --------------------------------------------------------------------------------

//! `timeHM` of the minutes since an ISO 8601 start with a zone (fraction allowed); none when the
//! text is no such time or lies in the future.
std::optional<QString> elapsedSince(const QString& iso, const QDateTime& now);
//! "结束": marks the timer stopped through the store, drops the cached days around today (device
//! zone), then calls `onStopped`.
void stopRunningTimer(TimeStore& store, const QDateTime& now, const std::function<void()>& onStopped);

// ---- passive capture line ---------------------------------------------------------------------------

//! Grey for idle or suppressed capture, the income colour while capturing.
enum class TimeCaptureTint { Idle, Capturing };

struct TimeAutoCaptureState {
    QString icon;
    QString title;
    QString detail;
    TimeCaptureTint tint = TimeCaptureTint::Idle;
    bool operator==(const TimeAutoCaptureState&) const = default;
};

//! Own application, login window, off screen or capturing, the first that holds.
TimeAutoCaptureState autoCaptureState(const TimeCaptureHealth& health);

// ---- pending-time banner ------------------------------------------------------------------------------

//! "今日 3 段 · 1h5m · 历史 2 段 · 待确认", "重复 2待处理", "暂无待确认".
QString pendingPromptTitle(int todayCount, int historyCount, int duplicateCount, std::optional<double> todayMinutes);

// ---- capture health warning -------------------------------------------------------------------------

struct TimeCaptureHealthTexts {
    QString title;
    QString hint;
    QString tooltip;
    bool showsSettings = false; //!< the "打开设置" button
};
TimeCaptureHealthTexts captureHealthTexts(TimeCaptureHealthIssue issue);

//! The restart button's state: "重启中" and disabled from the click until 2 s after the restart
//! ended, whatever its result.
class TimeCaptureHealthBannerModel : public QObject {
    Q_OBJECT
public:
    using Restart = std::function<QCoro::Task<bool>()>;
    using Pause = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    //! Defaults: the agent's unit through ServiceManager::shared(), and a timer.
    explicit TimeCaptureHealthBannerModel(Restart restart = {}, Pause pause = {}, QObject* parent = nullptr);

    bool isRestartingAgent() const { return m_restarting; }
    QString restartLabel() const;
    //! Does nothing while a restart runs.
    void restartAgent();

    static constexpr std::chrono::milliseconds kCooldown{2000};

signals:
    void changed();

private:
    QCoro::Task<void> runRestart();

    Restart m_restart;
    Pause m_pause;
    bool m_restarting = false;
};

} // namespace kovalt
