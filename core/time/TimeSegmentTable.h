// SPDX-License-Identifier: MIT
// The entries a confirmation rule is given, each read once: what its activity text says, its clock
// minutes and the place of its day, so that the rules' many passes compare flags and numbers
// instead of re-reading the same texts. Not used outside core/time.
#pragma once

#include "core/time/TimeReviewGroups.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kovalt::TimePendingConfirmationRules::detail {

//! What the rules ask of one activity text, the source aside; worked out once per distinct text.
struct ActivityTraits {
    bool awayLabel = false;          //!< blank-trimmed, it is empty or "离屏"
    bool selfCaptureName = false;    //!< this application or the capture agent
    bool loginWindow = false;
    bool browserWithoutTitle = false;
    bool ambiguousMessaging = false; //!< a messaging application without a conversation title
    bool courseSignal = false;       //!< a course title appears in it
    bool genericOffice = false;      //!< an office application without a document
    bool officeDocument = false;     //!< an office application, with or without a document
    bool trimmedAway = false;        //!< trimmed of every space, it is empty or "离屏"
    std::optional<QString> messagingApp;
    QString leisureName, shortName, activityName;          //!< the display names without a breakdown
    QString leisureKey, shortKey, activityKey;             //!< the same, normalised for grouping
    int index = -1; //!< its place among the texts of its table; -1 for a text read outside one
    //! The replay label (trimmed, "离屏" when empty) by its place among its table's labels: equal
    //! places, equal labels. -1 for a text read outside a table.
    int replayLabel = -1;
    //! The date texts of its table by day rank; none for a text read outside a table.
    const std::vector<QString>* dates = nullptr;
};

ActivityTraits activityTraits(const QString& activity);

// A pass over thousands of entries would otherwise wait on each entry's texts in turn: they are
// separate blocks scattered over the heap, asked for a few entries ahead of their use.
inline constexpr std::size_t kTextsAhead = 6;

inline void prefetchActivity(const TimeEntry& e)
{
    __builtin_prefetch(e.activity.constData());
    __builtin_prefetch(e.source.constData());
}

//! Every text a table row reads.
inline void prefetchTexts(const TimeEntry& e)
{
    prefetchActivity(e);
    __builtin_prefetch(e.date.constData());
    __builtin_prefetch(e.start_time.constData());
    if (e.end_time)
        __builtin_prefetch(e.end_time->constData());
}

//! The texts a copy of the entry counts a reference on.
inline void prefetchCopy(const TimeEntry& e)
{
    prefetchTexts(e);
    if (e.raw_note)
        __builtin_prefetch(e.raw_note->constData());
}

//! One entry as the rules read it.
// The fields the rules' passes read are copied out of the entry into one cache line, so that a
// pass over thousands of rows walks this compact array instead of the entries and their texts.
struct Segment {
private:
    mutable std::unique_ptr<const QString> m_dominantApp;

public:
    const TimeEntry* entry = nullptr;
    const ActivityTraits* traits = nullptr;
    std::int64_t id = 0;           //!< the entry's
    double minutesValue = 0;       //!< the entry's duration, when hasMinutes
    std::int64_t categoryValue = 0; //!< the entry's category id, when hasCategory
    int day = 0;                   //!< the date's rank in code-point order: equal ranks, equal dates
    int idSlot = -1;               //!< the same for the rows of one id in a table; -1 outside any
    std::int16_t startValue = -1;  //!< the start time's minutes (0 to 1439); -1 for none
    std::int16_t endValue = -1;    //!< the end time's minutes; -1 for none
    bool hasMinutes : 1 = false;
    bool hasCategory : 1 = false;
    bool hasNote : 1 = false;
    bool pending : 1 = false; //!< not confirmed
    bool tarnix : 1 = false;
    bool offscreen : 1 = false;
    bool selfCapture : 1 = false;
    bool systemForeground : 1 = false;
    bool genericBrowser : 1 = false;
    bool ambiguousMessaging : 1 = false;
    bool replayable : 1 = false; //!< a pending capture with a date, a start and an end: it has a replay key
    bool plainStart : 1 = false; //!< the start text is "HH:mm" itself: its minutes order it as its text would

private:
    mutable bool m_dominantAppRead : 1 = false;

public:
    std::optional<double> minutes() const { return hasMinutes ? std::optional<double>(minutesValue) : std::nullopt; }
    std::optional<std::int64_t> start() const
    {
        return startValue >= 0 ? std::optional<std::int64_t>(startValue) : std::nullopt;
    }
    std::optional<std::int64_t> end() const
    {
        return endValue >= 0 ? std::optional<std::int64_t>(endValue) : std::nullopt;
    }
    std::int64_t startKey() const { return startValue >= 0 ? startValue : std::numeric_limits<std::int64_t>::max(); }
    //! The application that held at least 80 % of the segment, from its note; read on first use.
    const QString* dominantApp() const;
    //! The entry's date, from its table's date texts, which stay in the cache, rather than the entry's.
    const QString& date() const
    {
        if (day >= 0 && traits->dates && std::size_t(day) < traits->dates->size())
            return (*traits->dates)[std::size_t(day)];
        return entry->date;
    }
    const QString& leisureName() const;
    const QString& shortName() const;
    const QString& activityName() const;
    QString leisureKey() const;
    QString shortKey() const;
    QString activityKey() const;
};

using Segments = std::vector<const Segment*>;

//! The entries of one rule call, in the order given. The entries must outlive the table.
class SegmentTable {
public:
    explicit SegmentTable(const std::vector<TimeEntry>& entries);
    //! Only the entries `keep` accepts.
    SegmentTable(const std::vector<TimeEntry>& entries, bool (*keep)(const TimeEntry&));
    //! The entries pointed at, in that order.
    explicit SegmentTable(const std::vector<const TimeEntry*>& entries);
    explicit SegmentTable(const TimeEntry& entry);
    SegmentTable(const SegmentTable&) = delete;
    SegmentTable& operator=(const SegmentTable&) = delete;

    const Segments& all() const { return m_all; }
    std::size_t size() const { return m_rows.size(); }
    const Segment& front() const { return m_rows.front(); }
    //! For each day rank: whether that day is in `days`.
    std::vector<bool> daysIn(const TimeDaySet& days) const;
    //! The traits of an activity text of the table; none for a text it does not hold.
    const ActivityTraits* traitsOf(const QString& activity) const;
    //! The rank of a date of the table; -1 for a date it does not hold.
    int dayOf(const QString& date) const;

private:
    void add(const TimeEntry& entry);
    //! Ranks the days and gives the ids their slots, once every row is in.
    void rankDays();

    std::deque<ActivityTraits> m_traits;
    QHash<QString, const ActivityTraits*> m_traitsByText;
    QHash<QString, int> m_replayLabels;
    std::vector<Segment> m_rows;
    Segments m_all;
    std::vector<QString> m_dates; //!< distinct dates, by rank once ranked
    QHash<QString, int> m_firstSeenDays; //!< while rows come in
    bool m_idsIncreasing = true;
};

//! One entry read as a table's row, outside any table: its activity's traits are those of `table`
//! when it holds the text, so asking about many entries reads each text once. Its day is the
//! table's rank of its date, or -1 when the table has no row of that date.
class SegmentProbe {
public:
    SegmentProbe(const SegmentTable& table, const TimeEntry& entry);
    SegmentProbe(const SegmentProbe&) = delete;
    SegmentProbe& operator=(const SegmentProbe&) = delete;
    const Segment& row() const { return m_row; }

private:
    std::optional<ActivityTraits> m_own; //!< the traits of a text the table does not hold
    Segment m_row;
};

//! Date (code points), start minutes (unparseable last), id.
bool segmentReviewLess(const Segment* a, const Segment* b);
void sortForReview(Segments& rows);
//! b starts at most `tolerance` minutes after a ends, on the same day, without overlap.
bool segmentFollows(const Segment& a, const Segment& b, int toleranceMinutes);
std::vector<TimeEntry> entriesOf(const Segments& rows);
//! Date text, start text, id (textOrderLess of the entries), read from the rows where they tell.
bool rowTextLess(const Segment* a, const Segment* b);
//! Copies of the rows' entries in text order.
std::vector<TimeEntry> entriesInTextOrder(Segments rows);
double minutesOf(const Segments& rows);
//! The minutes of an "HH:mm" text; other forms as parseHM reads them.
std::optional<std::int64_t> clockMinutes(const QString& text);

//! Entry ids, kept in one array: a rule call fills and probes thousands of them.
class IDSet {
public:
    IDSet() = default;
    explicit IDSet(const TimeEntryIDSet& ids);
    //! Room for `count` ids in all without growing.
    void reserve(std::size_t count);
    void insert(std::int64_t id);
    bool contains(std::int64_t id) const;
    std::size_t size() const { return m_count; }

private:
    std::size_t slotOf(std::int64_t id) const;
    void rehash(std::size_t capacity);

    std::vector<std::int64_t> m_ids;
    std::vector<unsigned char> m_used; //!< bytes, not bits: probed for every segment
    std::size_t m_count = 0;
};

//! Marks on the ids of one table's rows, kept by id slot: one byte per distinct id, so a pass over
//! thousands of rows probes a small array instead of hashing ids.
class RowMarks {
public:
    RowMarks() = default;
    //! The rows of `rows` whose id is in `ids`.
    RowMarks(const Segments& rows, const TimeEntryIDSet& ids);
    void insert(const Segment& s)
    {
        if (s.idSlot < 0)
            return;
        if (std::size_t(s.idSlot) >= m_marks.size())
            m_marks.resize(std::size_t(s.idSlot) + 1);
        m_marks[std::size_t(s.idSlot)] = 1;
    }
    bool contains(const Segment& s) const
    {
        return s.idSlot >= 0 && std::size_t(s.idSlot) < m_marks.size() && m_marks[std::size_t(s.idSlot)];
    }

private:
    std::vector<unsigned char> m_marks;
};

//! The categories a rule call chooses from, with the study category looked up once.
struct CategoryLookup {
    explicit CategoryLookup(const TimeCategoryMap& map);
    const TimeCategoryMap& map;
    const TimeCategory* study; //!< the lowest-id category named "学习", if any
    //! The entry's own category, if the map has it.
    const TimeCategory* own(const Segment& s) const;
};

//! The office segments of each day, in walk order, with what each run says up to each segment.
//! The rows, and the segments asked about, are those of one table (or its probes).
class OfficeRuns {
public:
    OfficeRuns(const Segments& rows, int gapToleranceMinutes);
    //! Study when the segment's run carries a course title up to it (or the segment itself does).
    const TimeCategory* category(const Segment& s, const CategoryLookup& lookup) const;
    //! The last course-titled document of the segment's run up to it, for a bare office segment.
    std::optional<QString> activity(const Segment& s) const;

private:
    struct Step {
        const Segment* row;
        bool courseSeen;
        const QString* courseDocument;
    };
    struct Place {
        int day;
        std::int64_t id;
        std::size_t step;
    };
    const Step* stepOf(const Segment& s) const;

    std::vector<Step> m_steps;   //!< by day, start and id
    std::vector<Place> m_places; //!< by day, id and step: the first step of each id on each day

};

//! The review category of a segment: none for noise, then the office context, then its own.
const TimeCategory* reviewCategory(const Segment& s, const OfficeRuns& runs, const CategoryLookup& lookup);

inline std::optional<TimeCategory> optionalCategory(const TimeCategory* c)
{
    return c ? std::optional<TimeCategory>(*c) : std::nullopt;
}

// ---- review groups over a table (the public rules copy them out as entries) ---------------------

struct RowGroup {
    QString id;
    QString displayName;
    const TimeCategory* category = nullptr; //!< none for messaging groups and mixed short groups
    Segments members;                       //!< in review order, never empty
};

std::vector<Segments> offscreenRuns(const Segments& rows, int gapToleranceMinutes);
std::vector<RowGroup> messagingGroups(const Segments& rows, int minimumCount);
std::vector<RowGroup> leisureGroups(const Segments& rows, const CategoryLookup& lookup, int minimumCount);
std::vector<RowGroup> shortGroups(const Segments& rows, const CategoryLookup& lookup, const RowMarks& excluding,
                                  double maximumStandaloneMinutes, double minimumGroupMinutes, int minimumCount,
                                  bool includeMixedFallback);
//! The same with the office runs of `rows` (gap 2) built by the caller, who needs them too.
std::vector<RowGroup> shortGroups(const Segments& rows, const OfficeRuns& runs, const CategoryLookup& lookup,
                                  const RowMarks& excluding, double maximumStandaloneMinutes,
                                  double minimumGroupMinutes, int minimumCount, bool includeMixedFallback);
std::vector<RowGroup> activityRuns(const Segments& rows, const CategoryLookup& lookup, const RowMarks& excluding,
                                   int gapToleranceMinutes, double minimumGroupMinutes, int minimumCount);
void collectIDs(const std::vector<RowGroup>& groups, RowMarks& marks);
void collectIDs(const std::vector<Segments>& runs, RowMarks& marks);
void collectIDs(const std::vector<Segments>& runs, IDSet& ids);

} // namespace kovalt::TimePendingConfirmationRules::detail
