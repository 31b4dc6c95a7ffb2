// SPDX-License-Identifier: MIT
#include "app/reports/viewer/ReportsViewerModel.h"

#include "app/kit/AnalysisRange.h"
#include "app/kit/ViewModifiers.h"
#include "core/Clock.h"
#include "core/reports/ReportsStore.h"
#include "core/store/Detach.h"

#include <QPointer>

namespace kovalt {

QString reportKey(const QString& period, const QDate& anchor, const QDate& customStart, const QDate& customEnd)
{
    if (period == ReportPeriod::weekly) {
        // ISO 8601: Monday first, and the week-based year, so every locale addresses one report.
        int year = 0;
        const int week = anchor.weekNumber(&year);
        return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
    }
    if (period == ReportPeriod::monthly)
        return DSDate::ym(anchor);
    if (period == ReportPeriod::custom)
        return AnalysisDate::iso(customStart) + u':' + AnalysisDate::iso(customEnd);
    return AnalysisDate::iso(anchor);
}

QDate defaultReportAnchor(const QString& period, const QDate& today)
{
    if (period == ReportPeriod::weekly)
        return AnalysisDate::startOfWeek(today).addDays(-7);
    if (period == ReportPeriod::monthly)
        return AnalysisDate::startOfMonth(today).addMonths(-1);
    return today.addDays(-1);
}

ReportsViewerModel::ReportsViewerModel(ReportsStore& store, QString initialPeriod, const Clock& clock, QTimeZone zone,
                                       QObject* parent)
    : QObject(parent), m_store(store), m_clock(clock), m_zone(std::move(zone)), m_initialPeriod(std::move(initialPeriod))
{
    const QDate now = today();
    m_anchor = now.addDays(-1);
    m_customStart = now.addDays(-7);
    m_customEnd = now;
    // The store's loading flag shows as the header's small spinner.
    connect(&m_store, &ReportsStore::changed, this, &ReportsViewerModel::changed);
}

QDate ReportsViewerModel::today() const
{
    return m_clock.now().toTimeZone(m_zone).date();
}

QString ReportsViewerModel::computeKey() const
{
    return reportKey(m_period, m_anchor, m_customStart, m_customEnd);
}

QString ReportsViewerModel::identity() const
{
    return m_period + u'|' + computeKey();
}

ReportsViewerModel::Content ReportsViewerModel::content() const
{
    if (m_html)
        return Content::Report;
    if (m_loadError)
        return Content::Error;
    return m_coldLoading ? Content::ColdLoading : Content::Idle;
}

bool ReportsViewerModel::refreshing() const
{
    return m_html && m_store.state().isLoading;
}

void ReportsViewerModel::appear()
{
    m_period = m_initialPeriod;
    m_anchor = defaultAnchor(m_initialPeriod);
    // Coming on screen always loads, even the key loaded before.
    m_loading.reset();
    followIdentity();
    emit changed();
}

void ReportsViewerModel::setPeriod(const QString& period)
{
    m_period = period;
    if (period != ReportPeriod::custom)
        m_anchor = defaultAnchor(period);
    followIdentity();
    emit changed();
}

void ReportsViewerModel::setAnchor(const QDate& anchor)
{
    m_anchor = anchor;
    followIdentity();
    emit changed();
}

void ReportsViewerModel::choosePreset(int days)
{
    m_customPreset = days;
    m_customEnd = today();
    m_customStart = m_customEnd.addDays(1 - days);
    followIdentity();
    emit changed();
}

void ReportsViewerModel::setCustomStart(const QDate& day)
{
    m_customStart = day;
    m_customPreset.reset();
    followIdentity();
    emit changed();
}

void ReportsViewerModel::setCustomEnd(const QDate& day)
{
    m_customEnd = day;
    m_customPreset.reset();
    followIdentity();
    emit changed();
}

void ReportsViewerModel::regenerate()
{
    detach(loadReport(true), "report regeneration");
}

void ReportsViewerModel::retry()
{
    detach(loadReport(false), "report retry");
}

void ReportsViewerModel::followIdentity()
{
    const QString now = identity();
    if (m_loading == now)
        return;
    m_loading = now;
    detach(loadReport(false), "report load");
}

QCoro::Task<void> ReportsViewerModel::loadReport(bool force)
{
    QPointer<ReportsViewerModel> self(this);
    const QString period = m_period;
    const QString key = computeKey();
    const QString mine = period + u'|' + key;
    if (!force) {
        std::optional<QString> cached = m_store.cachedHTML(period, key);
        m_loadError.reset();
        if (cached) {
            m_html = std::move(cached);
        } else {
            m_html.reset();
            m_coldLoading = true;
        }
        emit changed();
    }
    // A forced load leaves the report on screen until the new one is there.
    auto request = m_store.load(period, key, force);
    std::optional<QString> answer = co_await std::move(request);
    if (!self)
        co_return;
    m_coldLoading = false;
    // An answer for a period or key no longer shown is dropped, whoever asked for it.
    if (mine == identity()) {
        if (answer) {
            m_html = std::move(answer);
            m_loadError.reset();
        } else if (!m_html) {
            m_loadError = m_store.state().errorMessage.value_or(QStringLiteral("未知错误"));
        }
    }
    emit changed();
}

} // namespace kovalt
