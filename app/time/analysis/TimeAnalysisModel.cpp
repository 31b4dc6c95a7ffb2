// SPDX-License-Identifier: MIT
#include "app/time/analysis/TimeAnalysisModel.h"

#include "core/Clock.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"
#include "core/time/TimeStore.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace kovalt {

// Turns an analysis into the texts and figures of the cards and runs the loads of the page. A
// range arrives through setRange(), directly or from consumePending(), and load() asks the store
// for the analysis and the attribution, stores both and emits changed(), on which listeners read
// the state again. Ranges load only between appear() and disappear(). Loads may overlap: starting
// one cancels the one before, and a ticket tells a resumed load whether it is still the newest and
// may write to the model.
std::vector<TimeAnalysisKpi> TimeAnalysisTexts::kpis(const TimeAnalysis& a)
{
    using Tone = TimeAnalysisKpi::Tone;
    // std::round rounds halves away from zero; a whole double prints without decimals.
    const QString polaris = QString::number(std::round(a.polaris_pct), 'f', 0) + u'%';
    return {{QStringLiteral("清醒"), AnalysisFmt::hm(a.awake_min), Tone::Text},
            {QStringLiteral("睡眠"), AnalysisFmt::hm(a.sleep_min), Tone::Sleep},
            {QStringLiteral("推进"), AnalysisFmt::hm(a.push_min), Tone::Push},
            {QStringLiteral("北极星"), polaris, Tone::Polaris}};
}

std::vector<double> TimeAnalysisTexts::categoryFractions(const std::vector<TimeCatSlice>& slices)
{
    // Starting from 0 keeps this at 0 when the minutes are all zero or negative; the check below
    // then yields 0.0 and avoids dividing by zero.
    std::int64_t largest = 0;
    for (const TimeCatSlice& s : slices)
        largest = std::max(largest, s.minutes);
    std::vector<double> out;
    for (const TimeCatSlice& s : slices)
        out.push_back(largest < 1 ? 0.0 : double(s.minutes) / double(largest));
    return out;
}

// Days with an unreadable date are skipped, so the result may be shorter than `daily` or empty,
// and its indexes need not match.
std::vector<TimeAnalysisTrendPoint> TimeAnalysisTexts::trendPoints(const std::vector<DailyPolaris>& daily)
{
    std::vector<TimeAnalysisTrendPoint> out;
    for (const DailyPolaris& d : daily) {
        const std::optional<QDate> day = AnalysisDate::parseIso(d.date);
        if (!day)
            continue;
        // In double: outside figures may be anywhere in the integer range.
        const double rest = std::max(0.0, double(d.awake_min) - double(d.push_min));
        // 900 awake and 240 push minutes give a rest of 660; 200 awake and 300 push give 0, not
        // -100.
        out.push_back({*day, d.push_min, std::int64_t(rest)});
    }
    return out;
}

QString TimeAnalysisTexts::trendAxisText(double minutes)
{
    return QString::number(std::trunc(minutes / 60), 'f', 0) + u'h';
}

QString TimeAnalysisTexts::entriesTitle(std::int64_t count)
{
    return QStringLiteral("全部记录 · ") + QString::number(count) + QStringLiteral(" 条");
}

TimeAnalysisEntryTexts TimeAnalysisTexts::entryTexts(const TimeAnalysisEntry& e, bool multiDay)
{
    TimeAnalysisEntryTexts t;
    t.title = e.activity.isEmpty() ? e.category_name : e.activity;
    t.time = e.start.value_or(QStringLiteral("—")) + QStringLiteral(" – ") + e.end.value_or(QStringLiteral("进行中"));
    t.category = e.category_name;
    if (multiDay)
        t.date = shortDate(e.date);
    t.duration = AnalysisFmt::hm(e.duration_min);
    return t;
}

QString TimeAnalysisTexts::shortDate(const QString& text)
{
    const std::optional<QDate> day = AnalysisDate::parseIso(text);
    return day ? AnalysisRange::shortMD(*day) : text;
}

// ---- the page's state ------------------------------------------------------------------------------

TimeAnalysisModel::TimeAnalysisModel(AppState& app, TimeScreenContext context, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_context(context)
    , m_clock(context.clock ? context.clock : &Clock::system())
{
    // The day depends on the zone: 23:30 UTC is already the next day at UTC+8, which can also mean
    // another week.
    const QDate today = m_clock->now().toTimeZone(m_context.zone).date();
    m_range = AnalysisRange::preset(AnalysisRange::Preset::ThisWeek, today);
}

TimeAnalysisModel::~TimeAnalysisModel()
{
    m_cancel.cancel();
}

TimeStore& TimeAnalysisModel::store() const
{
    return m_app.time();
}

bool TimeAnalysisModel::showsBackBar() const
{
    return m_app.analysisReturn().has_value();
}

void TimeAnalysisModel::setRange(const AnalysisRange& range)
{
    // An equal range ends here without a signal or a load, so a range bar that reports the model's
    // own range back causes no loop.
    if (range == m_range)
        return;
    m_range = range;
    emit changed();
    // Before the page is shown the range is only stored; appear() loads it.
    if (m_shown)
        startLoad();
}

void TimeAnalysisModel::appear()
{
    // A handed-over range first, so that the first load asks for it.
    consumePending();
    // Set after consumePending(), so that on arrival the setRange() in there only stores the range
    // and the page starts one load, not two.
    m_shown = true;
    startLoad();
    if (store().categories().empty())
        detach(store().refresh(), "loading the time categories for the analysis");
    // Keeps a repeated appear() from connecting twice; disappear() resets the handle. The
    // connection below stays instead, and its unique flag prevents duplicates.
    if (!m_pendingWatch)
        m_pendingWatch = connect(&m_app, &AppState::pendingAnalysisRangeChanged, this, &TimeAnalysisModel::consumePending);
    connect(&m_app, &AppState::analysisReturnChanged, this, &TimeAnalysisModel::changed, Qt::UniqueConnection);
}

void TimeAnalysisModel::disappear()
{
    m_shown = false;
    disconnect(m_pendingWatch);
    m_pendingWatch = {};
    // The stored analysis is kept, so a page that returns shows its former cards until the new
    // load answers.
    m_cancel.cancel();
    m_app.setAnalysisReturn(std::nullopt);
}

void TimeAnalysisModel::consumePending()
{
    const std::optional<AppState::AnalysisRange> pending = m_app.pendingAnalysisRange();
    if (!pending || pending->domain != QLatin1String("time"))
        return;
    // `pending` is a copy and stays readable after this. If the clearing raises the change signal,
    // the nested call finds nothing and returns.
    m_app.setPendingAnalysisRange(std::nullopt);
    if (const std::optional<AnalysisRange> range = AnalysisRange::fromPayload(*pending))
        setRange(*range);
}

void TimeAnalysisModel::back()
{
    // Copied out, because the return target is cleared before it is passed on.
    const std::optional<AppState::NavIntent> target = m_app.analysisReturn();
    if (!target)
        return;
    m_app.setPendingAnalysisRange(std::nullopt);
    m_app.setAnalysisReturn(std::nullopt);
    m_app.setNavIntent(*target);
}

void TimeAnalysisModel::startLoad()
{
    detach(load(), "loading the time analysis");
}

QCoro::Task<void> TimeAnalysisModel::load()
{
    m_cancel.cancel();
    m_cancel = CancelSource();
    // A copy of this load's own source: a newer load replaces m_cancel while this one waits, and
    // the cancel below must not hit the newer requests.
    CancelSource mine = m_cancel;
    const LatestLoad::Ticket newest = m_loads.begin(this);
    // With an analysis already on the page a reload runs quietly, without the loading flag.
    if (!m_data)
        m_loading = true;
    m_loadError.reset();
    emit changed();

    const QString start = AnalysisDate::iso(m_range.from);
    const QString end = AnalysisDate::iso(m_range.to);
    TimeStore& timeStore = store();
    // Both leave at once; the analysis decides what the page shows.
    auto analysisTask = timeStore.askAnalysis(start, end, mine.token());
    auto attributionTask = timeStore.peekAttribution(start, end, mine.token());
    StoreReply<TimeAnalysis> analysis = co_await analysisTask;
    // A newer load (another range, a retry, a reload after an edit) owns the page now.
    if (!analysis.value) {
        // Cancelling comes before the ticket check, as it concerns only this load's own request.
        // The state below belongs to the newest load alone.
        mine.cancel(); // the attribution is of no use without its analysis
        if (!newest)
            co_return;
        m_loading = false;
        if (analysis.error)
            m_loadError = analysis.error;
        emit changed();
        co_return;
    }
    StoreReply<AttributionResponse> attribution = co_await std::move(attributionTask);
    // Checked again, since a newer load may have begun during the second wait.
    if (!newest)
        co_return;
    m_data = std::move(analysis.value);
    // Replaced even when the attribution brought no value, so an older one never stands beside a
    // newer analysis.
    m_attribution = std::move(attribution.value);
    ++m_dataVersion;
    m_loading = false;
    emit changed();
}

} // namespace kovalt
