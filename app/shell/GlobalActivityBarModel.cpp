// SPDX-License-Identifier: MIT
#include "app/shell/GlobalActivityBarModel.h"

#include "core/Clock.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"
#include "platform/ServiceManager.h"

#include <QCoroTimer>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace kovalt {
namespace activitybar {

// Turns the running time entry and the capture agent's health file into the texts, symbols and
// flags of the activity bar. The free functions work from the values and the time passed to them;
// the model supplies these from the time store, its latest health read and its clock. A repeating
// timer moves the tick, while two single-shot timers are armed again as each read ends. Views
// listen to changed(), which also relays changes of the time store. Each coroutine holds a guarded
// pointer to the model and tests it after every wait, because the model may be deleted meanwhile.
std::optional<QDateTime> parseISO(const QString& s)
{
    // yyyy-MM-dd'T'HH:mm:ss with an offset or "Z", optionally with milliseconds; or date, blank,
    // time without a zone, read as UTC.
    static const QRegularExpression zoned(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(\\.\\d{3})?(Z|[+-]\\d{2}:\\d{2})$"));
    static const QRegularExpression plain(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    QRegularExpressionMatch m = zoned.match(s);
    int offsetSeconds = 0;
    int ms = 0;
    if (m.hasMatch()) {
        const QString zone = m.captured(8);
        if (zone != QLatin1String("Z")) {
            const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
            // "+08:00" gives 28800 and "-03:30" gives -12600; the sign has to cover the minutes as
            // well as the hours.
            offsetSeconds = sign * (zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60);
        }
        if (!m.captured(7).isEmpty())
            ms = m.captured(7).mid(1).toInt();
    } else {
        // Both patterns number the date and time groups 1 to 6 alike, so the code below serves
        // either match; offset and milliseconds stay 0 for this form.
        m = plain.match(s);
        if (!m.hasMatch())
            return std::nullopt;
    }
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // The patterns check only the number of digits, so a month 13 or an hour 25 gets this far and
    // is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The offset says how far the written time is ahead of UTC: 09:30 with "+08:00" becomes 01:30
    // UTC.
    return QDateTime(date, time, QTimeZone(offsetSeconds)).toUTC();
}

std::optional<QString> startISOToHHMM(const std::optional<QString>& s)
{
    if (!s)
        return std::nullopt;
    const std::optional<QDateTime> at = parseISO(*s);
    if (!at)
        return std::nullopt;
    return at->toTimeZone(QTimeZone::systemTimeZone()).toString(QStringLiteral("HH:mm"));
}

QString elapsedString(const TimeCurrent& current, const QDateTime& tick)
{
    if (!current.start_time)
        return QStringLiteral("—");
    const std::optional<QDateTime> start = parseISO(*current.start_time);
    if (!start)
        return QStringLiteral("—");
    qint64 s = start->msecsTo(tick) / 1000; // truncated toward zero
    // A start later than the tick, for instance when the server's clock is ahead, shows as 0:00
    // rather than as a negative time.
    if (s < 0)
        s = 0;
    // 3725 s gives 2 minutes and 5 seconds beside the whole hour, shown as "1:02:05"; 125 s has no
    // hour part and is shown as "2:05".
    const qint64 minutes = (s % 3600) / 60;
    const qint64 seconds = s % 60;
    if (s >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", static_cast<long long>(s / 3600), static_cast<long long>(minutes),
                                 static_cast<long long>(seconds));
    return QString::asprintf("%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(seconds));
}

QString subtitleFor(const TimeCurrent& current, const std::vector<TimeCategory>& categories)
{
    // Stays empty both when the entry has no category and when its id is not in the list; the
    // subtitle then holds the start time alone.
    std::optional<QString> category;
    if (current.category_id) {
        for (const TimeCategory& c : categories) {
            if (c.id == *current.category_id) {
                category = c.name;
                break;
            }
        }
    }
    const QString start = startISOToHHMM(current.start_time).value_or(QStringLiteral("—"));
    if (category)
        return *category + QStringLiteral(" · 起 ") + start;
    return QStringLiteral("起 ") + start;
}

QString titleFor(const TimeCurrent& current)
{
    return QStringLiteral("正在 ") + current.activity.value_or(QStringLiteral("—"));
}

QString passiveCaptureDetail(const TimeCaptureHealth& health, const QString& fallback)
{
    if (!health.liveSegment)
        return fallback;
    const TimeCaptureLiveSegment& live = *health.liveSegment;
    // Rounds to the nearest minute, with halves going up: 89 s counts as 1 and 90 s as 2. A
    // negative duration is raised to 0 below.
    double m = std::round(static_cast<double>(live.durationSec) / 60.0);
    if (m < 0)
        m = 0;
    // An off-screen segment shows its length only; neither the window title nor the fallback is
    // used.
    if (live.isOffscreen)
        return QStringLiteral("已离屏 ") + compactMinutes(m) + QStringLiteral(" · 不计入时间账本");
    QString text = QStringLiteral("待写入 ") + compactMinutes(m);
    const QString t = live.windowTitle.trimmed();
    // The window title is added only if it says more than the app name, which the status title
    // already carries. Otherwise the fallback takes its place, unless that is empty too.
    if (!t.isEmpty() && t != live.appName)
        text += QStringLiteral(" · ") + t;
    else if (!fallback.isEmpty())
        text += QStringLiteral(" · ") + fallback;
    return text;
}

QString captureFallbackDetail(const TimeCaptureHealth& health)
{
    // A live segment on screen is described by its bucket; without one, or with an off-screen one,
    // the text tells how long ago the last input was.
    if (health.liveSegment && !health.liveSegment->isOffscreen)
        return health.liveSegment->displayBucket(health.bundleID);
    if (!health.idleSec)
        return QStringLiteral("输入状态未知");
    if (*health.idleSec < 60)
        return QStringLiteral("输入刚刚");
    return QStringLiteral("输入 ") + QString::number(*health.idleSec / 60) + QStringLiteral("m 前");
}

// The first case that matches wins, so the order matters. Missing health must be ruled out before
// anything is read from it, and stale health before its fields are taken as the present state. The
// waiting cases come before the final one, which reports any other app as being captured.
CaptureStatus passiveCaptureStatus(bool loaded, const std::optional<TimeCaptureHealth>& health, const QDateTime& now)
{
    const QString warn = QStringLiteral("exclamationmark.triangle.fill");
    if (!loaded)
        return {QStringLiteral("自动采集检查中"), QStringLiteral("正在读取 Arvel Time Agent 状态"),
                QStringLiteral("circle.dotted"), QStringLiteral("gray400")};
    if (!health)
        return {QStringLiteral("自动采集器未连接"), QStringLiteral("Arvel Time Agent 未运行，或刚启动还没写入状态"), warn,
                QStringLiteral("warning")};
    if (!health->isFresh(now))
        return {QStringLiteral("自动采集器未刷新"), QStringLiteral("Arvel Time Agent 可能已停止，和辅助功能开关无关"), warn,
                QStringLiteral("warning")};
    if (!health->accessibilityTrusted)
        return {QStringLiteral("自动采集权限未生效"), QStringLiteral("辅助功能 Accessibility 已开的话，点右侧重启采集器"),
                warn, QStringLiteral("warning")};
    if (health->isOffscreenCandidate(900))
        return {QStringLiteral("离屏检测中"), passiveCaptureDetail(*health, health->offscreenSuppressedDetail()),
                QStringLiteral("moon.zzz.fill"), QStringLiteral("gray500")};
    if (health->isSelfForeground())
        return {QStringLiteral("自动采集待机"), QStringLiteral("Kovalt 自身不计入时间"), QStringLiteral("pause.circle.fill"),
                QStringLiteral("gray500")};
    if (health->bundleID == QLatin1String("com.apple.loginwindow") || health->appName == QLatin1String("loginwindow"))
        return {QStringLiteral("自动采集待机"), QStringLiteral("系统登录窗口不计入时间"), QStringLiteral("lock.fill"),
                QStringLiteral("gray500")};
    const QString app = health->appName.isEmpty() ? QStringLiteral("当前应用") : health->appName;
    return {QStringLiteral("自动采集中：") + app, passiveCaptureDetail(*health, captureFallbackDetail(*health)),
            QStringLiteral("dot.radiowaves.left.and.right"), QStringLiteral("income")};
}

std::optional<TimeCaptureHealthIssue> agentHealthIssue(const std::optional<TimeCaptureHealth>& health,
                                                       const QDateTime& now)
{
    return TimeCaptureHealth::issue(health, now);
}

} // namespace activitybar

// The tick is initialised through m_clock, so m_clock has to stay declared before m_tick in the
// class. A clock or service manager passed in is not owned and has to outlive the model.
GlobalActivityBarModel::GlobalActivityBarModel(AppState& appState, Options options, QObject* parent)
    : QObject(parent), m_appState(&appState), m_clock(options.clock ? options.clock : &Clock::system()),
      m_services(options.services ? options.services : &ServiceManager::shared()),
      m_healthFile(options.healthFile.isEmpty() ? TimeCaptureHealth::filePath() : options.healthFile),
      m_options(options), m_tick(m_clock->now())
{
    m_tickTimer.setInterval(m_options.tickMs);
    // Qt's default coarse timer may drift by some percent of the interval, which would make the
    // seconds on display move unevenly.
    m_tickTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_tickTimer, &QTimer::timeout, this, &GlobalActivityBarModel::tickNow);
    // The polls wait after each round ends, so a slow round never overlaps the next.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(m_options.refreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { detach(refreshCurrentRound(), "[ActivityBar] refresh"); });
    m_healthTimer.setSingleShot(true);
    m_healthTimer.setInterval(m_options.healthMs);
    connect(&m_healthTimer, &QTimer::timeout, this, [this] { detach(readHealthRound(), "[ActivityBar] health"); });
    // Passes on changes of the store, so a new entry or a stop error shows without waiting for the
    // next tick.
    connect(&appState.time(), &StoreBase::changed, this, &GlobalActivityBarModel::changed);
}

void GlobalActivityBarModel::start()
{
    if (m_running)
        return;
    m_running = true;
    // The tick may date from before the bar was hidden; it is brought up to date before the first
    // timer interval has passed.
    tickNow();
    m_tickTimer.start();
    detach(refreshCurrentRound(), "[ActivityBar] refresh");
    detach(readHealthRound(), "[ActivityBar] health");
}

// Reads already under way are not cancelled. They still store their result, but find m_running
// false and do not arm their timer again.
void GlobalActivityBarModel::stop()
{
    m_running = false;
    m_tickTimer.stop();
    m_refreshTimer.stop();
    m_healthTimer.stop();
}

// Uses the same round as the poll: the call is dropped while a read is in flight, and otherwise
// the wait for the next poll starts afresh when this read ends. It works while the model is
// stopped too, but then arms no timer.
void GlobalActivityBarModel::refreshRunningEntry()
{
    detach(refreshCurrentRound(), "[ActivityBar] refresh after a chat time change");
}

void GlobalActivityBarModel::tickNow()
{
    m_tick = m_clock->now();
    emit changed();
}

QCoro::Task<void> GlobalActivityBarModel::refreshCurrentRound()
{
    QPointer<GlobalActivityBarModel> self(this);
    QPointer<AppState> state = m_appState;
    // A round that gives up here need not arm the timer, since the one in flight does so when it
    // ends.
    if (!state || m_refreshInFlight)
        co_return;
    m_refreshInFlight = true;
    co_await state->time().refreshCurrent();
    // No member may be touched before this test, as the model can be gone after the wait.
    if (!self)
        co_return;
    m_refreshInFlight = false;
    if (m_running)
        m_refreshTimer.start();
}

QCoro::Task<void> GlobalActivityBarModel::readHealthRound()
{
    QPointer<GlobalActivityBarModel> self(this);
    // A count rather than a flag, because a stop and a new start during a read let two reads
    // overlap.
    ++m_healthReadsInFlight;
    std::optional<TimeCaptureHealth> health = co_await TimeCaptureHealth::load(m_healthFile);
    if (!self)
        co_return;
    --m_healthReadsInFlight;
    // Set even if the read brought nothing, which moves the status from "checking" to "not
    // connected".
    m_healthLoaded = true;
    m_health = std::move(health);
    emit changed();
    // If two reads overlapped, the later call restarts the same timer, so a single poll remains.
    if (m_running)
        m_healthTimer.start();
}

std::optional<TimeCurrent> GlobalActivityBarModel::runningEntry() const
{
    const std::optional<TimeCurrent>& current = m_appState->time().current();
    // The store can hold an entry that is not active; it counts as none, and the capture status
    // shows instead.
    if (current && current->active)
        return current;
    return std::nullopt;
}

QString GlobalActivityBarModel::title() const
{
    const std::optional<TimeCurrent> current = runningEntry();
    return current ? activitybar::titleFor(*current) : captureStatus().title;
}

QString GlobalActivityBarModel::subtitle() const
{
    const std::optional<TimeCurrent> current = runningEntry();
    return current ? activitybar::subtitleFor(*current, m_appState->time().categories()) : captureStatus().detail;
}

bool GlobalActivityBarModel::showsStopError() const
{
    return runningEntry() && m_appState->time().stopErrorMessage().has_value();
}

QString GlobalActivityBarModel::trailingText() const
{
    const std::optional<TimeCurrent> current = runningEntry();
    if (!current)
        return {};
    // The error takes the place of the elapsed time for as long as the store keeps it.
    if (const std::optional<QString>& error = m_appState->time().stopErrorMessage())
        return *error;
    return activitybar::elapsedString(*current, m_tick);
}

void GlobalActivityBarModel::stopEntry()
{
    m_appState->time().stop(std::nullopt);
}

activitybar::CaptureStatus GlobalActivityBarModel::captureStatus() const
{
    // Freshness is judged against the clock at the time of the call, not against the last tick,
    // which stands still while the model is stopped.
    return activitybar::passiveCaptureStatus(m_healthLoaded, m_health, m_clock->now());
}

bool GlobalActivityBarModel::showsRestartButton() const
{
    return activitybar::agentHealthIssue(m_health, m_clock->now()).has_value();
}

QString GlobalActivityBarModel::restartAccessibleName() const
{
    return m_restarting ? QStringLiteral("正在重启 Arvel Time Agent") : QStringLiteral("重启 Arvel Time Agent");
}

void GlobalActivityBarModel::restartAgent()
{
    // A QCoro task runs at once up to its first wait, so runRestart() has set the flag before this
    // method returns and a second call ends here.
    if (m_restarting)
        return;
    detach(runRestart(), "[ActivityBar] restart agent");
}

// Restarts the agent, waits, then reads its health anew. The restarting flag stays set through all
// three steps, so the button comes back only together with the new status.
QCoro::Task<void> GlobalActivityBarModel::runRestart()
{
    QPointer<GlobalActivityBarModel> self(this);
    m_restarting = true;
    emit changed();
    co_await TimeCaptureHealth::restartAgent(*m_services);
    if (!self)
        co_return;
    // Gives the agent time to start and write its state, 2 s by default; a read made straight away
    // could still find the old file or none.
    const std::chrono::milliseconds settle(m_options.restartSettleMs);
    co_await QCoro::sleepFor(settle);
    if (!self)
        co_return;
    // Reads the file directly instead of through readHealthRound(), so it is not counted as a read
    // in flight and leaves the poll timer alone.
    std::optional<TimeCaptureHealth> health = co_await TimeCaptureHealth::load(m_healthFile);
    if (!self)
        co_return;
    m_health = std::move(health);
    m_restarting = false;
    emit changed();
}

} // namespace kovalt
