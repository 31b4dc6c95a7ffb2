// SPDX-License-Identifier: MIT
#include "app/time/day/TimeDayViewModel.h"

#include "app/time/TimeFmt.h"
#include "app/time/review/TimePendingReviewCore.h"
#include "core/Clock.h"
#include "core/appstate/AppState.h"
#include "core/chat/KovaltChatStore.h"
#include "core/store/Detach.h"
#include "core/time/TimeCache.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeStore.h"

#include <algorithm>

namespace kovalt {
namespace {

namespace rules = TimePendingConfirmationRules;

// Holds the state of the day page around one anchor day and emits changed whenever the view should
// redraw. A move to another day, a counter in the store or chat, or a request from the view leads
// to startReload(), whose coroutine shows held data first if it can and then fetches. Answers that
// arrive after the day has changed are dropped. Until start() has run, moving the anchor loads
// nothing. Deletes take the rows away first and then tell the store.
constexpr int kPrefetchDays = 7;
constexpr int kLeisureGroupMinimum = 2;

} // namespace

// The clock and chat are read from m_context, not from the moved-from parameter, so m_context must
// be declared before them. Without a clock in the context the system clock serves.
TimeDayViewModel::TimeDayViewModel(AppState& app, TimeScreenContext context, QObject* parent)
    : QObject(parent), m_app(app), m_context(std::move(context)),
      m_clock(m_context.clock ? m_context.clock : &Clock::system()), m_chat(m_context.chat)
{
    m_anchor = today();
}

TimeStore& TimeDayViewModel::store() const
{
    return m_app.time();
}

// The day depends on the context's zone: 17:00 UTC on 1 March is already 2 March in a zone at
// UTC+8.
QDate TimeDayViewModel::today() const
{
    return m_clock->now().toTimeZone(m_context.zone).date();
}

QString TimeDayViewModel::ymd() const
{
    return TimeFmt::ymd(m_anchor);
}

QString TimeDayViewModel::prevYmd() const
{
    // QDate gives an invalid date when a step leaves its range; the anchor itself then stands in.
    const QDate before = m_anchor.addDays(-1);
    return TimeFmt::ymd(before.isValid() ? before : m_anchor);
}

// The moves by step, by calendar and to today all pass through here. An invalid day or the present
// anchor changes nothing, so it costs neither a signal nor a reload.
void TimeDayViewModel::setAnchor(QDate day)
{
    if (!day.isValid() || day == m_anchor)
        return;
    m_anchor = day;
    // The selection belongs to the day it was made on: no row out of sight is deleted.
    m_selecting = false;
    m_selectedIds.clear();
    emit changed();
    // Before start() only the anchor moves; start() then loads whichever day is set.
    if (m_started)
        startReload(false);
}

void TimeDayViewModel::shiftDay(int delta)
{
    setAnchor(m_anchor.addDays(delta));
}

void TimeDayViewModel::goToToday()
{
    setAnchor(today());
}

bool TimeDayViewModel::pickDate(QDate day)
{
    const QDate before = m_anchor;
    setAnchor(day);
    // Comparing before and after covers both refusals of setAnchor(), an invalid day and the same
    // day, without repeating its test.
    return m_anchor != before;
}

std::optional<QString> TimeDayViewModel::statusError() const
{
    // The page's own error comes first, even during a load. While loading without one, the result
    // is empty, so an old store message does not show beside the loading state.
    if (m_errorText || m_loading)
        return m_errorText;
    return store().state().errorMessage;
}

double TimeDayViewModel::totalMinutes() const
{
    return m_summary ? m_summary->total_min : 0;
}

std::vector<TimeCategoryMinutes> TimeDayViewModel::breakdownItems() const
{
    // Both tests are needed before front(): there may be no summary yet, or one without days.
    if (!m_summary || m_summary->days.empty())
        return {};
    return m_summary->days.front().by_category;
}

TimeCategoryMap TimeDayViewModel::categoryMap() const
{
    return categoryMapOf(store().categories());
}

TimeDayCategoryLook TimeDayViewModel::resolve(std::optional<std::int64_t> categoryID) const
{
    return timeDayCategoryLook(store().categories(), categoryID);
}

// ---- pending preview ----------------------------------------------------------------------------

std::optional<TimeOffscreenLeisureContext> TimeDayViewModel::currentOffscreenLeisureContext() const
{
    return TimeReviewAgentReading::of(m_agentHealth, m_clock->now()).away;
}

TimeEntryIDSet TimeDayViewModel::safeOffscreenLeisureMistakeIDs() const
{
    // The capture reading is judged against the present moment, so it can say nothing about the
    // entries of another day.
    if (!isToday())
        return {};
    const std::optional<TimeOffscreenLeisureContext> away = currentOffscreenLeisureContext();
    if (!away)
        return {};
    const std::vector<TimeLeisureReviewGroup> groups =
        rules::leisureReviewGroups(m_pendingDayEntries, categoryMap(), kLeisureGroupMinimum);
    TimeEntryIDSet ids;
    for (const TimeEntry& entry : likelyLeisureMistakes(groups, away))
        ids.insert(entry.id);
    return ids;
}

std::optional<QString> TimeDayViewModel::pendingDayRecommendedActionTitle() const
{
    const TimeEntryIDSet duplicates = rules::duplicateSensorReplayIDs(m_pendingDayEntries);
    // Duplicates are taken out before the confirmable entries are counted, so no entry counts as
    // both. With 10 pending entries of which 3 are duplicates, the confirm rule sees 7.
    const std::size_t confirmable =
        rules::batchConfirmableSuggested(withoutIDs(m_pendingDayEntries, duplicates), categoryMap(), TimeDaySet{ymd()})
            .size();
    const auto duplicateCount = std::count_if(m_pendingDayEntries.begin(), m_pendingDayEntries.end(),
                                              [&](const TimeEntry& e) { return duplicates.contains(e.id); });
    return recommendedActionTitle(confirmable, std::size_t(duplicateCount), safeOffscreenLeisureMistakeIDs().size());
}

// The analysis range and return target are cleared before the intent is set, so whatever reacts to
// the intent finds neither left over.
void TimeDayViewModel::openConfirmQueue()
{
    m_app.setPendingAnalysisRange(std::nullopt);
    m_app.setAnalysisReturn(std::nullopt);
    m_app.setNavIntent(AppState::NavIntent{QStringLiteral("time"), QStringLiteral("confirm")});
}

// ---- timeline -----------------------------------------------------------------------------------

void TimeDayViewModel::toggleTimeline()
{
    m_timelineExpanded = !m_timelineExpanded;
    emit changed();
}

void TimeDayViewModel::beginSelecting()
{
    m_selecting = true;
    m_selectedIds.clear();
    emit changed();
}

void TimeDayViewModel::endSelecting()
{
    m_selecting = false;
    m_selectedIds.clear();
    emit changed();
}

void TimeDayViewModel::toggleSelection(std::int64_t id)
{
    // erase() returns how many ids it removed: 1 means the id was selected and is now off, 0 means
    // it was not and gets inserted.
    if (!m_selectedIds.erase(id))
        m_selectedIds.insert(id);
    emit changed();
}

QString TimeDayViewModel::batchDeleteLabel() const
{
    if (m_selectedIds.empty())
        return QStringLiteral("删除");
    return QStringLiteral("删除 ") + QString::number(m_selectedIds.size());
}

// The row disappears before the store is asked, while m_summary keeps its total until the next
// apply(). The entry must not refer into m_dayEntries, as it is still read after the erase; the
// view passes its own copy.
void TimeDayViewModel::deleteOne(const TimeEntry& entry)
{
    std::erase_if(m_dayEntries, [&](const TimeEntry& e) { return e.id == entry.id; });
    emit changed();
    store().deleteEntry(entry.id, entry.date);
}

void TimeDayViewModel::deleteSelected()
{
    // The ids are copied because the selection is cleared before the store call that needs them.
    const std::vector<std::int64_t> ids(m_selectedIds.begin(), m_selectedIds.end());
    if (ids.empty())
        return;
    std::vector<QString> dates;
    std::size_t found = 0;
    for (const TimeEntry& entry : sortedEntries()) {
        if (!m_selectedIds.contains(entry.id))
            continue;
        // Counted to detect selected ids without a row: 3 ids with 2 rows found leaves the days
        // incomplete, and the list is emptied below.
        ++found;
        if (std::find(dates.begin(), dates.end(), entry.date) == dates.end())
            dates.push_back(entry.date);
    }
    // A selected id whose row is gone has no known day: then the whole day cache goes, once.
    if (found < ids.size())
        dates.clear();
    m_selecting = false;
    m_selectedIds.clear();
    std::erase_if(m_dayEntries, [&](const TimeEntry& e) { return std::find(ids.begin(), ids.end(), e.id) != ids.end(); });
    emit changed();
    store().deleteEntries(ids, dates);
}

// ---- loading ------------------------------------------------------------------------------------

void TimeDayViewModel::start()
{
    // A second run would connect the signals twice and so double the reloads.
    if (m_started)
        return;
    m_started = true;
    watchCounters();
    startReload(false);
}

// The present counter values are stored before connecting, so only changes from now on cause a
// reload.
void TimeDayViewModel::watchCounters()
{
    TimeStore& time = store();
    m_seenDirectVersion = time.directTimeChangeVersion();
    connect(&time, &TimeStore::changed, this, [this] {
        const std::int64_t version = store().directTimeChangeVersion();
        if (version != m_seenDirectVersion) {
            // Updated before the reload starts, because the reload may make the store emit changed
            // again, which would otherwise start another one.
            m_seenDirectVersion = version;
            startReload(false);
        }
        emit changed(); // the categories and the store's error show here too
    });
    if (m_chat) {
        m_seenChatActivity = m_chat->timeActivityChanged();
        connect(m_chat, &KovaltChatStore::changed, this, [this] {
            if (!m_chat || m_chat->timeActivityChanged() == m_seenChatActivity)
                return;
            m_seenChatActivity = m_chat->timeActivityChanged();
            startReload(true);
        });
    }
}

void TimeDayViewModel::startReload(bool force)
{
    detach(reload(force), "day page reload");
}

// Entries and summary are replaced together ahead of a single signal, so the view does not draw
// new rows beside an old total.
void TimeDayViewModel::apply(const std::vector<TimeEntry>& own, const std::vector<TimeEntry>& prev,
                             std::optional<TimeSummary> summary)
{
    m_dayEntries = dayEntriesOf(own, prev);
    m_summary = std::move(summary);
    emit changed();
}

// Unless forced, tries to show the day at once from the store's entries or, failing those, from
// the cache, and refreshes it in the background. Otherwise it waits for the fetch, with the
// loading state on if the page has no rows. The day strings are fixed at the start, so a later
// move of the anchor does not alter what this run asks for.
QCoro::Task<void> TimeDayViewModel::reload(bool force)
{
    QPointer<TimeDayViewModel> self(this);
    TimeStore& time = store();
    detach(time.cache().prefetchRecent(kPrefetchDays), "warming the day cache");
    const QString day = ymd();
    const QString prevDay = prevYmd();
    detach(fetchPendingPreview(day), "day page pending preview");

    std::vector<TimeEntry> own;
    std::vector<TimeEntry> prev;
    for (const TimeEntry& entry : time.entries()) {
        if (entry.confirmed != 1)
            continue;
        if (entry.date == day)
            own.push_back(entry);
        else if (entry.date == prevDay)
            prev.push_back(entry);
    }
    // Taken before the held data is tried, so that a run ending early there also replaces an older
    // one still waiting. Only the latest run may switch the loading state off at the end.
    const LatestLoad::Ticket mine = m_reloads.begin(this);
    if (!force) {
        std::optional<TimeSummary> held;
        if (!own.empty() || !prev.empty()) {
            held = storeDaySummary(own, prev, day);
        } else {
            std::optional<std::vector<TimeEntry>> cachedOwn = time.cache().entries(day);
            std::optional<std::vector<TimeEntry>> cachedPrev = time.cache().entries(prevDay);
            held = time.cache().summary(day, day);
            // The cache counts only when both days and the summary are there. With both entry
            // lists but no summary, held is reset and the run goes on to the waiting load.
            if (cachedOwn && cachedPrev && held) {
                // Cached lists can still contain rows whose deletion is in progress; without this
                // filter they would reappear.
                own = time.withoutDeletionsUnderWay(std::move(*cachedOwn));
                prev = time.withoutDeletionsUnderWay(std::move(*cachedPrev));
            } else {
                held.reset();
            }
        }
        if (held) {
            m_errorText.reset();
            m_loading = false;
            apply(own, prev, std::move(held));
            detach(fetchAndApply(day, prevDay), "day page refresh");
            co_return;
        }
    }
    // Rows already on the page stay visible during the load, so the loading state is only for an
    // empty page.
    if (m_dayEntries.empty())
        m_loading = true;
    m_errorText.reset();
    emit changed();
    // The status row shows the store's message when the page has none: a retry tries the store's
    // load again too, whose success ends that message.
    if (time.categories().empty() || (force && time.state().errorMessage)) {
        auto refreshing = time.refresh();
        co_await refreshing;
        // The model may have been destroyed during the wait, so no member may be touched before
        // this test.
        if (!self)
            co_return;
    }
    auto fetching = fetchAndApply(day, prevDay);
    co_await fetching;
    if (!mine)
        co_return;
    m_loading = false;
    emit changed();
}

// The strings are taken by value because reload() can detach this coroutine and return, which ends
// the life of its own strings while the fetch still waits.
QCoro::Task<void> TimeDayViewModel::fetchAndApply(QString day, QString prevDay)
{
    QPointer<TimeDayViewModel> self(this);
    auto fetching = store().fetchDay(day, prevDay);
    StoreReply<TimeDayFetch> reply = co_await fetching;
    // The store has cached the answer; it shows only while the page still shows its day, and a
    // failure for a day left behind says nothing about the day shown now.
    if (!self || ymd() != day)
        co_return;
    if (reply.value) {
        apply(reply.value->own, reply.value->prev, std::move(reply.value->summary));
    } else if (reply.error) {
        // Only the message changes; the rows and summary on the page stay as they were.
        m_errorText = reply.error;
        emit changed();
    }
}

QCoro::Task<void> TimeDayViewModel::fetchPendingPreview(QString day)
{
    QPointer<TimeDayViewModel> self(this);
    auto listing = store().askUnconfirmed({}, OnAuthFailure::ShowOnly);
    // Both requests are made before either is awaited, so the waits overlap. One check after the
    // second wait is enough, as no member is used in between.
    auto reading = TimeCaptureHealth::load();
    StoreReply<std::vector<TimeEntry>> answer = co_await std::move(listing);
    std::optional<std::vector<TimeEntry>> listed = std::move(answer.value);
    std::optional<TimeCaptureHealth> health = co_await reading;
    if (!self || ymd() != day)
        co_return;
    if (listed) {
        m_pendingDayEntries = datedOn(*listed, day);
        m_agentHealth = std::move(health);
    } else {
        // A failed list says nothing of the day's segments: this day's stay, another day's go.
        std::erase_if(m_pendingDayEntries, [&day](const TimeEntry& e) { return e.date != day; });
        // The capture reading is kept only as long as pending entries remain for it to be applied
        // to.
        if (m_pendingDayEntries.empty())
            m_agentHealth.reset();
    }
    emit changed();
}

} // namespace kovalt
