// SPDX-License-Identifier: MIT
// The dashboard's exchange-rate card: the last good AUD→CNY quote, seeded from the account's
// snapshot, refreshed when the card comes on screen and then 30 minutes after each refresh ends
// while it stays on screen. QtCore only.
#pragma once

#include "core/finance/FinanceStore.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

namespace kovalt {

//! The card's snapshot, widget-cache key "fx-aud-cny" of the signed-in account.
struct FXRateCardCache {
    double rate = 0;                //!< "rate", required
    double updatedAt = 0;           //!< "updatedAt", required: seconds since 2001-01-01 00:00:00 UTC
    std::optional<QString> source;  //!< "source", optional

    static auto jsonFields()
    {
        return json::fields(json::field("rate", &FXRateCardCache::rate),
                          json::field("updatedAt", &FXRateCardCache::updatedAt),
                          json::field("source", &FXRateCardCache::source));
    }
};

//! What the card shows.
struct FXRateCardState {
    std::optional<double> rate;           //!< yuan per Australian dollar of the last good quote
    std::optional<QDateTime> updatedAt;   //!< when that quote arrived, by the device clock
    std::optional<QString> source;        //!< its source tag as the server sent it
    bool loading = false;
    std::optional<QString> error;         //!< the last failed refresh; cleared by a good one

    bool operator==(const FXRateCardState&) const = default;
};

//! Seconds since 2001-01-01 00:00:00 UTC, with fraction, and back. The way back is none for a
//! value that is not finite or lies beyond the years a clock can show.
double fxSecondsSince2001(const QDateTime& moment);
std::optional<QDateTime> fxMomentOf(double secondsSince2001);

//! A yuan-per-dollar rate the card shows: 0.1 to 100 inclusive (a yuan worth 0.01 to 10 dollars,
//! as the settings allow); a value that is not finite is outside.
bool fxCardPlausibleRate(double rate);

//! The state a new card starts from: the snapshot's quote, or nothing when there is no snapshot
//! or it holds no plausible rate or usable time.
FXRateCardState fxCardSeed(const std::optional<FXRateCardCache>& cache);

//! One refresh's result applied to `state`, and the snapshot to write (none: the file stays).
struct FXRateCardApplied {
    FXRateCardState state;
    std::optional<FXRateCardCache> snapshot;
};
FXRateCardApplied fxCardApply(FXRateCardState state, const StoreReply<FXRate>& reply, const QDateTime& now);

//! printf "%.<places>f" whatever the locale.
QString fxCardFmt(double value, int places);
//! "市场价", "参考价" or "缓存" for the exact tags "market", "ecb" and "cache"; none otherwise.
std::optional<QString> fxCardSourceLabel(const std::optional<QString>& source);

class FXRateCardModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRefreshInterval = std::chrono::minutes(30);
    static inline const QString kSnapshotKey = QStringLiteral("fx-aud-cny");

    explicit FXRateCardModel(FinanceStore& store, QObject* parent = nullptr);

    const FXRateCardState& state() const { return m_state; }

    //! "¥4.568" of the rate.
    QString rateText() const;
    //! "¥1 = A$0.2189", the inverse of the rate.
    QString inverseText() const;
    std::optional<QString> sourceLabel() const { return fxCardSourceLabel(m_state.source); }
    //! "HH:mm" of the update time in the device's zone.
    std::optional<QString> timeText() const;
    //! Without a rate: "加载中…" while loading, else "汇率暂不可用".
    QString placeholderText() const;
    //! "最近一次刷新失败：<error>".
    std::optional<QString> errorToolTip() const;

    //! On screen: refresh at once and keep refreshing; off screen: no further periodic refresh.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    //! The refresh button: one refresh that does not move the periodic schedule.
    void refreshNow();
    //! The pause after each periodic refresh (tests shorten it).
    void setInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }
    //! True while the next periodic refresh is waiting.
    bool isWaiting() const { return m_timer.isActive(); }

signals:
    void changed();

private:
    QCoro::Task<void> refresh();
    QCoro::Task<void> periodicRefresh(std::uint64_t run);
    //! The state of the account the store serves now, from its snapshot.
    void seed();
    void followUser();
    void setState(FXRateCardState state);

    QPointer<FinanceStore> m_store;
    QTimer m_timer;
    FXRateCardState m_state;
    std::uint64_t m_userGeneration = 0;
    //! Each showing starts a new run; a periodic refresh of an older one re-arms nothing.
    std::uint64_t m_run = 0;
    bool m_shown = false;
};

} // namespace kovalt
