// SPDX-License-Identifier: MIT
// How much is left to review, which segments can be confirmed or deleted in one action, and which
// leisure segments were recorded while the user was away.
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeRuleSupport.h"
#include "core/time/TimeSegmentTable.h"

#include <algorithm>

namespace kovalt {

// Works out how much of a list of captured time segments still waits for review, and picks the
// entries that one action can confirm or delete. Entry-list overloads either filter the entries
// directly or build a table or digest for the shared rules; digest overloads reuse a table already
// built. Group finders run over the table's rows, and the rows they claim are gathered in
// RowMarks, which later steps consult to skip or select rows. Replay detection hashes a key per
// pending capture and links equal keys to the first one. The results are counts, ids or copied
// entries; deleting or confirming is left to the caller.
QString TimePendingReviewBreakdown::displayText() const
{
    // Without segments the item count is ignored: 3 items and 0 segments still read "0 段".
    if (segmentCount < 1)
        return QStringLiteral("0 段");
    // Both numbers appear only when they differ: 3 items in 8 segments read "3 项/8 段", while 8
    // items in 8 segments read just "8 段".
    if (itemCount >= 1 && itemCount != segmentCount)
        return QString::number(itemCount) + QStringLiteral(" 项/") + QString::number(segmentCount) + QStringLiteral(" 段");
    return QString::number(segmentCount) + QStringLiteral(" 段");
}

} // namespace kovalt

namespace kovalt::TimePendingConfirmationRules {

using namespace detail;

namespace {

//! The one group of `groups` when it holds every segment.
std::optional<TimeFocusedManualReviewSummary> summaryOfSole(const std::vector<RowGroup>& groups, std::size_t segmentCount,
                                                           const QString& hint)
{
    // A single group is not enough, since it must also hold as many members as the caller's list
    // has entries. With 5 entries and one group of 4, the summary would hide the fifth, so nothing
    // is returned.
    if (groups.size() != 1 || groups.front().members.size() != segmentCount)
        return std::nullopt;
    const RowGroup& group = groups.front();
    return TimeFocusedManualReviewSummary{group.displayName, std::int64_t(group.members.size()),
                                          minutesOf(group.members), hint};
}

// True for a capture outside away time whose length is known, positive and under the limit. The
// limit itself is excluded: with 5.0, a segment of 4.9 minutes is short and one of 5.0 is not. A
// zero or unknown length is not short, so such a segment still counts as a review item of its own.
bool isShortStandalone(const Segment& s, double maximumStandaloneMinutes)
{
    return s.tarnix && !s.offscreen && s.hasMinutes && s.minutesValue > 0 && s.minutesValue < maximumStandaloneMinutes;
}

//! The replay key of an unconfirmed capture (day, start, end and label); none when it has none.
std::optional<JoinedText> replayKey(const TimeEntry& e)
{
    // Confirmed entries get no key, so they can neither be marked as a replay nor cause a pending
    // entry to be marked as one.
    if (!isTarnix(e) || e.confirmed != 0)
        return std::nullopt;
    const QStringView end = e.end_time ? QStringView(*e.end_time) : QStringView();
    // An open segment has an empty end and therefore no key. Two captures that share a start but
    // have not ended are never taken for replays of each other.
    if (e.date.isEmpty() || e.start_time.isEmpty() || end.isEmpty())
        return std::nullopt;
    // The label is trimmed and an empty one is read as kAway, so an unlabelled capture and one
    // labelled with that text share a key when their day, start and end agree.
    QStringView label = trimmedView(e.activity);
    if (label.isEmpty())
        label = kAway;
    return JoinedText({e.date, e.start_time, end, label});
}

//! firstEqualKeys over the replay keys of `entries`. Only their hashes are kept: a key is built
//! again to settle equal hashes, so thousands of keys cost a number each rather than their views.
std::vector<std::optional<std::size_t>> firstEqualReplays(const std::vector<const TimeEntry*>& entries)
{
    // The slots stay in step with `entries`, with an empty one for an entry without a key, so the
    // positions firstEqualKeys works with index straight into `entries`.
    std::vector<std::optional<std::size_t>> hashes;
    hashes.reserve(entries.size());
    for (const TimeEntry* e : entries) {
        const std::optional<JoinedText> key = replayKey(*e);
        hashes.push_back(key ? std::optional<std::size_t>(key->hash()) : std::nullopt);
    }
    // Both keys are dereferenced unchecked, which relies on the comparison being asked only about
    // positions that have a hash.
    return firstEqualKeys(hashes, [&](std::size_t a, std::size_t b) {
        return *replayKey(*entries[a]) == *replayKey(*entries[b]);
    });
}

// Copied as the pass meets them: a second pass would read every chosen entry again.
template <class Test>
std::vector<TimeEntry> filtered(const std::vector<TimeEntry>& entries, Test test)
{
    std::vector<TimeEntry> out;
    for (const TimeEntry& e : entries)
        if (test(e))
            out.push_back(e);
    return out;
}

// The skip sets act on pending entries only: a confirmed entry in a mixed list is never offered
// for deletion.
bool isPending(const TimeEntry& e)
{
    return e.confirmed == 0;
}

// The limit of 240 minutes appears again in the Segment overload further down, which serves the
// digest callers. Change both together, or the answer would depend on which overload a caller
// picks.
bool isLongAway(const TimeEntry& e)
{
    return isPending(e) && isVeryLongOffscreenArtifact(e, 240.0);
}

// The set's insert reports false for an id it already holds, so the first copy of an entry stays
// and later ones are dropped. Sorting comes last, so the input order decides only which copy
// survives.
std::vector<TimeEntry> uniqueEntries(const std::vector<TimeEntry>& list)
{
    TimeEntryIDSet seen;
    std::vector<TimeEntry> out;
    for (const TimeEntry& e : list)
        if (seen.insert(e.id).second)
            out.push_back(e);
    sortInTextOrder(out);
    return out;
}

} // namespace

// ---- breakdown ----------------------------------------------------------------------------------

TimePendingReviewBreakdown reviewBreakdown(const std::vector<TimeEntry>& entries, const TimeCategoryMap& categoryMap)
{
    return reviewBreakdown(SegmentDigest(entries), categoryMap);
}

// Counts a group as one item and a leftover segment as one item, beside the plain number of
// segments. The finders run in a fixed order, because the rows claimed by earlier ones are kept
// from later ones; changing the order would change which group a segment falls into and so the
// count.
TimePendingReviewBreakdown reviewBreakdown(const SegmentDigest& entries, const TimeCategoryMap& categoryMap)
{
    const SegmentTable& table = entries.table();
    const CategoryLookup lookup(categoryMap);
    const Segments& all = table.all();
    const auto offscreen = offscreenRuns(all, 1);
    const auto messaging = messagingGroups(all, 2);
    // Away runs and messaging groups must be known before activityRuns is called, since it
    // receives their rows as exclusions.
    RowMarks excluded;
    collectIDs(offscreen, excluded);
    collectIDs(messaging, excluded);
    const auto activity = activityRuns(all, lookup, excluded, 2, 5.0, 2);
    RowMarks inActivity;
    collectIDs(activity, inActivity);
    // leisureGroups takes no set of excluded rows, so the rows already claimed by an activity run
    // are left out of the list it is given.
    Segments rest;
    rest.reserve(all.size());
    for (const Segment* s : all)
        if (!inActivity.contains(*s))
            rest.push_back(s);
    const auto leisure = leisureGroups(rest, lookup, 2);
    // `covered` has to hold the earlier groups before shortGroups reads it, and the short groups
    // afterwards, because the loop over single segments takes a row outside it as ungrouped.
    RowMarks covered = excluded;
    collectIDs(activity, covered);
    collectIDs(leisure, covered);
    const auto shortOnes = shortGroups(all, lookup, covered, 5.0, 5.0, 2, true);
    collectIDs(shortOnes, covered);

    // Short standalone segments add no item, though they remain in the segment count. Take 9
    // segments: an away run of 3, a messaging group of 4, one leftover of 2 minutes and one of 30.
    // That gives 2 groups and 1 single, so 3 items in 9 segments.
    std::int64_t single = 0;
    for (const Segment* s : all)
        if (!covered.contains(*s) && !isShortStandalone(*s, 5.0))
            ++single;
    const auto groups = std::int64_t(offscreen.size() + messaging.size() + activity.size() + leisure.size() +
                                     shortOnes.size());
    return {groups + single, std::int64_t(table.size())};
}

// Asks three finders in turn whether one group holds the entire list, and returns the first that
// does with the hint for its kind. The order settles lists that would fit several kinds: messaging
// comes before leisure, and leisure before activity. Nothing is excluded between the steps, unlike
// in reviewBreakdown, because each question is about the complete list.
std::optional<TimeFocusedManualReviewSummary> focusedManualReviewSummary(const std::vector<TimeEntry>& entries,
                                                                         const TimeCategoryMap& categoryMap)
{
    const SegmentTable table(entries);
    const CategoryLookup lookup(categoryMap);
    if (auto s = summaryOfSole(messagingGroups(table.all(), 2), entries.size(), QStringLiteral("选工作/学习/社交")))
        return s;
    if (auto s = summaryOfSole(leisureGroups(table.all(), lookup, 2), entries.size(), QStringLiteral("判断主动休息/失控")))
        return s;
    return summaryOfSole(activityRuns(table.all(), lookup, {}, 2, 5.0, 2), entries.size(),
                         QStringLiteral("补一句后确认分类"));
}

// ---- batch confirmation -------------------------------------------------------------------------

std::vector<TimeBatchConfirmSuggestion> batchConfirmableSuggested(const std::vector<TimeEntry>& entries,
                                                                  const TimeCategoryMap& categoryMap,
                                                                  const TimeDaySet& allowedDates)
{
    // Tested before the digest is built, so an empty list or day set costs no table. The digest
    // overload repeats the test for callers that bring their own digest.
    if (allowedDates.isEmpty() || entries.empty())
        return {};
    return batchConfirmableSuggested(SegmentDigest(entries), categoryMap, allowedDates);
}

// Picks the segments of the allowed days that can be confirmed as they stand, each with the
// category reviewCategory finds for it. Away time, short standalone segments and members of a
// short group or activity run are passed over.
std::vector<TimeBatchConfirmSuggestion> batchConfirmableSuggested(const SegmentDigest& entries,
                                                                  const TimeCategoryMap& categoryMap,
                                                                  const TimeDaySet& allowedDates)
{
    const SegmentTable& table = entries.table();
    if (allowedDates.isEmpty() || table.size() == 0)
        return {};
    const CategoryLookup lookup(categoryMap);
    const OfficeRuns runs(table.all(), 2);
    // The groups are searched over the whole table and the day test comes afterwards, row by row.
    // Which days are allowed therefore does not alter how segments are grouped.
    RowMarks inShort;
    collectIDs(shortGroups(table.all(), runs, lookup, {}, 5.0, 5.0, 2, true), inShort);
    RowMarks inRun;
    collectIDs(activityRuns(table.all(), lookup, {}, 2, 5.0, 2), inRun);
    // Holds a flag per day of the table, so a row is tested by its day number and not by comparing
    // date texts.
    const std::vector<bool> allowed = table.daysIn(allowedDates);

    std::vector<std::pair<const TimeEntry*, const TimeCategory*>> chosen;
    for (const Segment* s : table.all()) {
        if (!allowed[std::size_t(s->day)] || s->offscreen || isShortStandalone(*s, 5.0) || inShort.contains(*s) ||
            inRun.contains(*s))
            continue;
        // A segment is offered only if its category has a non-empty value_dim. Leisure (消遣) is
        // held back even with a known category, so it is never confirmed through this batch.
        const TimeCategory* category = reviewCategory(*s, runs, lookup);
        if (!category || !category->value_dim || category->value_dim->isEmpty() ||
            *category->value_dim == QStringLiteral("消遣"))
            continue;
        chosen.push_back({s->entry, category});
    }
    std::vector<TimeBatchConfirmSuggestion> out;
    out.reserve(chosen.size());
    // Choosing and copying are separate passes so that the entry kTextsAhead places further on is
    // already known and can be prefetched while the present one is copied. The bound check ends
    // the prefetching near the end of the list.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (i + kTextsAhead < chosen.size())
            prefetchCopy(*chosen[i + kTextsAhead].first);
        out.push_back({*chosen[i].first, *chosen[i].second});
    }
    return out;
}

std::vector<TimeBatchConfirmSuggestion> batchConfirmableSuggested(const std::vector<TimeEntry>& entries,
                                                                  const TimeCategoryMap& categoryMap,
                                                                  const QString& today)
{
    return batchConfirmableSuggested(entries, categoryMap, TimeDaySet{today});
}

// ---- duplicates ---------------------------------------------------------------------------------

namespace {

//! The replay key's hash from a row's numbers: equal keys have equal day ranks, clock minutes and
//! label places, so they hash alike; the rare equal hash of unequal keys is settled on the texts.
std::optional<std::size_t> replayHash(const Segment& s)
{
    if (!s.replayable)
        return std::nullopt;
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
    // The casts give each part a fixed unsigned width, so a negative value cannot spread its sign
    // bits over the upper half. Multiplying between the parts makes their order count: start 10
    // with end 20 normally hashes differently from start 20 with end 10. Overflow simply wraps, as
    // unsigned arithmetic does.
    std::uint64_t h = std::uint32_t(s.day);
    h = h * kMix + std::uint16_t(s.startValue);
    h = h * kMix + std::uint16_t(s.endValue);
    h = h * kMix + std::uint32_t(s.traits->replayLabel);
    h ^= h >> 31; // the slots are taken from the low bits
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return std::size_t(h);
}

//! firstEqualKeys over the replay keys of `rows`, from the rows' numbers: an entry is read only
//! when its hash meets an equal one.
std::vector<std::optional<std::size_t>> firstEqualReplays(const Segments& rows)
{
    std::vector<std::optional<std::size_t>> hashes;
    hashes.reserve(rows.size());
    for (const Segment* s : rows)
        hashes.push_back(replayHash(*s));
    // Both keys are dereferenced unchecked, so a row marked `replayable` must be one whose entry
    // gets a key from replayKey. Keep the two conditions in step.
    return firstEqualKeys(hashes, [&](std::size_t a, std::size_t b) {
        return *replayKey(*rows[a]->entry) == *replayKey(*rows[b]->entry);
    });
}

//! The later sends of one segment among a table's rows: the rows of every id but the lowest of
//! each replay key.
RowMarks replayMarks(const SegmentTable& table)
{
    // Ordering by id makes "first" mean the lowest id, whatever order the list arrived in. If ids
    // 7, 3 and 5 share a key, they are visited as 3, 5, 7: the row of 3 is kept, and 5 and 7 are
    // marked. Only this copy of the row pointers is reordered, so the table keeps its list order.
    Segments byID = table.all();
    const auto byIDLess = [](const Segment* a, const Segment* b) { return a->id < b->id; };
    if (!std::is_sorted(byID.begin(), byID.end(), byIDLess))
        std::stable_sort(byID.begin(), byID.end(), byIDLess);
    const auto first = firstEqualReplays(byID);
    RowMarks marks;
    for (std::size_t k = 0; k < byID.size(); ++k)
        if (first[k] && *first[k] != k) // an earlier id has the same key
            marks.insert(*byID[k]);
    return marks;
}

//! Only a pending capture has a replay key.
bool isReplayCandidate(const TimeEntry& e)
{
    return isTarnix(e) && e.confirmed == 0;
}

//! Calls `take` with every position of `rows` whose replay key more than one of them has.
template <class Rows, class Take>
void forEachReplayGroupMember(const Rows& rows, Take take)
{
    // Members are first counted at the position of their key's first row, then each member of a
    // count above one is handed over. If `first` reads 0, none, 0, 3, the counts are 2, 0, 0, 1
    // and `take` gets positions 0 and 2. The first send is included here, whereas replayMarks
    // leaves it out.
    const auto first = firstEqualReplays(rows);
    std::vector<int> sent(rows.size()); // by the position of each key's first
    for (const auto& f : first)
        if (f)
            ++sent[*f];
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (first[i] && sent[*first[i]] > 1)
            take(i);
}

//! The rows of every replay key that more than one of `rows` has.
RowMarks replayGroupMarks(const Segments& rows)
{
    RowMarks out;
    forEachReplayGroupMember(rows, [&](std::size_t i) { out.insert(*rows[i]); });
    return out;
}

//! Every id of `entries` whose replay key more than one of them has.
TimeEntryIDSet replayGroupIDs(const std::vector<const TimeEntry*>& entries)
{
    TimeEntryIDSet out;
    forEachReplayGroupMember(entries, [&](std::size_t i) { out.insert(entries[i]->id); });
    return out;
}

//! The away samples of a table, read in one pass over its rows: the deletions of away time look at
//! nothing else.
struct AwayScan {
    // The row lists must be complete before they are used: `labelledAway` feeds the replay groups
    // and `offscreen` feeds the runs, so both are filled in the loop first.
    explicit AwayScan(const SegmentTable& table)
    {
        for (const Segment* s : table.all()) {
            if (s->offscreen)
                offscreen.push_back(s);
            if (s->tarnix && s->pending && s->traits->trimmedAway)
                labelledAway.push_back(s);
        }
        // duplicateSensorReplayGroupIDs for the away samples: a replay repeats its label, so only
        // the segments whose label reads as away can join their groups, and the others are never keyed.
        replays = replayGroupMarks(labelledAway);
        collectIDs(offscreenRuns(offscreen, 1), inRuns); // two or more samples at most a minute apart
    }
    //! Whether a pending away sample is neither a replay nor part of a run.
    bool isLoose(const Segment& s) const { return s.pending && !replays.contains(s) && !inRuns.contains(s); }

    Segments offscreen;    //!< every row isOffscreen accepts, in list order
    Segments labelledAway; //!< pending captures whose trimmed label is empty or away
    // Every member of an away replay group, the first send included, so isLoose turns down the
    // whole group and not just its later copies.
    RowMarks replays;
    RowMarks inRuns;
};

//! The rows an away scan reads: a table of only these answers as one of the whole list would.
bool isAwayCandidate(const TimeEntry& e)
{
    if (!isTarnix(e))
        return false;
    // This must accept every row AwayScan could put in either list. A sample lost here would be
    // missing from its run or replay group, and its neighbour could then look loose and be offered
    // for deletion. The label is therefore tested as stored, as empty after trimming, and as
    // trimmed text.
    const QStringView label = trimmedView(e.activity);
    return isAwayLabel(e.activity) || label.isEmpty() || isAwayText(label);
}

// The upper bound is included: 15.0 minutes is short and 15.1 is not. Zero and unknown lengths
// fail. Whether the sample is pending is not tested here; shortAwayArtifacts gets that from
// isLoose.
bool isShortAway(const Segment& s)
{
    return s.offscreen && s.hasMinutes && s.minutesValue > 0 && s.minutesValue <= 15.0;
}

// The bound is included, so exactly 240.0 minutes counts as long. A sample between 15 and 240
// minutes meets neither this rule nor the short one, though offscreenNoise can still pick it up,
// having no length test.
bool isLongAway(const Segment& s)
{
    return s.pending && s.offscreen && s.hasMinutes && s.minutesValue >= 240.0;
}

template <class Test>
std::vector<TimeEntry> filtered(const SegmentTable& table, Test test)
{
    Segments chosen;
    for (const Segment* s : table.all())
        if (test(*s))
            chosen.push_back(s);
    return entriesOf(chosen);
}

// A null `allowedDates` means every day, while an empty set lets no day through. The entry
// overload without dates passes null for that reason.
std::vector<TimeEntry> shortAwayArtifacts(const SegmentTable& table, const TimeDaySet* allowedDates)
{
    const AwayScan scan(table);
    const std::vector<bool> allowed = allowedDates ? table.daysIn(*allowedDates) : std::vector<bool>();
    Segments out;
    // Runs and replay groups were found over all rows of the table, so a sample next to one on a
    // day that is not allowed still counts as part of their run and is not offered.
    for (const Segment* s : scan.offscreen)
        if (scan.isLoose(*s) && isShortAway(*s) && (!allowedDates || allowed[std::size_t(s->day)]))
            out.push_back(s);
    return entriesOf(out);
}

std::vector<TimeEntry> replayEntries(const SegmentTable& table, const TimeDaySet* allowedDates)
{
    const RowMarks replays = replayMarks(table);
    const std::vector<bool> allowed = allowedDates ? table.daysIn(*allowedDates) : std::vector<bool>();
    Segments out;
    // The replay key contains the date, so all sends of one segment lie on the same day. The day
    // filter therefore keeps or drops them together and cannot part a replay from the send that
    // stays.
    for (const Segment* s : table.all())
        if (replays.contains(*s) && (!allowedDates || allowed[std::size_t(s->day)]))
            out.push_back(s);
    return entriesInTextOrder(std::move(out));
}

} // namespace

namespace {

TimeEntryIDSet replayIDs(const SegmentTable& table)
{
    const RowMarks replays = replayMarks(table);
    TimeEntryIDSet out;
    for (const Segment* s : table.all())
        if (replays.contains(*s))
            out.insert(s->id);
    return out;
}

} // namespace

TimeEntryIDSet duplicateSensorReplayIDs(const std::vector<TimeEntry>& entries)
{
    // Leaving other entries out of the table does not change the result, because only a pending
    // capture can have a replay key.
    return replayIDs(SegmentTable(entries, isReplayCandidate));
}

TimeEntryIDSet duplicateSensorReplayIDs(const SegmentDigest& entries)
{
    return replayIDs(entries.table());
}

// Returns whole groups, including the send that duplicateSensorReplayIDs would spare: if ids 3, 5
// and 7 share a key, all three come back here but only 5 and 7 there. The result suits excluding
// replays from other rules, not choosing what to delete.
TimeEntryIDSet duplicateSensorReplayGroupIDs(const std::vector<TimeEntry>& entries)
{
    std::vector<const TimeEntry*> all;
    all.reserve(entries.size());
    for (const TimeEntry& e : entries)
        all.push_back(&e);
    return replayGroupIDs(all);
}

std::vector<TimeEntry> batchSkippableDuplicateSensorReplays(const std::vector<TimeEntry>& entries)
{
    return replayEntries(SegmentTable(entries, isReplayCandidate), nullptr);
}

std::vector<TimeEntry> batchSkippableDuplicateSensorReplays(const std::vector<TimeEntry>& entries,
                                                            const TimeDaySet& allowedDates)
{
    return replayEntries(SegmentTable(entries, isReplayCandidate), &allowedDates);
}

std::vector<TimeEntry> batchSkippableDuplicateSensorReplays(const SegmentDigest& entries,
                                                            const TimeDaySet& allowedDates)
{
    return replayEntries(entries.table(), &allowedDates);
}

// ---- away time and system artifacts -------------------------------------------------------------

// The entry-based filters below read each entry once and build no table: a table pays only when
// several rules read it.

std::vector<TimeEntry> batchSkippableSelfCaptures(const std::vector<TimeEntry>& entries)
{
    return filtered(entries, [](const TimeEntry& e) { return isPending(e) && isSelfCapture(e); });
}

std::vector<TimeEntry> batchSkippableOffscreenArtifacts(const std::vector<TimeEntry>& entries)
{
    return filtered(entries, [](const TimeEntry& e) { return isLongAway(e); });
}

std::vector<TimeEntry> batchSkippableOffscreenArtifacts(const std::vector<TimeEntry>& entries,
                                                        const TimeDaySet& allowedDates)
{
    return filtered(entries, [&](const TimeEntry& e) { return isLongAway(e) && allowedDates.contains(e.date); });
}

std::vector<TimeEntry> batchSkippableOffscreenArtifacts(const SegmentDigest& entries, const TimeDaySet& allowedDates)
{
    // The flags must come from the same table whose rows are filtered, because `day` is a position
    // among that table's days and means nothing in another.
    const std::vector<bool> allowed = entries.table().daysIn(allowedDates);
    return filtered(entries.table(), [&](const Segment& s) { return isLongAway(s) && allowed[std::size_t(s.day)]; });
}

std::vector<TimeEntry> batchSkippableSystemArtifacts(const std::vector<TimeEntry>& entries)
{
    return filtered(entries, [](const TimeEntry& e) { return isPending(e) && isSystemSkippableArtifact(e); });
}

std::vector<TimeEntry> batchSkippableSystemArtifacts(const std::vector<TimeEntry>& entries,
                                                     const TimeDaySet& allowedDates)
{
    return filtered(entries, [&](const TimeEntry& e) {
        return isPending(e) && isSystemSkippableArtifact(e) && allowedDates.contains(e.date);
    });
}

std::vector<TimeEntry> batchSkippableSystemArtifacts(const SegmentDigest& entries, const TimeDaySet& allowedDates)
{
    const std::vector<bool> allowed = entries.table().daysIn(allowedDates);
    return filtered(entries.table(), [&](const Segment& s) {
        // The row's own flags are tested here, where the entry overloads ask
        // isSystemSkippableArtifact. A kind of artifact added to one side needs adding to the
        // other for the overloads to agree. The outer `pending` test is needed for the first two
        // flags; isLongAway has its own.
        return s.pending && (s.selfCapture || s.systemForeground || isLongAway(s)) && allowed[std::size_t(s.day)];
    });
}

std::vector<TimeEntry> batchSkippableShortOffscreenArtifacts(const std::vector<TimeEntry>& entries)
{
    return shortAwayArtifacts(SegmentTable(entries, isAwayCandidate), nullptr);
}

std::vector<TimeEntry> batchSkippableShortOffscreenArtifacts(const std::vector<TimeEntry>& entries,
                                                             const TimeDaySet& allowedDates)
{
    return shortAwayArtifacts(SegmentTable(entries, isAwayCandidate), &allowedDates);
}

std::vector<TimeEntry> batchSkippableShortOffscreenArtifacts(const SegmentDigest& entries,
                                                             const TimeDaySet& allowedDates)
{
    return shortAwayArtifacts(entries.table(), &allowedDates);
}

namespace {

// Picks pending away samples outside runs and replay groups, whatever their length, even when it
// is unknown. Protection wins over permission: a day found in both sets keeps all its samples.
std::vector<TimeEntry> offscreenNoise(const SegmentTable& table, const TimeDaySet& allowedDates,
                                      const TimeDaySet& protectedDates)
{
    const AwayScan scan(table);
    const std::vector<bool> allowed = table.daysIn(allowedDates);
    const std::vector<bool> kept = table.daysIn(protectedDates);
    Segments out;
    for (const Segment* s : scan.offscreen)
        if (scan.isLoose(*s) && allowed[std::size_t(s->day)] && !kept[std::size_t(s->day)])
            out.push_back(s);
    return entriesInTextOrder(std::move(out));
}

} // namespace

std::vector<TimeEntry> batchSkippableOffscreenNoise(const std::vector<TimeEntry>& entries,
                                                    const TimeDaySet& allowedDates, const TimeDaySet& protectedDates)
{
    return offscreenNoise(SegmentTable(entries, isAwayCandidate), allowedDates, protectedDates);
}

std::vector<TimeEntry> batchSkippableOffscreenNoise(const SegmentDigest& entries, const TimeDaySet& allowedDates,
                                                    const TimeDaySet& protectedDates)
{
    return offscreenNoise(entries.table(), allowedDates, protectedDates);
}

// ---- leisure recorded while away ----------------------------------------------------------------

std::vector<TimeEntry> currentOffscreenLeisureMistakeEntries(const std::vector<TimeLeisureReviewGroup>& groups,
                                                             const QString& currentAppName,
                                                             const QDateTime& offscreenStart,
                                                             double toleranceSeconds)
{
    // The tolerance moves the limit back: a start of 10:00:00 with 90 seconds accepts entries from
    // 09:58:30 on. The conversion to whole milliseconds drops any finer fraction.
    const QDateTime earliest = offscreenStart.addMSecs(-qint64(toleranceSeconds * 1000.0));
    std::vector<TimeEntry> out;
    for (const TimeLeisureReviewGroup& g : groups) {
        if (!leisureNamesMatch(g.displayName, currentAppName))
            continue;
        for (const TimeEntry& e : g.entries) {
            const std::optional<QDateTime> start = entryStartDate(e);
            // An entry whose start cannot be read is left out, not assumed to fall within the away
            // time. A start exactly at the limit is accepted.
            if (start && *start >= earliest)
                out.push_back(e);
        }
    }
    sortInTextOrder(out);
    return out;
}

// Takes matching groups whole, without looking at when their entries started. The size of the
// group is the evidence used, so this can return entries that the start test of
// currentOffscreenLeisureMistakeEntries would refuse.
std::vector<TimeEntry> shortFormVideoIdleMistakeEntries(const std::vector<TimeLeisureReviewGroup>& groups,
                                                        const QString& currentAppName, int minimumCount)
{
    std::vector<TimeEntry> out;
    for (const TimeLeisureReviewGroup& g : groups)
        if (g.entries.size() >= std::size_t(std::max(minimumCount, 0)) &&
            leisureNamesMatch(g.displayName, currentAppName) &&
            normalizedLeisureName(g.displayName) == QStringLiteral("douyin"))
            out.insert(out.end(), g.entries.begin(), g.entries.end());
    sortInTextOrder(out);
    return out;
}

// Applies the same size and name rule without comparing the group to the app in use, so a matching
// group counts even if another app is in front.
std::vector<TimeEntry> shortFormVideoIdleMistakeEntries(const std::vector<TimeLeisureReviewGroup>& groups,
                                                        int minimumCount)
{
    std::vector<TimeEntry> out;
    for (const TimeLeisureReviewGroup& g : groups)
        if (g.entries.size() >= std::size_t(std::max(minimumCount, 0)) &&
            normalizedLeisureName(g.displayName) == QStringLiteral("douyin"))
            out.insert(out.end(), g.entries.begin(), g.entries.end());
    sortInTextOrder(out);
    return out;
}

// Joins the entries picked by start time with those picked by group size. An entry can meet both
// rules, so the joined list goes through uniqueEntries: ids 1 and 2 from the first and 2, 3 and 4
// from the second give four entries, not five.
std::vector<TimeEntry> offscreenBackedLeisureMistakeEntries(const std::vector<TimeLeisureReviewGroup>& groups,
                                                            const QString& currentAppName,
                                                            const QDateTime& offscreenStart,
                                                            double toleranceSeconds, int shortFormMinimumCount)
{
    std::vector<TimeEntry> all = currentOffscreenLeisureMistakeEntries(groups, currentAppName, offscreenStart,
                                                                       toleranceSeconds);
    const std::vector<TimeEntry> shortForm = shortFormVideoIdleMistakeEntries(groups, currentAppName,
                                                                              shortFormMinimumCount);
    all.insert(all.end(), shortForm.begin(), shortForm.end());
    return uniqueEntries(all);
}

bool leisureGroupFullyInsideCurrentOffscreenWindow(const TimeLeisureReviewGroup& group,
                                                   const QString& currentAppName, const QDateTime& offscreenStart,
                                                   double toleranceSeconds)
{
    // The empty group has to be refused here, because all_of answers true for an empty range.
    if (!leisureNamesMatch(group.displayName, currentAppName) || group.entries.empty())
        return false;
    const QDateTime earliest = offscreenStart.addMSecs(-qint64(toleranceSeconds * 1000.0));
    // All or nothing, unlike the entry-by-entry choice above: one entry that started before the
    // limit, or whose start cannot be read, makes the answer false for the group.
    return std::all_of(group.entries.begin(), group.entries.end(), [&](const TimeEntry& e) {
        const std::optional<QDateTime> start = entryStartDate(e);
        return start && *start >= earliest;
    });
}

} // namespace kovalt::TimePendingConfirmationRules
