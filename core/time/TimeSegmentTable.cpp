// SPDX-License-Identifier: MIT
#include "core/time/TimeSegmentTable.h"

#include "core/records/TimeDomainModels.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeRuleSupport.h"

#include <algorithm>
#include <map>

namespace kovalt::TimePendingConfirmationRules::detail {

namespace {

// Turns a list of time entries into compact rows whose flags, minutes and ranks let later passes
// compare numbers instead of texts. Building a table works out the traits of each distinct
// activity text once, derives a row from each entry it takes, then ranks the dates and gives ids
// their slots; days and row pointers are ready only after that last step. Rows point back at the
// entries and at traits held by the table, so both must outlive them. Sorting, run building and
// category choice then work on those row pointers, and entries are copied out only at the end.
const QString kIdleApp = QStringLiteral("空闲");

std::optional<QString> firstDotPieceOf(const QString& activity)
{
    // Empty pieces are skipped, so a leading dot does not hide the name: "·Editor · notes" gives
    // "Editor".
    const QStringList pieces = activity.trimmed().split(QChar(0x00B7), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    // A piece made of spaces survives the split, so it is trimmed and tested again before it
    // counts as a name.
    const QString first = pieces.front().trimmed();
    if (first.isEmpty())
        return std::nullopt;
    return first;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Checks the shape only: "99:99" passes, and callers test the range themselves.
bool isPlainClock(const QString& text)
{
    return text.size() == 5 && text[2] == u':' && isDigit(text[0]) && isDigit(text[1]) && isDigit(text[3]) &&
           isDigit(text[4]);
}

} // namespace

// ---- activity texts and segments ----------------------------------------------------------------

ActivityTraits activityTraits(const QString& activity)
{
    ActivityTraits t;
    t.awayLabel = isAwayLabel(activity);
    t.selfCaptureName = isSelfCaptureName(activity);
    t.loginWindow = isLoginWindowName(activity);
    t.browserWithoutTitle = isBrowserWithoutTitle(activity);
    t.ambiguousMessaging = isAmbiguousMessagingText(activity);
    t.courseSignal = containsCourseTitleSignal(activity);
    t.genericOffice = isGenericOfficeActivity(activity);
    t.officeDocument = isOfficeDocument(activity);
    const QString trimmedAll = activity.trimmed();
    t.trimmedAway = trimmedAll.isEmpty() || isAwayText(trimmedAll);
    t.messagingApp = genericMessagingAppName(activity);
    t.leisureName = leisureDisplayName(activity);
    const std::optional<QString> first = firstDotPieceOf(activity);
    const QString trimmed = activity.trimmed();
    // For blank text the activity name stays empty while the short name gets a placeholder, so
    // only short names are sure to have something to show.
    t.activityName = first ? *first : trimmed;
    t.shortName = first ? *first : (trimmed.isEmpty() ? QStringLiteral("零碎记录") : trimmed);
    // The keys are normalised from the names set just above, so this must stay after them.
    t.leisureKey = normalizedLeisureName(t.leisureName);
    t.shortKey = normalizedLeisureName(t.shortName);
    t.activityKey = normalizedLeisureName(t.activityName);
    return t;
}

// Fills a cache through a const row without a lock, so the first call for a row must not overlap
// any other use of that row. A null result means the caller falls back to the traits.
const QString* Segment::dominantApp() const
{
    if (!m_dominantAppRead) {
        // Set before the note is read, so a note that yields no application is not parsed again on
        // each call.
        m_dominantAppRead = true;
        if (hasNote) { // a row without a note has no breakdown: its entry is not read again
            const std::vector<AppShare> shares = appBreakdown(entry->raw_note);
            // Only the first share is looked at: at 80 it names the segment, at 79 the names from
            // the activity text stand.
            if (!shares.empty() && shares.front().pct >= 80) {
                QString name = shares.front().app.trimmed();
                // Idle time is no application, so even a dominant idle share leaves the traits'
                // names in force.
                if (!name.isEmpty() && name != kIdleApp)
                    m_dominantApp = std::make_unique<const QString>(std::move(name));
            }
        }
    }
    return m_dominantApp.get();
}

// The reference points into this row's cache or into the traits, so it must not be kept longer
// than the row and its table.
const QString& Segment::leisureName() const
{
    const QString* app = dominantApp();
    return app ? *app : traits->leisureName;
}

const QString& Segment::shortName() const
{
    const QString* app = dominantApp();
    return app ? *app : traits->shortName;
}

const QString& Segment::activityName() const
{
    const QString* app = dominantApp();
    return app ? *app : traits->activityName;
}

// Returned by value because a dominant application's key is normalised on each call, while the key
// from the traits is already stored.
QString Segment::leisureKey() const
{
    const QString* app = dominantApp();
    return app ? normalizedLeisureName(*app) : traits->leisureKey;
}

QString Segment::shortKey() const
{
    const QString* app = dominantApp();
    return app ? normalizedLeisureName(*app) : traits->shortKey;
}

QString Segment::activityKey() const
{
    const QString* app = dominantApp();
    return app ? normalizedLeisureName(*app) : traits->activityKey;
}

SegmentTable::SegmentTable(const std::vector<TimeEntry>& entries)
{
    m_rows.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + kTextsAhead < entries.size())
            prefetchTexts(entries[i + kTextsAhead]);
        add(entries[i]);
    }
    rankDays();
}

// The number of accepted entries is unknown, so no room is reserved, and only the activity and
// source are fetched ahead, since a rejected entry may need no more.
SegmentTable::SegmentTable(const std::vector<TimeEntry>& entries, bool (*keep)(const TimeEntry&))
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + kTextsAhead < entries.size())
            prefetchActivity(entries[i + kTextsAhead]);
        if (keep(entries[i]))
            add(entries[i]);
    }
    rankDays();
}

SegmentTable::SegmentTable(const std::vector<const TimeEntry*>& entries)
{
    // Each pointer is dereferenced without a test, so the list must hold no nulls.
    m_rows.reserve(entries.size());
    for (const TimeEntry* e : entries)
        add(*e);
    rankDays();
}

SegmentTable::SegmentTable(const TimeEntry& entry)
{
    add(entry);
    rankDays();
}

// A pass over 50,000 rows walks 3 MB: a wider row would cost every pass.
static_assert(sizeof(Segment) <= 64, "a segment row fits one cache line");

namespace {

// Fills everything that depends on the entry and its traits alone. The day and the id slot depend
// on a table, so the caller sets them.
Segment segmentOf(const TimeEntry& e, const ActivityTraits* traits)
{
    Segment s;
    s.entry = &e;
    s.traits = traits;
    s.id = e.id;
    s.hasMinutes = e.duration_min.has_value();
    s.minutesValue = e.duration_min.value_or(0);
    s.hasCategory = e.category_id.has_value();
    s.categoryValue = e.category_id.value_or(0);
    s.hasNote = e.raw_note.has_value();
    s.pending = e.confirmed == 0;
    // Missing and unreadable times both become -1; "09:30" becomes 570.
    s.startValue = std::int16_t(clockMinutes(e.start_time).value_or(-1));
    // The parsed value is tested as well as the shape, so "99:99" is not plain and is later
    // ordered by its text.
    s.plainStart = s.startValue >= 0 && isPlainClock(e.start_time);
    if (e.end_time)
        s.endValue = std::int16_t(clockMinutes(*e.end_time).value_or(-1));
    s.tarnix = isTarnix(e);
    // Must come before the flags below, which hold only for rows of this source whatever their
    // text says.
    s.offscreen = s.tarnix && traits->awayLabel;
    s.selfCapture = s.tarnix && traits->selfCaptureName;
    // An offscreen row is excluded, so a row never carries both of these flags.
    s.systemForeground = s.tarnix && !s.offscreen && traits->loginWindow;
    s.genericBrowser = s.tarnix && traits->browserWithoutTitle;
    s.ambiguousMessaging = s.tarnix && traits->ambiguousMessaging;
    s.replayable = s.tarnix && s.pending && !e.date.isEmpty() && !e.start_time.isEmpty() && e.end_time &&
                   !e.end_time->isEmpty();
    return s;
}

} // namespace

void SegmentTable::add(const TimeEntry& e)
{
    // The lookup inserts a null pointer for a new text, and the block fills it through this
    // reference. Nothing else may be inserted into the hash before then, or the reference could
    // dangle.
    const ActivityTraits*& traits = m_traitsByText[e.activity];
    if (!traits) {
        // Rows keep the address of these traits, which holds because a deque does not move its
        // elements when it grows at the end.
        ActivityTraits& added = m_traits.emplace_back(activityTraits(e.activity));
        added.index = int(m_traits.size()) - 1;
        QStringView label = trimmedView(e.activity);
        if (label.isEmpty())
            label = kAway;
        const QString labelText = label.toString();
        // Texts that differ only in outer spaces have separate traits but share one label number,
        // so replay labels can be compared as integers.
        if (!m_replayLabels.contains(labelText))
            m_replayLabels.insert(labelText, int(m_replayLabels.size()));
        added.replayLabel = m_replayLabels.value(labelText);
        // Points at the member itself, so it stays right when ranking replaces the contents. Until
        // then the dates are in first-seen order.
        added.dates = &m_dates;
        traits = &added;
    }
    // Adding a row may move all the earlier ones, so the previous row is looked up only afterwards
    // and no row pointers are handed out yet.
    Segment& s = m_rows.emplace_back(segmentOf(e, traits));
    // The day in first-seen order, ranked once every row is in: read here, while the entry is at hand.
    const Segment* previous = m_rows.size() > 1 ? &m_rows[m_rows.size() - 2] : nullptr;
    if (previous && e.date == previous->entry->date) { // entries usually come day by day
        s.day = previous->day;
    } else if (const auto found = m_firstSeenDays.constFind(e.date); found != m_firstSeenDays.cend()) {
        s.day = *found;
    } else {
        s.day = int(m_dates.size());
        m_firstSeenDays.insert(e.date, s.day);
        m_dates.push_back(e.date);
    }
    // Equal ids clear the flag too: 3, 5, 5 is not increasing, and the repeated id must end up
    // sharing a slot.
    if (previous && previous->id >= s.id)
        m_idsIncreasing = false;
    s.idSlot = int(m_rows.size()) - 1; // the slot while every id comes once, in order
}

const ActivityTraits* SegmentTable::traitsOf(const QString& activity) const
{
    return m_traitsByText.value(activity, nullptr);
}

// The row may point at traits stored inside the probe, which is why a probe cannot be copied. Its
// id slot stays -1, so row marks never match it. The entry and the table must outlive it.
SegmentProbe::SegmentProbe(const SegmentTable& table, const TimeEntry& entry)
{
    const ActivityTraits* traits = table.traitsOf(entry.activity);
    if (!traits)
        traits = &m_own.emplace(activityTraits(entry.activity));
    m_row = segmentOf(entry, traits);
    m_row.day = table.dayOf(entry.date);
}

// The binary search relies on the dates being sorted by this same comparison, so it gives right
// answers only after ranking.
int SegmentTable::dayOf(const QString& date) const
{
    const auto found = std::lower_bound(m_dates.begin(), m_dates.end(), date, lessByCodePoints);
    return found != m_dates.end() && *found == date ? int(found - m_dates.begin()) : -1;
}

// Rows of one id share a slot, so that marks kept by slot answer for the id as a set of ids would.
void SegmentTable::rankDays()
{
    m_firstSeenDays = {};
    std::vector<int> order(m_dates.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return lessByCodePoints(m_dates[a], m_dates[b]); });
    // The inverse of the sorted order. With dates first seen as C, A, B, the order is 1, 2, 0 and
    // the ranks are 2, 0, 1, so rows numbered 0 for C move to rank 2.
    std::vector<int> rankOf(order.size());
    std::vector<QString> ranked(order.size());
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        rankOf[order[rank]] = int(rank);
        ranked[rank] = m_dates[order[rank]];
    }
    m_dates = std::move(ranked);
    // Entries usually come day by day and by id, each once: then the rows already hold their ranks
    // and slots, and are not walked again.
    const bool inRankOrder = std::is_sorted(order.begin(), order.end());
    // When the dates were already in order the ranks change nothing, so a walk made only for the
    // ids leaves the days as they are.
    if (!inRankOrder || !m_idsIncreasing) {
        std::unordered_map<std::int64_t, int> slotOfID;
        if (!m_idsIncreasing)
            slotOfID.reserve(m_rows.size());
        for (Segment& s : m_rows) {
            s.day = rankOf[std::size_t(s.day)];
            // The map's size is read before the insertion, so a new id gets the next free number
            // and a known id keeps its own: ids 7, 7, 4 get slots 0, 0, 1.
            if (!m_idsIncreasing)
                s.idSlot = slotOfID.try_emplace(s.id, int(slotOfID.size())).first->second;
        }
    }
    // Row addresses are taken only now, when no more rows will be added; a later addition could
    // leave these pointers dangling.
    m_all.reserve(m_rows.size());
    for (Segment& s : m_rows)
        m_all.push_back(&s);
}

std::vector<bool> SegmentTable::daysIn(const TimeDaySet& days) const
{
    std::vector<bool> in(m_dates.size());
    for (std::size_t i = 0; i < m_dates.size(); ++i)
        in[i] = days.contains(m_dates[i]);
    return in;
}

} // namespace kovalt::TimePendingConfirmationRules::detail

namespace kovalt::TimePendingConfirmationRules {

// The table keeps pointers into the list, so the list must stay alive and unchanged while the
// digest is in use.
SegmentDigest::SegmentDigest(const std::vector<TimeEntry>& entries)
    : m_table(std::make_unique<const detail::SegmentTable>(entries))
{
}

// Defined here, where the table is a complete type, as the owning pointer needs in order to delete
// it.
SegmentDigest::~SegmentDigest() = default;

std::size_t SegmentDigest::size() const
{
    return m_table->size();
}

// The index is not checked and must be below size().
SegmentKinds SegmentDigest::kinds(std::size_t index) const
{
    // The rows keep the list's order, and their flags are the rules' own tests of the source and of
    // the activity's traits.
    const detail::Segment& s = *m_table->all()[index];
    return {s.offscreen, s.selfCapture, s.systemForeground, s.genericBrowser, s.ambiguousMessaging};
}

} // namespace kovalt::TimePendingConfirmationRules

namespace kovalt::TimePendingConfirmationRules::detail {

// ---- order and runs -----------------------------------------------------------------------------

bool segmentReviewLess(const Segment* a, const Segment* b)
{
    if (a->day != b->day)
        return a->day < b->day;
    // A row without a start has the largest possible key, so it sorts after the timed rows of its
    // day.
    const std::int64_t sa = a->startKey();
    const std::int64_t sb = b->startKey();
    if (sa != sb)
        return sa < sb;
    return a->id < b->id;
}

void sortForReview(Segments& rows)
{
    // The check costs one pass and spares the sort for ordered input. The stable sort keeps rows
    // that tie on day, start and id in their given order.
    if (!std::is_sorted(rows.begin(), rows.end(), segmentReviewLess)) // entries usually come in order
        std::stable_sort(rows.begin(), rows.end(), segmentReviewLess);
}

bool segmentFollows(const Segment& a, const Segment& b, int toleranceMinutes)
{
    if (a.day != b.day || a.endValue < 0 || b.startValue < 0)
        return false;
    // With a tolerance of 5, an end at 600 is followed by a start at 603 (gap 3) but not by 606 or
    // by 599, which overlaps. A negative tolerance counts as zero, so only touching segments
    // follow.
    const std::int64_t gap = std::int64_t(b.startValue) - a.endValue;
    return gap >= 0 && gap <= std::max(toleranceMinutes, 0);
}

std::vector<TimeEntry> entriesOf(const Segments& rows)
{
    std::vector<TimeEntry> out;
    out.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + kTextsAhead < rows.size())
            prefetchCopy(*rows[i + kTextsAhead]->entry);
        out.push_back(*rows[i]->entry);
    }
    return out;
}

// Day ranks order as the date texts do, and plain "HH:mm" starts as their texts: only an odd
// start text is read.
bool rowTextLess(const Segment* a, const Segment* b)
{
    if (a->day != b->day)
        return a->day < b->day;
    // Zero-padded times order alike as numbers and as text: 570 before 600, "09:30" before
    // "10:00". One odd start in the pair is enough to make both texts be compared.
    if (a->plainStart && b->plainStart) {
        if (a->startValue != b->startValue)
            return a->startValue < b->startValue;
    } else if (const int c = compareCodePoints(a->entry->start_time, b->entry->start_time)) {
        return c < 0;
    }
    return a->id < b->id;
}

// Takes the pointers by value, so sorting does not disturb the caller's order.
std::vector<TimeEntry> entriesInTextOrder(Segments rows)
{
    if (!std::is_sorted(rows.begin(), rows.end(), rowTextLess))
        std::stable_sort(rows.begin(), rows.end(), rowTextLess);
    return entriesOf(rows);
}

// Rows without a duration add nothing, and an empty list gives 0.
double minutesOf(const Segments& rows)
{
    double sum = 0;
    for (const Segment* s : rows)
        sum += s->hasMinutes ? s->minutesValue : 0;
    return sum;
}

std::optional<std::int64_t> clockMinutes(const QString& text)
{
    // A text of this shape is decided here and never reaches parseHM: "09:30" gives 9 * 60 + 30 =
    // 570, while "24:00" gives none.
    if (isPlainClock(text)) {
        const int hour = (text[0].unicode() - u'0') * 10 + (text[1].unicode() - u'0');
        const int minute = (text[3].unicode() - u'0') * 10 + (text[4].unicode() - u'0');
        if (hour > 23 || minute > 59)
            return std::nullopt;
        return hour * 60 + minute;
    }
    return parseHM(text);
}

// ---- ids ----------------------------------------------------------------------------------------

IDSet::IDSet(const TimeEntryIDSet& ids)
{
    reserve(ids.size());
    for (const std::int64_t id : ids)
        insert(id);
}

// Returns the slot holding the id or the free slot where it would go. The table must not be empty,
// and its size must be a power of two for the mask to work as a remainder.
std::size_t IDSet::slotOf(std::int64_t id) const
{
    const std::size_t mask = m_ids.size() - 1;
    // The low bits of the product depend only on the low bits of the id, so the shift brings down
    // better mixed bits before masking.
    std::size_t slot = std::size_t((std::uint64_t(id) * 0x9E3779B97F4A7C15ull) >> 17) & mask;
    // Walks on to the next slot, wrapping at the end. It stops because at least half of the slots
    // are always free.
    while (m_used[slot] && m_ids[slot] != id)
        slot = (slot + 1) & mask;
    return slot;
}

void IDSet::rehash(std::size_t capacity)
{
    // The old arrays are moved aside first, since slotOf searches the members and must see the
    // new, empty table. The count does not change.
    std::vector<std::int64_t> ids = std::move(m_ids);
    std::vector<unsigned char> used = std::move(m_used);
    m_ids.assign(capacity, 0);
    m_used.assign(capacity, 0);
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (used[i]) {
            const std::size_t slot = slotOf(ids[i]);
            m_ids[slot] = ids[i];
            m_used[slot] = 1;
        }
}

void IDSet::reserve(std::size_t count)
{
    std::size_t capacity = std::max<std::size_t>(16, m_ids.size());
    // Doubling from 16 keeps the size a power of two: 100 ids need 200 slots and get 256. A
    // request for less than the current size changes nothing.
    while (2 * count > capacity)
        capacity *= 2;
    if (capacity > m_ids.size())
        rehash(capacity);
}

void IDSet::insert(std::int64_t id)
{
    // Tested before the search, so the first id finds a table of 16 and the ninth, needing 18,
    // grows it to 32.
    if (2 * (m_count + 1) > m_ids.size()) // at most half full
        rehash(std::max<std::size_t>(16, 2 * m_ids.size()));
    const std::size_t slot = slotOf(id);
    // An id already present finds its own slot in use, so duplicates leave the count alone.
    if (!m_used[slot]) {
        m_ids[slot] = id;
        m_used[slot] = 1;
        ++m_count;
    }
}

bool IDSet::contains(std::int64_t id) const
{
    // The count test comes first because a set that was never filled has no slots for slotOf to
    // search.
    return m_count > 0 && m_used[slotOf(id)];
}

// ---- categories and office runs -----------------------------------------------------------------

CategoryLookup::CategoryLookup(const TimeCategoryMap& categories)
    : map(categories), study(nullptr)
{
    // Comparing ids makes the choice independent of the map's order. The result points into the
    // map, which must outlive the lookup.
    for (const auto& [id, c] : map)
        if (c.name == kStudyCategory && (!study || c.id < study->id))
            study = &c;
}

RowMarks::RowMarks(const Segments& rows, const TimeEntryIDSet& ids)
{
    if (ids.empty())
        return;
    // A mark belongs to the id's slot, so marking one row marks every row of the table with that
    // id.
    for (const Segment* s : rows)
        if (ids.count(s->id))
            insert(*s);
}

// No category, an empty map and an id the map lacks all give null.
const TimeCategory* CategoryLookup::own(const Segment& s) const
{
    if (!s.hasCategory || map.empty())
        return nullptr;
    const auto found = map.find(s.categoryValue);
    return found == map.end() ? nullptr : &found->second;
}

OfficeRuns::OfficeRuns(const Segments& rows, int gapToleranceMinutes)
{
    Segments list;
    for (const Segment* s : rows)
        if (s->tarnix && s->traits->officeDocument && s->startValue >= 0) // a segment without a start is never walked
            list.push_back(s);
    // Equal starts go by id: the same walk whatever the input order.
    const auto walkLess = [](const Segment* a, const Segment* b) {
        if (a->day != b->day)
            return a->day < b->day;
        if (a->startValue != b->startValue)
            return a->startValue < b->startValue;
        return a->id < b->id;
    };
    if (!std::is_sorted(list.begin(), list.end(), walkLess))
        std::stable_sort(list.begin(), list.end(), walkLess);
    m_steps.reserve(list.size());
    m_places.reserve(list.size());
    std::int64_t previousEnd = 0;
    bool courseSeen = false;
    const QString* document = nullptr;
    for (const Segment* s : list) {
        // A run ends at a new day or a gap above the tolerance. With a tolerance of 2 and a
        // previous end at 600, a start at 602 stays in the run and 603 begins another; an
        // overlapping start gives a negative gap and stays too.
        if (m_steps.empty() || m_steps.back().row->day != s->day || s->startValue - previousEnd > gapToleranceMinutes) {
            courseSeen = false;
            document = nullptr;
        }
        if (s->traits->courseSignal) {
            // Once set, this holds for the rest of the run, so later segments without a course
            // title inherit it, while earlier steps keep what was known when they were met.
            courseSeen = true;
            // A bare office text is not taken as a document, so the one remembered before it
            // stays.
            if (!s->traits->genericOffice)
                document = &s->entry->activity;
        }
        // The step's index is the size before the push on the next line, so the two must keep this
        // order.
        m_places.push_back({s->day, s->id, m_steps.size()});
        m_steps.push_back({s, courseSeen, document});
        // A segment without an end counts as ending where it starts, so the next gap is measured
        // from there.
        previousEnd = s->endValue >= 0 ? s->endValue : s->startValue;
    }
    const auto placeLess = [](const Place& a, const Place& b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.id != b.id)
            return a.id < b.id;
        // With the step as last key, the earliest step of an id on a day comes first, which is the
        // one the search in stepOf lands on.
        return a.step < b.step;
    };
    if (!std::is_sorted(m_places.begin(), m_places.end(), placeLess))
        std::sort(m_places.begin(), m_places.end(), placeLess);
}

const OfficeRuns::Step* OfficeRuns::stepOf(const Segment& s) const
{
    // Only bare office segments take context from their run; one that names a document speaks for
    // itself.
    if (!s.tarnix || !s.traits->genericOffice || s.startValue < 0 || m_places.empty())
        return nullptr;
    // The first step of the id on that day, as the walk met it.
    const auto found = std::lower_bound(m_places.begin(), m_places.end(), s, [](const Place& p, const Segment& row) {
        return p.day != row.day ? p.day < row.day : p.id < row.id;
    });
    if (found == m_places.end() || found->day != s.day || found->id != s.id)
        return nullptr;
    const Step& step = m_steps[found->step];
    // Several rows can share an id and a day, so the start must agree too, or the segment would
    // get the context of another row.
    return step.row->startValue == s.startValue ? &step : nullptr;
}

const TimeCategory* OfficeRuns::category(const Segment& s, const CategoryLookup& lookup) const
{
    // The segment's own course title needs no run, so it is tested before the search. Without a
    // study category both paths give null.
    if (s.tarnix && s.traits->courseSignal && lookup.study)
        return lookup.study;
    const Step* step = stepOf(s);
    return step && step->courseSeen ? lookup.study : nullptr;
}

std::optional<QString> OfficeRuns::activity(const Segment& s) const
{
    const Step* step = stepOf(s);
    if (!step || !step->courseDocument)
        return std::nullopt;
    return *step->courseDocument;
}

const TimeCategory* reviewCategory(const Segment& s, const OfficeRuns& runs, const CategoryLookup& lookup)
{
    // Noise is turned away first, so neither a surrounding run nor a stored category can give it
    // one.
    if (s.selfCapture || s.systemForeground || s.genericBrowser)
        return nullptr;
    if (const TimeCategory* contextual = runs.category(s, lookup))
        return contextual;
    if (s.tarnix && s.traits->courseSignal && lookup.study)
        return lookup.study;
    // Placed after the course context, which may still decide, but before the entry's own
    // category, which is not used for such a segment.
    if (s.ambiguousMessaging)
        return nullptr;
    return lookup.own(s);
}

} // namespace kovalt::TimePendingConfirmationRules::detail
