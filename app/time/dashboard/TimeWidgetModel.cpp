// SPDX-License-Identifier: MIT
#include "app/time/dashboard/TimeWidgetModel.h"

#include "app/time/review/prompt/TimePendingPromptPresentationGate.h"
#include "app/time/review/prompt/TimePendingPromptSheetPageModel.h"
#include "core/Clock.h"
#include "core/appstate/AppState.h"
#include "core/client/CancelToken.h"
#include "core/store/Detach.h"
#include "core/store/StoreReply.h"
#include "core/store/WidgetCache.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimePendingPromptMemoryStore.h"
#include "core/time/TimeStore.h"

#include <algorithm>

namespace kovalt {

namespace rules = TimePendingConfirmationRules;

namespace {

// Supplies the time card with today's entries, the pending ones and the categories, and decides
// when the prompt for pending time opens by itself. A snapshot from the cache fills the card
// first; then each refresh() runs the reload() coroutine, which reads from the store and the
// agent's file, applies the result only if its ticket is still the newest, emits changed and
// starts the timer for the next round. An account change or an edit in the prompt sheet drops the
// tickets of reloads under way. Prompt state is shared between reload(), the sheet and the prompt
// memory through the candidate ids and the ids to mark.
TimeEntryIDSet idsOf(const std::vector<TimeEntry>& entries)
{
    TimeEntryIDSet ids;
    for (const TimeEntry& e : entries)
        ids.insert(e.id);
    return ids;
}

//! The answer of one read, or none after a failure: the first failure's message is kept and calls
//! off the reads still under way.
template <class T>
QCoro::Task<std::optional<T>> settled(QCoro::Task<StoreReply<T>> read, std::optional<QString>& failure,
                                      CancelSource& cancel)
{
    StoreReply<T> reply = co_await std::move(read);
    if (reply.error) {
        // Cancelling makes later reads fail as well, and their messages would hide the real cause,
        // so only the first one is stored. Both references point into the frame of reload(), which
        // awaits this task and so outlives it.
        if (!failure)
            failure = std::move(reply.error);
        cancel.cancel();
    }
    co_return std::move(reply.value);
}

} // namespace

TimeWidgetModel::TimeWidgetModel(AppState& app, TimeWidgetOptions options, QObject* parent)
    : QObject(parent),
      m_app(app),
      m_clock(options.clock ? options.clock : &Clock::system()),
      m_healthFile(options.healthFile.isEmpty() ? TimeCaptureHealth::filePath() : std::move(options.healthFile)),
      m_autoPrompt(options.autoPromptEnabled),
      m_promptPresenting(options.promptPresenting ? std::move(options.promptPresenting)
                                                  : [] { return TimePendingPromptPresentationGate::shared().isPresenting(); }),
      m_focusPromptWindow(options.focusPromptWindow ? std::move(options.focusPromptWindow) : [] { return false; }),
      m_restart(new TimeCaptureHealthBannerModel(std::move(options.restart), std::move(options.pause), this))
{
    // The timer fires once and is started again when a reload ends. The interval therefore counts
    // from the end of one reload, and slow answers do not pile up.
    m_next.setSingleShot(true);
    m_next.setInterval(kIntervalMs);
    connect(&m_next, &QTimer::timeout, this, [this] { refresh(true); });
    connect(m_restart, &TimeCaptureHealthBannerModel::changed, this, &TimeWidgetModel::changed);
    // Comes before the two connections because it sets m_account, which followUser() compares
    // against.
    loadSnapshot();
    connect(&m_app, &AppState::sessionsChanged, this, &TimeWidgetModel::followUser);
    // The store emits changed for more than a switch of user; followUser() returns at once while
    // the account is the same.
    connect(&m_app.time(), &StoreBase::changed, this, &TimeWidgetModel::followUser);
}

TimeWidgetModel::~TimeWidgetModel() = default;

QDateTime TimeWidgetModel::now() const
{
    return m_clock->now();
}

QString TimeWidgetModel::melbourneTodayString(const QDateTime& now)
{
    return rules::todayString(now);
}

// Reads the cache synchronously, so the card has content before the first answer arrives. It only
// fills fields and never clears them: followUser() has to empty the old data first. The account is
// recorded even if no snapshot is used, since later saves go under it.
void TimeWidgetModel::loadSnapshot()
{
    m_account = m_app.time().user().account;
    const std::optional<Cache> cache = WidgetCache::loadSync<Cache>(m_account, kCacheKey);
    // A snapshot of another day, or of no known day, is never shown.
    if (!cache || !cache->date || *cache->date != melbourneTodayString(now()))
        return;
    m_data.todayEntries = cache->todayEntries;
    m_data.categories = cache->categories;
    m_fallbackLatestDate = cache->fallbackLatestDate;
}

void TimeWidgetModel::followUser()
{
    if (m_app.time().user().account == m_account)
        return;
    // Another account: nothing of the previous one stays, and its reloads under way are dropped.
    m_reloads.drop();
    m_data = {};
    m_lastFetched.reset();
    m_fallbackLatestDate.reset();
    m_error.reset();
    m_pendingPromptStatus.reset();
    m_promptCandidates.clear();
    m_idsToMark.clear();
    loadSnapshot();
    emit changed();
    // An inactive card only shows the new account's snapshot; its reload comes when
    // setActive(true) is called.
    if (m_active)
        refresh(true);
}

// Acts only on a change of state. Going inactive stops the timer but not a reload under way: that
// one still applies its result, and scheduleNext() then leaves the timer off.
void TimeWidgetModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active)
        refresh(true);
    else
        m_next.stop();
}

// Only a different value counts, not a larger one, and repeating the last value does nothing. The
// reload starts even if the card is inactive.
void TimeWidgetModel::setRefreshTrigger(std::int64_t trigger)
{
    if (trigger == m_trigger)
        return;
    m_trigger = trigger;
    refresh(true);
}

void TimeWidgetModel::refresh(bool presentPendingPrompt)
{
    // Any reload replaces the waiting one; the countdown starts afresh when the reload ends.
    m_next.stop();
    detach(reload(presentPendingPrompt), "reloading the time card");
}

void TimeWidgetModel::scheduleNext()
{
    // Starting a running timer restarts it, so overlapping reloads that end one after another
    // leave a single countdown.
    if (m_active)
        m_next.start();
}

// Covers the sheet this model asked for and, through the callback, a prompt open elsewhere in the
// application.
bool TimeWidgetModel::promptOpen() const
{
    return m_showingPrompt || m_promptPresenting();
}

QCoro::Task<void> TimeWidgetModel::reload(bool presentPendingPrompt)
{
    // The coroutine does not keep the model alive. Until self has been tested after the last
    // await, only locals of the frame may be used, no members.
    QPointer<TimeWidgetModel> self(this);
    const LatestLoad::Ticket newest = m_reloads.begin(this);
    // A count and not a flag, because reloads can overlap: with two under way, the first to end
    // takes it from 2 to 1.
    ++m_inFlight;
    emit changed();

    // The four reads start together and are awaited in this order.
    // A rejected token is only shown on the card, like any other failure.
    CancelSource cancel;
    std::optional<QString> failure;
    TimeStore& store = m_app.time();
    auto confirmedRead = store.askConfirmed(kConfirmedLimit, cancel.token(), OnAuthFailure::ShowOnly);
    auto unconfirmedRead = store.askUnconfirmed(cancel.token(), OnAuthFailure::ShowOnly);
    auto categoriesRead = store.askCategories(cancel.token(), OnAuthFailure::ShowOnly);
    auto healthRead = TimeCaptureHealth::load(m_healthFile);
    std::optional<std::vector<TimeEntry>> confirmed = co_await settled(std::move(confirmedRead), failure, cancel);
    std::optional<std::vector<TimeEntry>> unconfirmed = co_await settled(std::move(unconfirmedRead), failure, cancel);
    std::optional<std::vector<TimeCategory>> categories = co_await settled(std::move(categoriesRead), failure, cancel);
    // Awaited without settled(), so the health file neither reports a failure here nor cancels the
    // store's reads.
    std::optional<TimeCaptureHealth> health = co_await std::move(healthRead);
    if (!self)
        co_return;
    // Comes before the ticket test, so a reload that was overtaken is still counted out.
    --m_inFlight;
    // Overtaken by a newer reload, a new account or an edit of the sheet, or answered for a user
    // the store no longer serves: nothing of it applies.
    if (!newest || (!failure && (!confirmed || !unconfirmed || !categories))) {
        // Nothing is applied, but the number of running reloads has changed, and the card shows
        // whether it is loading.
        emit changed();
        scheduleNext();
        co_return;
    }
    // The agent's file is read on this machine: a backend that failed does not make it unknown.
    m_data.agentHealth = std::move(health);
    m_data.agentHealthRead = true;
    if (failure) {
        // The entries and categories of the last good reload stay, so the card keeps its figures
        // and adds the warning. The prompt status and candidates are cleared, as they need a fresh
        // answer.
        m_error = *failure;
        m_pendingPromptStatus.reset();
        m_promptCandidates.clear();
        emit changed();
        scheduleNext();
        co_return;
    }

    // One instant serves the whole evaluation, so a midnight passing meanwhile cannot sort entries
    // by one day and prompts by another.
    const QDateTime at = now();
    const QString today = melbourneTodayString(at);
    std::vector<TimeEntry> todays;
    std::copy_if(confirmed->begin(), confirmed->end(), std::back_inserter(todays),
                 [&](const TimeEntry& e) { return e.date == today; });
    std::vector<TimeEntry> pending = rules::autoPromptEntries(*unconfirmed, at);
    // The card lists all pending entries, but replays of the same sensor data do not count for the
    // prompt. With pending ids 1, 2 and 3, where 3 is a replay, the candidates are 1 and 2.
    TimeEntryIDSet candidates = idsOf(pending);
    for (std::int64_t id : rules::duplicateSensorReplayIDs(pending))
        candidates.erase(id);
    TimePendingPromptMemoryStore& memory = m_app.promptMemory();
    // Pruned before the sets are read, and with the ids of all unconfirmed entries, not just those
    // due for a prompt.
    memory.prune(idsOf(*unconfirmed), at);
    const TimeEntryIDSet prompted = memory.promptedIDs(at);
    const TimeEntryIDSet dismissed = memory.dismissedIDs(at);
    // One candidate that was neither prompted nor dismissed is enough. With candidates 1 and 2,
    // where 1 was prompted, 2 makes this true; once 2 is dismissed it is false.
    const bool anyNew = std::any_of(candidates.begin(), candidates.end(),
                                    [&](std::int64_t id) { return !prompted.count(id) && !dismissed.count(id); });

    m_data.todayEntries = std::move(todays);
    m_data.pendingEntries = std::move(pending);
    m_data.categories = std::move(*categories);
    m_promptCandidates = candidates;
    m_pendingPromptStatus = TimeWidgetText::promptStatus(candidates, promptOpen(), prompted, dismissed);
    m_fallbackLatestDate.reset();
    // The first confirmed entry is taken as the latest, so this relies on the order in which the
    // store answers.
    if (m_data.todayEntries.empty() && !confirmed->empty())
        m_fallbackLatestDate = confirmed->front().date;
    m_lastFetched = at;
    m_error.reset();
    // Stored with today's date, which loadSnapshot() checks. Pending entries are not part of the
    // snapshot, so a restored card has none until its first reload. A change of account would have
    // dropped this reload's ticket, so m_account still matches the data.
    WidgetCache::saveSync(m_account, kCacheKey, Cache{today, m_data.todayEntries, m_data.categories, m_fallbackLatestDate});
    emit changed();
    if (m_autoPrompt && presentPendingPrompt && anyNew) {
        // The ids are only noted here; they are marked as prompted when the sheet is snoozed. The
        // new data must be in place by now, because the request for the sheet reads the pending
        // entries straight away.
        m_idsToMark.insert(candidates.begin(), candidates.end());
        setShowingPendingPrompt(true);
    }
    scheduleNext();
}

// ---- prompt ------------------------------------------------------------------------------------------

void TimeWidgetModel::openPendingPrompt()
{
    // If a prompt window exists and takes the focus, no second prompt is opened. This path leaves
    // m_idsToMark alone, unlike the automatic one.
    if (m_focusPromptWindow())
        return;
    setShowingPendingPrompt(true);
}

void TimeWidgetModel::setShowingPendingPrompt(bool showing)
{
    if (m_showingPrompt == showing)
        return;
    // The flag is set before the status is worked out, since promptOpen() reads it. The request
    // comes last, so listeners of changed have the new state before a sheet is made.
    m_showingPrompt = showing;
    updatePromptStatus();
    emit changed();
    if (showing)
        emit pendingPromptRequested();
}

// Marks the ids noted by an automatic prompt or, if there are none, all pending entries. With
// pending ids 1, 2 and 3 and candidates 1 and 2, an automatic prompt marks 1 and 2, while one
// opened by hand marks all three.
void TimeWidgetModel::snoozePendingPrompt()
{
    if (m_idsToMark.empty())
        m_idsToMark = idsOf(m_data.pendingEntries);
    if (m_idsToMark.empty())
        return;
    m_app.promptMemory().markPrompted(m_idsToMark, now());
    // Cleared so that a later prompt opened by hand does not mark this prompt's ids instead of its
    // own.
    m_idsToMark.clear();
    updatePromptStatus();
    emit changed();
}

void TimeWidgetModel::updatePromptStatus()
{
    // Only after a reload that gave a status: before one, or after a failure, there is none.
    if (!m_pendingPromptStatus)
        return;
    const QDateTime at = now();
    TimePendingPromptMemoryStore& memory = m_app.promptMemory();
    // The candidates are those of the last reload, but the memory is read again, because a snooze
    // has just changed it.
    m_pendingPromptStatus = TimeWidgetText::promptStatus(m_promptCandidates, promptOpen(), memory.promptedIDs(at),
                                                         memory.dismissedIDs(at));
}

// Makes the page for one showing of the prompt and ties its sheet to the card in both directions.
// Each direction compares before it writes, so an update that comes back finds equal lists and the
// exchange ends.
TimePendingPromptSheetPageModel* TimeWidgetModel::makePromptSheet()
{
    auto* page = new TimePendingPromptSheetPageModel(m_app.time(), m_data.pendingEntries, m_data.categories,
                                                     {m_clock, m_healthFile}, this);
    TimePendingPromptSheetModel* sheet = &page->sheet();
    // The sheet edits the card's list: what it confirms or deletes leaves the card at once, and a
    // reload that began before the edit no longer applies.
    connect(sheet, &TimePendingPromptSheetModel::entriesEdited, this, [this, sheet] {
        if (sheet->entries() == m_data.pendingEntries)
            return;
        // Dropped before the list is taken over: an answer requested before the edit could bring
        // back entries that were just confirmed or deleted.
        m_reloads.drop();
        m_data.pendingEntries = sheet->entries();
        emit changed();
    });
    // The sheet is the context, so this connection ends with it. Reloads reach an open sheet this
    // way.
    connect(this, &TimeWidgetModel::changed, sheet, [this, sheet] {
        if (sheet->entries() != m_data.pendingEntries)
            sheet->setEntries(m_data.pendingEntries);
        if (sheet->categories() != m_data.categories)
            sheet->setCategories(m_data.categories);
    });
    // Fetches the state after the handled entries without letting that reload open the prompt
    // again.
    connect(sheet, &TimeReviewHost::handled, this, [this] { refresh(false); });
    connect(page, &TimePendingPromptSheetPageModel::snoozeRequested, this, &TimeWidgetModel::snoozePendingPrompt);
    return page;
}

} // namespace kovalt
