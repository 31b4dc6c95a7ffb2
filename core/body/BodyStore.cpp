// SPDX-License-Identifier: MIT
#include "core/body/BodyStore.h"

#include "core/store/PatchField.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"
#include "core/store/InOrder.h"

#include <QPointer>

#include <algorithm>

namespace kovalt {

namespace {

const QString kBodySnapshotKey = QStringLiteral("body-store");
constexpr int kAttempts = 3;
constexpr std::int64_t kFitnessLimit = 500;
const QString kDietZone = QStringLiteral("Australia/Melbourne");

// One counter for every placeholder of the process: diet entries, workouts and metrics alike.
std::int64_t g_tempIDCounter = -1;

template <class T>
std::optional<std::size_t> indexOfID(const std::vector<T>& list, std::int64_t id)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    return std::nullopt;
}

template <class T>
bool containsID(const std::vector<T>& list, std::int64_t id)
{
    return indexOfID(list, id).has_value();
}

// Puts back the records with `id` that a delete removed, at their old places, unless the list
// holds that id again (a reload brought it back, or it was never there).
template <class T>
bool restoreRemoved(std::vector<T>& list, const std::vector<T>& before, std::int64_t id)
{
    if (containsID(list, id))
        return false;
    bool restored = false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].id != id)
            continue;
        list.insert(list.begin() + std::ptrdiff_t(std::min(i, list.size())), before[i]);
        restored = true;
    }
    return restored;
}

} // namespace

BodyStore::BodyStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent)
{
    restoreSnapshot();
}

void BodyStore::restoreSnapshot()
{
    auto snapshot = loadSnapshot<Snapshot>(kBodySnapshotKey);
    if (!snapshot)
        return;
    m_overview = std::move(snapshot->overview);
    m_metricsLatest = std::move(snapshot->metricsLatest);
    m_targets = std::move(snapshot->targets);
}

void BodyStore::clearForUser()
{
    // The change counter only grows; the screens reload on the new user anyway.
    m_overview.reset();
    m_metricsLatest.clear();
    m_diet.reset();
    m_fitness.clear();
    m_targets = BodyTargets::defaults();
    m_state = LoadState{};
    restoreSnapshot();
}

QString BodyStore::today() const
{
    return clock().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString BodyStore::nowStamp() const
{
    return clock().now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::int64_t BodyStore::nextPlaceholderID()
{
    return g_tempIDCounter--;
}

void BodyStore::raiseChangeVersion()
{
    edit(m_directBodyChangeVersion, [](std::int64_t& v) { ++v; });
}

// ---- loads and queries --------------------------------------------------------------------------

QCoro::Task<void> BodyStore::refresh(std::optional<QString> date)
{
    QPointer<BodyStore> self(this);
    const std::uint64_t generation = user().generation;
    const QString day = date.value_or(today());
    OrvaneAPIClient* client = &api();

    InOrder join;
    const CancelToken cancel = join.token();
    auto overview = client->withRetry(
        kAttempts, [client, day, cancel] { return client->bodyOverview(day, cancel); }, cancel);
    auto latest = client->withRetry(kAttempts, [client, cancel] { return client->bodyMetricsLatest(cancel); }, cancel);
    auto targets = client->withRetry(kAttempts, [client, cancel] { return client->bodyTargets(cancel); }, cancel);
    std::optional<BodyOverview> gotOverview = co_await join.take(std::move(overview));
    std::optional<BodyMetricsLatest> gotLatest = co_await join.take(std::move(latest));
    std::optional<BodyTargets> gotTargets = co_await join.take(std::move(targets));

    if (!self || !isCurrent(generation))
        co_return;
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
    saveSnapshot(kBodySnapshotKey, Snapshot{m_overview, m_metricsLatest, m_targets});
}

QCoro::Task<void> BodyStore::refreshDietAfterChatCommit(std::optional<QString> date)
{
    QPointer<BodyStore> self(this);
    const std::uint64_t generation = user().generation;
    const QString day = date.value_or(today());
    co_await loadDiet(day);
    if (!self)
        co_return;
    co_await refresh(day);
    if (self && isCurrent(generation))
        raiseChangeVersion();
}

QCoro::Task<void> BodyStore::loadDiet(QString date)
{
    QPointer<BodyStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    std::optional<DietDay> reply;
    std::exception_ptr failure;
    try {
        auto request = client->withRetry(kAttempts, [client, date] { return client->bodyDiet(date); });
        DietDay day = co_await std::move(request);
        reply = std::move(day);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure) {
        handle(failure, m_state);
        co_return;
    }
    edit(m_diet, [&](std::optional<DietDay>& d) { d = std::move(reply); });
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
}

QCoro::Task<void> BodyStore::loadFitness(QString from, QString to)
{
    QPointer<BodyStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    std::optional<std::vector<FitnessEntry>> reply;
    std::exception_ptr failure;
    try {
        auto request = client->withRetry(
            kAttempts, [client, from, to] { return client->bodyFitness(from, to, kFitnessLimit); });
        std::vector<FitnessEntry> list = co_await std::move(request);
        reply = std::move(list);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure) {
        handle(failure, m_state);
        co_return;
    }
    assign(m_fitness, std::move(*reply));
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
}

QCoro::Task<std::vector<SeriesPoint>> BodyStore::series(MetricType type, QString from, QString to)
{
    OrvaneAPIClient* client = &api();
    const QString key = type.key;
    auto request = client->withRetry(kAttempts, [client, key, from, to] {
        return client->bodyMetricsSeries(key, from, to, QStringLiteral("day"));
    });
    MetricSeries reply = co_await std::move(request);
    co_return std::move(reply.points);
}

QCoro::Task<DietSummary> BodyStore::dietSummary(QString from, QString to)
{
    OrvaneAPIClient* client = &api();
    auto request = client->withRetry(kAttempts, [client, from, to] { return client->bodyDietSummary(from, to); });
    DietSummary reply = co_await std::move(request);
    co_return reply;
}

QCoro::Task<FitnessSummary> BodyStore::fitnessSummary(QString from, QString to)
{
    OrvaneAPIClient* client = &api();
    auto request = client->withRetry(kAttempts, [client, from, to] { return client->bodyFitnessSummary(from, to); });
    FitnessSummary reply = co_await std::move(request);
    co_return reply;
}

QCoro::Task<std::optional<DietEstimate>> BodyStore::estimateDiet(QString foodName,
                                                                  std::optional<QString> quantityDesc)
{
    OrvaneAPIClient* client = &api();
    DietEstimateRequest body{std::move(foodName), std::move(quantityDesc)};
    try {
        DietEstimate estimate = co_await client->bodyEstimateDiet(std::move(body));
        co_return estimate;
    } catch (...) {
        // The editor then asks the user for the numbers; nothing to report.
    }
    co_return std::nullopt;
}

QCoro::Task<DietPendingCard> BodyStore::parseDietRecord(QString rawText, QString date)
{
    DietParseRequest body{std::move(rawText), std::move(date), kDietZone};
    DietPendingCard card = co_await api().bodyParseDiet(std::move(body));
    co_return card;
}

QCoro::Task<DietEntry> BodyStore::commitDietPending(DietPendingCard card)
{
    QPointer<BodyStore> self(this);
    const std::uint64_t generation = user().generation;
    const QString id = card.id;
    const QString day = card.date;
    DietPendingCommitRequest body{std::move(card)};
    DietEntry entry = co_await api().bodyCommitDietPending(id, std::move(body));
    if (!self)
        co_return entry;
    co_await loadDiet(day);
    if (!self)
        co_return entry;
    co_await refresh(day);
    if (self && isCurrent(generation))
        raiseChangeVersion();
    co_return entry;
}

// ---- edits ------------------------------------------------------------------------------------

void BodyStore::setDietEntries(std::vector<DietEntry> entries)
{
    edit(m_diet, [&](std::optional<DietDay>& d) {
        const NutritionTotals sums = totals(entries);
        d = DietDay{d->date, std::move(entries), sums};
    });
}

void BodyStore::reportEditFailure(std::exception_ptr failure)
{
    raiseChangeVersion();
    handle(failure, m_state);
}

void BodyStore::addDiet(CreateDietRequest request)
{
    if (!m_diet || m_diet->date != request.date) {
        detach(sendDietCreate(std::move(request), std::nullopt, user().generation), "adding a diet entry");
        return;
    }
    const std::int64_t id = nextPlaceholderID();
    DietEntry placeholder{id,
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
                          nowStamp()};
    std::vector<DietEntry> entries = m_diet->entries;
    entries.push_back(std::move(placeholder));
    setDietEntries(std::move(entries));
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    raiseChangeVersion();
    detach(sendDietCreate(std::move(request), id, user().generation), "adding a diet entry");
}

QCoro::Task<void> BodyStore::sendDietCreate(CreateDietRequest request, std::optional<std::int64_t> placeholder,
                                            std::uint64_t generation)
{
    QPointer<BodyStore> self(this);
    const QString day = request.date;
    std::optional<DietEntry> stored;
    std::exception_ptr failure;
    try {
        DietEntry entry = co_await api().bodyCreateDiet(std::move(request));
        stored = std::move(entry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    const bool dayLoaded = m_diet && m_diet->date == day;
    if (!placeholder) {
        if (failure) {
            handle(failure, m_state);
            co_return;
        }
        co_await loadDiet(day);
        if (self && isCurrent(generation))
            bumpAndRefreshOverviewIfToday(day);
        co_return;
    }
    if (failure) {
        // Only the placeholder goes; other edits of the day stay.
        if (dayLoaded && containsID(m_diet->entries, *placeholder)) {
            std::vector<DietEntry> entries = m_diet->entries;
            std::erase_if(entries, [&](const DietEntry& e) { return e.id == *placeholder; });
            setDietEntries(std::move(entries));
        }
        reportEditFailure(failure);
        co_return;
    }
    if (!dayLoaded)
        co_return;
    if (const auto at = indexOfID(m_diet->entries, *placeholder)) {
        std::vector<DietEntry> entries = m_diet->entries;
        entries[*at] = std::move(*stored);
        setDietEntries(std::move(entries));
    }
    bumpAndRefreshOverviewIfToday(day);
}

void BodyStore::updateDiet(std::int64_t id, UpdateDietRequest request, QString date)
{
    const bool local = m_diet && m_diet->date == date && containsID(m_diet->entries, id);
    if (!local) {
        detach(sendDietUpdate(id, std::move(request), std::move(date), std::nullopt, user().generation),
               "changing a diet entry");
        return;
    }
    std::vector<DietEntry> entries = m_diet->entries;
    const std::size_t at = *indexOfID(entries, id);
    DietEntry before = entries[at];
    entries[at] = applyDietPatch(entries[at], request);
    setDietEntries(std::move(entries));
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    raiseChangeVersion();
    detach(sendDietUpdate(id, std::move(request), std::move(date), std::move(before), user().generation),
           "changing a diet entry");
}

QCoro::Task<void> BodyStore::sendDietUpdate(std::int64_t id, UpdateDietRequest request, QString date,
                                            std::optional<DietEntry> before, std::uint64_t generation)
{
    QPointer<BodyStore> self(this);
    std::exception_ptr failure;
    try {
        [[maybe_unused]] auto reply = co_await api().bodyUpdateDiet(id, std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (!before) {
        if (failure) {
            handle(failure, m_state);
            co_return;
        }
        co_await loadDiet(date);
        if (self && isCurrent(generation))
            bumpAndRefreshOverviewIfToday(date);
        co_return;
    }
    if (failure) {
        // The entry as it was before this patch; the rest of the day stays as it is now.
        if (m_diet && m_diet->date == date) {
            if (const auto at = indexOfID(m_diet->entries, id)) {
                std::vector<DietEntry> entries = m_diet->entries;
                entries[*at] = std::move(*before);
                setDietEntries(std::move(entries));
            }
        }
        reportEditFailure(failure);
        co_return;
    }
    bumpAndRefreshOverviewIfToday(date);
}

void BodyStore::deleteDiet(std::int64_t id, QString date)
{
    if (!m_diet || m_diet->date != date) {
        detach(sendDietDelete(id, std::move(date), std::nullopt, user().generation), "deleting a diet entry");
        return;
    }
    std::vector<DietEntry> before = m_diet->entries;
    std::vector<DietEntry> entries = before;
    std::erase_if(entries, [id](const DietEntry& e) { return e.id == id; });
    setDietEntries(std::move(entries));
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    raiseChangeVersion();
    detach(sendDietDelete(id, std::move(date), std::move(before), user().generation), "deleting a diet entry");
}

QCoro::Task<void> BodyStore::sendDietDelete(std::int64_t id, QString date,
                                            std::optional<std::vector<DietEntry>> before, std::uint64_t generation)
{
    QPointer<BodyStore> self(this);
    std::exception_ptr failure;
    try {
        [[maybe_unused]] auto reply = co_await api().bodyDeleteDiet(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (!before) {
        if (failure) {
            handle(failure, m_state);
            co_return;
        }
        co_await loadDiet(date);
        if (self && isCurrent(generation))
            bumpAndRefreshOverviewIfToday(date);
        co_return;
    }
    if (failure) {
        if (m_diet && m_diet->date == date) {
            std::vector<DietEntry> entries = m_diet->entries;
            if (restoreRemoved(entries, *before, id))
                setDietEntries(std::move(entries));
        }
        reportEditFailure(failure);
        co_return;
    }
    bumpAndRefreshOverviewIfToday(date);
}

void BodyStore::addFitness(CreateFitnessRequest request)
{
    const std::int64_t id = nextPlaceholderID();
    FitnessEntry placeholder{id,
                             request.date,
                             request.workout_type,
                             request.duration_min,
                             request.calories_kcal,
                             request.intensity,
                             request.distance_km,
                             request.notes,
                             request.source.value_or(QStringLiteral("manual")),
                             nowStamp()};
    edit(m_fitness, [&](std::vector<FitnessEntry>& list) { list.insert(list.begin(), std::move(placeholder)); });
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    raiseChangeVersion();
    detach(sendFitnessCreate(std::move(request), id, user().generation), "adding a workout");
}

QCoro::Task<void> BodyStore::sendFitnessCreate(CreateFitnessRequest request, std::int64_t placeholder,
                                               std::uint64_t generation)
{
    QPointer<BodyStore> self(this);
    const QString day = request.date;
    std::optional<FitnessEntry> stored;
    std::exception_ptr failure;
    try {
        FitnessEntry entry = co_await api().bodyCreateFitness(std::move(request));
        stored = std::move(entry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure) {
        if (containsID(m_fitness, placeholder))
            edit(m_fitness, [&](std::vector<FitnessEntry>& list) {
                std::erase_if(list, [&](const FitnessEntry& e) { return e.id == placeholder; });
            });
        reportEditFailure(failure);
        co_return;
    }
    if (const auto at = indexOfID(m_fitness, placeholder))
        edit(m_fitness, [&](std::vector<FitnessEntry>& list) { list[*at] = std::move(*stored); });
    bumpAndRefreshOverviewIfToday(day);
}

void BodyStore::updateFitness(std::int64_t id, UpdateFitnessRequest request, QString date)
{
    std::optional<FitnessEntry> before;
    if (const auto at = indexOfID(m_fitness, id)) {
        before = m_fitness[*at];
        edit(m_fitness, [&](std::vector<FitnessEntry>& list) { list[*at] = applyFitnessPatch(list[*at], request); });
    }
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    raiseChangeVersion();
    detach(sendFitnessUpdate(id, std::move(request), std::move(date), std::move(before), user().generation),
           "changing a workout");
}

QCoro::Task<void> BodyStore::sendFitnessUpdate(std::int64_t id, UpdateFitnessRequest request, QString date,
                                               std::optional<FitnessEntry> before, std::uint64_t generation)
{
    QPointer<BodyStore> self(this);
    std::exception_ptr failure;
    try {
        [[maybe_unused]] auto reply = co_await api().bodyUpdateFitness(id, std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure) {
        if (before) {
            if (const auto at = indexOfID(m_fitness, id))
                edit(m_fitness, [&](std::vector<FitnessEntry>& list) { list[*at] = std::move(*before); });
        }
        reportEditFailure(failure);
        co_return;
    }
    bumpAndRefreshOverviewIfToday(date);
}

void BodyStore::deleteFitness(std::int64_t id, QString date)
{
    std::vector<FitnessEntry> before = m_fitness;
    std::vector<FitnessEntry> list = m_fitness;
    std::erase_if(list, [id](const FitnessEntry& e) { return e.id == id; });
    assign(m_fitness, std::move(list));
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    raiseChangeVersion();
    detach(sendFitnessDelete(id, std::move(date), std::move(before), user().generation), "deleting a workout");
}

QCoro::Task<void> BodyStore::sendFitnessDelete(std::int64_t id, QString date, std::vector<FitnessEntry> before,
                                               std::uint64_t generation)
{
    QPointer<BodyStore> self(this);
    std::exception_ptr failure;
    try {
        [[maybe_unused]] auto reply = co_await api().bodyDeleteFitness(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure) {
        std::vector<FitnessEntry> list = m_fitness;
        if (restoreRemoved(list, before, id))
            assign(m_fitness, std::move(list));
        reportEditFailure(failure);
        co_return;
    }
    bumpAndRefreshOverviewIfToday(date);
}

void BodyStore::addMetric(CreateMetricRequest request)
{
    const std::int64_t id = nextPlaceholderID();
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
    upsertLatest(placeholder);
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    raiseChangeVersion();
    detach(sendMetricCreate(std::move(request), id, std::move(replaced), user().generation), "adding a metric");
}

QCoro::Task<void> BodyStore::sendMetricCreate(CreateMetricRequest request, std::int64_t placeholder,
                                              std::optional<BodyMetric> replaced, std::uint64_t generation)
{
    QPointer<BodyStore> self(this);
    const QString day = request.date;
    std::optional<BodyMetric> stored;
    std::exception_ptr failure;
    try {
        BodyMetric metric = co_await api().bodyCreateMetric(std::move(request));
        stored = std::move(metric);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure) {
        if (const auto at = indexOfID(m_metricsLatest, placeholder)) {
            edit(m_metricsLatest, [&](std::vector<BodyMetric>& list) {
                if (replaced && replaced->metric_type == list[*at].metric_type)
                    list[*at] = std::move(*replaced);
                else
                    list.erase(list.begin() + std::ptrdiff_t(*at));
            });
        }
        reportEditFailure(failure);
        co_return;
    }
    upsertLatest(*stored);
    bumpAndRefreshOverviewIfToday(day);
}

void BodyStore::updateMetric(std::int64_t id, UpdateMetricRequest request)
{
    std::optional<BodyMetric> before;
    if (const auto at = indexOfID(m_metricsLatest, id)) {
        before = m_metricsLatest[*at];
        edit(m_metricsLatest, [&](std::vector<BodyMetric>& list) {
            patchField(list[*at].value, request.value);
            patchField(list[*at].notes, request.notes);
        });
    }
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    raiseChangeVersion();
    detach(sendMetricUpdate(id, std::move(request), std::move(before), user().generation), "changing a metric");
}

QCoro::Task<void> BodyStore::sendMetricUpdate(std::int64_t id, UpdateMetricRequest request,
                                              std::optional<BodyMetric> before, std::uint64_t generation)
{
    QPointer<BodyStore> self(this);
    std::exception_ptr failure;
    try {
        [[maybe_unused]] auto reply = co_await api().bodyUpdateMetric(id, std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation) || !failure)
        co_return;
    if (before) {
        if (const auto at = indexOfID(m_metricsLatest, id))
            edit(m_metricsLatest, [&](std::vector<BodyMetric>& list) { list[*at] = std::move(*before); });
    }
    reportEditFailure(failure);
}

void BodyStore::deleteMetric(std::int64_t id)
{
    std::vector<BodyMetric> before = m_metricsLatest;
    std::vector<BodyMetric> list = m_metricsLatest;
    std::erase_if(list, [id](const BodyMetric& m) { return m.id == id; });
    assign(m_metricsLatest, std::move(list));
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    raiseChangeVersion();
    detach(sendMetricDelete(id, std::move(before), user().generation), "deleting a metric");
}

QCoro::Task<void> BodyStore::sendMetricDelete(std::int64_t id, std::vector<BodyMetric> before, std::uint64_t generation)
{
    QPointer<BodyStore> self(this);
    std::exception_ptr failure;
    try {
        [[maybe_unused]] auto reply = co_await api().bodyDeleteMetric(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation) || !failure)
        co_return;
    std::vector<BodyMetric> list = m_metricsLatest;
    if (restoreRemoved(list, before, id))
        assign(m_metricsLatest, std::move(list));
    reportEditFailure(failure);
}

void BodyStore::saveTargets(BodyTargets targets)
{
    BodyTargets before = m_targets;
    assign(m_targets, targets);
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    raiseChangeVersion();
    detach(sendTargets(std::move(targets), std::move(before), user().generation), "saving the targets");
}

QCoro::Task<void> BodyStore::sendTargets(BodyTargets wanted, BodyTargets before, std::uint64_t generation)
{
    QPointer<BodyStore> self(this);
    const SaveTargetsRequest body = SaveTargetsRequest::from(wanted);
    std::optional<BodyTargets> stored;
    std::exception_ptr failure;
    try {
        BodyTargets saved = co_await api().bodySaveTargets(body);
        stored = std::move(saved);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure) {
        // Unless a refresh or another save has replaced them meanwhile.
        if (m_targets == wanted)
            assign(m_targets, std::move(before));
        reportEditFailure(failure);
        co_return;
    }
    assign(m_targets, std::move(*stored));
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
    const std::size_t at = std::size_t(found - m_metricsLatest.begin());
    edit(m_metricsLatest, [&](std::vector<BodyMetric>& list) { list[at] = metric; });
}

void BodyStore::bumpAndRefreshOverviewIfToday(const QString& day)
{
    raiseChangeVersion();
    if (day == today())
        detach(refresh(std::nullopt), "refreshing the body overview");
}

std::optional<BodyMetric> BodyStore::latest(const QString& key) const
{
    for (const BodyMetric& m : m_metricsLatest)
        if (m.metric_type == key)
            return m;
    return std::nullopt;
}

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
