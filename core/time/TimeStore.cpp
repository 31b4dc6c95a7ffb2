// SPDX-License-Identifier: MIT
#include "core/time/TimeStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/records/TimeDomainModels.h"
#include "core/store/Detach.h"
#include "core/store/InOrder.h"
#include "core/store/RowEdits.h"
#include "core/store/StoreLog.h"
#include "core/time/TimeCache.h"

#include <QPointer>

#include <algorithm>

namespace kovalt {

namespace {

// Holds the timer, the confirmed entries and the categories in memory, and keeps three things in
// step with them: the server, a saved snapshot and a cache of days. Edits made by hand to the
// timer, to an entry or to a category's fields show at once, and a detached coroutine then sends
// the request, with an undo that runs if it is refused. New entries, new categories and relayed
// sentences show after the server has answered. Code that resumes after an await first checks that
// the store still serves the same user. Writes to the three held fields go through assign, edit or
// editIfChanged, which mark the snapshot as outdated until keepSnapshot saves it.
const QString kTimeSnapshotKey = QStringLiteral("time-store");
constexpr int kAttempts = 3;
constexpr std::int64_t kListLimit = TimeStore::kEntryListLimit;
constexpr std::int64_t kConfirmedOnly = 1;
constexpr std::int64_t kDayListLimit = 100;

TimeCurrent stoppedRecord()
{
    return TimeCurrent{};
}

TimeCurrent runningRecord(std::optional<QString> activity, std::optional<std::int64_t> categoryID,
                          std::optional<QString> since, QString source)
{
    // The time fills two fields, so it is copied both times; moving it into the first would leave
    // the last one with a moved-from string.
    return TimeCurrent{true, std::move(activity), categoryID, since, std::move(source), since};
}

// "Already stopped": a 400 means the server had nothing running, so the stopped record is right.
// True when the server stopped a timer.
QCoro::Task<bool> stopUnlessNothingRuns(QCoro::Task<AnyDict> request)
{
    // The failure of an awaited task is thrown at the co_await, so the await itself has to stand
    // inside the try.
    try {
        co_await std::move(request);
    } catch (const OrvaneAPIError& e) {
        // A 400 gives false and counts as an answer, so sendStop runs no undo. Another status,
        // such as 500, is thrown on and puts the previous timer back.
        if (e.kind() == OrvaneAPIError::Kind::ClientError && e.statusCode() == 400)
            co_return false;
        throw;
    }
    co_return true;
}

struct TimerAndEntries {
    TimeCurrent current;
    std::vector<TimeEntry> entries;
};

//! What a stop changed: the timer, then the confirmed entries.
QCoro::Task<TimerAndEntries> timerAndEntries(OrvaneAPIClient* client)
{
    // One after the other: if the timer cannot be read the list is not asked for, and a failure of
    // either throws, so the caller gets both or nothing.
    TimeCurrent current = co_await client->timeCurrent();
    std::vector<TimeEntry> entries = co_await client->timeList(std::nullopt, kListLimit, kConfirmedOnly);
    co_return TimerAndEntries{std::move(current), std::move(entries)};
}

} // namespace

TimeStore::TimeStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent)
{
    restoreSnapshot();
}

void TimeStore::restoreSnapshot()
{
    auto snapshot = loadSnapshot<Snapshot>(kTimeSnapshotKey);
    if (!snapshot)
        return;
    // Copied rather than moved, because the size of the loaded list is still needed below.
    m_entries = dedupedByID(snapshot->entries);
    m_categories = std::move(snapshot->categories);
    m_current = std::move(snapshot->current);
    // If duplicates were dropped, the saved list differs from the held one. With 5 saved entries
    // of which two share an id, 4 are held, 4 == 5 is false, and the next keepSnapshot() writes
    // the shorter list.
    m_snapshotSaved = m_entries.size() == snapshot->entries.size();
}

void TimeStore::clearForUser()
{
    // The day cache holds the previous user's days.
    cache().invalidateAll();
    // The counter of running starts and stops stays: those tasks still end and lower it.
    m_current.reset();
    m_entries.clear();
    m_categories.clear();
    m_state = LoadState{};
    m_stopErrorMessage.reset();
    m_settledSegments.clear();
    m_deletionsUnderWay.clear();
    // The cursor describes lists that were just emptied, so it cannot serve for the next user's.
    m_changesCursor.reset();
    m_snapshotSaved = false;
    // Last, over fields already emptied: with no snapshot to load it returns early and the store
    // stays empty instead of keeping the previous user's rows.
    restoreSnapshot();
}

void TimeStore::setTimer(std::optional<TimeCurrent> timer)
{
    // Counted even when the new value equals the old one. If a start was shown at count 5 and a
    // reload then sets the timer, the count is 6, so the undo that remembers 5 leaves the timer
    // alone.
    ++m_timerChanges;
    assign(m_current, std::move(timer));
}

void TimeStore::setEntries(std::vector<TimeEntry> entries)
{
    assign(m_entries, std::move(entries));
}

void TimeStore::setCategories(std::vector<TimeCategory> categories)
{
    assign(m_categories, std::move(categories));
}

void TimeStore::raiseDirectTimeChangeVersion()
{
    edit(m_directTimeChangeVersion, [](std::int64_t& v) { ++v; });
}

QCoro::Task<void> TimeStore::refresh()
{
    const Guard stillCurrent = guard();
    // Read before the requests go out: by the time the replies are in, that start or stop may have
    // ended and the count may be back at 0, although the timer reply could be older than it.
    const bool mutationInFlight = m_currentMutationInFlight > 0;
    OrvaneAPIClient* client = &api();

    InOrder join;
    const CancelToken cancel = join.token();
    // The three tasks are created before the first await. QCoro tasks start running when they are
    // called, so the requests overlap, and the takes below only collect their results in a fixed
    // order.
    auto current = client->withRetry(kAttempts, [client, cancel] { return client->timeCurrent(cancel); }, cancel);
    auto entries = client->withRetry(
        kAttempts, [client, cancel] { return client->timeList(std::nullopt, kListLimit, kConfirmedOnly, cancel); },
        cancel);
    auto categories =
        client->withRetry(kAttempts, [client, cancel] { return client->timeCategories(cancel); }, cancel);
    std::optional<TimeCurrent> fetchedCurrent = co_await join.take(std::move(current));
    std::optional<std::vector<TimeEntry>> fetchedEntries = co_await join.take(std::move(entries));
    std::optional<std::vector<TimeCategory>> fetchedCategories = co_await join.take(std::move(categories));

    // Checked before the failure too: neither the rows nor an error message of the former user may
    // reach the new one's state.
    if (!stillCurrent)
        co_return;
    // Must come before the results are dereferenced below, since a failed part leaves its optional
    // empty.
    if (join.failure()) {
        handle(join.failure(), m_state);
        co_return;
    }
    // A start or stop that was under way when this began decides the timer, not this reply.
    if (!mutationInFlight)
        setTimer(std::move(fetchedCurrent));
    applyWholeLoad(*fetchedEntries, std::move(*fetchedCategories));
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
}

void TimeStore::applyWholeLoad(const std::vector<TimeEntry>& entries, std::vector<TimeCategory> categories)
{
    assign(m_entries, dedupedByID(entries));
    assign(m_categories, std::move(categories));
    // Saved without asking m_snapshotSaved, so a full load rewrites the snapshot even when nothing
    // in it changed.
    saveHeldSnapshot();
}

void TimeStore::saveHeldSnapshot()
{
    saveSnapshot(kTimeSnapshotKey, Snapshot{m_entries, m_categories, m_current});
    m_snapshotSaved = true;
    // Tells the pending undos that a snapshot was written which may contain their unconfirmed
    // change.
    m_snapshotWrites.wrote();
}

void TimeStore::keepSnapshot()
{
    if (!m_snapshotSaved)
        saveHeldSnapshot();
}

Undo TimeStore::undoKeepingSnapshot(Undo undo)
{
    // Example: entry A is corrected on screen, then the deletion of B succeeds and saves a
    // snapshot that includes A's correction. If A is refused, undoing it in memory is not enough;
    // the snapshot has to be written again without it.
    return m_snapshotWrites.undoing(std::move(undo), [this] { keepSnapshot(); });
}

QCoro::Task<void> TimeStore::refreshCurrent()
{
    // Checked here to spare the request, and again after the await, because a start or stop made
    // while the poll was out would be overwritten by an older answer.
    if (m_currentMutationInFlight > 0)
        co_return;
    auto request = api().timeCurrent();
    Settled<TimeCurrent> fetched = co_await settle(std::move(request));
    // The banner refreshes this often; a failed poll shows nothing.
    if (!fetched || m_currentMutationInFlight > 0)
        co_return;
    setTimer(std::move(*fetched));
    keepSnapshot();
}

// Scope guard around m_currentMutationInFlight. The constructor raises the count; end() or the
// destructor lowers it, whichever comes first, so early returns and exceptions in the coroutine
// cannot leave refreshCurrent() blocked.
class TimeStore::MutationInFlight {
public:
    explicit MutationInFlight(TimeStore* store) : m_store(store) { ++store->m_currentMutationInFlight; }
    ~MutationInFlight() { end(); }
    MutationInFlight(const MutationInFlight&) = delete;
    MutationInFlight& operator=(const MutationInFlight&) = delete;
    //! The exchange is over before the frame ends: the timer is the store's to decide again.
    void end()
    {
        if (m_store)
            --m_store->m_currentMutationInFlight;
        // Makes a second call do nothing: after an explicit end() the destructor finds no store
        // and does not lower the count twice.
        m_store = nullptr;
    }

private:
    // The coroutine frame may outlive the store; QPointer turns null when the store is destroyed,
    // and the count is then left alone.
    QPointer<TimeStore> m_store;
};

QCoro::Task<StoreReply<std::vector<TimeEntry>>> TimeStore::askUnconfirmed(CancelToken cancel, OnAuthFailure onAuth)
{
    // Must be read before the request is sent. If it is 3 here and a segment is settled as number
    // 4 while the request is out, the reply may still list that segment, and it is dropped below.
    const std::uint64_t sentAt = m_segmentsSettled;
    auto asking =
        ask<std::vector<TimeEntry>>([cancel](OrvaneAPIClient& c) { return c.timeListUnconfirmed(cancel); }, onAuth);
    StoreReply<std::vector<TimeEntry>> reply = co_await asking;
    // A list comes back only while the store serves the user it was asked for.
    if (reply.value)
        dropSettledSince(*reply.value, sentAt);
    co_return reply;
}

QCoro::Task<StoreReply<std::vector<TimeEntry>>> TimeStore::askConfirmed(std::int64_t limit, CancelToken cancel,
                                                                        OnAuthFailure onAuth)
{
    auto asking = ask<std::vector<TimeEntry>>(
        [limit, cancel](OrvaneAPIClient& c) { return c.timeList(std::nullopt, limit, kConfirmedOnly, cancel); }, onAuth);
    co_return co_await asking;
}

QCoro::Task<StoreReply<std::vector<TimeCategory>>> TimeStore::askCategories(CancelToken cancel, OnAuthFailure onAuth)
{
    auto asking = ask<std::vector<TimeCategory>>([cancel](OrvaneAPIClient& c) { return c.timeCategories(cancel); }, onAuth);
    co_return co_await asking;
}

QCoro::Task<StoreReply<TimeAnalysis>> TimeStore::askAnalysis(QString start, QString end, CancelToken cancel)
{
    auto asking = ask<TimeAnalysis>([start, end, cancel](OrvaneAPIClient& c) { return c.timeAnalysis(start, end, cancel); });
    co_return co_await asking;
}

QCoro::Task<StoreReply<AttributionResponse>> TimeStore::peekAttribution(QString start, QString end, CancelToken cancel)
{
    // Unlike askAnalysis(), this names ShowOnly, so an authentication failure stays a message in
    // the reply.
    auto asking = ask<AttributionResponse>(
        [start, end, cancel](OrvaneAPIClient& c) { return c.timeAttribution(start, end, cancel); },
        OnAuthFailure::ShowOnly);
    co_return co_await asking;
}

void TimeStore::start(QString activity, std::optional<std::int64_t> categoryID)
{
    // Copied before setTimer() replaces it; this is what the undo puts back.
    const std::optional<TimeCurrent> previous = m_current;
    // The Z in the format is a quoted literal and converts nothing, so toUTC() has to come first.
    // A clock showing 16:05:09 in a UTC+8 zone gives a time of 08:05:09Z.
    const QString now = clock().now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    // Takes a copy of the activity; the request body below moves it, so the two statements cannot
    // change places.
    setTimer(runningRecord(activity, categoryID, now, QStringLiteral("app")));
    clearErrorMessage();
    TimeStartRequest body{std::move(activity), categoryID, std::nullopt, QStringLiteral("app"), std::nullopt};
    // m_timerChanges is passed after setTimer() has raised it, so it identifies exactly the state
    // shown by this start.
    detach(sendStart(api().timeStart(std::move(body)), previous, m_timerChanges), "starting the timer");
}

QCoro::Task<void> TimeStore::sendStart(QCoro::Task<AnyDict> request, std::optional<TimeCurrent> previous,
                                       std::uint64_t shown)
{
    MutationInFlight mutation(this);
    // The server did not take the start: show what was there before, unless the timer has
    // changed again since (a chat effect, a reload).
    const Undo undo = undoKeepingSnapshot([this, previous, shown] {
        if (m_timerChanges == shown)
            setTimer(previous);
    });
    Settled<AnyDict> started = co_await send(std::move(request), m_state, undo);
    if (!started)
        co_return;
    auto reload = api().timeCurrent();
    Settled<TimeCurrent> fetched = co_await send(std::move(reload), m_state);
    // Ended before reloadLater() can run below: refreshCurrent() returns at once while the count
    // is above 0, so the second try would otherwise ask nothing.
    mutation.end();
    // After a change of user the timer and the snapshot belong to someone else, so neither is
    // touched. A failed reload for the same user goes on.
    if (!fetched.current())
        co_return;
    if (fetched)
        setTimer(std::move(*fetched));
    // The start is on the server either way.
    keepSnapshot();
    // Shown as it was started; asked for again.
    if (!fetched)
        reloadLater();
}

void TimeStore::stop(std::optional<QString> note)
{
    const std::optional<TimeCurrent> previous = m_current;
    setTimer(stoppedRecord());
    clearErrorMessage();
    assign(m_stopErrorMessage, std::nullopt);
    auto request = api().timeStop(TimeStopRequest{std::move(note), std::nullopt});
    // With the wrapper a 400 arrives as the value false instead of an exception, so the stopped
    // timer shown above stays.
    detach(sendStop(stopUnlessNothingRuns(std::move(request)), previous, m_timerChanges), "stopping the timer");
}

QCoro::Task<void> TimeStore::sendStop(QCoro::Task<bool> request, std::optional<TimeCurrent> previous,
                                      std::uint64_t shown)
{
    MutationInFlight mutation(this);
    const Undo undo = undoKeepingSnapshot([this, previous, shown] {
        if (m_timerChanges == shown)
            setTimer(previous);
    });
    // Sends a refused stop's message to m_stopErrorMessage instead of m_state, where the errors of
    // the reload go.
    const ShowMessage showStopError = [this](const QString& message) {
        assign(m_stopErrorMessage, std::optional<QString>(message));
    };
    Settled<bool> stopped = co_await send(std::move(request), showStopError, undo);
    if (!stopped)
        co_return;
    // Nothing was running, so this stop created no entry: the stopped timer is saved, but nothing
    // is reloaded and the change version stays as it is.
    if (!*stopped) {
        mutation.end();
        assign(m_stopErrorMessage, std::nullopt);
        keepSnapshot();
        co_return;
    }

    auto reload = timerAndEntries(&api());
    Settled<TimerAndEntries> fetched = co_await send(std::move(reload), m_state);
    // Lowered on success and failure alike, and before reloadLater(), which would find the count
    // above 0 and do nothing.
    mutation.end();
    if (!fetched.current())
        co_return;
    if (fetched) {
        setTimer(std::move(fetched->current));
        assign(m_entries, dedupedByID(fetched->entries));
        assign(m_stopErrorMessage, std::nullopt);
    }
    // The stop is on the server either way, so its entry exists: time views reload.
    keepSnapshot();
    // After the new list is held and saved, so a view that reads entries() on this signal already
    // finds the stopped entry when the reload succeeded.
    raiseDirectTimeChangeVersion();
    if (!fetched)
        reloadLater();
}

void TimeStore::reloadLater()
{
    detach(refreshCurrent(), "reloading the timer");
}

void TimeStore::applyChatEffect(const TimeActivityEffect& effect)
{
    if (effect.kind == TimeActivityEffect::Kind::started) {
        // Read before setTimer() replaces m_current. The new record keeps the category of the
        // timer held until now; with no timer held it has none.
        const std::optional<std::int64_t> category = m_current ? m_current->category_id : std::nullopt;
        setTimer(runningRecord(effect.activity, category, effect.timestamp, QStringLiteral("kovalt-chat")));
    } else {
        setTimer(stoppedRecord());
    }
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    // The agent changed the timer on the backend.
    keepSnapshot();
}

// ---- domain operations --------------------------------------------------------------------------

namespace {

const QString kRelaySection = QStringLiteral("time");

//! Today in the device's zone, as the relay's timer actions count it.
QString deviceToday(const Clock& clock)
{
    // The local date can differ from the UTC one: 17:30 UTC on 1 March is already 2 March in a
    // UTC+8 zone, and that is the day whose cache has to be dropped.
    return clock.now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Scope guard around m_writesInFlight. It has no early end, so a write counts until its coroutine
// frame is destroyed, reload included; the QPointer covers a store destroyed before that.
class TimeStore::WriteInFlight {
public:
    explicit WriteInFlight(TimeStore* store) : m_store(store) { ++store->m_writesInFlight; }
    ~WriteInFlight()
    {
        if (m_store)
            --m_store->m_writesInFlight;
    }
    WriteInFlight(const WriteInFlight&) = delete;
    WriteInFlight& operator=(const WriteInFlight&) = delete;

private:
    QPointer<TimeStore> m_store;
};

TimeCache& TimeStore::cache() const
{
    // The pointer is not owned: a cache passed to setCache() must outlive its use here, and
    // passing null goes back to the shared one.
    return m_cache ? *m_cache : TimeCache::shared();
}

void TimeStore::setCache(TimeCache* cache)
{
    m_cache = cache;
}

void TimeStore::setRelay(TimeRelayIntent relay)
{
    m_relay = std::move(relay);
}

void TimeStore::showRelayFailure(std::exception_ptr error)
{
    // Rethrown to sort the failure by its type. The pointer must not be null; the caller passes
    // the failure of a reply that it has found to be current and without a value.
    try {
        std::rethrow_exception(error);
    } catch (const TimeRelayError& e) {
        edit(m_state, [&](LoadState& s) { s.errorMessage = QStringLiteral("brellin 失败:") + e.userMessage(); });
    } catch (...) {
        handle(std::current_exception(), m_state);
    }
}

void TimeStore::clearErrorMessage()
{
    // Leaves m_stopErrorMessage alone; stop() and sendStop() clear that one themselves.
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
}

std::optional<TimeCategory> TimeStore::category(std::optional<std::int64_t> id) const
{
    if (!id)
        return std::nullopt;
    for (const TimeCategory& c : m_categories)
        if (c.id == *id)
            return c;
    return std::nullopt;
}

TimeEntry TimeStore::applyPatch(const TimeEntry& entry, const TimeEntryUpdateRequest& patch)
{
    TimeEntry local;
    local.id = entry.id;
    // Not recomputed: an entry with 60 here still has 60 after a patch that moves end_time an hour
    // later, until the list is loaded again.
    local.duration_min = entry.duration_min;
    local.source = entry.source;
    local.date = patch.date.value_or(entry.date);
    local.start_time = patch.start_time.value_or(entry.start_time);
    // These fields may be empty in the entry as well, so value_or does not fit. An absent patch
    // value means unchanged, so a patch cannot empty such a field here.
    local.end_time = patch.end_time ? patch.end_time : entry.end_time;
    local.activity = patch.activity.value_or(entry.activity);
    local.category_id = patch.category_id ? patch.category_id : entry.category_id;
    local.confirmed = patch.confirmed.value_or(entry.confirmed);
    local.rest_quality = patch.rest_quality ? patch.rest_quality : entry.rest_quality;
    return local;
}

template <class T>
QCoro::Task<void> TimeStore::counted(QCoro::Task<T> write)
{
    // Lives in this frame, so the count drops when the awaited write ends, also when it throws.
    // The write's result is discarded.
    const WriteInFlight counting(this);
    co_await std::move(write);
}

void TimeStore::addManualEntry(TimeManualRequest request, UnsavedEntry ifRefused)
{
    detach(sendManualEntry(std::move(request), std::move(ifRefused)), "adding a time entry");
}

QCoro::Task<void> TimeStore::sendManualEntry(TimeManualRequest request, UnsavedEntry ifRefused)
{
    const WriteInFlight counting(this);
    // Copied now because the request is moved into the call on the next line, and the day is
    // needed after the answer.
    const QString day = request.date;
    auto manual = api().timeManual(std::move(request));
    Settled<TimeManualResponse> written = co_await send(std::move(manual), m_state);
    if (!written) {
        keepUnsaved(std::move(ifRefused), written);
        co_return;
    }
    // Done as soon as the write is accepted, before the reload that may fail: the cached day lacks
    // the new entry from here on.
    cache().invalidateAround(day);
    auto list = api().timeList(std::nullopt, kListLimit, kConfirmedOnly);
    Settled<std::vector<TimeEntry>> reloaded = co_await send(std::move(list), m_state);
    if (!reloaded)
        co_return;
    // Replaces the whole list with the server's instead of appending, so the new row comes with
    // the values the server gave it.
    assign(m_entries, dedupedByID(*reloaded));
    keepSnapshot();
    clearErrorMessage();
    raiseDirectTimeChangeVersion();
}

void TimeStore::updateEntry(std::int64_t id, TimeEntryUpdateRequest patch, std::vector<QString> affectedDates,
                            UnsavedEntry ifRefused)
{
    // Used when the entry is not among those held, for example because it is older than the newest
    // 1000: there is no row to put back, but views that reacted to the change still have to read
    // again.
    Undo undo = [this] { raiseDirectTimeChangeVersion(); };
    if (const auto at = rowIndex(m_entries, id)) {
        // Both versions are copies, because the undo may run long after the row was changed, moved
        // or removed.
        const TimeEntry before = m_entries[*at];
        const TimeEntry after = applyPatch(before, patch);
        edit(m_entries, [&](std::vector<TimeEntry>& entries) { entries[*at] = after; });
        // Only this correction is undone: changes made to other entries meanwhile stay.
        undo = [this, before, after] {
            editIfChanged(m_entries, [&](auto& entries) { return revertRow(entries, before, after); });
            raiseDirectTimeChangeVersion();
        };
    }
    // An empty list means the days are unknown, so the whole cache goes; the loop below then has
    // nothing to do.
    if (affectedDates.empty())
        cache().invalidateAll();
    for (const QString& day : affectedDates)
        cache().invalidateAround(day);
    clearErrorMessage();
    // Raised after the cache is dropped, so that a view reloading on it does not read the old day
    // from the cache.
    raiseDirectTimeChangeVersion();
    // The entry count of a write covers the whole exchange. On success nothing is reloaded: the
    // row shown by applyPatch() stays and is saved as confirmed.
    detach(counted(sendThen(api().timeUpdateEntry(id, std::move(patch)), m_state, undoKeepingSnapshot(std::move(undo)),
                            [this](GenericOK&) { keepSnapshot(); }, std::move(ifRefused))),
           "correcting a time entry");
}

void TimeStore::deleteEntry(std::int64_t id, std::optional<QString> affectedDate)
{
    if (affectedDate)
        deleteEntries({id}, {*affectedDate});
    else
        deleteEntries({id}, {});
}

// Shared by the coroutines of one deleteEntries() call through a shared_ptr, so it lives until the
// last of them is done.
struct TimeStore::PendingDeletions {
    std::size_t unanswered = 0;
    std::vector<QString> days;
};

void TimeStore::deleteEntries(const std::vector<std::int64_t>& ids, const std::vector<QString>& affectedDates)
{
    if (ids.empty())
        return;
    // Before anything is told of the change: a page that rereads the cached day at once must
    // already leave these rows out.
    m_deletionsUnderWay.insert(ids.begin(), ids.end());
    std::vector<RemovedRows<TimeEntry>> removals;
    editIfChanged(m_entries, [&](auto& entries) {
        bool changed = false;
        for (const std::int64_t id : ids) {
            // Pushes a result for an id that is not held as well, so that removals[i] belongs to
            // ids[i] in the loop below. For an id given twice the second result is empty, and its
            // undo puts back nothing.
            removals.push_back(takeOutRows(entries, id));
            changed = changed || !removals.back().empty();
        }
        return changed;
    });
    clearErrorMessage();
    raiseDirectTimeChangeVersion();
    // Starts at the full number of ids before the first request is sent, so a deletion that ends
    // early cannot bring the count to 0 while others are still to be sent.
    const auto batch = std::make_shared<PendingDeletions>(PendingDeletions{ids.size(), affectedDates});
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Each failure puts back its own entry alone: the other deletions may have gone through.
        Undo undo = undoKeepingSnapshot([this, id = ids[i], removed = removals[i]] {
            // First, so that a view rereading on the version raised below does not filter out the
            // row that was just put back.
            endDeletion(id);
            editIfChanged(m_entries, [&](auto& entries) { return putBackRows(entries, removed); });
            raiseDirectTimeChangeVersion();
        });
        detach(sendDeletion(ids[i], api().timeDeleteEntry(ids[i]), std::move(undo), batch), "deleting a time entry");
    }
}

std::vector<TimeEntry> TimeStore::withoutDeletionsUnderWay(std::vector<TimeEntry> entries) const
{
    std::erase_if(entries, [this](const TimeEntry& e) { return m_deletionsUnderWay.contains(e.id); });
    return entries;
}

void TimeStore::endDeletion(std::int64_t id)
{
    // Erases one element through its iterator; erasing by value would remove them all. If two
    // deletions of id 7 are out, the first answer leaves one 7, and the row stays hidden until the
    // second.
    if (const auto found = m_deletionsUnderWay.find(id); found != m_deletionsUnderWay.end())
        m_deletionsUnderWay.erase(found);
}

QCoro::Task<void> TimeStore::sendDeletion(std::int64_t id, QCoro::Task<GenericOK> request, Undo undo,
                                          std::shared_ptr<PendingDeletions> batch)
{
    const WriteInFlight counting(this);
    Settled<GenericOK> done = co_await send(std::move(request), m_state, std::move(undo));
    // A failure ended it in its undo; a change of user forgot them all.
    if (done.current() && !done.failure()) {
        endDeletion(id);
        keepSnapshot();
    }
    // Lowered whatever the outcome, before the returns below. Three ids give 2, 1 and 0, and only
    // the answer that reaches 0 drops the cache, even if it or an earlier one failed.
    const bool last = --batch->unanswered == 0;
    // Another user's days went with the user.
    if (!last || !done.current())
        co_return;
    // Not done sooner because fetchDay() may store a day while the deletions run, with rows that
    // are gone by now.
    if (batch->days.empty())
        cache().invalidateAll();
    for (const QString& day : batch->days)
        cache().invalidateAround(day);
}

QCoro::Task<StoreReply<TimeDayFetch>> TimeStore::fetchDay(QString day, QString prevDay)
{
    const Guard stillCurrent = guard();
    OrvaneAPIClient* client = &api();
    InOrder join;
    const CancelToken cancel = join.token();
    auto own = client->withRetry(
        kAttempts, [client, cancel, day] { return client->timeList(day, kDayListLimit, kConfirmedOnly, cancel); }, cancel);
    auto prev = client->withRetry(
        kAttempts, [client, cancel, prevDay] { return client->timeList(prevDay, kDayListLimit, kConfirmedOnly, cancel); },
        cancel);
    auto summary =
        client->withRetry(kAttempts, [client, cancel, day] { return client->timeSummary(day, day, cancel); }, cancel);
    std::optional<std::vector<TimeEntry>> fetchedOwn = co_await join.take(std::move(own));
    std::optional<std::vector<TimeEntry>> fetchedPrev = co_await join.take(std::move(prev));
    std::optional<TimeSummary> fetchedSummary = co_await join.take(std::move(summary));
    // Before the cache is touched: clearForUser() has emptied it, and these days belong to the
    // user who left.
    if (!stillCurrent)
        co_return StoreReply<TimeDayFetch>{};
    if (join.failure()) {
        std::optional<QString> message;
        // Writes into a local instead of m_state, so the failure is shown by the caller alone.
        report(join.failure(), [&message](const QString& text) { message = text; });
        co_return StoreReply<TimeDayFetch>{std::nullopt, message};
    }
    // Stored from the unfiltered lists, and before they are moved into the reply. If a deletion
    // under way is refused, the cached day is still complete.
    cache().storeEntries(*fetchedOwn, day);
    cache().storeEntries(*fetchedPrev, prevDay);
    cache().storeSummary(*fetchedSummary, day, day);
    // The cache keeps the backend's answer until the deletions end; the caller never shows their rows.
    co_return StoreReply<TimeDayFetch>{TimeDayFetch{withoutDeletionsUnderWay(std::move(*fetchedOwn)),
                                                    withoutDeletionsUnderWay(std::move(*fetchedPrev)),
                                                    std::move(*fetchedSummary)},
                                       std::nullopt};
}

void TimeStore::addCategory(QString name, QString color)
{
    TimeCategoryCreateRequest request{std::move(name), std::move(color), QString(), 100};
    detach(sendNewCategory(std::move(request)), "adding a time category");
}

QCoro::Task<void> TimeStore::sendNewCategory(TimeCategoryCreateRequest request)
{
    const WriteInFlight counting(this);
    auto create = api().timeCreateCategory(std::move(request));
    // Nothing is shown in advance, so a refusal needs no undo; the category appears with the
    // reloaded list.
    Settled<TimeCategoryCreateResponse> created = co_await send(std::move(create), m_state);
    if (!created)
        co_return;
    auto list = api().timeCategories();
    Settled<std::vector<TimeCategory>> reloaded = co_await send(std::move(list), m_state);
    if (!reloaded)
        co_return;
    assign(m_categories, std::move(*reloaded));
    keepSnapshot();
    clearErrorMessage();
}

void TimeStore::updateCategory(std::int64_t id, TimeCategoryUpdateRequest patch)
{
    Undo undo;
    if (const auto at = rowIndex(m_categories, id)) {
        const TimeCategory before = m_categories[*at];
        // Starts from the held row, so a field the patch leaves out keeps its value.
        TimeCategory after = before;
        if (patch.name)
            after.name = *patch.name;
        if (patch.color)
            after.color = patch.color;
        if (patch.sort_order)
            after.sort_order = patch.sort_order;
        edit(m_categories, [&](std::vector<TimeCategory>& categories) { categories[*at] = after; });
        undo = [this, before, after] {
            editIfChanged(m_categories, [&](auto& categories) { return revertRow(categories, before, after); });
        };
    }
    clearErrorMessage();
    // The request goes out even when the category is not held. The patch is moved here, after its
    // last use above.
    detach(counted(sendThen(api().timeUpdateCategory(id, std::move(patch)), m_state,
                            undoKeepingSnapshot(std::move(undo)), [this](GenericOK&) { keepSnapshot(); })),
           "changing a time category");
}

void TimeStore::deleteCategory(std::int64_t id)
{
    RemovedRows<TimeCategory> removed;
    editIfChanged(m_categories, [&](auto& categories) {
        // Filled inside the edit and copied into the undo below, so the undo has to be built after
        // this call.
        removed = takeOutRows(categories, id);
        return !removed.empty();
    });
    clearErrorMessage();
    Undo undo = [this, removed] {
        editIfChanged(m_categories, [&](auto& categories) { return putBackRows(categories, removed); });
    };
    detach(counted(sendThen(api().timeDeleteCategory(id), m_state, undoKeepingSnapshot(std::move(undo)),
                            [this](GenericOK&) { keepSnapshot(); })),
           "deleting a time category");
}

namespace {

QString blankTrimmedLine(const QString& text)
{
    // Strips spaces and tabs at both ends; line breaks stay. For two spaces, "read" and a tab (7
    // characters), begin stops at 2 and end at 6, which leaves "read". A blank line makes both
    // meet and gives an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString TimeStore::noActionMessage()
{
    return QStringLiteral("brellin 没解析出动作");
}

QCoro::Task<StoreReply<GenericOK>> TimeStore::submitTimeIntent(QString text, std::optional<QString> model)
{
    // Taken before the work starts, since the user may change during any of its requests. In that
    // case the reply stays without value and without message.
    const Guard sentFor = guard();
    auto submitting = carryOutSentence(std::move(text), std::move(model));
    const bool done = co_await std::move(submitting);
    StoreReply<GenericOK> reply;
    // The state's message belongs to whoever the store serves now: only the sender's is given.
    if (!sentFor)
        co_return reply;
    if (done)
        reply.value = GenericOK{true};
    else
        reply.error = m_state.errorMessage.value_or(noActionMessage());
    co_return reply;
}

QCoro::Task<bool> TimeStore::carryOutSentence(QString text, std::optional<QString> model)
{
    const QString line = blankTrimmedLine(text);
    if (line.isEmpty())
        co_return false;
    if (!m_relay) {
        qCWarning(lcStore) << "no relay is connected for time sentences";
        co_return false;
    }
    // A copy, because setRelay() may replace the member while this coroutine waits for the answer.
    const TimeRelayIntent relay = m_relay;
    auto ask = relay(line, kRelaySection, std::move(model));
    Settled<RelayIntentResponse> reply = co_await settle(std::move(ask));
    // Separate from the failure test below: after a change of user not even an error may be
    // written to m_state.
    if (!reply.current())
        co_return false;
    if (!reply) {
        showRelayFailure(reply.failure());
        co_return false;
    }

    const auto setMessage = [this](QString message) {
        edit(m_state, [&](LoadState& s) { s.errorMessage = std::move(message); });
    };
    std::optional<TimeIntent> intent = timeIntent(reply->parsed);
    if (!intent) {
        setMessage(QStringLiteral("brellin 没返回 parsed"));
        co_return false;
    }
    // The relay can answer properly and still report that it did not understand; its own text is
    // then shown behind the prefix.
    if (intent->error) {
        setMessage(QStringLiteral("无法识别:") + *intent->error);
        co_return false;
    }
    const bool done = co_await carryOut(std::move(*intent));
    co_return done;
}

QCoro::Task<bool> TimeStore::carryOut(TimeIntent intent)
{
    OrvaneAPIClient* client = &api();
    // Fixed before the first request, so a reply that arrives after midnight still drops the cache
    // around the day on which the action was asked for.
    const QString today = deviceToday(clock());
    const auto setMessage = [this](QString message) {
        edit(m_state, [&](LoadState& s) { s.errorMessage = std::move(message); });
    };

    switch (intent.action) {
    // Unlike start(), shows nothing until the server has answered, so a refusal needs no undo. The
    // braces keep the guard and the locals inside the case; the later labels could not be reached
    // past their initialization otherwise.
    case TimeIntent::Action::Start: {
        if (!intent.activity || intent.activity->isEmpty()) {
            setMessage(QStringLiteral("没解析出活动名"));
            co_return false;
        }
        MutationInFlight mutation(this);
        TimeStartRequest body{*intent.activity, std::nullopt, std::nullopt, QStringLiteral("voice"), std::nullopt};
        auto request = client->timeStart(std::move(body));
        Settled<AnyDict> started = co_await send(std::move(request), m_state);
        if (!started)
            co_return false;
        // The server's day changed even if the read that follows fails.
        cache().invalidateAround(today);
        auto reload = client->timeCurrent();
        Settled<TimeCurrent> fetched = co_await send(std::move(reload), m_state);
        mutation.end();
        if (!fetched)
            co_return false;
        setTimer(std::move(*fetched));
        keepSnapshot();
        clearErrorMessage();
        raiseDirectTimeChangeVersion();
        co_return true;
    }
    case TimeIntent::Action::Stop: {
        MutationInFlight mutation(this);
        TimeStopRequest body{std::nullopt, std::nullopt};
        // Not wrapped in stopUnlessNothingRuns() as in stop(): a 400 counts as a failure here, and
        // the sentence as not carried out.
        auto request = client->timeStop(std::move(body));
        Settled<AnyDict> stopped = co_await send(std::move(request), m_state);
        if (!stopped)
            co_return false;
        cache().invalidateAround(today);
        auto reloadCurrent = client->timeCurrent();
        Settled<TimeCurrent> fetched = co_await send(std::move(reloadCurrent), m_state);
        if (!fetched)
            co_return false;
        setTimer(std::move(*fetched));
        // Saved before the entries are read, so the confirmed stop is in the snapshot even if that
        // read fails.
        keepSnapshot();
        auto reloadEntries = client->timeList(std::nullopt, kListLimit, kConfirmedOnly);
        Settled<std::vector<TimeEntry>> listed = co_await send(std::move(reloadEntries), m_state);
        // The guard spans both reads, so a poll cannot set the timer in between; on the earlier
        // returns its destructor ends it.
        mutation.end();
        if (!listed)
            co_return false;
        assign(m_entries, dedupedByID(*listed));
        keepSnapshot();
        clearErrorMessage();
        raiseDirectTimeChangeVersion();
        co_return true;
    }
    case TimeIntent::Action::Manual: {
        // All five values must be there before the optionals are dereferenced below. The timer is
        // not involved in this case, so it takes no MutationInFlight.
        if (!intent.activity || intent.activity->isEmpty() || !intent.date || !intent.startTime || !intent.endTime) {
            setMessage(QStringLiteral("manual 字段不全(activity/date/start/end)"));
            co_return false;
        }
        const QString day = *intent.date;
        TimeManualRequest body{day, *intent.startTime, *intent.endTime, *intent.activity, std::nullopt,
                               QStringLiteral("voice-backfill"), std::nullopt};
        auto request = client->timeManual(std::move(body));
        Settled<TimeManualResponse> written = co_await send(std::move(request), m_state);
        if (!written)
            co_return false;
        cache().invalidateAround(day);
        auto reload = client->timeList(std::nullopt, kListLimit, kConfirmedOnly);
        Settled<std::vector<TimeEntry>> listed = co_await send(std::move(reload), m_state);
        if (!listed)
            co_return false;
        assign(m_entries, dedupedByID(*listed));
        keepSnapshot();
        clearErrorMessage();
        raiseDirectTimeChangeVersion();
        co_return true;
    }
    case TimeIntent::Action::Unknown:
        break;
    }
    // Reached through the break above; the other cases return on all their paths.
    setMessage(QStringLiteral("未识别动作"));
    co_return false;
}

} // namespace kovalt

