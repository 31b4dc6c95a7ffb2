// SPDX-License-Identifier: MIT
#include "app/body/metrics/BodyMetricsModel.h"

#include "core/Clock.h"
#include "core/store/Detach.h"

#include <QPointer>

#include <algorithm>

namespace kovalt {

namespace {
constexpr int kSparklineOffset = -6; // seven calendar days, today included
} // namespace

std::vector<MetricType> sortedRegistryTypes(const std::vector<BodyMetric>& latest)
{
    QSet<QString> held;
    for (const BodyMetric& m : latest)
        held.insert(m.metric_type);
    std::vector<MetricType> types = MetricType::registry();
    std::stable_sort(types.begin(), types.end(), [&held](const MetricType& a, const MetricType& b) {
        return held.contains(a.key) && !held.contains(b.key);
    });
    return types;
}

BodyMetricsModel::BodyMetricsModel(BodyStore& store, BodyScreenContext context, QObject* parent)
    : QObject(parent), m_store(store), m_context(std::move(context)), m_seenVersion(store.directBodyChangeVersion()),
      m_sparkUser(store.user())
{
    connect(&m_store, &StoreBase::changed, this, &BodyMetricsModel::onStoreChanged);
    // Also a refusal that came while no page of this kind was there.
    m_store.showRefusals(BodyStore::WriteOf::Metric, this, [this](const QString& message) {
        m_writeError = message;
        emit changed();
    });
}

std::vector<MetricCell> BodyMetricsModel::cells() const
{
    std::vector<MetricCell> cells;
    for (MetricType& type : sortedRegistryTypes(m_store.metricsLatest())) {
        std::optional<BodyMetric> metric = m_store.latest(type.key);
        cells.push_back(MetricCell{std::move(type), std::move(metric)});
    }
    return cells;
}

std::optional<QString> BodyMetricsModel::statusError() const
{
    return m_errorText ? m_errorText : m_writeError;
}

const std::vector<SeriesPoint>* BodyMetricsModel::sparkPoints(const QString& key) const
{
    const auto found = m_sparkCache.constFind(key);
    return found == m_sparkCache.cend() ? nullptr : &*found;
}

void BodyMetricsModel::appear()
{
    startReload();
}

void BodyMetricsModel::reload()
{
    m_writeError.reset();
    startReload();
}

void BodyMetricsModel::userActed()
{
    if (!m_writeError)
        return;
    m_writeError.reset();
    emit changed();
}

void BodyMetricsModel::startReload()
{
    detach(runReload(), "reloading the body metrics");
}

QCoro::Task<void> BodyMetricsModel::runReload()
{
    QPointer<BodyMetricsModel> self(this);
    if (m_store.metricsLatest().empty())
        m_loading = true;
    m_errorText.reset();
    // The sparklines shown stay until their new answers replace them: a failed reload (the
    // backend down) leaves the tiles as they were.
    forgetOtherUsersSparklines();
    m_sparkAsked.clear();
    ++m_reloads;
    emit changed();
    // The cells already shown ask for their week beside the refresh rather than after it.
    askSparklines();
    auto refreshing = m_store.refresh(std::nullopt);
    co_await std::move(refreshing);
    if (!self)
        co_return;
    m_loading = false;
    // With values on screen a failed refresh is not this page's to show: they stay.
    if (m_store.metricsLatest().empty() && m_store.state().errorMessage)
        m_errorText = m_store.state().errorMessage;
    // Cells that the refresh added ask for theirs now.
    askSparklines();
    emit changed();
}

void BodyMetricsModel::onStoreChanged()
{
    forgetOtherUsersSparklines();
    const std::int64_t version = m_store.directBodyChangeVersion();
    if (version != m_seenVersion) {
        m_seenVersion = version;
        startReload();
    }
    askSparklines();
    emit changed();
}

void BodyMetricsModel::forgetOtherUsersSparklines()
{
    const UserScope& user = m_store.user();
    if (user.account == m_sparkUser.account && user.generation == m_sparkUser.generation)
        return;
    m_sparkUser = user;
    m_sparkCache.clear();
    m_sparkAsked.clear();
    ++m_reloads;
}

void BodyMetricsModel::askSparklines()
{
    const Clock& clock = m_context.clock ? *m_context.clock : Clock::system();
    for (const MetricCell& cell : cells()) {
        if (!cell.metric || m_sparkAsked.contains(cell.id()))
            continue;
        const std::optional<DayRange> days = daysUpToToday(clock.now(), m_context.zone, kSparklineOffset);
        if (!days)
            return;
        m_sparkAsked.insert(cell.id());
        detach(loadSparkline(cell.type, *days, m_reloads), "loading a sparkline");
    }
}

QCoro::Task<void> BodyMetricsModel::loadSparkline(MetricType type, DayRange days, std::uint64_t reload)
{
    QPointer<BodyMetricsModel> self(this);
    auto asking = m_store.series(type, days.from, days.to);
    StoreReply<std::vector<SeriesPoint>> reply = co_await std::move(asking);
    if (!self || reload != m_reloads) // a reload since asks anew
        co_return;
    // A failure keeps the points shown, and the key is asked for again on the next change.
    if (!reply.value) {
        m_sparkAsked.remove(type.key);
        co_return;
    }
    m_sparkCache.insert(type.key, std::move(*reply.value));
    emit changed();
}

} // namespace kovalt
