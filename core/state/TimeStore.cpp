// SPDX-License-Identifier: MIT
#include "core/state/TimeStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/records/TimeDomainModels.h"
#include "core/state/Detach.h"
#include "core/state/InOrder.h"

#include <QPointer>

namespace kovalt {

namespace {

// Keeps the timer, entries and categories of the current user, and shows a start or stop before
// the server has answered. start() and stop() put a provisional record in m_current, raise
// m_currentMutationInFlight and detach a coroutine that sends the request, then reloads the timer
// or puts the earlier record back. While the counter is above zero, refreshCurrent() does nothing,
// and a refresh() begun then leaves m_current alone. The coroutines compare the user's generation
// after waiting, so a reply for an earlier user is dropped.
const QString kSnapshotKey = QStringLiteral("time-store");
constexpr int kAttempts = 3;
constexpr std::int64_t kListLimit = 1000;
constexpr std::int64_t kConfirmedOnly = 1;

TimeCurrent stoppedRecord()
{
    return TimeCurrent{};
}

TimeCurrent runningRecord(std::optional<QString> activity, std::optional<std::int64_t> categoryID,
                          std::optional<QString> since, QString source)
{
    // `since` fills two fields, so it is copied into both; moving it in one place could leave the
    // other empty.
    return TimeCurrent{true, std::move(activity), categoryID, since, std::move(source), since};
}

// "Already stopped": the server had nothing running.
bool isBadRequest(std::exception_ptr error)
{
    // Rethrowing gives access to the type inside the pointer, which must not be null. Kind and
    // status both have to match: a client error with status 404 gives false.
    try {
        std::rethrow_exception(error);
    } catch (const OrvaneAPIError& e) {
        return e.kind() == OrvaneAPIError::Kind::ClientError && e.statusCode() == 400;
    } catch (...) {
        return false;
    }
}

} // namespace

TimeStore::TimeStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent)
{
    restoreSnapshot();
}

void TimeStore::restoreSnapshot()
{
    auto snapshot = loadSnapshot<Snapshot>(kSnapshotKey);
    if (!snapshot)
        return;
    m_entries = dedupedByID(snapshot->entries);
    m_categories = std::move(snapshot->categories);
    m_current = std::move(snapshot->current);
}

void TimeStore::clearForUser()
{
    // The counter of running starts and stops stays: those tasks still end and lower it.
    m_current.reset();
    m_entries.clear();
    m_categories.clear();
    m_state = LoadState{};
    m_stopErrorMessage.reset();
    // Comes last: without a snapshot it returns before assigning anything, so the old user's data
    // must be gone by then.
    restoreSnapshot();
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
    QPointer<TimeStore> self(this);
    // Read before the requests go out. A stop may be sent now and finished before the replies
    // arrive; the counter would then be 0 again, although the timer reply may still describe the
    // time before the stop.
    const bool mutationInFlight = m_currentMutationInFlight > 0;
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();

    InOrder join;
    // One token goes to the three requests and to their retries, so a single cancellation reaches
    // them all.
    const CancelToken cancel = join.token();
    auto current = client->withRetry(kAttempts, [client, cancel] { return client->timeCurrent(cancel); }, cancel);
    auto entries = client->withRetry(
        kAttempts, [client, cancel] { return client->timeList(std::nullopt, kListLimit, kConfirmedOnly, cancel); },
        cancel);
    auto categories =
        client->withRetry(kAttempts, [client, cancel] { return client->timeCategories(cancel); }, cancel);
    std::optional<TimeCurrent> fetchedCurrent = co_await join.take(std::move(current));
    std::optional<std::vector<TimeEntry>> fetchedEntries = co_await join.take(std::move(entries));
    std::optional<std::vector<TimeCategory>> fetchedCategories = co_await join.take(std::move(categories));

    if (!self || !isCurrent(generation))
        co_return;
    // All or nothing: if just the categories fail, the timer and entries that did arrive are
    // dropped too, and the snapshot stays as it was.
    if (join.failure()) {
        handle(join.failure(), m_state);
        co_return;
    }
    // A start or stop that was under way when this began decides the timer, not this reply.
    if (!mutationInFlight)
        assign(m_current, std::move(fetchedCurrent));
    assign(m_entries, dedupedByID(*fetchedEntries));
    assign(m_categories, std::move(*fetchedCategories));
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
    // Saves m_current as it is shown, which can be the provisional record if a start or stop was
    // under way.
    saveSnapshot(kSnapshotKey, Snapshot{m_entries, m_categories, m_current});
}

QCoro::Task<void> TimeStore::refreshCurrent()
{
    if (m_currentMutationInFlight > 0)
        co_return;
    QPointer<TimeStore> self(this);
    const std::uint64_t generation = user().generation;
    std::optional<TimeCurrent> fetched;
    try {
        TimeCurrent value = co_await api().timeCurrent();
        fetched = std::move(value);
    } catch (...) {
        // The banner refreshes this often; a failed poll shows nothing.
    }
    // The counter is tested again because a start or stop may have begun during the wait, and its
    // provisional record must not be overwritten by this older reply.
    if (!self || !fetched || !isCurrent(generation) || m_currentMutationInFlight > 0)
        co_return;
    assign(m_current, std::move(fetched));
}

void TimeStore::start(QString activity, std::optional<std::int64_t> categoryID)
{
    // Copied before the provisional record replaces it, so that sendStart() can put it back if the
    // request fails.
    std::optional<TimeCurrent> previous = m_current;
    // Converted to UTC first, because the Z is literal text in the format: 14:05:09 at two hours
    // ahead of UTC becomes 12:05:09Z.
    const QString now = clock().now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    assign(m_current, std::optional<TimeCurrent>(runningRecord(activity, categoryID, now, QStringLiteral("app"))));
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    // Raised before the coroutine is created. sendStart() lowers it once on each path where the
    // store still exists, even after a change of user, as clearForUser() does not reset it.
    ++m_currentMutationInFlight;
    TimeStartRequest body{std::move(activity), categoryID, std::nullopt, QStringLiteral("app"), std::nullopt};
    detach(sendStart(std::move(previous), std::move(body), user().generation), "starting the timer");
}

QCoro::Task<void> TimeStore::sendStart(std::optional<TimeCurrent> previous, TimeStartRequest body,
                                       std::uint64_t generation)
{
    QPointer<TimeStore> self(this);
    OrvaneAPIClient* client = &api();
    std::exception_ptr failure;
    try {
        co_await client->timeStart(std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The server did not take the start: show what was there before.
        --m_currentMutationInFlight;
        if (isCurrent(generation)) {
            assign(m_current, std::move(previous));
            handle(failure, m_state);
        }
        co_return;
    }

    std::optional<TimeCurrent> fetched;
    try {
        TimeCurrent value = co_await client->timeCurrent();
        fetched = std::move(value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    --m_currentMutationInFlight;
    if (!isCurrent(generation))
        co_return;
    if (fetched) {
        assign(m_current, std::move(fetched));
        co_return;
    }
    // The start is on the server; keep showing it and ask again.
    handle(failure, m_state);
    // Works only after the counter was lowered above, since refreshCurrent() returns at once while
    // it is over zero.
    reloadLater(generation);
}

void TimeStore::stop(std::optional<QString> note)
{
    std::optional<TimeCurrent> previous = m_current;
    assign(m_current, std::optional<TimeCurrent>(stoppedRecord()));
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    assign(m_stopErrorMessage, std::nullopt);
    ++m_currentMutationInFlight;
    detach(sendStop(std::move(previous), TimeStopRequest{std::move(note), std::nullopt}, user().generation),
           "stopping the timer");
}

QCoro::Task<void> TimeStore::sendStop(std::optional<TimeCurrent> previous, TimeStopRequest body,
                                      std::uint64_t generation)
{
    QPointer<TimeStore> self(this);
    OrvaneAPIClient* client = &api();
    std::exception_ptr failure;
    try {
        co_await client->timeStop(std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        --m_currentMutationInFlight;
        if (!isCurrent(generation))
            co_return;
        if (isBadRequest(failure)) {
            // Nothing was running on the server: the stopped record is right.
            assign(m_stopErrorMessage, std::nullopt);
            // Ends without raising the change version, because a stop with nothing running adds no
            // entry.
            co_return;
        }
        assign(m_current, std::move(previous));
        const LoadError e = formatLoadError(failure);
        // The earlier record is back by now; a cancelled request just shows no message.
        if (e.isCancellation)
            co_return;
        assign(m_stopErrorMessage, std::optional<QString>(e.message));
        if (e.isAuthFailure && onAuthFailure())
            onAuthFailure()(authFailureOf(failure));
        co_return;
    }

    std::optional<TimeCurrent> fetchedCurrent;
    std::optional<std::vector<TimeEntry>> fetchedEntries;
    try {
        // Both replies are needed. If the timer loads but the list fails, `failure` is set,
        // neither is applied, and the provisional stopped record stays until reloadLater() brings
        // a new one.
        TimeCurrent current = co_await client->timeCurrent();
        fetchedCurrent = std::move(current);
        std::vector<TimeEntry> entries = co_await client->timeList(std::nullopt, kListLimit, kConfirmedOnly);
        fetchedEntries = std::move(entries);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    --m_currentMutationInFlight;
    if (!isCurrent(generation))
        co_return;
    if (!failure) {
        assign(m_current, std::move(fetchedCurrent));
        assign(m_entries, dedupedByID(*fetchedEntries));
        assign(m_stopErrorMessage, std::nullopt);
    }
    // The stop is on the server either way, so its entry exists: time views reload.
    raiseDirectTimeChangeVersion();
    if (failure) {
        handle(failure, m_state);
        reloadLater(generation);
    }
}

void TimeStore::reloadLater(std::uint64_t generation)
{
    if (isCurrent(generation))
        detach(refreshCurrent(), "reloading the timer");
}

void TimeStore::applyChatEffect(const TimeActivityEffect& effect)
{
    if (effect.kind == TimeActivityEffect::Kind::started) {
        // The category is carried over from the record on show: with category 7 there, the started
        // timer keeps 7, and with no record it has none.
        const std::optional<std::int64_t> category = m_current ? m_current->category_id : std::nullopt;
        assign(m_current, std::optional<TimeCurrent>(runningRecord(effect.activity, category, effect.timestamp,
                                                                   QStringLiteral("kovalt-chat"))));
    } else {
        assign(m_current, std::optional<TimeCurrent>(stoppedRecord()));
    }
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
}

} // namespace kovalt
