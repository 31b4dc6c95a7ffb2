// SPDX-License-Identifier: MIT
// How much is left to review, which segments can be confirmed or deleted in one action, and which
// leisure segments were recorded while the user was away.
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeRuleSupport.h"
#include "core/time/TimeSegmentTable.h"

#include <algorithm>

namespace kovalt {

QString TimePendingReviewBreakdown::displayText() const
{
    if (segmentCount < 1)
        return QStringLiteral("0 段");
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
    if (groups.size() != 1 || groups.front().members.size() != segmentCount)
        return std::nullopt;
    const RowGroup& group = groups.front();
    return TimeFocusedManualReviewSummary{group.displayName, std::int64_t(group.members.size()),
                                          minutesOf(group.members), hint};
}

bool isShortStandalone(const Segment& s, double maximumStandaloneMinutes)
{
    return s.tarnix && !s.offscreen && s.hasMinutes && s.minutesValue > 0 && s.minutesValue < maximumStandaloneMinutes;
}

//! The replay key of an unconfirmed capture (day, start, end and label); none when it has none.
std::optional<JoinedText> replayKey(const TimeEntry& e)
{
    if (!isTarnix(e) || e.confirmed != 0)
        return std::nullopt;
    const QStringView end = e.end_time ? QStringView(*e.end_time) : QStringView();
    if (e.date.isEmpty() || e.start_time.isEmpty() || end.isEmpty())
        return std::nullopt;
    QStringView label = trimmedView(e.activity);
    if (label.isEmpty())
        label = kAway;
    return JoinedText({e.date, e.start_time, end, label});
}

//! firstEqualKeys over the replay keys of `entries`. Only their hashes are kept: a key is built
//! again to settle equal hashes, so thousands of keys cost a number each rather than their views.
std::vector<std::optional<std::size_t>> firstEqualReplays(const std::vector<const TimeEntry*>& entries)
{
    std::vector<std::optional<std::size_t>> hashes;
    hashes.reserve(entries.size());
    for (const TimeEntry* e : entries) {
        const std::optional<JoinedText> key = replayKey(*e);
        hashes.push_back(key ? std::optional<std::size_t>(key->hash()) : std::nullopt);
    }
    return firstEqualKeys(hashes, [&](std::size_t a, std::size_t b) {
        return *replayKey(*entries[a]) == *replayKey(*entries[b]);
    });
}

std::vector<TimeEntry> copiesOf(const std::vector<const TimeEntry*>& entries)
{
    std::vector<TimeEntry> out;
    out.reserve(entries.size()); // thousands of entries: copied once, never moved by a growing list
    for (const TimeEntry* e : entries)
        out.push_back(*e);
    return out;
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

bool isLongAway(const TimeEntry& e)
{
    return isPending(e) && isVeryLongOffscreenArtifact(e, 240.0);
}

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
    const SegmentTable table(entries);
    const CategoryLookup lookup(categoryMap);
    const Segments& all = table.all();
    const auto offscreen = offscreenRuns(all, 1);
    const auto messaging = messagingGroups(all, 2);
    RowMarks excluded;
    collectIDs(offscreen, excluded);
    collectIDs(messaging, excluded);
    const auto activity = activityRuns(all, lookup, excluded, 2, 5.0, 2);
    RowMarks inActivity;
    collectIDs(activity, inActivity);
    Segments rest;
    rest.reserve(all.size());
    for (const Segment* s : all)
        if (!inActivity.contains(*s))
            rest.push_back(s);
    const auto leisure = leisureGroups(rest, lookup, 2);
    RowMarks covered = excluded;
    collectIDs(activity, covered);
    collectIDs(leisure, covered);
    const auto shortOnes = shortGroups(all, lookup, covered, 5.0, 5.0, 2, true);
    collectIDs(shortOnes, covered);

    std::int64_t single = 0;
    for (const Segment* s : all)
        if (!covered.contains(*s) && !isShortStandalone(*s, 5.0))
            ++single;
    const auto groups = std::int64_t(offscreen.size() + messaging.size() + activity.size() + leisure.size() +
                                     shortOnes.size());
    return {groups + single, std::int64_t(entries.size())};
}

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
    if (allowedDates.isEmpty() || entries.empty())
        return {};
    const SegmentTable table(entries);
    const CategoryLookup lookup(categoryMap);
    const OfficeRuns runs(table.all(), 2);
    RowMarks inShort;
    collectIDs(shortGroups(table.all(), runs, lookup, {}, 5.0, 5.0, 2, true), inShort);
    RowMarks inRun;
    collectIDs(activityRuns(table.all(), lookup, {}, 2, 5.0, 2), inRun);
    const std::vector<bool> allowed = table.daysIn(allowedDates);

    std::vector<std::pair<const TimeEntry*, const TimeCategory*>> chosen;
    for (const Segment* s : table.all()) {
        if (!allowed[std::size_t(s->day)] || s->offscreen || isShortStandalone(*s, 5.0) || inShort.contains(*s) ||
            inRun.contains(*s))
            continue;
        const TimeCategory* category = reviewCategory(*s, runs, lookup);
        if (!category || !category->value_dim || category->value_dim->isEmpty() ||
            *category->value_dim == QStringLiteral("消遣"))
            continue;
        chosen.push_back({s->entry, category});
    }
    std::vector<TimeBatchConfirmSuggestion> out;
    out.reserve(chosen.size());
    for (const auto& [entry, category] : chosen)
        out.push_back({*entry, *category});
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

//! The later sends of one segment, with the ids of the list kept in list order, so that a caller
//! picks the replays' entries from this compact list rather than reading every entry again.
struct Replays {
    explicit Replays(const std::vector<TimeEntry>& entries)
    {
        // One pass over the entries; the keys are compared in id order.
        ids.reserve(entries.size());
        std::vector<std::optional<std::size_t>> hashes;
        hashes.reserve(entries.size());
        for (const TimeEntry& e : entries) {
            ids.push_back(e.id);
            const std::optional<JoinedText> key = replayKey(e);
            hashes.push_back(key ? std::optional<std::size_t>(key->hash()) : std::nullopt);
        }
        std::vector<std::size_t> byID(entries.size());
        for (std::size_t i = 0; i < byID.size(); ++i)
            byID[i] = i;
        const auto byIDLess = [&](std::size_t a, std::size_t b) { return ids[a] < ids[b]; };
        if (!std::is_sorted(byID.begin(), byID.end(), byIDLess)) {
            std::stable_sort(byID.begin(), byID.end(), byIDLess);
            std::vector<std::optional<std::size_t>> inIDOrder;
            inIDOrder.reserve(hashes.size());
            for (const std::size_t i : byID)
                inIDOrder.push_back(hashes[i]);
            hashes = std::move(inIDOrder);
        }
        const auto first = firstEqualKeys(hashes, [&](std::size_t a, std::size_t b) {
            return *replayKey(entries[byID[a]]) == *replayKey(entries[byID[b]]);
        });
        for (std::size_t k = 0; k < byID.size(); ++k)
            if (first[k] && *first[k] != k) // an earlier id has the same key
                replayIDs.insert(ids[byID[k]]);
    }
    //! The entries whose id is a replay's, on `allowedDates` when given, in text order.
    std::vector<TimeEntry> entries(const std::vector<TimeEntry>& list, const TimeDaySet* allowedDates) const
    {
        std::vector<const TimeEntry*> out;
        if (!replayIDs.empty())
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (replayIDs.count(ids[i]) && (!allowedDates || allowedDates->contains(list[i].date)))
                    out.push_back(&list[i]);
        return inTextOrder(std::move(out));
    }

    std::vector<std::int64_t> ids; //!< the list's, in list order
    TimeEntryIDSet replayIDs;
};

} // namespace

TimeEntryIDSet duplicateSensorReplayIDs(const std::vector<TimeEntry>& entries)
{
    return Replays(entries).replayIDs;
}

namespace {

//! Every id of `entries` whose replay key more than one of them has.
TimeEntryIDSet replayGroupIDs(const std::vector<const TimeEntry*>& entries)
{
    const auto first = firstEqualReplays(entries);
    std::vector<int> sent(entries.size()); // by the position of each key's first
    for (const auto& f : first)
        if (f)
            ++sent[*f];
    TimeEntryIDSet out;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (first[i] && sent[*first[i]] > 1)
            out.insert(entries[i]->id);
    return out;
}

//! The away samples of a list, read in one pass: the deletions of away time look at nothing else.
struct AwayScan {
    explicit AwayScan(const std::vector<TimeEntry>& entries)
    {
        for (const TimeEntry& e : entries) {
            if (!isTarnix(e))
                continue;
            if (isAwayLabel(e.activity))
                offscreen.push_back(&e);
            if (e.confirmed != 0)
                continue;
            const QStringView label = trimmedView(e.activity);
            if (label.isEmpty() || isAwayText(label))
                labelledAway.push_back(&e);
        }
    }
    //! duplicateSensorReplayGroupIDs for the away samples: a replay repeats its label, so only the
    //! segments whose label reads as away can join their groups, and the others are never keyed.
    TimeEntryIDSet replayIDs() const { return replayGroupIDs(labelledAway); }
    //! The ids of the away runs (two or more samples at most a minute apart).
    IDSet runIDs() const
    {
        const SegmentTable away(offscreen);
        IDSet ids;
        collectIDs(offscreenRuns(away.all(), 1), ids);
        return ids;
    }

    std::vector<const TimeEntry*> offscreen;    //!< every entry isOffscreen accepts, in list order
    std::vector<const TimeEntry*> labelledAway; //!< pending captures whose trimmed label is empty or away
};

//! The pending short away samples that are neither replays nor part of a run, in list order.
std::vector<const TimeEntry*> shortAwayArtifacts(const std::vector<TimeEntry>& entries)
{
    const AwayScan scan(entries);
    const TimeEntryIDSet replays = scan.replayIDs();
    const IDSet inRuns = scan.runIDs();
    std::vector<const TimeEntry*> out;
    for (const TimeEntry* e : scan.offscreen)
        if (isPending(*e) && isShortOffscreenArtifact(*e, 15.0) && !replays.count(e->id) && !inRuns.contains(e->id))
            out.push_back(e);
    return out;
}

} // namespace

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
    return Replays(entries).entries(entries, nullptr);
}

std::vector<TimeEntry> batchSkippableDuplicateSensorReplays(const std::vector<TimeEntry>& entries,
                                                            const TimeDaySet& allowedDates)
{
    return Replays(entries).entries(entries, &allowedDates);
}

// ---- away time and system artifacts -------------------------------------------------------------

std::vector<TimeEntry> batchSkippableSelfCaptures(const std::vector<TimeEntry>& entries)
{
    return filtered(entries, [](const TimeEntry& e) { return isPending(e) && isSelfCapture(e); });
}

std::vector<TimeEntry> batchSkippableOffscreenArtifacts(const std::vector<TimeEntry>& entries)
{
    return filtered(entries, isLongAway);
}

std::vector<TimeEntry> batchSkippableOffscreenArtifacts(const std::vector<TimeEntry>& entries,
                                                        const TimeDaySet& allowedDates)
{
    return filtered(entries, [&](const TimeEntry& e) { return isLongAway(e) && allowedDates.contains(e.date); });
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

std::vector<TimeEntry> batchSkippableShortOffscreenArtifacts(const std::vector<TimeEntry>& entries)
{
    return copiesOf(shortAwayArtifacts(entries));
}

std::vector<TimeEntry> batchSkippableShortOffscreenArtifacts(const std::vector<TimeEntry>& entries,
                                                             const TimeDaySet& allowedDates)
{
    std::vector<const TimeEntry*> out;
    for (const TimeEntry* e : shortAwayArtifacts(entries))
        if (allowedDates.contains(e->date))
            out.push_back(e);
    return copiesOf(out);
}

std::vector<TimeEntry> batchSkippableOffscreenNoise(const std::vector<TimeEntry>& entries,
                                                    const TimeDaySet& allowedDates, const TimeDaySet& protectedDates)
{
    const AwayScan scan(entries);
    const TimeEntryIDSet replays = scan.replayIDs();
    const IDSet inRuns = scan.runIDs();
    std::vector<const TimeEntry*> out;
    for (const TimeEntry* e : scan.offscreen)
        if (isPending(*e) && !replays.count(e->id) && !inRuns.contains(e->id) && allowedDates.contains(e->date) &&
            !protectedDates.contains(e->date))
            out.push_back(e);
    return inTextOrder(std::move(out));
}

// ---- leisure recorded while away ----------------------------------------------------------------

std::vector<TimeEntry> currentOffscreenLeisureMistakeEntries(const std::vector<TimeLeisureReviewGroup>& groups,
                                                             const QString& currentAppName,
                                                             const QDateTime& offscreenStart,
                                                             double toleranceSeconds)
{
    const QDateTime earliest = offscreenStart.addMSecs(-qint64(toleranceSeconds * 1000.0));
    std::vector<TimeEntry> out;
    for (const TimeLeisureReviewGroup& g : groups) {
        if (!leisureNamesMatch(g.displayName, currentAppName))
            continue;
        for (const TimeEntry& e : g.entries) {
            const std::optional<QDateTime> start = entryStartDate(e);
            if (start && *start >= earliest)
                out.push_back(e);
        }
    }
    sortInTextOrder(out);
    return out;
}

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
    if (!leisureNamesMatch(group.displayName, currentAppName) || group.entries.empty())
        return false;
    const QDateTime earliest = offscreenStart.addMSecs(-qint64(toleranceSeconds * 1000.0));
    return std::all_of(group.entries.begin(), group.entries.end(), [&](const TimeEntry& e) {
        const std::optional<QDateTime> start = entryStartDate(e);
        return start && *start >= earliest;
    });
}

} // namespace kovalt::TimePendingConfirmationRules
