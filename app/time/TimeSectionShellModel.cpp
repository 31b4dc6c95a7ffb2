// SPDX-License-Identifier: MIT
#include "app/time/TimeSectionShellModel.h"

#include "app/time/TimeBannersModel.h"
#include "app/time/review/prompt/TimePendingPromptSheetPageModel.h"
#include "core/Clock.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"
#include "core/time/TimePendingConfirmationRules.h"

#include <QTimer>

#include <algorithm>

namespace kovalt {

namespace Rules = TimePendingConfirmationRules;

// Keeps the data behind the banner band: the pending entries and the latest capture reading. Two
// timers drive two coroutine reads, and each read takes a ticket when it starts and applies its
// answer only if that ticket still holds. Results, prompt sheet edits and store signals end in
// changed(), after which the derived getters compute counts, title and status row afresh. Polling
// runs between appear() and disappear(), and a user switch clears the list first. m_clock must
// stay declared before m_promptCutoff, which is read from it during construction.
TimeSectionShellModel::TimeSectionShellModel(AppState& state, Options options, QObject* parent)
    : QObject(parent),
      m_state(state),
      m_clock(options.clock ? options.clock : &Clock::system()),
      m_healthFile(options.healthFile.isEmpty() ? TimeCaptureHealth::filePath() : std::move(options.healthFile)),
      m_onMutation(std::move(options.onMutation)),
      m_promptCutoff(m_clock->now()),
      m_pendingTimer(new QTimer(this)),
      m_healthTimer(new QTimer(this)),
      m_seenStoreVersion(state.time().directTimeChangeVersion())
{
    m_pendingTimer->setInterval(kPendingPollMs);
    m_healthTimer->setInterval(kHealthPollMs);
    connect(m_pendingTimer, &QTimer::timeout, this, [this] { detach(loadPendingEntries(), "listing pending time"); });
    connect(m_healthTimer, &QTimer::timeout, this, [this] { detach(refreshHealth(), "reading the capture health"); });
    connect(&m_state.time(), &StoreBase::changed, this, &TimeSectionShellModel::storeChanged);
    // statusRow() reads the running timer straight from the store, so each store signal is passed
    // on, including those for which storeChanged() starts no load.
    connect(&m_state.time(), &StoreBase::changed, this, &TimeSectionShellModel::changed);
    connect(&m_state, &AppState::sessionsChanged, this, &TimeSectionShellModel::userChanged);
    // A window is torn down piece by piece and the screen may outlive the state: its polls stop
    // then, and a reading still under way is dropped rather than shown over a state that went.
    connect(&m_state, &QObject::destroyed, this, &TimeSectionShellModel::disappear);
}

QDateTime TimeSectionShellModel::now() const
{
    return m_clock->now();
}

// pendingPromptRequested goes out only on the step from false to true, so the flag has to return
// to false before the sheet can be requested again.
void TimeSectionShellModel::setShowingPendingPrompt(bool showing)
{
    if (m_showingPrompt == showing)
        return;
    m_showingPrompt = showing;
    emit changed();
    if (showing)
        emit pendingPromptRequested();
}

// ---- derived ------------------------------------------------------------------------------------

TimeEntryIDSet TimeSectionShellModel::duplicatePendingIDs() const
{
    return Rules::duplicateSensorReplayIDs(m_pending);
}

// m_pending itself keeps the duplicates, because snoozing has to mark their ids as well; they are
// filtered out on each call.
std::vector<TimeEntry> TimeSectionShellModel::uniquePendingPromptEntries() const
{
    const TimeEntryIDSet duplicates = duplicatePendingIDs();
    std::vector<TimeEntry> unique;
    std::copy_if(m_pending.begin(), m_pending.end(), std::back_inserter(unique),
                 [&](const TimeEntry& e) { return !duplicates.count(e.id); });
    return unique;
}

void TimeSectionShellModel::setUniquePendingPromptEntries(std::vector<TimeEntry> entries)
{
    // Duplicates missing from the given entries leave m_pending too, until a later load lists them
    // again.
    setPending(std::move(entries));
}

QString TimeSectionShellModel::todayString() const
{
    return Rules::todayString(now());
}

int TimeSectionShellModel::todayPendingCount() const
{
    const QString today = todayString();
    const std::vector<TimeEntry> unique = uniquePendingPromptEntries();
    return int(std::count_if(unique.begin(), unique.end(), [&](const TimeEntry& e) { return e.date == today; }));
}

int TimeSectionShellModel::historyPendingCount() const
{
    // Each unique entry not dated today counts as history: 5 unique entries with 2 of today give
    // 3.
    return int(uniquePendingPromptEntries().size()) - todayPendingCount();
}

// An entry without a duration adds nothing: today's entries of 30, none and 15 minutes give 45.
double TimeSectionShellModel::todayPendingMinutes() const
{
    const QString today = todayString();
    double minutes = 0;
    for (const TimeEntry& e : uniquePendingPromptEntries())
        if (e.date == today)
            minutes += e.duration_min.value_or(0);
    return minutes;
}

QString TimeSectionShellModel::pendingBannerTitle() const
{
    return pendingPromptTitle(todayPendingCount(), historyPendingCount(), int(duplicatePendingIDs().size()),
                              todayPendingMinutes());
}

TimeSectionShellModel::StatusRow TimeSectionShellModel::statusRow() const
{
    const std::optional<TimeCurrent>& current = m_state.time().current();
    if (current && current->active && current->activity)
        return StatusRow::InProgress;
    // Freshness depends on the current time, so the same stored reading can stop counting without
    // a new one arriving.
    if (m_health && m_health->isFresh(now()) && m_health->accessibilityTrusted)
        return StatusRow::AutoCapture;
    return StatusRow::None;
}

// ---- lifecycle ------------------------------------------------------------------------------------

void TimeSectionShellModel::appear()
{
    if (m_active)
        return;
    m_active = true;
    detach(loadPendingEntries(), "listing pending time");
    detach(refreshHealth(), "reading the capture health");
    // The first timeouts come a full interval after start, 30 s and 15 s, so the two reads above
    // fill the band until then.
    m_pendingTimer->start();
    m_healthTimer->start();
}

// Also runs when the state is destroyed, so it may touch only the timers and the load trackers,
// never m_state.
void TimeSectionShellModel::disappear()
{
    if (!m_active)
        return;
    m_active = false;
    m_pendingTimer->stop();
    m_healthTimer->stop();
    // What is still under way belongs to the appearance that ended.
    m_pendingLoads.drop();
    m_healthReads.drop();
}

void TimeSectionShellModel::userChanged()
{
    // The list belongs to the previous account; its loads still under way are dropped.
    m_pendingLoads.drop();
    m_showingPrompt = false;
    setPending({});
    // While hidden the list just stays empty; the next appear() loads the new user's entries.
    if (m_active)
        detach(loadPendingEntries(), "listing pending time");
}

void TimeSectionShellModel::storeChanged()
{
    const std::int64_t version = m_state.time().directTimeChangeVersion();
    if (version == m_seenStoreVersion)
        return;
    // The version is recorded even while hidden. No change is lost by that, since appear() always
    // starts a load.
    m_seenStoreVersion = version;
    if (m_active)
        detach(loadPendingEntries(), "listing pending time");
}

// An equal list sends no signal, which keeps an unchanged poll from rebuilding the band and ends
// the echo between this model and the prompt sheet.
void TimeSectionShellModel::setPending(std::vector<TimeEntry> entries)
{
    if (entries == m_pending)
        return;
    m_pending = std::move(entries);
    emit changed();
}

QCoro::Task<void> TimeSectionShellModel::loadPendingEntries()
{
    // Taken before the first wait, so that the order in which loads start, not the order in which
    // answers arrive, decides which one applies.
    const LatestLoad::Ticket mine = m_pendingLoads.begin(this);
    // Polled: a failure waits for the next round.
    auto request = m_state.time().askUnconfirmed({}, OnAuthFailure::ShowOnly);
    StoreReply<std::vector<TimeEntry>> answer = co_await std::move(request);
    std::optional<std::vector<TimeEntry>> fetched = std::move(answer.value);
    // The ticket is tested before any member is used again. A failed request has no value and
    // leaves the old list standing.
    if (!mine || !fetched)
        co_return;
    // One instant serves both filters and the pruning, so they can't disagree about the time.
    const QDateTime at = now();
    const std::vector<TimeEntry> recent = Rules::recentPromptEntries(*fetched, at, 2);
    setPending(Rules::attentionPromptEntries(recent, at, m_promptCutoff));
    // The ids come from the whole answer, not from the filtered list, so entries that are still
    // unconfirmed but not shown are handed to prune() too.
    TimeEntryIDSet ids;
    for (const TimeEntry& e : *fetched)
        ids.insert(e.id);
    m_state.promptMemory().prune(ids, at);
}

QCoro::Task<void> TimeSectionShellModel::refreshHealth()
{
    const LatestLoad::Ticket mine = m_healthReads.begin(this);
    auto read = TimeCaptureHealth::load(m_healthFile);
    std::optional<TimeCaptureHealth> health = co_await read;
    if (!mine)
        co_return;
    // Unlike a failed list load, an empty result replaces the old reading, so the capture line
    // goes away when the file can't be read.
    m_health = std::move(health);
    // Freshness is judged now, so the band is rebuilt even for an unchanged reading.
    emit changed();
}

void TimeSectionShellModel::snoozePendingPrompt()
{
    TimeEntryIDSet ids;
    for (const TimeEntry& e : m_pending)
        ids.insert(e.id);
    if (ids.empty())
        return;
    m_state.promptMemory().markPrompted(ids, now());
}

void TimeSectionShellModel::pendingPromptDidChange()
{
    // The load only gets under way here; the callback below doesn't wait for its answer.
    detach(loadPendingEntries(), "listing pending time");
    if (m_onMutation)
        m_onMutation();
}

void TimeSectionShellModel::entryEdited()
{
    // The callback is optional, and calling an empty std::function would throw. No load starts
    // here: storeChanged() does that once the store's version moves.
    if (m_onMutation)
        m_onMutation();
}

TimePendingPromptSheetPageModel* TimeSectionShellModel::makePromptSheet()
{
    auto* page = new TimePendingPromptSheetPageModel(m_state.time(), uniquePendingPromptEntries(),
                                                     m_state.time().categories(), {m_clock, m_healthFile}, this);
    TimePendingPromptSheetModel* sheet = &page->sheet();
    connect(sheet, &TimePendingPromptSheetModel::entriesEdited, this,
            [this, sheet] { setUniquePendingPromptEntries(sheet->entries()); });
    // The sheet is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    connect(this, &TimeSectionShellModel::changed, sheet, [this, sheet] {
        std::vector<TimeEntry> unique = uniquePendingPromptEntries();
        // Breaks the loop between the two lists. If the sheet removes one of 3 entries,
        // setPending() stores the other 2 and emits changed(); the lists are then equal and the
        // sheet is not set again.
        if (unique != sheet->entries())
            sheet->setEntries(std::move(unique));
    });
    connect(sheet, &TimeReviewHost::handled, this, &TimeSectionShellModel::pendingPromptDidChange);
    connect(page, &TimePendingPromptSheetPageModel::snoozeRequested, this, &TimeSectionShellModel::snoozePendingPrompt);
    return page;
}

void TimeSectionShellModel::stopTimer()
{
    stopRunningTimer(m_state.time(), now(), m_onMutation);
}

} // namespace kovalt
