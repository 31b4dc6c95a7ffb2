// SPDX-License-Identifier: MIT
#include "app/time/editor/TimeEntryEditorModel.h"

#include "app/time/TimeFmt.h"
#include "core/Clock.h"
#include "core/records/TrimBlanks.h"
#include "core/time/TimeStore.h"

#include <QPointer>

namespace kovalt {

// Holds the values of one time entry while it is edited and turns them into requests to the time
// store. prefill() loads them from a restored draft, the entry being edited or defaults for a new
// one; the setters then emit changed() only for a real difference. save() and confirmDelete() hand
// the work to the store and emit finished() without waiting for a result. Start and end count only
// as local wall times to the minute, while the day is kept separately in m_date, so prefill() has
// to come before save().
QString TimeEditorMode::id() const
{
    if (const TimeEntry* e = entry())
        return QStringLiteral("edit-") + QString::number(e->id);
    return QStringLiteral("create");
}

namespace timeeditor {
namespace {

// Seconds are dropped, so 23:59:40 counts as 1439.
int minuteOfDay(const QDateTime& at)
{
    const QTime t = at.toLocalTime().time();
    return t.hour() * 60 + t.minute();
}

//! `time` on `day` in the device's zone, or the first existing time after it.
QDateTime wallTimeOn(QDate day, QTime time)
{
    // Qt may answer a wall time that does not exist with a shifted one, so a result counts only if
    // it shows exactly the day and time asked for.
    const auto shows = [day](const QDateTime& at, QTime t) { return at.isValid() && at.date() == day && at.time() == t; };
    const QDateTime at(day, time, Qt::LocalTime);
    if (shows(at, time)) {
        // A repeated wall time: the earlier instant showing it is the first occurrence.
        for (const int back : {3600, 1800}) {
            // Going back by the shift shows the same wall time only if the clocks were set back in
            // between. If 01:30 occurs twice an hour apart, 3600 seconds before the second is the
            // first; 1800 covers half-hour shifts.
            const QDateTime earlier = at.addSecs(-back);
            if (shows(earlier, time))
                return earlier;
        }
        return at;
    }
    // Inside the hour the clocks skipped: the first minute after it that exists.
    for (QTime next = time.addSecs(60); next > time; next = next.addSecs(60)) {
        // If 02:00 to 03:00 is skipped, 02:30 tries 02:31, 02:32 and so on up to 03:00. QTime
        // wraps at midnight, which makes next smaller than time and ends the loop.
        const QDateTime candidate(day, next, Qt::LocalTime);
        if (shows(candidate, next))
            return candidate;
    }
    return day.addDays(1).startOfDay();
}

} // namespace

// The dates of both values are ignored. An end earlier than the start is taken to be on the next
// day: 23:30 to 00:15 is 15 - 1410 + 1440 = 45. Equal times give 0, not a full day.
std::int64_t durationMinutes(const QDateTime& start, const QDateTime& end)
{
    const int s = minuteOfDay(start);
    const int e = minuteOfDay(end);
    return s <= e ? e - s : e - s + 1440;
}

// Must stay the exact opposite of the s <= e test in durationMinutes(), so that the overnight tag
// appears just when 1440 is added.
bool crossesMidnight(const QDateTime& start, const QDateTime& end)
{
    return minuteOfDay(end) < minuteOfDay(start);
}

QString hmString(const QDateTime& at)
{
    return at.toLocalTime().time().toString(QStringLiteral("HH:mm"));
}

std::optional<QDate> readDay(const QString& ymd)
{
    const QDate day = QDate::fromString(ymd, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? std::optional(day) : std::nullopt;
}

std::optional<QDateTime> combine(const QString& ymd, const QString& hm)
{
    const std::optional<QDate> day = readDay(ymd);
    if (!day)
        return std::nullopt;
    const std::optional<std::int64_t> minutes = parseHM(hm);
    if (!minutes)
        return std::nullopt;
    return wallTimeOn(*day, QTime(int(*minutes / 60), int(*minutes % 60)));
}

} // namespace timeeditor

TimeEntryEditorModel::TimeEntryEditorModel(TimeStore& store, TimeEditorMode mode, const Clock& clock, QObject* parent)
    : QObject(parent), m_store(store), m_mode(std::move(mode)), m_clock(clock)
{
    const QDateTime at = now();
    m_date = at.date();
    m_start = at;
    m_end = at;
    // categories() reads the store's list directly, so a change in the store is passed on as a
    // change of this model.
    connect(&store, &StoreBase::changed, this, &TimeEntryEditorModel::changed);
}

QDateTime TimeEntryEditorModel::now() const
{
    return m_clock.now().toLocalTime();
}

QString TimeEntryEditorModel::title() const
{
    return isEdit() ? QStringLiteral("编辑记录") : QStringLiteral("新增记录");
}

const std::vector<TimeCategory>& TimeEntryEditorModel::categories() const
{
    return m_store.categories();
}

void TimeEntryEditorModel::prefill()
{
    if (m_restored) {
        m_activity = m_restored->activity;
        m_date = m_restored->date;
        m_start = m_restored->start;
        m_end = m_restored->end;
        m_categoryID = m_restored->categoryID;
        // Taken from the draft, not worked out from m_end: an end the user had already changed
        // would otherwise look untouched, and updateRequest() would leave it out for a running
        // entry.
        m_prefilledEndHM = m_restored->prefilledEndHM;
        emit changed();
        return;
    }
    const QDateTime at = now();
    if (const TimeEntry* t = m_mode.entry()) {
        m_activity = t->activity;
        m_date = timeeditor::readDay(t->date).value_or(at.date());
        m_start = timeeditor::combine(t->date, t->start_time).value_or(at);
        // A running entry has no end, so its start stands in and the duration reads 0.
        m_end = timeeditor::combine(t->date, t->end_time.value_or(t->start_time)).value_or(at);
        m_categoryID = t->category_id;
    } else {
        m_date = std::get<QDate>(m_mode.target);
        // A new entry covers the last hour. At 00:20 that gives 23:20 to 00:20, 60 minutes across
        // midnight, while m_date stays the day asked for.
        const QDateTime before = at.addSecs(-3600);
        m_start = before.isValid() ? before : at;
        m_end = at;
        const std::vector<TimeCategory>& list = categories();
        m_categoryID = list.empty() ? std::nullopt : std::optional(list.front().id);
    }
    m_prefilledEndHM = timeeditor::hmString(m_end);
    emit changed();
}

// The draft is kept, so each later prefill() returns to it and not to the entry. The mode is
// copied before the draft is moved.
void TimeEntryEditorModel::restore(TimeEditorDraft draft)
{
    m_mode = draft.mode;
    m_restored = std::move(draft);
    prefill();
}

TimeEditorDraft TimeEntryEditorModel::draft() const
{
    return {m_mode, m_activity, m_date, m_start, m_end, m_categoryID, m_prefilledEndHM};
}

void TimeEntryEditorModel::setActivity(const QString& activity)
{
    if (activity == m_activity)
        return;
    m_activity = activity;
    emit changed();
}

void TimeEntryEditorModel::setDate(QDate date)
{
    if (date == m_date || !date.isValid())
        return;
    m_date = date;
    emit changed();
}

void TimeEntryEditorModel::setStart(const QDateTime& start)
{
    if (start == m_start)
        return;
    m_start = start;
    emit changed();
}

void TimeEntryEditorModel::setEnd(const QDateTime& end)
{
    if (end == m_end)
        return;
    m_end = end;
    emit changed();
}

void TimeEntryEditorModel::setCategoryID(std::optional<std::int64_t> id)
{
    if (id == m_categoryID)
        return;
    m_categoryID = id;
    emit changed();
}

QString TimeEntryEditorModel::durationText() const
{
    return timeHM(double(durationMinutes()));
}

// An activity of blanks alone counts as empty, and a save in progress blocks a second one.
bool TimeEntryEditorModel::canSave() const
{
    return !trimBlanks(m_activity).isEmpty() && !m_saving;
}

TimeManualRequest TimeEntryEditorModel::manualRequest() const
{
    TimeManualRequest request;
    request.date = TimeFmt::ymd(m_date);
    request.start_time = timeeditor::hmString(m_start);
    request.end_time = timeeditor::hmString(m_end);
    request.activity = trimBlanks(m_activity);
    request.category_id = m_categoryID;
    request.source = QStringLiteral("manual");
    return request;
}

TimeEntryUpdateRequest TimeEntryEditorModel::updateRequest() const
{
    TimeEntryUpdateRequest request;
    request.date = TimeFmt::ymd(m_date);
    request.start_time = timeeditor::hmString(m_start);
    // A running entry that began at 09:00 is prefilled with an end of 09:00. Left so, the request
    // carries no end; changed to 10:15, it does. An entry that already has an end sends it each
    // time.
    const QString endHM = timeeditor::hmString(m_end);
    const TimeEntry* t = m_mode.entry();
    // Writing the prefilled end into a running entry would close it at its start.
    if (!t || t->end_time || endHM != m_prefilledEndHM)
        request.end_time = endHM;
    request.activity = trimBlanks(m_activity);
    request.category_id = m_categoryID;
    return request;
}

// An entry moved to another day touches two days, the old one first; a new entry gives an empty
// list.
std::vector<QString> TimeEntryEditorModel::affectedDates() const
{
    const TimeEntry* t = m_mode.entry();
    if (!t)
        return {};
    const QString ymd = TimeFmt::ymd(m_date);
    if (t->date == ymd)
        return {t->date};
    return {t->date, ymd};
}

void TimeEntryEditorModel::save()
{
    if (!canSave())
        return;
    m_saving = true;
    emit changed();
    // The draft goes along with the request so that a refused save can be reopened with what was
    // typed.
    UnsavedEntry ifRefused{timeeditor::kUnsavedSheet, trimBlanks(m_activity), draft()};
    if (const TimeEntry* t = m_mode.entry())
        m_store.updateEntry(t->id, updateRequest(), affectedDates(), std::move(ifRefused));
    else
        m_store.addManualEntry(manualRequest(), std::move(ifRefused));
    // A handler of finished() may delete this model, so the members below are touched only if it
    // still exists.
    const QPointer<TimeEntryEditorModel> self(this);
    emit finished();
    if (!self)
        return;
    m_saving = false;
    emit changed();
}

// Only raises the flag; the view asks the question when it sees it on changed(). A call while the
// question is pending or a save is running does nothing.
void TimeEntryEditorModel::requestDelete()
{
    if (!isEdit() || m_saving || m_confirmingDelete)
        return;
    m_confirmingDelete = true;
    emit changed();
}

void TimeEntryEditorModel::cancelDelete()
{
    if (!m_confirmingDelete)
        return;
    m_confirmingDelete = false;
    emit changed();
}

void TimeEntryEditorModel::confirmDelete()
{
    const TimeEntry* t = m_mode.entry();
    m_confirmingDelete = false;
    if (!t)
        return;
    // Uses the entry's own date, not m_date, because a day changed in the form has not been saved.
    m_store.deleteEntry(t->id, t->date);
    emit finished();
}

} // namespace kovalt
