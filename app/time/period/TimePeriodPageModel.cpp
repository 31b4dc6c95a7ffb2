// SPDX-License-Identifier: MIT
#include "app/time/period/TimePeriodPageModel.h"

#include "app/time/TimeFmt.h"
#include "core/Clock.h"
#include "core/appstate/AppState.h"
#include "core/chat/KovaltChatStore.h"
#include "core/client/OrvaneAPIError.h"
#include "core/store/Detach.h"
#include "core/time/TimeCache.h"
#include "core/time/TimeStore.h"

namespace kovalt {

namespace {

//! The backend did not answer (down, overloaded, out of time): the failure says nothing of the data.
bool unreachable(const std::exception_ptr& failure)
{
    // The failure is known here only by its exception_ptr, so the one way to learn its type is to
    // throw it again and sort it by catch clause. std::rethrow_exception needs a non-null pointer;
    // fetchTrend asks only once reply.error is set.
    try {
        std::rethrow_exception(failure);
    } catch (const OrvaneAPIError& e) {
        return e.isRetryable();
    } catch (...) {
        // A failure of another type counts as an answer, so fetchTrend then drops the trend
        // instead of keeping it.
        return false;
    }
}

} // namespace

// m_context is declared before m_clock and m_chat, so both initialisers read the member already
// filled, not the emptied parameter. Reordering these members in the class would break that. The
// anchor is set in the body because currentAnchor() needs the kind, the zone and the clock.
TimePeriodPageModel::TimePeriodPageModel(TimePeriodKind kind, AppState& app, TimeScreenContext context, QObject* parent)
    : QObject(parent), m_kind(kind), m_app(app), m_context(std::move(context)),
      m_clock(m_context.clock ? m_context.clock : &Clock::system()), m_chat(m_context.chat)
{
    m_anchor = currentAnchor();
}

TimePeriodPageModel::~TimePeriodPageModel()
{
    // This stops the page's own load. Forced reloads and background fetches hold no token from
    // here and may finish later; their QPointer check makes them return without touching the page.
    if (m_keyedLoad)
        m_keyedLoad->cancel();
}

TimeStore& TimePeriodPageModel::store() const
{
    return m_app.time();
}

QDate TimePeriodPageModel::today() const
{
    // The instant is moved into the page's zone before the date is cut off. At 17:00 UTC on 9
    // March 2025 a UTC+8 zone is already at 01:00 on 10 March, a Monday, so the current week is a
    // different one.
    return m_clock->now().toTimeZone(m_context.zone).date();
}

QDate TimePeriodPageModel::currentAnchor() const
{
    return m_kind == TimePeriodKind::Week ? TimeFmt::weekStart(today()) : monthStart(today());
}

QString TimePeriodPageModel::from() const
{
    return TimeFmt::ymd(m_anchor);
}

QString TimePeriodPageModel::to() const
{
    // Both ends are inclusive, hence one day less than the length: a week from 10 March ends on
    // the 16th (+6), and March from the 1st ends on the 31st (+30). If the addition leaves QDate's
    // range, the anchor stands in, so the key still comes from the anchor's date.
    const QDate last = m_kind == TimePeriodKind::Week ? m_anchor.addDays(6) : m_anchor.addDays(grid().daysInMonth - 1);
    return TimeFmt::ymd(last.isValid() ? last : m_anchor);
}

QString TimePeriodPageModel::periodLabel() const
{
    return m_kind == TimePeriodKind::Week ? TimeFmt::weekLabel(m_anchor) : TimeFmt::month(m_anchor);
}

void TimePeriodPageModel::setAnchor(QDate anchor)
{
    // An invalid date, such as a shift beyond QDate's range, leaves the page where it is. An equal
    // anchor stops here too, so going to the current period while on it starts no load.
    if (!anchor.isValid() || anchor == m_anchor)
        return;
    m_anchor = anchor;
    emit changed();
    // Before start() a move changes just the anchor; the first load then takes whatever period is
    // set.
    if (m_started)
        startKeyedLoad();
}

void TimePeriodPageModel::shift(int periods)
{
    // The product is formed in 64 bits, so a large count cannot overflow int. shift(-1) from 10
    // March gives 3 March.
    if (m_kind == TimePeriodKind::Week)
        setAnchor(m_anchor.addDays(7 * qint64(periods)));
    else
        setAnchor(monthStart(m_anchor.addMonths(periods)));
}

void TimePeriodPageModel::goToCurrent()
{
    setAnchor(currentAnchor());
}

TimePeriodTiles TimePeriodPageModel::tiles() const
{
    return m_kind == TimePeriodKind::Week ? weekTiles(m_summary) : monthTiles(m_summary, grid());
}

std::vector<TimeCategoryMinutes> TimePeriodPageModel::breakdownItems() const
{
    return m_summary ? m_summary->category_totals : std::vector<TimeCategoryMinutes>{};
}

TimeDayCategoryLook TimePeriodPageModel::resolve(std::optional<std::int64_t> categoryID) const
{
    return timeDayCategoryLook(store().categories(), categoryID);
}

// ---- loading ------------------------------------------------------------------------------------

void TimePeriodPageModel::start()
{
    if (m_started)
        return;
    m_started = true;
    // The counters are read before the first load begins, so a change that arrives during that
    // load still triggers a reload.
    watchCounters();
    startKeyedLoad();
}

void TimePeriodPageModel::watchCounters()
{
    TimeStore& time = store();
    m_seenDirectVersion = time.directTimeChangeVersion();
    connect(&time, &TimeStore::changed, this, [this] {
        // The changed signal does not say what changed, so the counter decides: a forced reload
        // starts when it moved, otherwise the views are merely told to redraw. The new value is
        // stored before startReload, because the reload runs at once up to its first suspension
        // and a signal raised in that stretch must not start another.
        const std::int64_t version = store().directTimeChangeVersion();
        if (version != m_seenDirectVersion) {
            m_seenDirectVersion = version;
            startReload(true);
        }
        emit changed(); // the categories name the share rows
    });
    if (m_chat) {
        m_seenChatActivity = m_chat->timeActivityChanged();
        connect(m_chat, &KovaltChatStore::changed, this, [this] {
            // m_chat is a QPointer and turns null once the chat store is destroyed.
            if (!m_chat || m_chat->timeActivityChanged() == m_seenChatActivity)
                return;
            m_seenChatActivity = m_chat->timeActivityChanged();
            startReload(true);
        });
    }
}

void TimePeriodPageModel::startKeyedLoad()
{
    // The load for the period left behind is cancelled before its source is replaced; the new
    // token belongs to the new load alone.
    if (m_keyedLoad)
        m_keyedLoad->cancel();
    m_keyedLoad = std::make_unique<CancelSource>();
    detach(reload(false, m_keyedLoad->token()), "time period page load");
}

void TimePeriodPageModel::startReload(bool force)
{
    detach(reload(force), "time period page reload");
}

QCoro::Task<void> TimePeriodPageModel::reload(bool force, CancelToken cancel)
{
    QPointer<TimePeriodPageModel> self(this);
    // The period is fixed here, since the anchor may move while the coroutine is suspended.
    const QString from = this->from();
    const QString to = this->to();
    const QString todayKey = TimeFmt::ymd(today());
    // Comparing the keys as text matches comparing dates as long as ymd keys are fixed in width
    // and put the year first.
    const bool holdsToday = from <= todayKey && todayKey <= to;
    // The ticket is drawn even when the cache answers below. An older reload still waiting then
    // finds itself overtaken and leaves the loading flag alone.
    const LatestLoad::Ticket mine = m_reloads.begin(this);
    TimeStore& time = store();
    if (!force) {
        if (std::optional<TimeSummary> cached = time.cache().summary(from, to)) {
            m_summary = std::move(cached);
            m_summaryKey = from + QStringLiteral("..") + to;
            m_errorText.reset();
            m_loading = false;
            emit changed();
            // Neither is the page's own load: leaving the period does not call them off.
            if (holdsToday)
                detach(fetchSummary(from, to, {}), "time period background refresh");
            detach(fetchTrend(from, to, {}), "time period trend");
            co_return;
        }
    }
    m_loading = true;
    m_errorText.reset();
    emit changed();
    // Categories are fetched before the figures, because resolve() looks them up for the share
    // rows. A load cancelled meanwhile returns with m_loading untouched; the load that replaced it
    // settles the flag.
    if (time.categories().empty()) {
        auto refreshing = time.refresh();
        co_await refreshing;
        if (!self || cancel.isCancelled())
            co_return;
    }
    // A QCoro task starts running when it is called, so both requests are under way before the
    // first co_await and the wait is that of the slower one.
    auto summaryFetch = fetchSummary(from, to, cancel);
    auto trendFetch = fetchTrend(from, to, cancel);
    co_await summaryFetch;
    co_await trendFetch;
    if (!mine)
        co_return;
    m_loading = false;
    emit changed();
}

// The keys are taken by value because a coroutine keeps its parameters in its own frame;
// references could dangle after the first suspension.
QCoro::Task<void> TimePeriodPageModel::fetchSummary(QString from, QString to, CancelToken cancel)
{
    QPointer<TimePeriodPageModel> self(this);
    auto fetching = store().fetchSummary(from, to, cancel);
    StoreReply<TimeSummary> reply = co_await fetching;
    // The store has cached an answer; it shows only while its period does, and a failure for a
    // period left behind says nothing about the one shown now.
    if (!self || !shows(from, to))
        co_return;
    const QString key = from + QStringLiteral("..") + to;
    if (reply.value) {
        m_summary = std::move(reply.value);
        m_summaryKey = key;
    } else if (reply.error) {
        m_errorText = reply.error;
        // The period keeps its own figures (the backend down says nothing of them) but never
        // shows another period's under its title.
        if (m_summaryKey != key) {
            m_summary.reset();
            m_summaryKey.clear();
        }
    } else {
        co_return;
    }
    emit changed();
}

QCoro::Task<void> TimePeriodPageModel::fetchTrend(QString from, QString to, CancelToken cancel)
{
    // A month page returns here before it sends a request, so its trend stays empty.
    if (m_kind != TimePeriodKind::Week)
        co_return;
    QPointer<TimePeriodPageModel> self(this);
    auto asking = store().fetchWeeklyTrend(from, to, cancel);
    StoreReply<WeeklyTrend> reply = co_await asking;
    if (!self || !shows(from, to))
        co_return;
    // No failure is shown. The insight cards go when the backend answers that the week has none
    // (a 404), or when they are another week's; the backend out of reach leaves the week's own.
    const QString key = from + QStringLiteral("..") + to;
    if (reply.value) {
        m_trend = std::move(reply.value);
        m_trendKey = key;
    } else if (reply.error && (!unreachable(reply.failure) || m_trendKey != key)) {
        m_trend.reset();
        m_trendKey.clear();
    } else {
        co_return;
    }
    // The version also rises when the trend is cleared. TimeWeekView compares it to decide whether
    // its cards must be rebuilt.
    ++m_trendVersion;
    emit changed();
}

} // namespace kovalt
