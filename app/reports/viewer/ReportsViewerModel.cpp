// SPDX-License-Identifier: MIT
#include "app/reports/viewer/ReportsViewerModel.h"

#include "app/kit/analysis/AnalysisRange.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/Clock.h"
#include "core/appstate/AppState.h"
#include "core/reports/ReportsStore.h"
#include "core/store/Detach.h"

#include <QPointer>

#include <utility>

namespace kovalt {

// Turns a period, an anchor day and a custom range into a report key and keeps the report on show
// in step with it. The setters change the state, call followIdentity() and then emit changed;
// followIdentity() starts loadReport() when period and key differ from the last load begun, and
// calls off the load before. loadReport() shows the cached report or a cold spinner, awaits the
// store and applies the answer if period and key are still the ones it began with. Retry and
// regeneration use the same coroutine under a cancel source of their own. State has to be complete
// before followIdentity() runs, because the key is computed there.
QString reportKey(const QString& period, const QDate& anchor, const QDate& customStart, const QDate& customEnd)
{
    if (period == ReportPeriod::weekly)
        return isoWeekKey(anchor);
    if (period == ReportPeriod::monthly)
        return DSDate::ym(anchor);
    if (period == ReportPeriod::custom)
        return AnalysisDate::iso(customStart) + u':' + AnalysisDate::iso(customEnd);
    return AnalysisDate::iso(anchor);
}

QString isoWeekKey(const QDate& day)
{
    // ISO 8601: Monday first, and the week-based year, so every locale addresses one report.
    int year = 0;
    // Fills `year` with the year the week belongs to, which near New Year is not day.year():
    // 2027-01-01 gives week 53 of 2026, so "2026-W53".
    const int week = day.weekNumber(&year);
    return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
}

QString monthDay(const QDate& day)
{
    return AnalysisRange::shortMD(day);
}

QString menuDayLabel(const QDate& day, int offset)
{
    if (offset == 1)
        return QStringLiteral("昨天 ") + monthDay(day);
    if (offset == 2)
        return QStringLiteral("前天 ") + monthDay(day);
    // dayOfWeek: 1 Monday … 7 Sunday.
    static constexpr std::array<char16_t, 7> names{u'一', u'二', u'三', u'四', u'五', u'六', u'日'};
    const int weekday = day.dayOfWeek();
    // An invalid date has weekday 0, which would index the array at -1; the range check leaves the
    // name empty instead.
    const QString name = weekday >= 1 && weekday <= 7 ? QString(QChar(names[std::size_t(weekday - 1)])) : QString();
    return monthDay(day) + QStringLiteral(" 周") + name;
}

QDate defaultReportAnchor(const QString& period, const QDate& today)
{
    // On Friday 2026-12-11 the week opens at 2026-11-30, the month at 2026-11-01 and the day at
    // 2026-12-10. Going to the start of the month first keeps addMonths() from having to shorten a
    // day such as the 31st.
    if (period == ReportPeriod::weekly)
        return AnalysisDate::startOfWeek(today).addDays(-7);
    if (period == ReportPeriod::monthly)
        return AnalysisDate::startOfMonth(today).addMonths(-1);
    return today.addDays(-1);
}

ReportsViewerModel::ReportsViewerModel(ReportsStore& store, QString initialPeriod, const Clock& clock, QTimeZone zone,
                                       AppState* app, QObject* parent)
    : QObject(parent), m_store(store), m_app(app), m_clock(clock), m_zone(std::move(zone)), m_initialPeriod(std::move(initialPeriod))
{
    // today() reads m_clock and m_zone, which the initialiser list has already set.
    const QDate now = today();
    m_anchor = now.addDays(-1);
    m_customStart = now.addDays(-7);
    m_customEnd = now;
    // The store's loading flag shows as the header's small spinner.
    connect(&m_store, &ReportsStore::changed, this, &ReportsViewerModel::changed);
}

ReportsViewerModel::~ReportsViewerModel()
{
    // The load called off ends at once, inside this destructor: nobody is to hear of it.
    blockSignals(true);
    // The members still live while this body runs, and the QPointer in loadReport() is not cleared
    // until the QObject base goes, so a load that ends here gets past its check and can still
    // write to them.
    m_ownLoad.cancel();
    m_viewerGone.cancel();
}

QDate ReportsViewerModel::today() const
{
    // Converted before the date is taken: 23:30 UTC is already the next day in a zone eight hours
    // ahead.
    return m_clock.now().toTimeZone(m_zone).date();
}

QString ReportsViewerModel::computeKey() const
{
    return reportKey(m_period, m_anchor, m_customStart, m_customEnd);
}

QString ReportsViewerModel::identity() const
{
    // The period is part of it because reportKey() gives an unknown period the same key as a daily
    // one.
    return m_period + u'|' + computeKey();
}

ReportsViewerModel::Content ReportsViewerModel::content() const
{
    // The order decides what wins: a report on hand hides an error, and an error hides the
    // spinner.
    if (m_html)
        return Content::Report;
    if (m_loadError)
        return Content::Error;
    return m_coldLoading ? Content::ColdLoading : Content::Idle;
}

bool ReportsViewerModel::refreshing() const
{
    // Without a report this stays false, since the content area then has the cold spinner. The
    // flag is the store's own, so it is not tied to this viewer's load.
    return m_html && m_store.state().isLoading;
}

QString ReportsViewerModel::currentLabel() const
{
    if (m_period == ReportPeriod::weekly)
        return isoWeekKey(m_anchor);
    if (m_period == ReportPeriod::monthly)
        return DSDate::ym(m_anchor);
    if (m_period == ReportPeriod::custom)
        return {};
    return m_anchor == today() ? QStringLiteral("今天 · ") + monthDay(m_anchor) : monthDay(m_anchor);
}

QString ReportsViewerModel::prevLabel() const
{
    if (m_period == ReportPeriod::weekly)
        return QStringLiteral("上周");
    if (m_period == ReportPeriod::monthly)
        return QStringLiteral("上月");
    return monthDay(m_anchor.addDays(-1));
}

QString ReportsViewerModel::nextLabel() const
{
    if (m_period == ReportPeriod::weekly)
        return QStringLiteral("下周");
    if (m_period == ReportPeriod::monthly)
        return QStringLiteral("下月");
    return monthDay(m_anchor.addDays(1));
}

QString ReportsViewerModel::thisWeekLabel() const
{
    return QStringLiteral("本周 ") + isoWeekKey(today());
}

std::vector<PeriodMenuItem> ReportsViewerModel::periodMenuItems() const
{
    const QDate now = today();
    std::vector<PeriodMenuItem> items;
    if (m_period == ReportPeriod::weekly) {
        const QDate monday = AnalysisDate::startOfWeek(now);
        items.push_back({thisWeekLabel(), monday});
        for (int offset = 1; offset <= 7; ++offset) {
            const QDate d = monday.addDays(-7 * offset);
            items.push_back({(offset == 1 ? QStringLiteral("上周 ") : QString()) + isoWeekKey(d), d});
        }
    } else if (m_period == ReportPeriod::monthly) {
        // Counting from the first gives each entry the first of its month as anchor, as jumpTo()
        // does.
        const QDate first = AnalysisDate::startOfMonth(now);
        items.push_back({QStringLiteral("本月 ") + DSDate::ym(now), first});
        for (int offset = 1; offset <= 5; ++offset) {
            const QDate d = first.addMonths(-offset);
            items.push_back({(offset == 1 ? QStringLiteral("上月 ") : QString()) + DSDate::ym(d), d});
        }
    } else if (m_period == ReportPeriod::daily) {
        items.push_back({QStringLiteral("今天 · ") + monthDay(now), now});
        for (int offset = 1; offset <= 13; ++offset) {
            const QDate d = now.addDays(-offset);
            items.push_back({menuDayLabel(d, offset), d});
        }
    }
    return items;
}

bool ReportsViewerModel::canShiftForward() const
{
    if (m_period == ReportPeriod::weekly || m_period == ReportPeriod::monthly) {
        const QDate next = m_period == ReportPeriod::weekly ? m_anchor.addDays(7) : m_anchor.addMonths(1);
        // On 2026-12-11 an anchor of 2026-11-30 can step, as the week of 2026-12-07 has begun;
        // from 2026-12-07 it cannot, as 2026-12-14 lies ahead. If the step leaves the range of
        // dates, the anchor itself is tested.
        const QDateTime begins = (next.isValid() ? next : m_anchor).startOfDay(m_zone);
        return begins.isValid() && begins <= m_clock.now();
    }
    if (m_period != ReportPeriod::daily)
        return false;
    // A fixed 86 400 s, not a calendar day: after a 23-hour day its report is not yet offered.
    const QDateTime anchorStart = m_anchor.startOfDay(m_zone);
    // Equality counts: after a 24-hour yesterday the sum is exactly the start of today, so the
    // step to today is offered. From today the sum lies a day ahead and it is not.
    return anchorStart.isValid() && anchorStart.addSecs(86400) <= today().startOfDay(m_zone);
}

void ReportsViewerModel::shiftAnchor(int delta)
{
    QDate moved;
    // Widened before multiplying, so that a large delta does not overflow an int.
    if (m_period == ReportPeriod::weekly)
        moved = m_anchor.addDays(7 * qint64(delta));
    else if (m_period == ReportPeriod::monthly)
        moved = m_anchor.addMonths(delta);
    else if (m_period == ReportPeriod::daily)
        moved = m_anchor.addDays(delta);
    // `moved` is still invalid for a custom range, and becomes so when a step leaves the range of
    // dates; both leave the anchor as it is and start no load. canShiftForward() is not asked
    // here, so that is up to the caller.
    if (moved.isValid())
        setAnchor(moved);
}

QString ReportsViewerModel::jumpTitle() const
{
    if (m_period == ReportPeriod::weekly)
        return QStringLiteral("跳到任意周");
    if (m_period == ReportPeriod::monthly)
        return QStringLiteral("跳到任意月");
    return QStringLiteral("跳到任意日期");
}

void ReportsViewerModel::jumpTo(const QDate& day)
{
    if (!day.isValid())
        return;
    // Any day of the week would give the same key, but the Monday or the first makes the anchor
    // equal to the menu's entry. For months it also keeps later steps from shortening the day, as
    // from the 31st to the 28th.
    if (m_period == ReportPeriod::weekly)
        setAnchor(AnalysisDate::startOfWeek(day));
    else if (m_period == ReportPeriod::monthly)
        setAnchor(AnalysisDate::startOfMonth(day));
    else
        setAnchor(day);
}

ReportDays ReportsViewerModel::reportRange() const
{
    QDate start = m_anchor;
    QDate end = m_anchor;
    if (m_period == ReportPeriod::weekly) {
        start = AnalysisDate::startOfWeek(m_anchor);
        end = start.addDays(6);
    } else if (m_period == ReportPeriod::monthly) {
        start = AnalysisDate::startOfMonth(m_anchor);
        // One month on and one day back finds the last day whatever the month's length: 2026-12-01
        // goes to 2027-01-01 and back to 2026-12-31.
        end = start.addMonths(1).addDays(-1);
    } else if (m_period == ReportPeriod::custom) {
        // As chosen, also when the start lies after the end.
        start = m_customStart;
        end = m_customEnd;
    }
    // An end that is no valid date falls back to the start, which makes the range a single day.
    if (!end.isValid())
        end = start;
    return {AnalysisDate::iso(start), AnalysisDate::iso(end), currentLabel()};
}

QString ReportsViewerModel::returnSub() const
{
    if (m_period == ReportPeriod::weekly)
        return QStringLiteral("viewer-weekly");
    if (m_period == ReportPeriod::monthly)
        return QStringLiteral("viewer-monthly");
    return QStringLiteral("viewer");
}

void ReportsViewerModel::openAnalysis(const QString& organRaw)
{
    // canOpenAnalysis() tests the same pointer, so a view can know beforehand that this would do
    // nothing.
    if (!m_app)
        return;
    const ReportDays range = reportRange();
    m_app->requestNav(organRaw, QStringLiteral("analysis"),
                      AppState::AnalysisRange{range.from, range.to, range.label, organRaw},
                      AppState::NavIntent{QStringLiteral("reports"), returnSub()});
}

void ReportsViewerModel::appear()
{
    // Both fields are set directly, not through setPeriod() and setAnchor(), so that one load
    // starts instead of two. The custom range and its chip keep their last values.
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
    // The anchor moves before followIdentity() runs; otherwise a load would begin for the new
    // period at the old day.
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
    // Both ends count, hence 1 - days: 7 on 2026-12-11 gives 2026-12-05 to 2026-12-11.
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

// Neither is overtaken by a change of period or key, but both end with the viewer.
void ReportsViewerModel::regenerate()
{
    detach(loadReport(true, m_viewerGone.token()), "report regeneration");
}

void ReportsViewerModel::retry()
{
    // Calls loadReport() directly, because followIdentity() would return at once: the identity is
    // still that of the load that failed.
    detach(loadReport(false, m_viewerGone.token()), "report retry");
}

void ReportsViewerModel::followIdentity()
{
    const QString now = identity();
    // Another day of the same week or month has the same key, so moving to it starts no second
    // load.
    if (m_loading == now)
        return;
    // Noted before the load begins: loadReport() runs up to its first wait inside the call and
    // emits changed, and a listener that calls back into a setter must find the new identity here.
    m_loading = now;
    // The old source moves to a local and a fresh one takes its place, so the cancel below reaches
    // the old load and not the token just handed out.
    CancelSource overtaken = std::exchange(m_ownLoad, CancelSource());
    detach(loadReport(false, m_ownLoad.token()), "report load");
    // Called off once the new load has begun, so that it ends as any overtaken load does: after
    // the new one, whose cold spinner its end clears.
    overtaken.cancel();
}

QCoro::Task<void> ReportsViewerModel::loadReport(bool force, CancelToken cancel)
{
    // The viewer can be destroyed while the load waits; this pointer then turns null, which `this`
    // would not.
    QPointer<ReportsViewerModel> self(this);
    // Period and key are copied, since the members can change during the wait and the answer has
    // to be matched with what was asked for.
    const QString period = m_period;
    const QString key = computeKey();
    const QString mine = period + u'|' + key;
    if (!force) {
        std::optional<QString> cached = m_store.cachedHTML(period, key);
        m_loadError.reset();
        if (cached) {
            m_html = std::move(cached);
        } else {
            // The report on show may belong to another key, so it goes at once. The error was
            // reset above for the same reason, and because it would hide the cold spinner.
            m_html.reset();
            m_coldLoading = true;
        }
        // Sent before the store is asked, so that the cached report or the spinner shows without
        // waiting for the answer.
        emit changed();
    }
    // A forced load leaves the report on screen until the new one is there.
    auto request = m_store.load(period, key, force, cancel);
    StoreReply<QString> answer = co_await std::move(request);
    // No member may be touched between the wait and this test.
    if (!self)
        co_return;
    m_coldLoading = false;
    // An answer for a period or key no longer shown is dropped, whoever asked for it.
    if (mine == identity()) {
        // A failure is kept only when no report is on show, so after a failed regeneration the old
        // report simply stays.
        if (answer.value) {
            m_html = std::move(answer.value);
            m_loadError.reset();
        } else if (answer.error && !m_html) {
            m_loadError = std::move(answer.error);
        }
        // Neither: the load was called off or its user changed, which shows nothing.
    }
    emit changed();
}

} // namespace kovalt
