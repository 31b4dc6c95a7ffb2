// SPDX-License-Identifier: MIT
#include "app/time/TimeBannersModel.h"

#include "app/time/TimeFmt.h"
#include "core/client/CancelToken.h"
#include "core/records/TimeDomainModels.h"
#include "core/store/Detach.h"
#include "core/time/TimeCache.h"
#include "core/time/TimeStore.h"
#include "platform/ServiceManager.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

namespace kovalt {


// ---- running timer --------------------------------------------------------------------------------

std::optional<QString> elapsedSince(const QString& iso, const QDateTime& now)
{
    // The internet date-time form, with or without a fraction of a second; the zone has a colon.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    // The form is checked before parsing because fromString() also takes a time without a zone and
    // reads it as local time. A text ending in 10:00:00 is refused here, one ending in
    // 10:00:00+08:00 goes on.
    if (!form.match(iso).hasMatch())
        return std::nullopt;
    const QDateTime start = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // The pattern only counts digits, so month 13 or hour 25 passes it and is caught here.
    if (!start.isValid())
        return std::nullopt;
    // msecsTo() compares instants, so start and now may carry different zones. 90 seconds give 1.5
    // minutes.
    const double minutes = double(start.msecsTo(now)) / 60000.0;
    // A start later than now, as from a device whose clock runs ahead, gives nothing instead of a
    // negative duration.
    if (minutes < 0)
        return std::nullopt;
    return timeHM(minutes);
}

// The cached days are dropped before onStopped runs, so a callback that reloads does not find them
// in the cache. The day is taken after toLocalTime(), since 23:30 UTC is already the next day at
// +08:00. An empty onStopped is allowed.
void stopRunningTimer(TimeStore& store, const QDateTime& now, const std::function<void()>& onStopped)
{
    store.stop(std::nullopt);
    store.cache().invalidateAround(TimeFmt::ymd(now.toLocalTime().date()));
    if (onStopped)
        onStopped();
}

// ---- passive capture line ---------------------------------------------------------------------------

TimeAutoCaptureState autoCaptureState(const TimeCaptureHealth& health)
{
    const std::optional<TimeCaptureLiveSegment>& live = health.liveSegment;
    // The live segment's length comes first, then the idle time, then 0 when neither is known.
    // Negative values are raised to 0 below: 5400 s gives 90 minutes, -5 s gives 0.
    const std::int64_t rawSeconds = live ? live->durationSec : health.idleSec.value_or(0);
    const QString duration = timeHM(double(std::max<std::int64_t>(rawSeconds, 0)) / 60.0);
    const QString lock = QStringLiteral("lock.fill");
    const QString standby = QStringLiteral("自动采集待机");

    // Tested before the live segment is looked at, so a segment left over from another application
    // cannot turn the line to capturing while this one is in front.
    if (health.isSelfForeground())
        return {lock, standby, QStringLiteral("Kovalt 自身不计入时间"), TimeCaptureTint::Idle};
    // Either the bundle identifier or the name is enough, so the login window is recognised when
    // only one of them is filled in.
    if (health.bundleID == QLatin1String("com.apple.loginwindow") || health.appName == QLatin1String("loginwindow"))
        return {lock, standby, QStringLiteral("系统登录窗口不计入时间"), TimeCaptureTint::Idle};
    if ((live && live->isOffscreen) || health.isOffscreenCandidate(900)) {
        const QString app = health.appName.trimmed();
        // The name is left out when it is blank or is itself the word for off screen, which would
        // make the sentence repeat itself.
        const QString detail = !app.isEmpty() && app != QStringLiteral("离屏")
            ? QStringLiteral("已离屏 ") + duration + QStringLiteral(" · 前台停在") + app + QStringLiteral("，未继续记账")
            : QStringLiteral("已离屏 ") + duration + QStringLiteral(" · 未继续记账");
        return {QStringLiteral("moon.zzz.fill"), QStringLiteral("离屏检测中"), detail, TimeCaptureTint::Idle};
    }

    // The segment's own name is preferred because the waiting time shown below belongs to it. The
    // name from the health reading comes next, then a general wording, so the title never ends at
    // the colon.
    QString name = live && !live->appName.isEmpty() ? live->appName : health.appName;
    if (name.isEmpty())
        name = QStringLiteral("当前应用");
    const QString icon = QStringLiteral("dot.radiowaves.left.and.right");
    const QString title = QStringLiteral("自动采集中：") + name;
    // Without a segment there is no time waiting to be written, so no duration is shown, yet the
    // tint is still Capturing.
    if (!live)
        return {icon, title, QStringLiteral("等待下一段可记账活动"), TimeCaptureTint::Capturing};
    const QString windowTitle = live->windowTitle.trimmed();
    // The window title is used only when it adds something: a blank one, or one equal to the
    // application's name, gives way to the segment's bucket.
    const QString what = !windowTitle.isEmpty() && windowTitle != live->appName ? windowTitle
                                                                                : live->displayBucket(health.bundleID);
    return {icon, title, QStringLiteral("待写入 ") + duration + QStringLiteral(" · ") + what, TimeCaptureTint::Capturing};
}

// ---- pending-time banner ------------------------------------------------------------------------------

QString pendingPromptTitle(int todayCount, int historyCount, int duplicateCount, std::optional<double> todayMinutes)
{
    QStringList parts;
    if (todayCount >= 1) {
        QString part = QStringLiteral("今日 ") + QString::number(todayCount) + QStringLiteral(" 段");
        // The minutes belong to today's part, so they are dropped when todayCount is 0, and a
        // total of 0 is not shown.
        if (todayMinutes && *todayMinutes > 0)
            part += QStringLiteral(" · ") + timeHM(*todayMinutes);
        parts << part;
    }
    if (historyCount >= 1)
        parts << QStringLiteral("历史 ") + QString::number(historyCount) + QStringLiteral(" 段");
    if (duplicateCount >= 1)
        parts << QStringLiteral("重复 ") + QString::number(duplicateCount);
    if (parts.isEmpty())
        return QStringLiteral("暂无待确认");
    // Duplicates alone wait to be handled; as soon as today or history has segments, the text
    // speaks of confirming.
    const QString suffix = todayCount != 0 || historyCount != 0 ? QStringLiteral("待确认") : QStringLiteral("待处理");
    // A single part takes the suffix without a separator: one segment today without minutes gives
    // "今日 1 段待确认". Minutes do not make a second part.
    if (parts.size() == 1)
        return parts.front() + suffix;
    return parts.join(QStringLiteral(" · ")) + QStringLiteral(" · ") + suffix;
}

// ---- capture health warning -------------------------------------------------------------------------

TimeCaptureHealthTexts captureHealthTexts(TimeCaptureHealthIssue issue)
{
    // Accessibility leaves the switch for the return at the end, so the function returns a text on
    // every path.
    switch (issue) {
    case TimeCaptureHealthIssue::Missing:
        return {QStringLiteral("采集器未连接"), QStringLiteral("未读到状态文件；先重启采集器，不是系统权限问题。"),
                QStringLiteral("尚未读到 chronel health.json；通常是 Arvel Time Agent 未运行或刚启动，还不是辅助功能开关问题。"),
                false};
    case TimeCaptureHealthIssue::Stale:
        return {QStringLiteral("采集器未刷新"), QStringLiteral("状态文件停止刷新；先重启采集器，不用重复打开权限。"),
                QStringLiteral("chronel 最近没有刷新 health.json，通常是 Arvel Time Agent 未运行或刚重启，和辅助功能开关无关。"),
                false};
    case TimeCaptureHealthIssue::Accessibility:
        break;
    }
    return {QStringLiteral("辅助功能权限未生效"),
            QStringLiteral("先确认辅助功能 Accessibility 已开；已开就点重启采集器刷新授权。"),
            QStringLiteral("系统设置 System Settings → 隐私与安全性 Privacy & Security → 辅助功能 Accessibility，确认 chronel / "
                           "Arvel Time Agent 已打开；如果已经打开，点重启采集器刷新授权状态。"),
            true};
}

// An empty argument is replaced by its default here, so runRestart() calls both functions without
// testing them.
TimeCaptureHealthBannerModel::TimeCaptureHealthBannerModel(Restart restart, Pause pause, QObject* parent)
    : QObject(parent),
      m_restart(restart ? std::move(restart) : Restart([] { return TimeCaptureHealth::restartAgent(ServiceManager::shared()); })),
      m_pause(pause ? std::move(pause) : Pause([](std::chrono::milliseconds duration) { return sleepFor(duration, {}); }))
{
}

QString TimeCaptureHealthBannerModel::restartLabel() const
{
    return m_restarting ? QStringLiteral("重启中") : QStringLiteral("重启采集器");
}

// A QCoro task starts running when it is called, and runRestart() sets m_restarting before its
// first wait, so a second click already finds the flag set.
void TimeCaptureHealthBannerModel::restartAgent()
{
    if (m_restarting)
        return;
    detach(runRestart(), "restarting the capture agent");
}

QCoro::Task<void> TimeCaptureHealthBannerModel::runRestart()
{
    // The model can be destroyed while the coroutine is suspended. self then turns null, so it is
    // tested after each wait before a member is touched.
    QPointer<TimeCaptureHealthBannerModel> self(this);
    m_restarting = true;
    emit changed();
    auto restart = m_restart();
    co_await restart; // the result is not shown: the owner's next reading tells
    if (!self)
        co_return;
    auto pause = m_pause(kCooldown);
    co_await pause;
    if (!self)
        co_return;
    m_restarting = false;
    emit changed();
}

} // namespace kovalt
