// SPDX-License-Identifier: MIT
#include "core/body/BodyStore.h"

#include "core/store/PatchField.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"
#include "core/store/InOrder.h"
#include "core/store/RowEdits.h"

#include <algorithm>
#include <utility>

namespace kovalt {

namespace {

// Names the snapshot that restoreSnapshot() reads and saveHeldSnapshot() writes, so both must use
// this key. It covers the overview, the latest metrics and the targets; diet days and workouts are
// not in it.
const QString kBodySnapshotKey = QStringLiteral("body-store");
// Passed to withRetry by the loads and queries below. The edits, the estimate, the parse, the
// commit and peekFitness() go out without withRetry.
constexpr int kAttempts = 3;
// Upper bound on the workouts one request asks for, shared by loadFitness() and peekFitness().
constexpr std::int64_t kFitnessLimit = 500;
// Sent with each free-text parse request, whatever zone the device is in; today() by contrast
// follows the device's local zone.
const QString kDietZone = QStringLiteral("Australia/Melbourne");

// One counter for every placeholder of the process: diet entries, workouts and metrics alike.
std::int64_t g_tempIDCounter = -1;

//! The message of a load that failed for the store as it is; none when it worked, its answer no
//! longer counts or it was called off.
template <class T>
std::optional<QString> failureOf(const Settled<T>& outcome)
{
    // An outcome that no longer counts is silent even if it failed, so a late error cannot reach
    // the user who is signed in now.
    if (!outcome.current() || !outcome.failure())
        return std::nullopt;
    const LoadError e = formatLoadError(outcome.failure());
    // A cancelled load has a failure object too, so it is filtered here by its flag and not by the
    // check above.
    return e.isCancellation ? std::nullopt : std::optional<QString>(e.message);
}

//! Whether a workout lies in the range a load asked for (day keys compare as text).
LoadedRows<FitnessEntry>::Covers inRange(const QString& from, const QString& to)
{
    // Both ends are inclusive. Text order equals date order because the keys are zero-padded with
    // the year first: "02-09" sorts before "02-10", where an unpadded "2-9" would not. The bounds
    // are captured by value, since the predicate outlives this call.
    return [from, to](const FitnessEntry& e) { return e.date >= from && e.date <= to; };
}

//! Whether a listed diet entry holds what a create shown as `sent` sent; the backend gives it its
//! id, stamp and source.
bool holdsSentEntry(const DietEntry& listed, const DietEntry& sent)
{
    // The id is left out on purpose: the shown row carries a negative placeholder while the listed
    // one has the server's id, so comparing ids would never match. Required fields must be equal;
    // optional ones go through holdsSent().
    return listed.date == sent.date && listed.meal == sent.meal && listed.food_name == sent.food_name &&
           listed.calories_kcal == sent.calories_kcal && holdsSent(listed.quantity_desc, sent.quantity_desc) &&
           holdsSent(listed.protein_g, sent.protein_g) && holdsSent(listed.carb_g, sent.carb_g) &&
           holdsSent(listed.fat_g, sent.fat_g) && holdsSent(listed.fiber_g, sent.fiber_g) &&
           holdsSent(listed.sodium_mg, sent.sodium_mg) && holdsSent(listed.notes, sent.notes);
}

// The workout counterpart of holdsSentEntry(), given to m_fitnessRows in the constructor. A field
// added to the create request belongs here too, or two workouts that differ just in that field
// would count as the same one.
bool holdsSentWorkout(const FitnessEntry& listed, const FitnessEntry& sent)
{
    return listed.date == sent.date && listed.workout_type == sent.workout_type &&
           listed.duration_min == sent.duration_min && holdsSent(listed.calories_kcal, sent.calories_kcal) &&
           holdsSent(listed.intensity, sent.intensity) && holdsSent(listed.distance_km, sent.distance_km) &&
           holdsSent(listed.notes, sent.notes);
}

// Builds the callback that sendEdit() runs once the outcome is known, closing the write number
// that beginDietWrite() or beginFitnessWrite() returned. It holds `rows` by reference, so the rows
// must be a member of the store and not a local.
template <class Row>
std::function<void(bool)> settledIn(LoadedRows<Row>& rows, std::uint64_t write)
{
    return [&rows, write](bool taken) {
        if (taken)
            rows.taken(write);
        else
            rows.dropped(write);
    };
}

} // namespace

// Each row tracker gets the function that tells whether a listed row is one this store has just
// created. The snapshot then fills the overview, metrics and targets before the first refresh()
// has answered.
BodyStore::BodyStore(const StoreContext& context, QObject* parent)
    : StoreBase(context, parent), m_dietRows(holdsSentEntry), m_fitnessRows(holdsSentWorkout)
{
    restoreSnapshot();
}

// Without a snapshot the fields keep what they hold, which is why clearForUser() resets them
// before it calls this.
void BodyStore::restoreSnapshot()
{
    auto snapshot = loadSnapshot<Snapshot>(kBodySnapshotKey);
    if (!snapshot)
        return;
    m_overview = std::move(snapshot->overview);
    m_metricsLatest = std::move(snapshot->metricsLatest);
    m_targets = std::move(snapshot->targets);
}

// Drops the rows, the edits under way and the refusals not yet shown, so that none of them carries
// over to the next user. The order matters at the end: restoring the snapshot before the resets
// would wipe what it brought.
void BodyStore::clearForUser()
{
    // The change counter only grows; the screens reload on the new user anyway.
    m_overview.reset();
    m_metricsLatest.clear();
    m_diet.reset();
    m_fitness.clear();
    // The trackers are cleared along with the lists they belong to. An edit left in them could
    // otherwise be laid over the next user's first load.
    m_dietRows.clear();
    m_fitnessRows.clear();
    m_targets = BodyTargets::defaults();
    m_state = LoadState{};
    m_refusals = {};
    restoreSnapshot();
}

// The day key in the device's local zone, in the same form as the `date` of entries, so the two
// can be compared as text.
QString BodyStore::today() const
{
    return clock().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// UTC, unlike today(), so the two can name different days: at 08:00 on the 5th in a zone ten hours
// ahead, today() gives the 5th while the stamp reads 22:00 on the 4th.
QString BodyStore::nowStamp() const
{
    return clock().now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// Hands out -1, -2, -3 and so on, returning the value before the decrement. Because the counter is
// shared by the process, two rows waiting for the server never have the same placeholder, even
// across lists.
std::int64_t BodyStore::nextPlaceholderID()
{
    return g_tempIDCounter--;
}

// Screens watch this number to know when to reload, so it should be raised after the data it
// announces has changed.
void BodyStore::raiseChangeVersion()
{
    edit(m_directBodyChangeVersion, [](std::int64_t& v) { ++v; });
}

// ---- loads and queries --------------------------------------------------------------------------

QCoro::Task<void> BodyStore::refresh(std::optional<QString> date)
{
    // Taken before the first co_await, so that it can tell afterwards whether the store still
    // serves the same user.
    const Guard current = guard();
    const QString day = date.value_or(today());
    OrvaneAPIClient* client = &api();

    // The three requests are started before the first is awaited, so they run side by side. They
    // share one cancel token from the join, which also keeps the failure that is checked below.
    InOrder join;
    const CancelToken cancel = join.token();
    auto overview = client->withRetry(
        kAttempts, [client, day, cancel] { return client->bodyOverview(day, cancel); }, cancel);
    auto latest = client->withRetry(kAttempts, [client, cancel] { return client->bodyMetricsLatest(cancel); }, cancel);
    auto targets = client->withRetry(kAttempts, [client, cancel] { return client->bodyTargets(cancel); }, cancel);
    std::optional<BodyOverview> gotOverview = co_await join.take(std::move(overview));
    std::optional<BodyMetricsLatest> gotLatest = co_await join.take(std::move(latest));
    std::optional<BodyTargets> gotTargets = co_await join.take(std::move(targets));

    // Checked before the failure as well: an error that belongs to the previous user must not land
    // in the new user's state.
    if (!current)
        co_return;
    // All or nothing: one failed request leaves the overview, metrics and targets as they were.
    // This check must also come before the assignments, because `gotLatest` and `gotTargets` are
    // dereferenced there and are empty when their request failed.
    if (join.failure()) {
        handle(join.failure(), m_state);
        co_return;
    }
    assign(m_overview, std::move(gotOverview));
    assign(m_metricsLatest, std::move(gotLatest->metrics));
    assign(m_targets, std::move(*gotTargets));
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
    // Written after the three assignments so that the snapshot holds one consistent set.
    saveHeldSnapshot();
}

// Saves what is shown now, including edits the server has not yet answered. The wrote() call
// records that, so that sendEdit() can save again if such an edit is refused.
void BodyStore::saveHeldSnapshot()
{
    saveSnapshot(kBodySnapshotKey, Snapshot{m_overview, m_metricsLatest, m_targets});
    m_snapshotWrites.wrote();
}

// Loads the day, then the overview, and raises the counter last, so that screens reloading on it
// find both in place. A failed diet load does not stop the refresh; its message is dropped here.
QCoro::Task<void> BodyStore::refreshDietAfterChatCommit(std::optional<QString> date)
{
    const Guard current = guard();
    const QString day = date.value_or(today());
    co_await loadDiet(day);
    if (!current)
        co_return;
    co_await refresh(day);
    if (current)
        raiseChangeVersion();
}

// Returns the error message, or none. None does not prove that the day was replaced: a cancelled
// load and an answer that m_dietRows turns down return it too.
QCoro::Task<std::optional<QString>> BodyStore::loadDiet(QString date)
{
    // The load number is taken before the request goes out, so that m_dietRows can tell edits
    // begun before the load from those begun during it.
    const std::uint64_t load = m_dietRows.beginLoad();
    OrvaneAPIClient* client = &api();
    auto request = client->withRetry(kAttempts, [client, date] { return client->bodyDiet(date); });
    Settled<DietDay> day = co_await send(std::move(request), m_state);
    if (!day)
        co_return failureOf(day);
    // Lays the edits under way over the server's rows, so that a reload does not make a fresh
    // placeholder vanish or a deleted entry come back. The predicate limits this to edits of the
    // loaded day.
    const auto laid = m_dietRows.answer(load, day->entries, [date](const DietEntry& e) { return e.date == date; });
    if (!laid)
        co_return std::nullopt;
    // Here the rows no longer match the server's sums, so these are computed again from the rows.
    // Otherwise the server's own totals stand.
    if (*laid)
        day->totals = totals(day->entries);
    edit(m_diet, [&](std::optional<DietDay>& d) { d = std::move(*day); });
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> BodyStore::loadFitness(QString from, QString to)
{
    const std::uint64_t load = m_fitnessRows.beginLoad();
    OrvaneAPIClient* client = &api();
    auto request =
        client->withRetry(kAttempts, [client, from, to] { return client->bodyFitness(from, to, kFitnessLimit); });
    Settled<std::vector<FitnessEntry>> list = co_await send(std::move(request), m_state);
    if (!list)
        co_return failureOf(list);
    // This tests whether there is a result, not the flag inside it. The flag matters in
    // loadDiet(), which has totals to recompute; a workout list has none.
    if (!m_fitnessRows.answer(load, *list, inRange(from, to)))
        co_return std::nullopt;
    assign(m_fitness, std::move(*list));
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    co_return std::nullopt;
}

// Returns the points to the caller and stores nothing. The error is carried over beside the empty
// value, so a caller can tell a failure from a series without points.
QCoro::Task<StoreReply<std::vector<SeriesPoint>>> BodyStore::series(MetricType type, QString from, QString to)
{
    const QString key = type.key;
    auto asking = ask<MetricSeries>([key, from, to](OrvaneAPIClient& client) {
        return client.withRetry(kAttempts, [&client, key, from, to] {
            return client.bodyMetricsSeries(key, from, to, QStringLiteral("day"));
        });
    }, OnAuthFailure::ShowOnly);
    StoreReply<MetricSeries> reply = co_await std::move(asking);
    StoreReply<std::vector<SeriesPoint>> points{std::nullopt, std::move(reply.error)};
    if (reply.value)
        points.value = std::move(reply.value->points);
    co_return points;
}

QCoro::Task<StoreReply<DietSummary>> BodyStore::dietSummary(QString from, QString to)
{
    auto asking = ask<DietSummary>([from, to](OrvaneAPIClient& client) {
        return client.withRetry(kAttempts, [&client, from, to] { return client.bodyDietSummary(from, to); });
    });
    co_return co_await std::move(asking);
}

QCoro::Task<StoreReply<FitnessSummary>> BodyStore::fitnessSummary(QString from, QString to)
{
    auto asking = ask<FitnessSummary>([from, to](OrvaneAPIClient& client) {
        return client.withRetry(kAttempts, [&client, from, to] { return client.bodyFitnessSummary(from, to); });
    });
    co_return co_await std::move(asking);
}

// Asks once, without retries, and leaves m_fitness and m_state alone, so a screen can look at
// another range without disturbing the list shown. Use loadFitness() to replace that list.
QCoro::Task<StoreReply<std::vector<FitnessEntry>>> BodyStore::peekFitness(QString from, QString to)
{
    auto request = api().bodyFitness(std::move(from), std::move(to), kFitnessLimit);
    auto settling = settle(std::move(request));
    Settled<std::vector<FitnessEntry>> fetched = co_await std::move(settling);
    co_return replyOf(std::move(fetched));
}

// Like peekFitness() this touches neither the shown day nor m_state, but it does retry.
QCoro::Task<StoreReply<DietDashboardV2>> BodyStore::peekDietDashboard(QString date)
{
    OrvaneAPIClient* client = &api();
    auto request = client->withRetry(kAttempts, [client, date] { return client->bodyDietDashboard(date); });
    auto settling = settle(std::move(request));
    Settled<DietDashboardV2> fetched = co_await std::move(settling);
    co_return replyOf(std::move(fetched));
}

QCoro::Task<StoreReply<DietEstimate>> BodyStore::estimateDiet(QString foodName, std::optional<QString> quantityDesc)
{
    // Not reported: the editor then asks the user for the numbers.
    auto request = api().bodyEstimateDiet(DietEstimateRequest{std::move(foodName), std::move(quantityDesc)});
    auto settling = settle(std::move(request));
    Settled<DietEstimate> estimated = co_await std::move(settling);
    co_return replyOf(std::move(estimated));
}

QCoro::Task<StoreReply<DietPendingCard>> BodyStore::parseDietRecord(QString rawText, QString date)
{
    auto asking = ask<DietPendingCard>([rawText, date](OrvaneAPIClient& client) {
        return client.bodyParseDiet(DietParseRequest{rawText, date, kDietZone});
    }, OnAuthFailure::ShowOnly);
    co_return co_await std::move(asking);
}

// Sends the card once and then, if the server took it, loads the day, refreshes the overview and
// raises the counter. No placeholder is shown. The reply goes back to the caller even if the user
// changed while the loads ran.
QCoro::Task<StoreReply<DietEntry>> BodyStore::commitDietPending(DietPendingCard card)
{
    const Guard current = guard();
    // Copied out first because the card is moved into the request on the next statement.
    const QString day = card.date;
    auto asking = ask<DietEntry>([card = std::move(card)](OrvaneAPIClient& client) {
        return client.bodyCommitDietPending(card.id, DietPendingCommitRequest{card});
    }, OnAuthFailure::ShowOnly);
    StoreReply<DietEntry> reply = co_await std::move(asking);
    if (!reply.value || !current)
        co_return reply;
    co_await loadDiet(day);
    if (!current)
        co_return reply;
    co_await refresh(day);
    if (current)
        raiseChangeVersion();
    co_return reply;
}

// ---- edits ------------------------------------------------------------------------------------

void BodyStore::setDietEntries(std::vector<DietEntry> entries)
{
    // Needs a day in m_diet, since the date is taken from it; editDay() and the callers of
    // beginDietWrite() check that. The sums are computed before `entries` is moved from, as they
    // would otherwise be those of an empty list.
    edit(m_diet, [&](std::optional<DietDay>& d) {
        const NutritionTotals sums = totals(entries);
        d = DietDay{d->date, std::move(entries), sums};
    });
}

// Runs `change` on a copy and publishes the copy only if it returns true, so an undo that finds
// nothing to do causes no update. If another day is shown by now, nothing happens, which lets late
// undos run without their own check.
template <class Change>
void BodyStore::editDay(const QString& day, Change change)
{
    if (!m_diet || m_diet->date != day)
        return;
    std::vector<DietEntry> entries = m_diet->entries;
    if (change(entries))
        setDietEntries(std::move(entries));
}

// Called after the local change has been made, so that screens reacting to the counter read the
// edited data. It also clears the error left by an earlier action.
void BodyStore::showEditStarted()
{
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    raiseChangeVersion();
}

// Shows the edit at once and registers it with m_dietRows. The returned number must later be
// closed through settledIn(). Callers make sure that m_diet holds a day. `show` is kept beyond
// this call, so whatever it writes to has to be shared, not a local.
std::uint64_t BodyStore::beginDietWrite(LoadedRows<DietEntry>::Show show, const std::optional<DietEntry>& created)
{
    std::vector<DietEntry> entries = m_diet->entries;
    const std::uint64_t write = created ? m_dietRows.beginCreate(entries, *created, std::move(show))
                                        : m_dietRows.beginWrite(entries, std::move(show));
    setDietEntries(std::move(entries));
    return write;
}

// Does the same for workouts, but needs no loaded list: on an empty m_fitness the edit is still
// registered.
std::uint64_t BodyStore::beginFitnessWrite(LoadedRows<FitnessEntry>::Show show,
                                           const std::optional<FitnessEntry>& created)
{
    std::vector<FitnessEntry> list = m_fitness;
    const std::uint64_t write = created ? m_fitnessRows.beginCreate(list, *created, std::move(show))
                                        : m_fitnessRows.beginWrite(list, std::move(show));
    assign(m_fitness, std::move(list));
    return write;
}

// Keeps the message before emitting, because the slots read it from m_refusals. With no page
// listening it waits there until one calls showRefusals(). There is one slot per kind, so a second
// refusal of the same kind replaces an unread one.
template <class T>
void BodyStore::reportRefusal(const Settled<T>& done, WriteOf what)
{
    std::optional<QString> message = failureOf(done);
    if (!message)
        return;
    m_refusals[std::size_t(what)] = std::move(message);
    emit writeRefused(what);
}

// The slot is emptied before `show` runs, so a message appears once even when two pages listen for
// the same kind; the first to be called gets it.
void BodyStore::handOverRefusal(WriteOf what, const std::function<void(const QString&)>& show)
{
    if (std::optional<QString> message = std::exchange(m_refusals[std::size_t(what)], std::nullopt))
        show(*message);
}

// Passing `page` as the context ends the connection when the page is destroyed, so `show` may use
// the page. The call at the end delivers a refusal that came in while no page was open.
void BodyStore::showRefusals(WriteOf what, QObject* page, std::function<void(const QString& message)> show)
{
    connect(this, &BodyStore::writeRefused, page, [this, what, show](WriteOf refused) {
        if (refused == what)
            handOverRefusal(what, show);
    });
    handOverRefusal(what, show);
}

// The common path of edits already shown locally: send the request, take the edit back if it is
// refused, close its write number, then apply the server's answer or report and keep the entry.
// `undo` and `settled` may be empty.
template <class T, class Apply>
QCoro::Task<void> BodyStore::sendEdit(QCoro::Task<T> request, WriteOf what, Undo undo, Apply apply,
                                      std::function<void(bool taken)> settled, UnsavedEntry ifRefused)
{
    // A refused edit raises the counter again, so that body screens reload what they show; a
    // snapshot saved while it was under way holds it, and is saved again without it.
    Undo undoAndCount = m_snapshotWrites.undoing(
        [this, undo] {
            if (undo)
                undo();
            raiseChangeVersion();
        },
        [this] { saveHeldSnapshot(); });
    auto sending = send(std::move(request), m_state, std::move(undoAndCount));
    Settled<T> done = co_await std::move(sending);
    // After a change of user the trackers have been cleared, so the write number no longer stands
    // for anything and must not be closed.
    if (done.current() && settled)
        settled(done.accepted());
    // Runs after `settled`, so a create is already marked as taken when its `stored` step calls
    // settleCreate(). The answer is passed by reference and may be moved from.
    if (done) {
        apply(*done);
    } else {
        reportRefusal(done, what);
        keepUnsaved(std::move(ifRefused), done);
    }
}

// For edits of a day that is not on screen. There is nothing to undo, so the request is sent
// without one, and a refusal is reported under the diet kind.
template <class T>
QCoro::Task<void> BodyStore::sendDayEdit(QCoro::Task<T> request, QString day, UnsavedEntry ifRefused)
{
    // Nothing of that day is shown: it loads once the server has taken the edit.
    Settled<T> done = co_await send(std::move(request), m_state);
    if (!done) {
        reportRefusal(done, WriteOf::Diet);
        keepUnsaved(std::move(ifRefused), done);
        co_return;
    }
    // The guard is taken after the answer, since `done` has already covered the wait for the
    // server; this one covers the load that follows.
    const Guard current = guard();
    co_await loadDiet(day);
    if (current)
        bumpAndRefreshOverviewIfToday(day);
}

// If the entry's day is shown, a placeholder appears at once and the server's entry later takes
// its place. For another day the request is sent and that day is loaded afterwards.
void BodyStore::addDiet(CreateDietRequest request, UnsavedEntry ifRefused)
{
    const QString day = request.date;
    if (!m_diet || m_diet->date != day) {
        detach(sendDayEdit(api().bodyCreateDiet(std::move(request)), day, std::move(ifRefused)), "adding a diet entry");
        return;
    }
    const std::int64_t id = nextPlaceholderID();
    // The placeholder at the end of its day, then the server's entry in its place.
    auto shown = std::make_shared<DietEntry>(DietEntry{id,
                                                       request.date,
                                                       request.meal,
                                                       request.food_name,
                                                       request.quantity_desc,
                                                       request.calories_kcal,
                                                       request.protein_g,
                                                       request.carb_g,
                                                       request.fat_g,
                                                       request.fiber_g,
                                                       request.sodium_mg,
                                                       request.source.value_or(QStringLiteral("manual")),
                                                       request.notes,
                                                       nowStamp()});
    // Both checks matter when this runs over a later answer: `covers` keeps the entry out of
    // another day's list, and the id check keeps it from being added twice. `shown` is shared with
    // the `stored` step, which replaces the placeholder's data with the server's entry.
    const std::uint64_t write = beginDietWrite(
        [shown](std::vector<DietEntry>& entries, const auto& covers) {
            if (!covers(*shown) || rowIndex(entries, shown->id))
                return false;
            entries.push_back(*shown);
            return true;
        },
        *shown);
    showEditStarted();
    // Only the placeholder goes; other edits of the day stay.
    Undo undo = [this, id, day] { editDay(day, [id](auto& entries) { return !takeOutRows(entries, id).empty(); }); };
    auto stored = [this, id, day, shown, write](DietEntry& entry) {
        *shown = entry;
        if (!m_diet || m_diet->date != day)
            return;
        // Finds the row by the placeholder id, because the list still shows it under that number
        // while `entry` already has the real one.
        editDay(day, [&](std::vector<DietEntry>& entries) {
            return m_dietRows.settleCreate(write, entries, id, entry);
        });
        bumpAndRefreshOverviewIfToday(day);
    };
    // `request` is moved here, after the placeholder has been copied from it.
    detach(sendEdit(api().bodyCreateDiet(std::move(request)), WriteOf::Diet, std::move(undo), std::move(stored),
                    settledIn(m_dietRows, write), std::move(ifRefused)),
           "adding a diet entry");
}

void BodyStore::updateDiet(std::int64_t id, UpdateDietRequest request, QString date, UnsavedEntry ifRefused)
{
    // The id has to be in the list as well as the date matching: without the row there is nothing
    // to patch on screen, and the edit takes the path that loads the day afterwards.
    const bool local = m_diet && m_diet->date == date && rowIndex(m_diet->entries, id);
    if (!local) {
        detach(sendDayEdit(api().bodyUpdateDiet(id, std::move(request)), std::move(date), std::move(ifRefused)),
               "changing a diet entry");
        return;
    }
    // The entry before and after the patch, as last shown.
    auto shown = std::make_shared<std::pair<DietEntry, DietEntry>>();
    // Each run notes the row before and after the patch, so the undo compares with what was shown
    // last. It returns false when the row is missing or the patch leaves it equal.
    const std::uint64_t write = beginDietWrite([shown, id, request](std::vector<DietEntry>& entries, const auto&) {
        const auto at = rowIndex(entries, id);
        if (!at)
            return false;
        *shown = {entries[*at], applyDietPatch(entries[*at], request)};
        entries[*at] = shown->second;
        return !(shown->first == shown->second);
    });
    showEditStarted();
    // The entry as it was before this patch, while it shows the patch; the rest of the day stays.
    Undo undo = [this, shown, date] {
        editDay(date, [&](std::vector<DietEntry>& entries) { return revertRow(entries, shown->first, shown->second); });
    };
    // The server's version is not copied in; the patched row stays until the next load.
    auto stored = [this, date](auto&) { bumpAndRefreshOverviewIfToday(date); };
    detach(sendEdit(api().bodyUpdateDiet(id, std::move(request)), WriteOf::Diet, std::move(undo), std::move(stored),
                    settledIn(m_dietRows, write), std::move(ifRefused)),
           "changing a diet entry");
}

void BodyStore::deleteDiet(std::int64_t id, QString date)
{
    // Just the day is checked here. An id missing from the shown day takes no row out, yet the
    // request is sent all the same.
    if (!m_diet || m_diet->date != date) {
        detach(sendDayEdit(api().bodyDeleteDiet(id), std::move(date)), "deleting a diet entry");
        return;
    }
    // The rows the delete took out of the list last shown, with their places.
    auto removed = std::make_shared<RemovedRows<DietEntry>>();
    const std::uint64_t write = beginDietWrite([removed, id](std::vector<DietEntry>& entries, const auto&) {
        *removed = takeOutRows(entries, id);
        return !removed->empty();
    });
    showEditStarted();
    // Puts the rows back at their former places and leaves other edits of the day alone. The sums
    // are recomputed by setDietEntries() on the way.
    Undo undo = [this, removed, date] {
        editDay(date, [&](std::vector<DietEntry>& rows) { return putBackRows(rows, *removed); });
    };
    auto stored = [this, date](auto&) { bumpAndRefreshOverviewIfToday(date); };
    detach(sendEdit(api().bodyDeleteDiet(id), WriteOf::Diet, std::move(undo), std::move(stored),
                    settledIn(m_dietRows, write)),
           "deleting a diet entry");
}

// There is no check of the day as in addDiet(), because the workout list can span many days. The
// placeholder goes to the front of whatever list is held.
void BodyStore::addFitness(CreateFitnessRequest request, UnsavedEntry ifRefused)
{
    const std::int64_t id = nextPlaceholderID();
    const QString day = request.date;
    // The placeholder first in the list, then the server's workout in its place.
    auto shown = std::make_shared<FitnessEntry>(FitnessEntry{id,
                                                             request.date,
                                                             request.workout_type,
                                                             request.duration_min,
                                                             request.calories_kcal,
                                                             request.intensity,
                                                             request.distance_km,
                                                             request.notes,
                                                             request.source.value_or(QStringLiteral("manual")),
                                                             nowStamp()});
    // `covers` decides whether a loaded range includes the workout: one of the 3rd is not added to
    // an answer for the 10th to the 16th.
    const std::uint64_t write = beginFitnessWrite(
        [shown](std::vector<FitnessEntry>& list, const auto& covers) {
            if (!covers(*shown) || rowIndex(list, shown->id))
                return false;
            list.insert(list.begin(), *shown);
            return true;
        },
        *shown);
    showEditStarted();
    Undo undo = [this, id] { editIfChanged(m_fitness, [id](auto& list) { return !takeOutRows(list, id).empty(); }); };
    auto stored = [this, id, day, shown, write](FitnessEntry& entry) {
        *shown = entry;
        // The list may have been reloaded since, so it is updated only if settleCreate() reports a
        // change. The counter is raised either way.
        editIfChanged(m_fitness, [&](std::vector<FitnessEntry>& list) {
            return m_fitnessRows.settleCreate(write, list, id, entry);
        });
        bumpAndRefreshOverviewIfToday(day);
    };
    detach(sendEdit(api().bodyCreateFitness(std::move(request)), WriteOf::Fitness, std::move(undo), std::move(stored),
                    settledIn(m_fitnessRows, write), std::move(ifRefused)),
           "adding a workout");
}

void BodyStore::updateFitness(std::int64_t id, UpdateFitnessRequest request, QString date, UnsavedEntry ifRefused)
{
    // The workout before and after the patch, as last shown; none shown while no list holds it.
    auto shown = std::make_shared<std::optional<std::pair<FitnessEntry, FitnessEntry>>>();
    // When no row has this id, `shown` stays as it was and the list does not change, but the
    // request still goes out.
    const std::uint64_t write = beginFitnessWrite([shown, id, request](std::vector<FitnessEntry>& list, const auto&) {
        const auto at = rowIndex(list, id);
        if (!at)
            return false;
        *shown = {list[*at], applyFitnessPatch(list[*at], request)};
        list[*at] = (*shown)->second;
        return !((*shown)->first == (*shown)->second);
    });
    showEditStarted();
    // `shown` is read when the undo runs, not when it is made, so it reflects the last list the
    // patch was shown in. If no list ever held the workout, it is empty and there is nothing to
    // take back.
    Undo undo = [this, shown] {
        if (*shown)
            editIfChanged(m_fitness, [&](auto& list) { return revertRow(list, (*shown)->first, (*shown)->second); });
    };
    auto stored = [this, date](auto&) { bumpAndRefreshOverviewIfToday(date); };
    detach(sendEdit(api().bodyUpdateFitness(id, std::move(request)), WriteOf::Fitness, std::move(undo),
                    std::move(stored), settledIn(m_fitnessRows, write), std::move(ifRefused)),
           "changing a workout");
}

void BodyStore::deleteFitness(std::int64_t id, QString date)
{
    auto removed = std::make_shared<RemovedRows<FitnessEntry>>();
    // `removed` is filled inside the callback and read by the undo, so both share it through the
    // pointer; a copy in the undo would miss what a later run takes out.
    const std::uint64_t write = beginFitnessWrite([removed, id](std::vector<FitnessEntry>& list, const auto&) {
        *removed = takeOutRows(list, id);
        return !removed->empty();
    });
    showEditStarted();
    Undo undo = [this, removed] {
        editIfChanged(m_fitness, [&](auto& list) { return putBackRows(list, *removed); });
    };
    auto stored = [this, date](auto&) { bumpAndRefreshOverviewIfToday(date); };
    detach(sendEdit(api().bodyDeleteFitness(id), WriteOf::Fitness, std::move(undo), std::move(stored),
                    settledIn(m_fitnessRows, write)),
           "deleting a workout");
}

// Metrics have no row tracker: m_metricsLatest is edited directly and the undo finds its row by
// the placeholder id. The closing callback passed to sendEdit() is therefore empty.
void BodyStore::addMetric(CreateMetricRequest request, UnsavedEntry ifRefused)
{
    const std::int64_t id = nextPlaceholderID();
    const QString day = request.date;
    BodyMetric placeholder{id,
                           request.date,
                           request.metric_type,
                           request.value,
                           request.unit,
                           request.source.value_or(QStringLiteral("manual")),
                           request.recorded_at.value_or(nowStamp()),
                           request.notes};
    // What the placeholder takes the place of, to put back if the backend refuses it.
    std::optional<BodyMetric> replaced = latest(request.metric_type);
    // May show nothing: if the held sample of this type is newer, the placeholder is turned down.
    // The undo then finds no row with its id and changes nothing.
    upsertLatest(placeholder);
    showEditStarted();
    Undo undo = [this, id, replaced] {
        editIfChanged(m_metricsLatest, [&](std::vector<BodyMetric>& list) {
            const auto at = rowIndex(list, id);
            if (!at)
                return false;
            // The old sample returns to the same position. If the type had none before, the row is
            // erased, so the type disappears again.
            if (replaced && replaced->metric_type == list[*at].metric_type)
                list[*at] = *replaced;
            else
                list.erase(list.begin() + std::ptrdiff_t(*at));
            return true;
        });
    };
    // The server's metric replaces the placeholder by type, not by id. The snapshot is saved after
    // that, so that it holds the real id rather than a negative one.
    auto stored = [this, day](BodyMetric& metric) {
        upsertLatest(metric);
        saveHeldSnapshot();
        bumpAndRefreshOverviewIfToday(day);
    };
    detach(sendEdit(api().bodyCreateMetric(std::move(request)), WriteOf::Metric, std::move(undo), std::move(stored), {},
                    std::move(ifRefused)),
           "adding a metric");
}

void BodyStore::updateMetric(std::int64_t id, UpdateMetricRequest request)
{
    // Stays empty when the metric is not in the list; sendEdit() checks for that and still raises
    // the counter on a refusal.
    Undo undo;
    if (const auto at = rowIndex(m_metricsLatest, id)) {
        // Copies, not references: the list may be replaced before the server answers, and
        // revertRow() needs both versions to recognise the row it may restore.
        const BodyMetric before = m_metricsLatest[*at];
        BodyMetric after = before;
        patchField(after.value, request.value);
        patchField(after.notes, request.notes);
        edit(m_metricsLatest, [&](std::vector<BodyMetric>& list) { list[*at] = after; });
        undo = [this, before, after] {
            editIfChanged(m_metricsLatest, [&](auto& list) { return revertRow(list, before, after); });
        };
    }
    showEditStarted();
    auto stored = [this](auto&) { saveHeldSnapshot(); };
    detach(sendEdit(api().bodyUpdateMetric(id, std::move(request)), WriteOf::Metric, std::move(undo), stored),
           "changing a metric");
}

void BodyStore::deleteMetric(std::int64_t id)
{
    RemovedRows<BodyMetric> removed;
    // Runs at once, so `removed` is complete before the undo copies it. That is why no shared
    // pointer is needed here, unlike in deleteDiet().
    editIfChanged(m_metricsLatest, [&](auto& list) {
        removed = takeOutRows(list, id);
        return !removed.empty();
    });
    showEditStarted();
    Undo undo = [this, removed] {
        editIfChanged(m_metricsLatest, [&](auto& list) { return putBackRows(list, removed); });
    };
    auto stored = [this](auto&) { saveHeldSnapshot(); };
    detach(sendEdit(api().bodyDeleteMetric(id), WriteOf::Metric, std::move(undo), stored), "deleting a metric");
}

void BodyStore::saveTargets(BodyTargets targets)
{
    // Kept so that a refusal can bring the earlier targets back.
    const BodyTargets before = m_targets;
    assign(m_targets, targets);
    showEditStarted();
    // Unless a refresh or another save has replaced them meanwhile.
    Undo undo = [this, before, targets] {
        if (m_targets == targets)
            assign(m_targets, before);
    };
    // Takes over what the server stored, which may differ from what was sent, and saves the
    // snapshot with it.
    auto stored = [this](BodyTargets& saved) {
        assign(m_targets, std::move(saved));
        saveHeldSnapshot();
    };
    detach(sendEdit(api().bodySaveTargets(SaveTargetsRequest::from(targets)), WriteOf::Targets, std::move(undo),
                    std::move(stored)),
           "saving the targets");
}

// ---- shared steps -------------------------------------------------------------------------------

void BodyStore::upsertLatest(const BodyMetric& metric)
{
    const auto found = std::find_if(m_metricsLatest.begin(), m_metricsLatest.end(),
                                    [&](const BodyMetric& m) { return m.metric_type == metric.metric_type; });
    if (found == m_metricsLatest.end()) {
        edit(m_metricsLatest, [&](std::vector<BodyMetric>& list) { list.push_back(metric); });
        return;
    }
    // An older sample of another record does not replace a newer one.
    if (metric.date < found->date && metric.id != found->id)
        return;
    // Reached when the new sample is of the same date or later, or is the same record. With a
    // sample of the 10th held under id 7, one of the 8th under id 9 is ignored, while one of the
    // 8th under id 7 replaces it as a corrected date.
    const std::size_t at = std::size_t(found - m_metricsLatest.begin());
    edit(m_metricsLatest, [&](std::vector<BodyMetric>& list) { list[at] = metric; });
}

// The follow-up of an accepted edit. The counter rises for any day, but the overview is fetched
// again only for today's, since refresh() without a date asks for today. The refresh is detached,
// so the caller does not wait for it.
void BodyStore::bumpAndRefreshOverviewIfToday(const QString& day)
{
    raiseChangeVersion();
    if (day == today())
        detach(refresh(std::nullopt), "refreshing the body overview");
}

// Returns a copy of the first sample of this type, or none. addMetric() relies on the copy, as
// upsertLatest() overwrites the row right afterwards.
std::optional<BodyMetric> BodyStore::latest(const QString& key) const
{
    for (const BodyMetric& m : m_metricsLatest)
        if (m.metric_type == key)
            return m;
    return std::nullopt;
}

// A nutrient that is not given counts as 0, so a sum can be lower than what was eaten: protein of
// 20, none given and 5.5 makes 25.5. Calories are required and need no fallback.
NutritionTotals BodyStore::totals(const std::vector<DietEntry>& entries)
{
    NutritionTotals sum;
    for (const DietEntry& e : entries) {
        sum.calories_kcal += e.calories_kcal;
        sum.protein_g += e.protein_g.value_or(0);
        sum.carb_g += e.carb_g.value_or(0);
        sum.fat_g += e.fat_g.value_or(0);
        sum.fiber_g += e.fiber_g.value_or(0);
        sum.sodium_mg += e.sodium_mg.value_or(0);
    }
    return sum;
}

// Takes the entry by value, so the caller's row stays intact as the "before" version. The id,
// date, source and stamp are not patched, so an update cannot move an entry to another day.
DietEntry BodyStore::applyDietPatch(DietEntry entry, const UpdateDietRequest& patch)
{
    patchField(entry.meal, patch.meal);
    patchField(entry.food_name, patch.food_name);
    patchField(entry.quantity_desc, patch.quantity_desc);
    patchField(entry.calories_kcal, patch.calories_kcal);
    patchField(entry.protein_g, patch.protein_g);
    patchField(entry.carb_g, patch.carb_g);
    patchField(entry.fat_g, patch.fat_g);
    patchField(entry.fiber_g, patch.fiber_g);
    patchField(entry.sodium_mg, patch.sodium_mg);
    patchField(entry.notes, patch.notes);
    return entry;
}

// Works on a copy like applyDietPatch(), and leaves the id, date, source and stamp as they are. A
// new editable field has to be added here, or the change would not show before the next load.
FitnessEntry BodyStore::applyFitnessPatch(FitnessEntry entry, const UpdateFitnessRequest& patch)
{
    patchField(entry.workout_type, patch.workout_type);
    patchField(entry.duration_min, patch.duration_min);
    patchField(entry.calories_kcal, patch.calories_kcal);
    patchField(entry.intensity, patch.intensity);
    patchField(entry.distance_km, patch.distance_km);
    patchField(entry.notes, patch.notes);
    return entry;
}

} // namespace kovalt
