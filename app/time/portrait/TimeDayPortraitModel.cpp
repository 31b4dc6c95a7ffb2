// SPDX-License-Identifier: MIT
#include "app/time/portrait/TimeDayPortraitModel.h"

#include "app/time/TimeFmt.h"
#include "core/Clock.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"
#include "core/time/TimeStore.h"

#include <QPointer>

#include <algorithm>

namespace kovalt {
namespace {

// Turns one day's analysis into the figures, lists and labels the cards draw, and loads that
// analysis for the day shown. The free functions keep no state; the model's getters run them on
// the last analysis at each call and give empty results before there is one. start() hooks up the
// store and begins the first load, and every load goes through loadWith(), which numbers it so
// that a late answer cannot replace a newer one. changed() carries no detail, so listeners compare
// cardsRevision() to learn whether built cards are stale.
const QString kPortraitLeisureDim = QStringLiteral("消遣");
const QString kPortraitDayStart = QStringLiteral("00:00");

//! Spaces and tabs off both ends; line breaks stay.
QStringView trimBlanksAndTabs(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

bool isPortraitOffscreen(const TimeAnalysisEntry& entry)
{
    if (entry.source != QLatin1String("tarnix"))
        return false;
    // Trimmed before both tests, so "\t离屏 " counts as offscreen, while an activity holding just a
    // line break does not count as blank.
    const QStringView activity = trimBlanksAndTabs(entry.activity);
    return activity.isEmpty() || activity == QStringLiteral("离屏");
}

} // namespace

PortraitLeisure portraitLeisure(const TimeAnalysis& analysis)
{
    PortraitLeisure out;
    const auto slice = std::find_if(analysis.by_dim.begin(), analysis.by_dim.end(),
                                    [](const DimSlice& s) { return s.name == kPortraitLeisureDim; });
    if (slice != analysis.by_dim.end())
        out.leisure = slice->minutes;
    out.rated = analysis.rest_active_min + analysis.rest_lost_min;
    // Rated minutes can exceed the slice: leisure 30 with 20 active and 25 lost gives rated 45,
    // and 30 - 45 is held at 0.
    out.unrated = std::max<std::int64_t>(out.leisure - out.rated, 0);
    return out;
}

std::vector<DimSlice> portraitDimensions(const std::vector<DimSlice>& slices)
{
    std::vector<DimSlice> out;
    // The outer loop runs over the fixed names, which sets the order; a name without a slice is
    // left out, not filled with a zero.
    for (const QString& name : kPortraitDimOrder) {
        const auto slice = std::find_if(slices.begin(), slices.end(), [&](const DimSlice& s) { return s.name == name; });
        if (slice != slices.end())
            out.push_back(*slice);
    }
    return out;
}

std::vector<TimeEntry> portraitTimeline(const TimeAnalysis& analysis, const QString& ymd)
{
    std::vector<TimeEntry> out;
    out.reserve(analysis.entries.size());
    for (const TimeAnalysisEntry& entry : analysis.entries)
        out.push_back(entry.asTimeEntry());
    // An entry dated the day before, started at 23:30, gets "00:00" and leads the list instead of
    // ending it. Text order equals clock order only for zero-padded times: "9:00" would sort after
    // "10:00".
    const auto key = [&ymd](const TimeEntry& e) { return e.date == ymd ? e.start_time : kPortraitDayStart; };
    std::stable_sort(out.begin(), out.end(), [&key](const TimeEntry& a, const TimeEntry& b) { return key(a) < key(b); });
    return out;
}

std::vector<TimeEntry> portraitOffscreen(const TimeAnalysis& analysis)
{
    std::vector<const TimeAnalysisEntry*> picked;
    for (const TimeAnalysisEntry& entry : analysis.entries)
        if (isPortraitOffscreen(entry))
            picked.push_back(&entry);
    // Sorted before the conversion, while a missing start can still be told apart: it becomes an
    // empty string, which sorts ahead of "00:00".
    std::stable_sort(picked.begin(), picked.end(), [](const TimeAnalysisEntry* a, const TimeAnalysisEntry* b) {
        return a->start.value_or(QString()) < b->start.value_or(QString());
    });
    std::vector<TimeEntry> out;
    out.reserve(picked.size());
    for (const TimeAnalysisEntry* entry : picked)
        out.push_back(entry->asTimeEntry());
    return out;
}

std::optional<QString> portraitExpandLabel(std::size_t entryCount, bool expanded)
{
    if (expanded || entryCount <= kPortraitCollapsedRows)
        return std::nullopt;
    // Counts the hidden rows: 9 entries give "展开 3 条", while 6 already fit and return above.
    return QStringLiteral("展开 %1 条").arg(entryCount - kPortraitCollapsedRows);
}

// ---- the model ----------------------------------------------------------------------------------

TimeDayPortraitModel::TimeDayPortraitModel(AppState& app, TimeScreenContext context, QObject* parent)
    : QObject(parent), m_app(app), m_context(std::move(context)),
      m_clock(m_context.clock ? m_context.clock : &Clock::system())
{
    // today() reads the clock and the zone, so it runs after the initialisers. The context's clock
    // is not owned and must outlive the model.
    m_anchor = today();
}

TimeDayPortraitModel::~TimeDayPortraitModel()
{
    // Reaches only the keyed load; one begun by load() has its own token and relies on the guard
    // in loadWith().
    m_keyed.cancel();
}

TimeStore& TimeDayPortraitModel::store() const
{
    return m_app.time();
}

QDate TimeDayPortraitModel::today() const
{
    // The zone decides the date: 23:30 UTC is already the next day at UTC+8.
    return m_clock->now().toTimeZone(m_context.zone).date();
}

QString TimeDayPortraitModel::ymd() const
{
    return TimeFmt::ymd(m_anchor);
}

QString TimeDayPortraitModel::dayText() const
{
    return TimeFmt::day(m_anchor);
}

void TimeDayPortraitModel::setAnchor(QDate day)
{
    if (!day.isValid() || day == m_anchor)
        return;
    m_anchor = day;
    emit changed();
    // Before start() a move only changes the anchor, and start() then loads whichever day it
    // finds.
    if (m_started)
        startKeyedLoad();
}

void TimeDayPortraitModel::shiftDay(int delta)
{
    setAnchor(m_anchor.addDays(delta));
}

void TimeDayPortraitModel::goToToday()
{
    setAnchor(today());
}

PortraitLeisure TimeDayPortraitModel::leisure() const
{
    return m_data ? portraitLeisure(*m_data) : PortraitLeisure{};
}

std::vector<DimSlice> TimeDayPortraitModel::dimensions() const
{
    return m_data ? portraitDimensions(m_data->by_dim) : std::vector<DimSlice>{};
}

std::vector<TimeEntry> TimeDayPortraitModel::timeline() const
{
    return m_data ? portraitTimeline(*m_data, ymd()) : std::vector<TimeEntry>{};
}

std::vector<TimeEntry> TimeDayPortraitModel::visibleTimeline() const
{
    std::vector<TimeEntry> rows = timeline();
    if (!m_expandedEntries && rows.size() > kPortraitCollapsedRows)
        rows.resize(kPortraitCollapsedRows);
    return rows;
}

std::vector<TimeEntry> TimeDayPortraitModel::offscreen() const
{
    return m_data ? portraitOffscreen(*m_data) : std::vector<TimeEntry>{};
}

std::optional<QString> TimeDayPortraitModel::expandLabel() const
{
    return portraitExpandLabel(m_data ? m_data->entries.size() : 0, m_expandedEntries);
}

PortraitRingColour TimeDayPortraitModel::ringColour(std::optional<std::int64_t> categoryID) const
{
    // Two empty optionals compare equal, so without the id check an arc with no category could
    // take the dimension of an uncategorised entry.
    if (categoryID && m_data) {
        for (const TimeAnalysisEntry& entry : m_data->entries)
            if (entry.category_id == categoryID)
                return PortraitRingColour{entry.value_dim, std::nullopt};
    }
    return PortraitRingColour{std::nullopt, store().category(categoryID)};
}

void TimeDayPortraitModel::expandEntries()
{
    if (m_expandedEntries)
        return;
    m_expandedEntries = true;
    // Raised before changed() goes out, because listeners read the revision while handling it.
    ++m_cardsRevision;
    emit changed();
}

// ---- loading ------------------------------------------------------------------------------------

void TimeDayPortraitModel::start()
{
    if (m_started)
        return;
    m_started = true;
    TimeStore& time = store();
    m_seenDirectVersion = time.directTimeChangeVersion();
    connect(&time, &TimeStore::changed, this, [this] {
        const std::int64_t version = store().directTimeChangeVersion();
        if (version == m_seenDirectVersion)
            return;
        // Noted before loading, so a store signal raised while the load begins does not start
        // another for the same version.
        m_seenDirectVersion = version;
        startLoad();
    });
    startKeyedLoad();
}

void TimeDayPortraitModel::startKeyedLoad()
{
    // The old source is cancelled before it is replaced; the new load needs a token from a fresh
    // source, not from the one just called off.
    m_keyed.cancel();
    m_keyed = CancelSource();
    detach(loadWith(m_keyed.token()), "day portrait load");
}

void TimeDayPortraitModel::startLoad()
{
    detach(load(), "day portrait reload");
}

QCoro::Task<void> TimeDayPortraitModel::load()
{
    // This token is not tied to m_keyed, so a day change does not cancel the load; its answer is
    // dropped by the day comparison instead.
    auto loading = loadWith(CancelToken());
    co_await loading;
}

QCoro::Task<void> TimeDayPortraitModel::loadWith(CancelToken cancel)
{
    // The model may be destroyed during the wait. The guard lives in the coroutine's own frame,
    // and no member may be touched after co_await until it is checked.
    QPointer<TimeDayPortraitModel> self(this);
    const QString day = ymd();
    const std::uint64_t seq = ++m_loadSeq;
    // A count, not a flag, because loads can overlap: isLoading() holds until the last one has
    // answered.
    ++m_inFlight;
    m_loadError.reset();
    emit changed();
    auto asking = store().askAnalysis(day, day, cancel);
    StoreReply<TimeAnalysis> reply = co_await asking;
    if (!self)
        co_return;
    --m_inFlight;
    // An answer for a day no longer shown says nothing about the day shown now.
    if (day == ymd()) {
        // If loads 3 and 4 ask for the same day and 4 succeeds first, m_dataSeq is 4 and the later
        // value of 3 is dropped.
        if (reply.value && seq > m_dataSeq) {
            m_data = std::move(reply.value);
            m_dataSeq = seq;
            ++m_cardsRevision;
            // If 4 failed and 3 then succeeds, the data of 3 is taken but the newer error stays.
            if (seq > m_errorSeq)
                m_loadError.reset();
        } else if (reply.error && seq > m_dataSeq && seq > m_errorSeq) {
            m_loadError = reply.error;
            m_errorSeq = seq;
        }
    }
    emit changed();
}

} // namespace kovalt
