// SPDX-License-Identifier: MIT
#include "core/stores/BodyStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/state/InOrder.h"

#include <QPointer>

namespace kovalt {

namespace {

// Shows a user's saved snapshot at once, then replaces it with what three requests sent together
// bring. Construction and a change of user both go through restoreSnapshot, so the data starts
// from that user's snapshot or, without one, from empty values and default targets. A refresh
// changes the data only when all three replies arrived, then saves them as the next snapshot.
const QString kSnapshotKey = QStringLiteral("body-store");
constexpr int kAttempts = 3;

} // namespace

BodyStore::BodyStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent)
{
    restoreSnapshot();
}

void BodyStore::restoreSnapshot()
{
    auto snapshot = loadSnapshot<Snapshot>(kSnapshotKey);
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
    // Comes after the resets: a user without a snapshot then sees empty values, not the previous
    // user's.
    restoreSnapshot();
}

QCoro::Task<void> BodyStore::refresh(std::optional<QString> date)
{
    QPointer<BodyStore> self(this);
    const std::uint64_t generation = user().generation;
    // The day is the device's, not UTC's: 23:30 UTC on 1 May is asked for as 2 May at UTC+2.
    const QString day = date.value_or(clock().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")));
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

    // The store may be destroyed during the awaits, so self is tested before any member is
    // touched.
    if (!self || !isCurrent(generation))
        co_return;
    if (join.failure()) {
        handle(join.failure(), m_state);
        co_return;
    }
    assign(m_overview, std::move(gotOverview));
    // Reading through gotLatest and gotTargets relies on the failure check above having returned.
    assign(m_metricsLatest, std::move(gotLatest->metrics));
    assign(m_targets, std::move(*gotTargets));
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
    saveSnapshot(kSnapshotKey, Snapshot{m_overview, m_metricsLatest, m_targets});
}

} // namespace kovalt
