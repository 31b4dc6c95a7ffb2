// SPDX-License-Identifier: MIT
// The report viewer's state and loads: the period, the anchor day and the custom range form the
// report key; a load shows the stored report at once, then the fresh one, an error or a spinner.
// Each load belongs to the period and key it began with ("daily|2026-12-10") and its answer is
// applied only while the viewer still shows that period and key. QtCore only.
#pragma once

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <array>
#include <optional>

namespace kovalt {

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
    ReportsViewerModel(ReportsStore& store, QString initialPeriod, const Clock& clock, QTimeZone zone,
                       QObject* parent = nullptr);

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
    QCoro::Task<void> loadReport(bool force);

    ReportsStore& m_store;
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
};

} // namespace kovalt
