// SPDX-License-Identifier: MIT
#include "app/finance/dashboard/FXRateCardModel.h"

#include "app/kit/text/FixedDecimals.h"
#include "core/store/Detach.h"
#include "core/store/WidgetCache.h"


#include <cmath>

namespace kovalt {

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 kFxEpoch2001Ms = 978307200000;
// About ±3000 years: beyond that a snapshot's time is nonsense, and converting it would overflow.
constexpr double kFxLargestSeconds = 1e11;

} // namespace

double fxSecondsSince2001(const QDateTime& moment)
{
    return double(moment.toMSecsSinceEpoch() - kFxEpoch2001Ms) / 1000.0;
}

std::optional<QDateTime> fxMomentOf(double secondsSince2001)
{
    if (!std::isfinite(secondsSince2001) || std::fabs(secondsSince2001) > kFxLargestSeconds)
        return std::nullopt;
    const qint64 ms = std::llround(secondsSince2001 * 1000.0) + kFxEpoch2001Ms;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

bool fxCardPlausibleRate(double rate)
{
    // The yuan per dollar of any rate the settings take for a yuan (0.01–10 dollars): outside it, a
    // rate is noise, and one near 0 shows an infinite inverse.
    return std::isfinite(rate) && rate >= 0.1 && rate <= 100;
}

FXRateCardState fxCardSeed(const std::optional<FXRateCardCache>& cache)
{
    FXRateCardState state;
    // The card writes only plausible rates; a file holding another one was not written by it.
    if (!cache || !fxCardPlausibleRate(cache->rate))
        return state;
    const std::optional<QDateTime> at = fxMomentOf(cache->updatedAt);
    if (!at)
        return state;
    state.rate = cache->rate;
    state.updatedAt = at;
    state.source = cache->source;
    return state;
}

FXRateCardApplied fxCardApply(FXRateCardState state, const StoreReply<FXRate>& reply, const QDateTime& now)
{
    std::optional<FXRateCardCache> snapshot;
    if (reply.value && fxCardPlausibleRate(reply.value->rate)) {
        state.rate = reply.value->rate;
        state.updatedAt = now;
        state.source = reply.value->source;
        state.error.reset();
        snapshot = FXRateCardCache{reply.value->rate, fxSecondsSince2001(now), reply.value->source};
    } else if (reply.value) {
        state.error = QStringLiteral("返回汇率无效");
    } else if (reply.error) {
        state.error = reply.error;
    }
    state.loading = false;
    return {std::move(state), std::move(snapshot)};
}

QString fxCardFmt(double value, int places)
{
    return fixedDecimals(value, places);
}

std::optional<QString> fxCardSourceLabel(const std::optional<QString>& source)
{
    if (source == QLatin1String("market"))
        return QStringLiteral("市场价");
    if (source == QLatin1String("ecb"))
        return QStringLiteral("参考价");
    if (source == QLatin1String("cache"))
        return QStringLiteral("缓存");
    // The backend quotes the household's own rate while one is set: said as the settings say it,
    // rather than a bare time under a rate of unknown origin.
    if (source == QLatin1String("manual"))
        return QStringLiteral("手动设定");
    return std::nullopt;
}

FXRateCardModel::FXRateCardModel(FinanceStore& store, QObject* parent) : QObject(parent), m_store(&store)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kRefreshInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { detach(periodicRefresh(m_run), "rate card refresh"); });
    connect(&store, &StoreBase::changed, this, &FXRateCardModel::followUser);
    // A rate set in the settings shows here at once, not at the next half hour.
    connect(&store, &FinanceStore::fxRateChanged, this, [this] {
        if (!m_shown)
            return;
        ++m_run;
        m_timer.stop();
        detach(periodicRefresh(m_run), "rate card refresh");
    });
    seed();
}

QString FXRateCardModel::rateText() const
{
    return m_state.rate ? QStringLiteral("¥") + fxCardFmt(*m_state.rate, 3) : QString();
}

QString FXRateCardModel::inverseText() const
{
    return m_state.rate ? QStringLiteral("¥1 = A$") + fxCardFmt(1.0 / *m_state.rate, 4) : QString();
}

std::optional<QString> FXRateCardModel::timeText() const
{
    if (!m_state.updatedAt)
        return std::nullopt;
    return m_state.updatedAt->toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString FXRateCardModel::placeholderText() const
{
    return m_state.loading ? QStringLiteral("加载中…") : QStringLiteral("汇率暂不可用");
}

std::optional<QString> FXRateCardModel::errorToolTip() const
{
    if (!m_state.error)
        return std::nullopt;
    return QStringLiteral("最近一次刷新失败：") + *m_state.error;
}

void FXRateCardModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    ++m_run;
    m_timer.stop();
    if (shown)
        detach(periodicRefresh(m_run), "rate card refresh");
}

void FXRateCardModel::refreshNow()
{
    detach(refresh(), "rate card refresh");
}

QCoro::Task<void> FXRateCardModel::periodicRefresh(std::uint64_t run)
{
    QPointer<FXRateCardModel> self(this);
    auto refreshing = refresh();
    co_await std::move(refreshing);
    // The pause counts from the end of the refresh, and only while the same showing lasts.
    if (self && m_shown && m_run == run)
        m_timer.start();
}

QCoro::Task<void> FXRateCardModel::refresh()
{
    if (!m_store)
        co_return;
    QPointer<FXRateCardModel> self(this);
    const std::uint64_t generation = m_userGeneration;
    FXRateCardState loading = m_state;
    loading.loading = true;
    setState(std::move(loading));
    auto asking = m_store->liveFxRate(QStringLiteral("AUD"), QStringLiteral("CNY"));
    const StoreReply<FXRate> reply = co_await std::move(asking);
    // A quote asked for another account (or called off) changes nothing.
    if (!self || !m_store || generation != m_userGeneration)
        co_return;
    if (!reply.value && !reply.error) {
        FXRateCardState idle = m_state;
        idle.loading = false;
        setState(std::move(idle));
        co_return;
    }
    FXRateCardApplied applied = fxCardApply(m_state, reply, m_store->clock().now());
    if (applied.snapshot)
        WidgetCache::saveSync(m_store->user().account, kSnapshotKey, *applied.snapshot);
    setState(std::move(applied.state));
}

void FXRateCardModel::seed()
{
    m_userGeneration = m_store ? m_store->user().generation : 0;
    const std::optional<FXRateCardCache> cache =
        m_store ? WidgetCache::loadSync<FXRateCardCache>(m_store->user().account, kSnapshotKey) : std::nullopt;
    setState(fxCardSeed(cache));
}

void FXRateCardModel::followUser()
{
    if (!m_store || m_store->user().generation == m_userGeneration)
        return;
    // Another account: nothing of the previous one stays on the card.
    seed();
    if (m_shown) {
        ++m_run;
        m_timer.stop();
        detach(periodicRefresh(m_run), "rate card refresh");
    }
}

void FXRateCardModel::setState(FXRateCardState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit changed();
}

} // namespace kovalt
