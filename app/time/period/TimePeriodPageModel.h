// SPDX-License-Identifier: MIT
// The state of the week or month page: the period shown, its summary (from the time cache at once,
// then from the backend), the week's trend, the load status and what triggers a reload. Every
// request carries its period: an answer for a period no longer shown is cached but not shown, and
// its failure is dropped. Days and "today" are those of the zone given. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "app/time/day/TimeDayModels.h"
#include "app/time/period/TimePeriodModels.h"
#include "app/time/TimeViewModel.h"
#include "core/client/CancelToken.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>

namespace kovalt {

class AppState;
class Clock;
class KovaltChatStore;
class TimeStore;

enum class TimePeriodKind { Week, Month };

class TimePeriodPageModel : public QObject {
    Q_OBJECT
public:
    //! Starts on the current week or month in `context.zone`; loads nothing until start().
    TimePeriodPageModel(TimePeriodKind kind, AppState& app, TimeScreenContext context, QObject* parent = nullptr);
    ~TimePeriodPageModel() override;

    TimePeriodKind kind() const { return m_kind; }
    TimeStore& store() const;

    // ---- the period ----------------------------------------------------------------------------
    //! The week's Monday or the month's first day.
    QDate anchor() const { return m_anchor; }
    QDate today() const;
    QDate currentAnchor() const;
    bool isCurrent() const { return m_anchor == currentAnchor(); }
    //! The period's first and last day keys.
    QString from() const;
    QString to() const;
    //! "3/10 – 3/16" or "2025年3月".
    QString periodLabel() const;
    //! Moves by whole weeks or months; the new period loads.
    void shift(int periods);
    //! "本周" / "本月".
    void goToCurrent();

    // ---- what the page shows -------------------------------------------------------------------
    const std::optional<TimeSummary>& summary() const { return m_summary; }
    const std::optional<WeeklyTrend>& trend() const { return m_trend; }
    //! Raised whenever a trend answer is applied.
    std::uint64_t trendVersion() const { return m_trendVersion; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    MonthGrid grid() const { return monthGrid(m_anchor); }
    TimePeriodTiles tiles() const;
    std::vector<TimeHeatCell> heatCells() const { return monthHeatCells(grid(), m_summary, today()); }
    std::vector<TimeWeekDay> days() const { return weekDays(m_anchor, m_summary, today()); }
    std::vector<TimeCategoryMinutes> breakdownItems() const;
    double totalMinutes() const { return m_summary ? m_summary->total_min : 0; }
    TimeDayCategoryLook resolve(std::optional<std::int64_t> categoryID) const;

    // ---- loading --------------------------------------------------------------------------------
    //! The first load, and the watching of the store's and the chat's change counters.
    void start();
    //! Not forced: a cached summary shows at once (refreshed in the background when the period
    //! holds today); forced or uncached: waits for the backend. The week's trend is asked each time.
    QCoro::Task<void> reload(bool force, CancelToken cancel = {});
    //! A forced reload nobody cancels ("刷新", "重试", the shell and the change counters).
    void startReload(bool force);

signals:
    void changed();

private:
    void setAnchor(QDate anchor);
    //! The page's own load of the period shown, cancelled when the period changes.
    void startKeyedLoad();
    void watchCounters();
    QCoro::Task<void> fetchSummary(QString from, QString to, CancelToken cancel);
    QCoro::Task<void> fetchTrend(QString from, QString to, CancelToken cancel);
    bool shows(const QString& from, const QString& to) const { return from == this->from() && to == this->to(); }

    TimePeriodKind m_kind;
    AppState& m_app;
    TimeScreenContext m_context;
    const Clock* m_clock;
    QPointer<KovaltChatStore> m_chat;
    QDate m_anchor;
    std::optional<TimeSummary> m_summary;
    //! The period `m_summary` belongs to ("from..to").
    QString m_summaryKey;
    std::optional<WeeklyTrend> m_trend;
    //! The week `m_trend` belongs to ("from..to").
    QString m_trendKey;
    std::uint64_t m_trendVersion = 0;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    std::unique_ptr<CancelSource> m_keyedLoad;
    //! Only the newest reload ends the loading row.
    LatestLoad m_reloads;
    std::int64_t m_seenDirectVersion = 0;
    std::int64_t m_seenChatActivity = 0;
    bool m_started = false;
};

} // namespace kovalt
