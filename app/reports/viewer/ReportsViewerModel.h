// SPDX-License-Identifier: MIT
// The report viewer's state and loads: the period, the anchor day and the custom range form the
// report key; a load shows the stored report at once, then the fresh one, an error or a spinner.
// Each load belongs to the period and key it began with ("daily|2026-12-10") and its answer is
// applied only while the viewer still shows that period and key; the viewer's own load is called
// off when another takes its place or the viewer goes. It also steps between periods
// (ISO weeks, whatever the locale) and hands the days on show to the analysis screens. QtCore only.
#pragma once

#include "core/client/CancelToken.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <array>
#include <optional>
#include <vector>

namespace kovalt {

class AppState;
class Clock;
class ReportsStore;

struct ReportPeriod {
    static inline const QString daily = QStringLiteral("daily");
    static inline const QString weekly = QStringLiteral("weekly");
    static inline const QString monthly = QStringLiteral("monthly");
    static inline const QString custom = QStringLiteral("custom");
};

//! The report key of `period` ("daily" for any unknown one): "2026-12-11", "2026-W50" (ISO week
//! and week-based year, whatever the locale), "2026-11", or "start:end" as chosen.
QString reportKey(const QString& period, const QDate& anchor, const QDate& customStart, const QDate& customEnd);
//! The ISO week of `day` as "2026-W07": the week-based year, "-W" and the week, two digits at least.
QString isoWeekKey(const QDate& day);
//! "M/d" without leading zeros (7/9).
QString monthDay(const QDate& day);
//! A past day of the period menu: "昨天 7/8", "前天 7/7", else "7/6 周一".
QString menuDayLabel(const QDate& day, int offset);

//! One entry of the period menu: its text and the anchor it sets.
struct PeriodMenuItem {
    QString text;
    QDate anchor;
    bool operator==(const PeriodMenuItem&) const = default;
};

//! The days of the period on show and its name, as the analysis screens take them.
struct ReportDays {
    QString from;  //!< yyyy-MM-dd
    QString to;    //!< yyyy-MM-dd, included
    QString label; //!< the period menu's text; empty for a custom range
    bool operator==(const ReportDays&) const = default;
};

//! Where `period` opens on `today`: Monday of the previous week, the first of the previous month,
//! else yesterday.
QDate defaultReportAnchor(const QString& period, const QDate& today);

class ReportsViewerModel : public QObject {
    Q_OBJECT
public:
    //! What the content area shows.
    enum class Content { Report, Error, ColdLoading, Idle };
    //! The custom range chips: the last 7, 30 or 90 days, today included.
    static constexpr std::array<int, 3> presets{7, 30, 90};

    //! Set up as at construction on `clock`'s day in `zone`; nothing loads before appear().
    //! `app` takes the analysis jumps; without it the detail buttons have nowhere to go.
    ReportsViewerModel(ReportsStore& store, QString initialPeriod, const Clock& clock, QTimeZone zone,
                       AppState* app = nullptr, QObject* parent = nullptr);
    ~ReportsViewerModel() override;

    const QString& initialPeriod() const { return m_initialPeriod; }
    const QString& period() const { return m_period; }
    const QDate& anchor() const { return m_anchor; }
    const QDate& customStart() const { return m_customStart; }
    const QDate& customEnd() const { return m_customEnd; }
    //! The chip shown as selected: 7, 30 or 90, or none.
    std::optional<int> customPreset() const { return m_customPreset; }
    const std::optional<QString>& html() const { return m_html; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    bool coldLoading() const { return m_coldLoading; }
    Content content() const;
    //! The small spinner of the header: the store loads while a report is shown.
    bool refreshing() const;

    //! The key of the current period, anchor and range.
    QString computeKey() const;
    //! period + "|" + key: the load of the viewer, and what an answer must still match.
    QString identity() const;
    //! Today in the viewer's zone.
    QDate today() const;
    QDate defaultAnchor(const QString& period) const { return defaultReportAnchor(period, today()); }

    // ---- navigation between periods ---------------------------------------------------------
    //! The period menu's text: "今天 · 7/9" or "7/8", "2026-W28", "2026-07", empty for custom.
    QString currentLabel() const;
    //! The previous chip's text: the day before, "上周" or "上月".
    QString prevLabel() const;
    //! The next chip's text: the day after, "下周" or "下月".
    QString nextLabel() const;
    //! "本周 2026-W28".
    QString thisWeekLabel() const;
    //! The current period, then the recent ones newest first: 14 days, 8 weeks or 6 months; none
    //! for a custom range. The view draws a divider after the first.
    std::vector<PeriodMenuItem> periodMenuItems() const;
    //! Whether the next chip is offered: a day while its start plus 86 400 s has begun by the start
    //! of today (so not after a 23-hour yesterday), a week or month while the anchor one step on has
    //! begun by now. The menu and the jump do not ask.
    bool canShiftForward() const;
    //! Moves the anchor `delta` days, weeks or months; a custom range stays.
    void shiftAnchor(int delta);
    //! The jump popover's title: "跳到任意周", "跳到任意月" or "跳到任意日期".
    QString jumpTitle() const;
    //! A date picked in the jump popover: its week's Monday, its month's first or the day itself.
    void jumpTo(const QDate& day);

    //! The days of the period on show with `currentLabel`.
    ReportDays reportRange() const;
    //! Where the analysis screens come back to: "viewer-weekly", "viewer-monthly" or "viewer".
    QString returnSub() const;
    //! Whether the detail buttons have an application state to write to.
    bool canOpenAnalysis() const { return m_app != nullptr; }
    //! A detail button: hands the range to `organRaw`'s analysis ("finance" or "time") with the way
    //! back, then asks for that screen.
    void openAnalysis(const QString& organRaw);

    //! The viewer came on screen: back to its initial period at its default anchor, and loads.
    void appear();
    //! Another period: its default anchor ("custom" keeps the anchor); loads when the key changed.
    void setPeriod(const QString& period);
    //! Another day inside the period; loads when the key changed.
    void setAnchor(const QDate& anchor);
    //! A chip: the last `days` days up to today; the chip stays selected.
    void choosePreset(int days);
    //! A picker edit: the day, and no chip is selected any more.
    void setCustomStart(const QDate& day);
    void setCustomEnd(const QDate& day);
    //! "强制重新生成": asks for a new report of the current key, keeping the one shown meanwhile.
    void regenerate();
    //! "重试": loads the current key again.
    void retry();

signals:
    void changed();

private:
    //! Starts the viewer's own load when its identity changed since the last one began.
    void followIdentity();
    QCoro::Task<void> loadReport(bool force, CancelToken cancel = {});

    ReportsStore& m_store;
    AppState* m_app;
    const Clock& m_clock;
    QTimeZone m_zone;
    QString m_initialPeriod;
    QString m_period = ReportPeriod::daily;
    QDate m_anchor;
    QDate m_customStart;
    QDate m_customEnd;
    std::optional<int> m_customPreset = 7;
    std::optional<QString> m_html;
    std::optional<QString> m_loadError;
    bool m_coldLoading = false;
    //! The identity of the viewer's own load last begun; none before the first.
    std::optional<QString> m_loading;
    //! Calls that load off: only its answer is worth a download and a snapshot.
    CancelSource m_ownLoad;
    //! Calls a retry or a regeneration off when the viewer goes; a change of period or key lets
    //! them run on.
    CancelSource m_viewerGone;
};

} // namespace kovalt
