// SPDX-License-Identifier: MIT
#include "app/time/review/prompt/TimeGlobalPendingPromptModifier.h"

#include "app/time/review/prompt/TimePendingPromptPresentationGate.h"
#include "app/time/review/prompt/TimePendingPromptWindowPresenter.h"
#include "core/Clock.h"
#include "core/appstate/AppState.h"
#include "core/client/CancelToken.h"
#include "core/client/OrvaneAPIError.h"
#include "core/store/Detach.h"
#include "core/store/WidgetCache.h"
#include "core/time/TimeStore.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace kovalt {

// Checks the user's unconfirmed time entries again and again and decides whether to open the
// prompt window, notify in the background or only update the badge. The polling timer, changes of
// the application's state and edits made in the window all lead to refresh(), which lets one run
// through at a time. A run lists the entries, compares them with the remembered ids and hands over
// to presentSheet() or notifyBackground() when there is something to do. Whichever method finishes
// the run must call finishRefresh(), or later checks would be skipped. A gate is claimed before a
// window opens and released when it goes. After each wait the watcher may be gone, so the
// coroutines test a QPointer before using members.
Q_LOGGING_CATEGORY(lcTimePrompt, "kovalt.timeprompt", QtInfoMsg)

namespace {

// Keeps the order and any duplicates of the fetched list, unlike the set built below.
std::vector<std::int64_t> watcherIdsOf(const std::vector<TimeEntry>& entries)
{
    std::vector<std::int64_t> ids;
    ids.reserve(entries.size());
    for (const TimeEntry& e : entries)
        ids.push_back(e.id);
    return ids;
}

TimeEntryIDSet watcherIdSetOf(const std::vector<TimeEntry>& entries)
{
    TimeEntryIDSet ids;
    for (const TimeEntry& e : entries)
        ids.insert(e.id);
    return ids;
}

// Sorting makes the recorded ids independent of the set's own iteration order.
std::vector<std::int64_t> watcherAscending(const TimeEntryIDSet& ids)
{
    std::vector<std::int64_t> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// `a` is taken by value and extended, so the caller's sets stay as they were.
TimeEntryIDSet watcherJoined(TimeEntryIDSet a, const TimeEntryIDSet& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// An absent text gives a bare nil and an empty one gives a pair of quotes, so the two can be told
// apart in a record.
QString watcherQuoted(const std::optional<QString>& text)
{
    if (!text)
        return QStringLiteral("nil");
    QString escaped = *text;
    // Backslashes must be doubled before quotes are escaped. For a"b this gives a\"b; in the
    // reverse order the backslash just added would be doubled as well.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Builds a readable form of the error with its kind and details. A missing status code appears as
// 0, and a kind that matches no case falls through to what().
QString watcherApiErrorText(const OrvaneAPIError& e)
{
    const QString detail = QStringLiteral("(detail: ") + watcherQuoted(e.detail()) + QLatin1Char(')');
    const QString status = QString::number(e.statusCode().value_or(0));
    switch (e.kind()) {
    case OrvaneAPIError::Kind::Unauthorized:
        return QStringLiteral("unauthorized") + detail;
    case OrvaneAPIError::Kind::Forbidden:
        return QStringLiteral("forbidden") + detail;
    case OrvaneAPIError::Kind::NotFound:
        return QStringLiteral("notFound") + detail;
    case OrvaneAPIError::Kind::ClientError:
        return QStringLiteral("clientError(status: ") + status + QStringLiteral(", detail: ") + watcherQuoted(e.detail()) +
               QLatin1Char(')');
    case OrvaneAPIError::Kind::ServerError:
        return QStringLiteral("serverError(status: ") + status + QStringLiteral(", detail: ") + watcherQuoted(e.detail()) +
               QLatin1Char(')');
    case OrvaneAPIError::Kind::DecodeFailed:
        return QStringLiteral("decodeFailed(") + watcherQuoted(e.text()) + QLatin1Char(')');
    case OrvaneAPIError::Kind::Transport:
        return QStringLiteral("transport(") + watcherQuoted(e.text()) + QLatin1Char(')');
    case OrvaneAPIError::Kind::BadURL:
        return QStringLiteral("badURL");
    case OrvaneAPIError::Kind::Timeout:
        return QStringLiteral("timeout");
    case OrvaneAPIError::Kind::Refused:
        return QStringLiteral("refused");
    }
    return QString::fromUtf8(e.what());
}

} // namespace

// Rethrowing is the way to get at the type inside an exception_ptr. The pointer must not be null,
// which the caller ensures by testing the failure first. The specific handler stands before the
// general one so that its details are not lost.
QString pendingPromptErrorText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OrvaneAPIError& e) {
        return watcherApiErrorText(e);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown");
}

// Gives the type without the message. The log line uses this, while the full text goes into the
// saved record.
QString pendingPromptErrorType(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OrvaneAPIError&) {
        return QStringLiteral("OrvaneAPIError");
    } catch (const Cancelled&) {
        return QStringLiteral("Cancelled");
    } catch (const std::exception&) {
        return QStringLiteral("std::exception");
    } catch (...) {
    }
    return QStringLiteral("unknown");
}

QString TimeGlobalPendingPromptModifier::actionName(const TimePendingPromptDecision::Action& action)
{
    if (std::holds_alternative<TimePendingPromptDecision::PresentSheet>(action))
        return QStringLiteral("presentSheet");
    if (std::holds_alternative<TimePendingPromptDecision::NotifyBackground>(action))
        return QStringLiteral("notifyBackground");
    return QStringLiteral("none");
}

// Each service left out is replaced by the shared or system one. The chosen ones are kept as
// references, so whatever is passed in has to outlive the watcher.
TimeGlobalPendingPromptModifier::TimeGlobalPendingPromptModifier(AppState& state, std::function<void()> onChanged,
                                                                 TimePendingPromptWatcherServices services,
                                                                 QObject* parent)
    : QObject(parent), m_state(state), m_onChanged(std::move(onChanged)),
      m_presenter(services.presenter ? *services.presenter : TimePendingPromptWindowPresenter::shared()),
      m_gate(services.gate ? *services.gate : TimePendingPromptPresentationGate::shared()),
      m_attention(services.desktop ? *services.desktop : TimePendingAttention::applicationDesktop()),
      m_clock(services.clock ? *services.clock : Clock::system()), m_healthFile(std::move(services.healthFile)),
      m_loop(new QTimer(this))
{
    // Single shot, because loopStep() arms the timer again only after its check has finished. The
    // wait is counted from the end of a check, so slow answers cannot pile up.
    m_loop->setSingleShot(true);
    connect(m_loop, &QTimer::timeout, this, &TimeGlobalPendingPromptModifier::loopStep);
    connect(&m_state, &AppState::sessionsChanged, this, &TimeGlobalPendingPromptModifier::userChanged);
    // The cast fails when the program runs on a bare QCoreApplication; the watcher then relies on
    // its timer alone.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            // The connection lasts as long as the watcher, so changes before start() and after
            // stop() have to be ignored here.
            if (m_started)
                applicationStateChanged(s);
        });
}

// stop() returns early for a watcher that is not running, so the gate is released here as well.
TimeGlobalPendingPromptModifier::~TimeGlobalPendingPromptModifier()
{
    stop();
    m_gate.release(m_presenterID);
}

// A second call while running does nothing. Clearing m_loopRepeating makes the loop begin again
// with its shorter-lived first interval setting, kFirstRepeatMs, after a restart.
void TimeGlobalPendingPromptModifier::start()
{
    if (m_started)
        return;
    m_started = true;
    m_stopped = false;
    m_loopRepeating = false;
    // The loop's first check and the appearance's pair start together; the later one is dropped.
    loopStep();
    refreshTwice();
}

// A check already waiting for its answer is not cancelled. It sees m_stopped when it resumes and
// ends without acting on the result.
void TimeGlobalPendingPromptModifier::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_stopped = true;
    m_loop->stop();
    m_gate.release(m_presenterID);
    m_showingPrompt = false;
}

void TimeGlobalPendingPromptModifier::userChanged()
{
    // The lists are emptied before the window is dismissed. Should closing it run the snooze or
    // close callback, that callback finds no ids and marks nothing for the new user. Cleared
    // categories are loaded again for the new account.
    m_promptEntries.clear();
    m_categories.clear();
    m_pendingPromptIDsToMark.clear();
    // The window shows the previous account's segments over the store that now serves another.
    if (m_showingPrompt)
        m_presenter.dismiss();
    m_showingPrompt = false;
    m_gate.release(m_presenterID);
}

void TimeGlobalPendingPromptModifier::applicationStateChanged(Qt::ApplicationState state)
{
    // A change of state (anything but hidden) and, on activation, the activation itself.
    if (state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended)
        refreshTwice();
    // If the check started above is still waiting, the first one of this pair ends at once, but
    // its delayed second check is still scheduled.
    if (state == Qt::ApplicationActive)
        refreshTwice();
}

// Checks now and once more kSecondRefreshMs after the first check has ended.
void TimeGlobalPendingPromptModifier::refreshTwice()
{
    QPointer<TimeGlobalPendingPromptModifier> self(this);
    // `self` is a parameter and not a capture on purpose: a coroutine copies its parameters into
    // its frame, while captures live in the lambda object, which is destroyed when this function
    // returns with the coroutine still suspended.
    auto pair = [](QPointer<TimeGlobalPendingPromptModifier> self) -> QCoro::Task<void> {
        co_await self->refresh(true);
        // The watcher is the timer's context object, so the call is dropped if it is destroyed
        // first, and `self` is valid inside the callback.
        if (self)
            QTimer::singleShot(kSecondRefreshMs, self.data(),
                               [self] { detach(self->refresh(true), "checking pending time"); });
    };
    detach(pair(self), "checking pending time");
}

void TimeGlobalPendingPromptModifier::loopStep()
{
    QPointer<TimeGlobalPendingPromptModifier> self(this);
    auto step = [](QPointer<TimeGlobalPendingPromptModifier> self) -> QCoro::Task<void> {
        co_await self->refresh(true);
        // If stop() ran during the check, the timer is not armed again and the loop ends here.
        if (!self || !self->m_started)
            co_return;
        // The flag is read before it is set, so the first wait after a start is kFirstRepeatMs and
        // each later one is kPollMs.
        self->m_loop->start(self->m_loopRepeating ? kPollMs : kFirstRepeatMs);
        self->m_loopRepeating = true;
    };
    detach(step(self), "checking pending time");
}

QDateTime TimeGlobalPendingPromptModifier::now() const
{
    return m_clock.now();
}

// Both Qt's view and the desktop's have to agree that the application is in front before a run
// counts as in the foreground.
bool TimeGlobalPendingPromptModifier::foreground() const
{
    return m_attention.desktop().isApplicationActive() && m_attention.isFrontmostApplication();
}

// Written under the account that is current at the time of the call, so a caller that has waited
// must first make sure the user is still the same.
void TimeGlobalPendingPromptModifier::save(const TimePendingPromptDebugSnapshot& snapshot) const
{
    WidgetCache::saveSync(m_state.time().user().account, QString::fromLatin1(TimePendingPromptDebugSnapshot::kCacheKey),
                          snapshot);
}

// The decision's numbers are combined with the window's state at this moment. Paths that go on to
// change the window take this record, update those fields and save it again.
TimePendingPromptDebugSnapshot TimeGlobalPendingPromptModifier::snapshot(const std::vector<TimeEntry>& fetched,
                                                                         const TimePendingPromptDecision& decision,
                                                                         bool foreground) const
{
    TimePendingPromptDebugSnapshot record;
    record.checkedAt = promptSnapshotTime(now());
    record.pendingCount = std::int64_t(fetched.size());
    record.pendingIDs = watcherIdsOf(fetched);
    record.attentionCount = std::int64_t(decision.attentionEntries.size());
    record.visibleAttentionCount = decision.visibleAttentionCount;
    record.duplicateCount = std::int64_t(decision.duplicateIDs.size());
    record.newIDs = watcherAscending(decision.newIDs);
    record.action = actionName(decision.action);
    record.canPresentPromptSheet = foreground;
    record.isShowingPrompt = m_presenter.isWindowOnScreen();
    record.windowState = m_presenter.debugState();
    return record;
}

// The flag is cleared before the signal goes out, so a listener may start a new refresh straight
// away.
void TimeGlobalPendingPromptModifier::finishRefresh()
{
    m_isRefreshing = false;
    emit refreshed();
}

// `presentPrompt` is true for checks from the timer or the application's state, and false after an
// edit in the window.
QCoro::Task<void> TimeGlobalPendingPromptModifier::refresh(bool presentPrompt)
{
    // A skipped call still emits the signal, so nobody waits for it in vain. It leaves
    // m_isRefreshing alone, since that flag belongs to the run in progress.
    if (m_isRefreshing || m_stopped) {
        emit refreshed();
        co_return;
    }
    m_isRefreshing = true;
    QPointer<TimeGlobalPendingPromptModifier> self(this);
    // A rejected token is recorded like any failure: the watcher signs nobody out.
    auto listing = m_state.time().askUnconfirmed({}, OnAuthFailure::ShowOnly);
    StoreReply<std::vector<TimeEntry>> listed = co_await listing;
    // Not even finishRefresh() may be called here, because the members are gone with the watcher.
    if (!self)
        co_return;
    // A failure that arrives after a stop is not recorded; it ends in the branch below.
    if (listed.failure && !m_stopped) {
        failed(listed.failure);
        finishRefresh();
        co_return;
    }
    // An answer meant for the user before a switch is dropped, and so is one after a stop.
    if (!listed.value || m_stopped) {
        finishRefresh();
        co_return;
    }
    const std::vector<TimeEntry> entries = std::move(*listed.value);
    loadCachedCategoriesIfNeeded();
    const QDateTime at = now();
    const bool canPresent = foreground();
    TimePendingPromptMemoryStore& memory = m_state.promptMemory();
    // Pruning with the full set of pending ids comes before the reads that follow, so the decision
    // works on the pruned memory.
    memory.prune(watcherIdSetOf(entries), now());
    // A delivered notification and a request for attention both count as notified: {1, 2} and {3}
    // together give {1, 2, 3}.
    const TimeEntryIDSet notified = watcherJoined(memory.notifiedIDs(at), memory.backgroundAttentionIDs(at));
    const bool showing = m_presenter.isWindowOnScreen();
    // Snoozed and closed entries are remembered separately but count alike here.
    const TimeEntryIDSet prompted = watcherJoined(memory.promptedIDs(at), memory.dismissedIDs(at));
    const TimePendingPromptDecision decision = TimePendingPromptDecision::evaluate(
        entries, prompted, notified, presentPrompt, canPresent, showing, at);

    // Kept for the snooze and close callbacks, which fall back on these entries when no ids were
    // set aside.
    m_promptEntries = decision.visibleAttentionEntries;
    // The count is 64 bits wide and the badge takes an int, so it is capped before the cast.
    m_attention.updateBadge(int(std::min<std::int64_t>(decision.visibleAttentionCount, INT_MAX)));
    const TimePendingPromptDebugSnapshot record = snapshot(entries, decision, canPresent);
    // Saved before any action, so a record of the decision exists even if the next step waits or
    // is abandoned.
    save(record);
    if (!decision.attentionEntries.empty() || !decision.newIDs.empty())
        qCInfo(lcTimePrompt).noquote()
            << QStringLiteral("TimePendingPrompt: pending=%1 attention=%2 duplicate=%3 new=%4 foreground=%5 showing=%6")
                   .arg(entries.size())
                   .arg(decision.visibleAttentionCount)
                   .arg(decision.duplicateIDs.size())
                   .arg(decision.newIDs.size())
                   .arg(int(canPresent))
                   .arg(int(showing));

    if (const auto* present = std::get_if<TimePendingPromptDecision::PresentSheet>(&decision.action)) {
        // presentSheet() finishes the run itself, hence the return without finishRefresh(). The
        // same goes for notifyBackground() below.
        co_await presentSheet(decision, present->idsToSnooze, record);
        co_return;
    }
    if (const auto* notify = std::get_if<TimePendingPromptDecision::NotifyBackground>(&decision.action)) {
        co_await notifyBackground(decision, notify->ids, notify->actionableCount);
        co_return;
    }
    // A window that is already open is brought forward instead of being opened twice. Refreshes
    // that follow an edit pass false and leave the focus alone.
    if (presentPrompt && showing && decision.visibleAttentionCount >= 1) {
        const bool refocused = m_presenter.focusExistingWindow();
        // A copy of the first record with the state after focusing, so the saved result also tells
        // whether that succeeded.
        TimePendingPromptDebugSnapshot refocus = record;
        refocus.checkedAt = promptSnapshotTime(now());
        refocus.action = QStringLiteral("none");
        refocus.isShowingPrompt = m_presenter.isWindowOnScreen();
        refocus.windowState = m_presenter.debugState();
        refocus.windowRefocused = refocused;
        save(refocus);
    }
    finishRefresh();
}

QCoro::Task<void> TimeGlobalPendingPromptModifier::presentSheet(TimePendingPromptDecision decision,
                                                                TimeEntryIDSet idsToSnooze,
                                                                TimePendingPromptDebugSnapshot record)
{
    // The claim comes before the categories are loaded, so another presenter cannot take the gate
    // during that wait. If the gate is already taken, the run ends without a window.
    if (!m_gate.claim(m_presenterID)) {
        finishRefresh();
        co_return;
    }
    // Ids are added to those still set aside; a snooze or a change of user empties the set.
    m_pendingPromptIDsToMark.insert(idsToSnooze.begin(), idsToSnooze.end());
    QPointer<TimeGlobalPendingPromptModifier> self(this);
    // Remembered before the wait, so that a switch of user during it can be noticed afterwards.
    const std::uint64_t user = m_state.time().user().generation;
    co_await loadCategoriesFromAPIIfNeeded();
    if (!self)
        co_return;
    // Stopped or signed out meanwhile (either let go of the gate): no window for this decision.
    if (m_stopped || m_state.time().user().generation != user) {
        finishRefresh();
        co_return;
    }

    // Plain copies let the dismiss callback release the gate without going through the watcher.
    // The gate therefore has to outlive the window.
    TimePendingPromptPresentationGate* gate = &m_gate;
    const QUuid id = m_presenterID;
    auto onChanged = [self] {
        if (!self)
            return;
        if (self->m_onChanged)
            self->m_onChanged();
        // Brings the badge and the stored entries up to date after an edit.
        detach(self->refresh(false), "checking pending time");
    };
    auto onSnooze = [self] {
        if (self)
            self->snoozePendingPrompt();
    };
    auto onClose = [self] {
        if (self)
            self->dismissPendingPromptBriefly();
    };
    // The gate is let go of even when the watcher is gone.
    auto onDismiss = [self, gate, id] {
        if (self)
            self->m_showingPrompt = false;
        gate->release(id);
    };
    TimePromptSheetOptions options;
    options.clock = &m_clock;
    options.healthFile = m_healthFile;
    m_showingPrompt = m_presenter.present(decision.visibleAttentionEntries, m_categories, m_state.time(), onChanged,
                                          onSnooze, onClose, onDismiss, options);
    // No window opened, so the gate is given back here instead of waiting for a dismissal.
    if (!m_showingPrompt)
        m_gate.release(m_presenterID);

    // The record was made before the window opened, so its time and window state are read again
    // before it is saved.
    record.checkedAt = promptSnapshotTime(now());
    record.action = QStringLiteral("presentSheet");
    record.isShowingPrompt = m_presenter.isWindowOnScreen();
    record.windowState = m_presenter.debugState();
    record.windowPresented = m_showingPrompt;
    record.windowRefocused = m_showingPrompt;
    save(record);
    finishRefresh();
}

// Asks for attention outside the window and remembers the ids only if that took effect.
QCoro::Task<void> TimeGlobalPendingPromptModifier::notifyBackground(TimePendingPromptDecision decision,
                                                                    TimeEntryIDSet ids, std::int64_t count)
{
    QPointer<TimeGlobalPendingPromptModifier> self(this);
    auto asking = m_attention.notifyIfBackground(decision.visibleAttentionEntries, ids, count);
    const TimePendingBackgroundAttentionResult result = co_await asking;
    if (!self)
        co_return;
    qCInfo(lcTimePrompt).noquote() << QStringLiteral("TimePendingPrompt: background attention result=") +
                                          attentionResultName(result);
    // The two outcomes are remembered in separate lists. With any other result nothing is marked,
    // so these ids do not count as notified at the next check.
    TimePendingPromptMemoryStore& memory = m_state.promptMemory();
    if (result == TimePendingBackgroundAttentionResult::DeliveredNotification)
        memory.markNotified(ids, now());
    else if (result == TimePendingBackgroundAttentionResult::RequestedUserAttention)
        memory.markBackgroundAttention(ids, now());
    finishRefresh();
}

// Records the failure without ids or counts. The badge and the stored entries keep the values of
// the last successful check, and the caller still has to finish the run.
void TimeGlobalPendingPromptModifier::failed(std::exception_ptr failure)
{
    TimePendingPromptDebugSnapshot record;
    record.checkedAt = promptSnapshotTime(now());
    record.action = QStringLiteral("error");
    record.canPresentPromptSheet = foreground();
    record.isShowingPrompt = m_presenter.isWindowOnScreen();
    record.windowState = m_presenter.debugState();
    record.error = pendingPromptErrorText(failure);
    save(record);
    qCInfo(lcTimePrompt).noquote() << QStringLiteral("TimePendingPrompt: refresh failed type=") +
                                          pendingPromptErrorType(failure);
}

// Marks the ids set aside when the window was presented, or those of the last check if there are
// none. The set is emptied afterwards, so the next window starts a fresh one.
void TimeGlobalPendingPromptModifier::snoozePendingPrompt()
{
    if (m_pendingPromptIDsToMark.empty())
        m_pendingPromptIDsToMark = watcherIdSetOf(m_promptEntries);
    if (m_pendingPromptIDsToMark.empty())
        return;
    m_state.promptMemory().markPrompted(m_pendingPromptIDsToMark, now());
    m_pendingPromptIDsToMark.clear();
}

// Chooses its ids as the snooze does but records them as dismissed, and leaves the set in place.
void TimeGlobalPendingPromptModifier::dismissPendingPromptBriefly()
{
    const TimeEntryIDSet ids = m_pendingPromptIDsToMark.empty() ? watcherIdSetOf(m_promptEntries) : m_pendingPromptIDsToMark;
    if (ids.empty())
        return;
    m_state.promptMemory().markDismissed(ids, now());
}

// A list that is already filled is kept until the user changes.
void TimeGlobalPendingPromptModifier::loadCachedCategoriesIfNeeded()
{
    if (m_categories.empty())
        m_categories = m_state.time().categories();
}

// Goes to the network only when the store has no categories either. It returns normally even if
// the watcher has gone during the wait, so the caller must check for that itself.
QCoro::Task<void> TimeGlobalPendingPromptModifier::loadCategoriesFromAPIIfNeeded()
{
    loadCachedCategoriesIfNeeded();
    if (!m_categories.empty())
        co_return;
    QPointer<TimeGlobalPendingPromptModifier> self(this);
    auto asking = m_state.time().askCategories({}, OnAuthFailure::ShowOnly);
    StoreReply<std::vector<TimeCategory>> fetched = co_await asking;
    // A failure leaves the window without categories.
    if (self && fetched.value)
        m_categories = std::move(*fetched.value);
}

} // namespace kovalt
