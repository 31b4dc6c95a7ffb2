// SPDX-License-Identifier: MIT
#include "core/time/TimeStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/records/TimeDomainModels.h"
#include "core/store/Detach.h"
#include "core/store/InOrder.h"
#include "core/store/StoreLog.h"
#include "core/time/TimeCache.h"

#include <QPointer>

#include <algorithm>

namespace kovalt {

namespace {

const QString kTimeSnapshotKey = QStringLiteral("time-store");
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
    return TimeCurrent{true, std::move(activity), categoryID, since, std::move(source), since};
}

// "Already stopped": the server had nothing running.
bool isBadRequest(std::exception_ptr error)
{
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
    auto snapshot = loadSnapshot<Snapshot>(kTimeSnapshotKey);
    if (!snapshot)
        return;
    m_entries = dedupedByID(snapshot->entries);
    m_categories = std::move(snapshot->categories);
    m_current = std::move(snapshot->current);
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
    const bool mutationInFlight = m_currentMutationInFlight > 0;
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();

    InOrder join;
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
    saveSnapshot(kTimeSnapshotKey, Snapshot{m_entries, m_categories, m_current});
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
    if (!self || !fetched || !isCurrent(generation) || m_currentMutationInFlight > 0)
        co_return;
    assign(m_current, std::move(fetched));
}

QCoro::Task<std::optional<std::vector<TimeEntry>>> TimeStore::listUnconfirmed()
{
    QPointer<TimeStore> self(this);
    const std::uint64_t generation = user().generation;
    std::optional<std::vector<TimeEntry>> fetched;
    try {
        std::vector<TimeEntry> entries = co_await api().timeListUnconfirmed();
        fetched = std::move(entries);
    } catch (...) {
        // Polled every 30 s by the time screens; the next round tries again.
    }
    if (!self || !isCurrent(generation))
        co_return std::nullopt;
    co_return fetched;
}

void TimeStore::start(QString activity, std::optional<std::int64_t> categoryID)
{
    std::optional<TimeCurrent> previous = m_current;
    const QString now = clock().now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    assign(m_current, std::optional<TimeCurrent>(runningRecord(activity, categoryID, now, QStringLiteral("app"))));
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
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
            co_return;
        }
        assign(m_current, std::move(previous));
        const LoadError e = formatLoadError(failure);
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
        const std::optional<std::int64_t> category = m_current ? m_current->category_id : std::nullopt;
        assign(m_current, std::optional<TimeCurrent>(runningRecord(effect.activity, category, effect.timestamp,
                                                                   QStringLiteral("kovalt-chat"))));
    } else {
        assign(m_current, std::optional<TimeCurrent>(stoppedRecord()));
    }
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
}

// ---- domain operations --------------------------------------------------------------------------

namespace {

const QString kRelaySection = QStringLiteral("time");

//! Today in the device's zone, as the relay's timer actions count it.
QString deviceToday(const Clock& clock)
{
    return clock.now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

//! Puts back the rows a failed deletion removed, at their old places, unless they came back since.
template <class Row>
void reinsert(std::vector<Row>& rows, const std::vector<std::pair<std::size_t, Row>>& removed)
{
    for (const auto& [index, row] : removed) {
        const bool present = std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.id == row.id; });
        if (!present)
            rows.insert(rows.begin() + std::ptrdiff_t(std::min(index, rows.size())), row);
    }
}

//! Undoes a failed correction: the old row returns only while the row still shows the correction.
template <class Row>
bool revert(std::vector<Row>& rows, const std::optional<Row>& before, const std::optional<Row>& after)
{
    if (!before || !after)
        return false;
    for (Row& r : rows)
        if (r.id == after->id) {
            if (!(r == *after))
                return false;
            r = *before;
            return true;
        }
    return false;
}

} // namespace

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

void TimeStore::applyTimeError(std::exception_ptr error)
{
    handle(error, m_state);
}

void TimeStore::clearErrorMessage()
{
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
    local.duration_min = entry.duration_min;
    local.source = entry.source;
    local.date = patch.date.value_or(entry.date);
    local.start_time = patch.start_time.value_or(entry.start_time);
    local.end_time = patch.end_time ? patch.end_time : entry.end_time;
    local.activity = patch.activity.value_or(entry.activity);
    local.category_id = patch.category_id ? patch.category_id : entry.category_id;
    local.confirmed = patch.confirmed.value_or(entry.confirmed);
    local.rest_quality = patch.rest_quality ? patch.rest_quality : entry.rest_quality;
    return local;
}

void TimeStore::addManualEntry(TimeManualRequest request)
{
    detach(sendManualEntry(std::move(request), user().generation), "adding a time entry");
}

QCoro::Task<void> TimeStore::sendManualEntry(TimeManualRequest request, std::uint64_t generation)
{
    const WriteInFlight counted(this);
    QPointer<TimeStore> self(this);
    OrvaneAPIClient* client = &api();
    const QString day = request.date;
    try {
        co_await client->timeManual(std::move(request));
        if (!self || !isCurrent(generation))
            co_return;
        cache().invalidateAround(day);
        std::vector<TimeEntry> reloaded = co_await client->timeList(std::nullopt, kListLimit, kConfirmedOnly);
        if (!self || !isCurrent(generation))
            co_return;
        assign(m_entries, dedupedByID(reloaded));
        clearErrorMessage();
        raiseDirectTimeChangeVersion();
    } catch (...) {
        if (self && isCurrent(generation))
            applyTimeError(std::current_exception());
    }
}

void TimeStore::updateEntry(std::int64_t id, TimeEntryUpdateRequest patch, std::vector<QString> affectedDates)
{
    std::optional<TimeEntry> before;
    std::optional<TimeEntry> after;
    for (TimeEntry& e : m_entries)
        if (e.id == id) {
            before = e;
            after = applyPatch(e, patch);
            break;
        }
    if (after)
        edit(m_entries, [&](std::vector<TimeEntry>& entries) {
            for (TimeEntry& e : entries)
                if (e.id == id) {
                    e = *after;
                    break;
                }
        });
    if (affectedDates.empty())
        cache().invalidateAll();
    for (const QString& day : affectedDates)
        cache().invalidateAround(day);
    clearErrorMessage();
    raiseDirectTimeChangeVersion();
    detach(sendEntryPatch(id, std::move(patch), std::move(before), std::move(after), user().generation),
           "correcting a time entry");
}

QCoro::Task<void> TimeStore::sendEntryPatch(std::int64_t id, TimeEntryUpdateRequest patch,
                                            std::optional<TimeEntry> before, std::optional<TimeEntry> after,
                                            std::uint64_t generation)
{
    const WriteInFlight counted(this);
    QPointer<TimeStore> self(this);
    std::exception_ptr failure;
    try {
        co_await api().timeUpdateEntry(id, std::move(patch));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self || !isCurrent(generation))
        co_return;
    // Only this correction is undone: changes made to other entries meanwhile stay.
    std::vector<TimeEntry> entries = m_entries;
    if (revert(entries, before, after))
        assign(m_entries, std::move(entries));
    raiseDirectTimeChangeVersion();
    applyTimeError(failure);
}

void TimeStore::deleteEntry(std::int64_t id, std::optional<QString> affectedDate)
{
    std::vector<std::pair<std::size_t, TimeEntry>> removed;
    std::vector<TimeEntry> kept;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id)
            removed.emplace_back(i, m_entries[i]);
        else
            kept.push_back(m_entries[i]);
    }
    assign(m_entries, std::move(kept));
    if (affectedDate)
        cache().invalidateAround(*affectedDate);
    else
        cache().invalidateAll();
    clearErrorMessage();
    raiseDirectTimeChangeVersion();
    detach(sendEntryDeletion(id, std::move(removed), user().generation), "deleting a time entry");
}

QCoro::Task<void> TimeStore::sendEntryDeletion(std::int64_t id, std::vector<std::pair<std::size_t, TimeEntry>> removed,
                                               std::uint64_t generation)
{
    const WriteInFlight counted(this);
    QPointer<TimeStore> self(this);
    std::exception_ptr failure;
    try {
        co_await api().timeDeleteEntry(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self || !isCurrent(generation))
        co_return;
    std::vector<TimeEntry> entries = m_entries;
    reinsert(entries, removed);
    assign(m_entries, std::move(entries));
    raiseDirectTimeChangeVersion();
    applyTimeError(failure);
}

void TimeStore::addCategory(QString name, QString color)
{
    TimeCategoryCreateRequest request{std::move(name), std::move(color), QString(), 100};
    detach(sendNewCategory(std::move(request), user().generation), "adding a time category");
}

QCoro::Task<void> TimeStore::sendNewCategory(TimeCategoryCreateRequest request, std::uint64_t generation)
{
    const WriteInFlight counted(this);
    QPointer<TimeStore> self(this);
    OrvaneAPIClient* client = &api();
    try {
        co_await client->timeCreateCategory(std::move(request));
        if (!self || !isCurrent(generation))
            co_return;
        std::vector<TimeCategory> reloaded = co_await client->timeCategories();
        if (!self || !isCurrent(generation))
            co_return;
        assign(m_categories, std::move(reloaded));
        clearErrorMessage();
    } catch (...) {
        if (self && isCurrent(generation))
            applyTimeError(std::current_exception());
    }
}

void TimeStore::updateCategory(std::int64_t id, TimeCategoryUpdateRequest patch)
{
    std::optional<TimeCategory> before;
    std::optional<TimeCategory> after;
    for (const TimeCategory& c : m_categories)
        if (c.id == id) {
            before = c;
            after = c;
            if (patch.name)
                after->name = *patch.name;
            if (patch.color)
                after->color = patch.color;
            if (patch.sort_order)
                after->sort_order = patch.sort_order;
            break;
        }
    if (after)
        edit(m_categories, [&](std::vector<TimeCategory>& categories) {
            for (TimeCategory& c : categories)
                if (c.id == id) {
                    c = *after;
                    break;
                }
        });
    clearErrorMessage();
    detach(sendCategoryPatch(id, std::move(patch), std::move(before), std::move(after), user().generation),
           "changing a time category");
}

QCoro::Task<void> TimeStore::sendCategoryPatch(std::int64_t id, TimeCategoryUpdateRequest patch,
                                               std::optional<TimeCategory> before, std::optional<TimeCategory> after,
                                               std::uint64_t generation)
{
    const WriteInFlight counted(this);
    QPointer<TimeStore> self(this);
    std::exception_ptr failure;
    try {
        co_await api().timeUpdateCategory(id, std::move(patch));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self || !isCurrent(generation))
        co_return;
    std::vector<TimeCategory> categories = m_categories;
    if (revert(categories, before, after))
        assign(m_categories, std::move(categories));
    applyTimeError(failure);
}

void TimeStore::deleteCategory(std::int64_t id)
{
    std::vector<std::pair<std::size_t, TimeCategory>> removed;
    std::vector<TimeCategory> kept;
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i].id == id)
            removed.emplace_back(i, m_categories[i]);
        else
            kept.push_back(m_categories[i]);
    }
    assign(m_categories, std::move(kept));
    clearErrorMessage();
    detach(sendCategoryDeletion(id, std::move(removed), user().generation), "deleting a time category");
}

QCoro::Task<void> TimeStore::sendCategoryDeletion(std::int64_t id,
                                                  std::vector<std::pair<std::size_t, TimeCategory>> removed,
                                                  std::uint64_t generation)
{
    const WriteInFlight counted(this);
    QPointer<TimeStore> self(this);
    std::exception_ptr failure;
    try {
        co_await api().timeDeleteCategory(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self || !isCurrent(generation))
        co_return;
    std::vector<TimeCategory> categories = m_categories;
    reinsert(categories, removed);
    assign(m_categories, std::move(categories));
    applyTimeError(failure);
}

namespace {

QString blankTrimmedLine(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QCoro::Task<bool> TimeStore::submitTimeIntent(QString text, std::optional<QString> model)
{
    const QString line = blankTrimmedLine(text);
    if (line.isEmpty())
        co_return false;
    if (!m_relay) {
        qCWarning(lcStore) << "no relay is connected for time sentences";
        co_return false;
    }
    QPointer<TimeStore> self(this);
    const std::uint64_t generation = user().generation;
    const TimeRelayIntent relay = m_relay;
    std::optional<RelayIntentResponse> reply;
    try {
        RelayIntentResponse answer = co_await relay(line, kRelaySection, std::move(model));
        reply = std::move(answer);
    } catch (const TimeRelayError& e) {
        if (self && isCurrent(generation))
            edit(m_state, [&](LoadState& s) { s.errorMessage = QStringLiteral("brellin 失败:") + e.userMessage(); });
        co_return false;
    } catch (...) {
        if (self && isCurrent(generation))
            applyTimeError(std::current_exception());
        co_return false;
    }
    if (!self || !isCurrent(generation))
        co_return false;

    const auto setMessage = [this](QString message) {
        edit(m_state, [&](LoadState& s) { s.errorMessage = std::move(message); });
    };
    std::optional<TimeIntent> intent = timeIntent(reply->parsed);
    if (!intent) {
        setMessage(QStringLiteral("brellin 没返回 parsed"));
        co_return false;
    }
    if (intent->error) {
        setMessage(QStringLiteral("无法识别:") + *intent->error);
        co_return false;
    }
    const bool done = co_await carryOut(std::move(*intent), generation);
    co_return done;
}

QCoro::Task<bool> TimeStore::carryOut(TimeIntent intent, std::uint64_t generation)
{
    QPointer<TimeStore> self(this);
    OrvaneAPIClient* client = &api();
    const QString today = deviceToday(clock());
    const auto setMessage = [this](QString message) {
        edit(m_state, [&](LoadState& s) { s.errorMessage = std::move(message); });
    };

    switch (intent.action) {
    case TimeIntent::Action::Start: {
        if (!intent.activity || intent.activity->isEmpty()) {
            setMessage(QStringLiteral("没解析出活动名"));
            co_return false;
        }
        ++m_currentMutationInFlight;
        bool accepted = false;
        std::exception_ptr failure;
        std::optional<TimeCurrent> fetched;
        try {
            TimeStartRequest body{*intent.activity, std::nullopt, std::nullopt, QStringLiteral("voice"), std::nullopt};
            co_await client->timeStart(std::move(body));
            accepted = true;
            TimeCurrent current = co_await client->timeCurrent();
            fetched = std::move(current);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return false;
        --m_currentMutationInFlight;
        if (!isCurrent(generation))
            co_return false;
        if (accepted)
            cache().invalidateAround(today); // the server's day changed even when the read failed
        if (failure) {
            applyTimeError(failure);
            co_return false;
        }
        assign(m_current, std::move(fetched));
        clearErrorMessage();
        raiseDirectTimeChangeVersion();
        co_return true;
    }
    case TimeIntent::Action::Stop: {
        ++m_currentMutationInFlight;
        bool accepted = false;
        std::exception_ptr failure;
        std::optional<std::vector<TimeEntry>> reloaded;
        try {
            TimeStopRequest body{std::nullopt, std::nullopt};
            co_await client->timeStop(std::move(body));
            accepted = true;
            TimeCurrent current = co_await client->timeCurrent();
            if (self && isCurrent(generation))
                assign(m_current, std::optional<TimeCurrent>(std::move(current)));
            std::vector<TimeEntry> entries = co_await client->timeList(std::nullopt, kListLimit, kConfirmedOnly);
            reloaded = std::move(entries);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return false;
        --m_currentMutationInFlight;
        if (!isCurrent(generation))
            co_return false;
        if (accepted)
            cache().invalidateAround(today);
        if (failure) {
            applyTimeError(failure);
            co_return false;
        }
        assign(m_entries, dedupedByID(*reloaded));
        clearErrorMessage();
        raiseDirectTimeChangeVersion();
        co_return true;
    }
    case TimeIntent::Action::Manual: {
        if (!intent.activity || intent.activity->isEmpty() || !intent.date || !intent.startTime || !intent.endTime) {
            setMessage(QStringLiteral("manual 字段不全(activity/date/start/end)"));
            co_return false;
        }
        const QString day = *intent.date;
        bool accepted = false;
        try {
            TimeManualRequest body{day, *intent.startTime, *intent.endTime, *intent.activity, std::nullopt,
                                   QStringLiteral("voice-backfill"), std::nullopt};
            co_await client->timeManual(std::move(body));
            accepted = true;
            std::vector<TimeEntry> entries = co_await client->timeList(std::nullopt, kListLimit, kConfirmedOnly);
            if (!self || !isCurrent(generation))
                co_return false;
            assign(m_entries, dedupedByID(entries));
            cache().invalidateAround(day);
            clearErrorMessage();
            raiseDirectTimeChangeVersion();
            co_return true;
        } catch (...) {
            if (self && isCurrent(generation)) {
                if (accepted)
                    cache().invalidateAround(day);
                applyTimeError(std::current_exception());
            }
        }
        co_return false;
    }
    case TimeIntent::Action::Unknown:
        break;
    }
    setMessage(QStringLiteral("未识别动作"));
    co_return false;
}

} // namespace kovalt

