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
    const std::optional<double>& minutes = s.minutes;
    return s.tarnix && !s.offscreen && minutes && *minutes > 0 && *minutes < maximumStandaloneMinutes;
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

std::vector<TimeEntry> onDates(const std::vector<TimeEntry>& entries, const TimeDaySet& allowedDates)
{
    std::vector<TimeEntry> out;
    for (const TimeEntry& e : entries)
        if (allowedDates.contains(e.date))
            out.push_back(e);
    return out;
}

template <class Test>
std::vector<TimeEntry> filtered(const std::vector<TimeEntry>& entries, Test test)
{
    std::vector<TimeEntry> out;
    for (const TimeEntry& e : entries)
        if (test(e))
            out.push_back(e);
    return out;
}

template <class Test>
std::vector<TimeEntry> filteredInTextOrder(const std::vector<TimeEntry>& entries, Test test)
{
    std::vector<const TimeEntry*> out;
    for (const TimeEntry& e : entries)
        if (test(e))
            out.push_back(&e);
    return inTextOrder(std::move(out));
}

//! The ids of the away runs (two or more samples at most a minute apart).
IDSet awayRunIDs(const std::vector<TimeEntry>& entries)
{
    const SegmentTable away(entries, isOffscreen);
    IDSet ids;
    collectIDs(offscreenRuns(away.all(), 1), ids);
    return ids;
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
    IDSet excluded;
    collectIDs(offscreen, excluded);
    collectIDs(messaging, excluded);
    const auto activity = activityRuns(all, lookup, excluded, 2, 5.0, 2);
    IDSet inActivity;
    collectIDs(activity, inActivity);
    Segments rest;
    for (const Segment* s : all)
        if (!inActivity.contains(s->id))
            rest.push_back(s);
    const auto leisure = leisureGroups(rest, lookup, 2);
    IDSet covered = excluded;
    collectIDs(activity, covered);
    collectIDs(leisure, covered);
    const auto shortOnes = shortGroups(all, lookup, covered, 5.0, 5.0, 2, true);
    collectIDs(shortOnes, covered);

    std::int64_t single = 0;
    for (const Segment* s : all)
        if (!covered.contains(s->id) && !isShortStandalone(*s, 5.0))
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
    IDSet inShort;
    collectIDs(shortGroups(table.all(), lookup, {}, 5.0, 5.0, 2, true), inShort);
    IDSet inRun;
    collectIDs(activityRuns(table.all(), lookup, {}, 2, 5.0, 2), inRun);
    const OfficeRuns runs(table.all(), 2);
    const std::vector<bool> allowed = table.daysIn(allowedDates);

    std::vector<TimeBatchConfirmSuggestion> out;
    for (const Segment* s : table.all()) {
        if (!allowed[std::size_t(s->day)] || s->offscreen || isShortStandalone(*s, 5.0) || inShort.contains(s->id) ||
            inRun.contains(s->id))
            continue;
        const TimeCategory* category = reviewCategory(*s, runs, lookup);
        if (!category || !category->value_dim || category->value_dim->isEmpty() ||
            *category->value_dim == QStringLiteral("消遣"))
            continue;
        out.push_back({*s->entry, *category});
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

TimeEntryIDSet duplicateSensorReplayIDs(const std::vector<TimeEntry>& entries)
{
    std::vector<const TimeEntry*> byID;
    byID.reserve(entries.size());
    for (const TimeEntry& e : entries)
        byID.push_back(&e);
    const auto byIDLess = [](const TimeEntry* a, const TimeEntry* b) { return a->id < b->id; };
    if (!std::is_sorted(byID.begin(), byID.end(), byIDLess))
        std::stable_sort(byID.begin(), byID.end(), byIDLess);
    std::vector<std::optional<JoinedText>> keys;
    keys.reserve(byID.size());
    for (const TimeEntry* e : byID)
        keys.push_back(replayKey(*e));
    const auto first = firstEqualKeys(keys);
    TimeEntryIDSet out;
    for (std::size_t i = 0; i < byID.size(); ++i)
        if (first[i] && *first[i] != i) // an earlier id has the same key
            out.insert(byID[i]->id);
    return out;
}

namespace {

//! Every id of `entries` whose replay key more than one of them has.
TimeEntryIDSet replayGroupIDs(const std::vector<const TimeEntry*>& entries)
{
    std::vector<std::optional<JoinedText>> keys;
    keys.reserve(entries.size());
    for (const TimeEntry* e : entries)
        keys.push_back(replayKey(*e));
    const auto first = firstEqualKeys(keys);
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

//! duplicateSensorReplayGroupIDs for the away samples: a replay repeats its label, so only the
//! segments whose label reads as away can join their groups, and the others are never keyed.
TimeEntryIDSet awayReplayGroupIDs(const std::vector<TimeEntry>& entries)
{
    std::vector<const TimeEntry*> labelledAway;
    for (const TimeEntry& e : entries) {
        if (!isTarnix(e) || e.confirmed != 0)
            continue;
        const QStringView label = trimmedView(e.activity);
        if (label.isEmpty() || isAwayText(label))
            labelledAway.push_back(&e);
    }
    return replayGroupIDs(labelledAway);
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
    const TimeEntryIDSet ids = duplicateSensorReplayIDs(entries);
    return filteredInTextOrder(entries, [&](const TimeEntry& e) { return ids.count(e.id) > 0; });
}

std::vector<TimeEntry> batchSkippableDuplicateSensorReplays(const std::vector<TimeEntry>& entries,
                                                            const TimeDaySet& allowedDates)
{
    return onDates(batchSkippableDuplicateSensorReplays(entries), allowedDates);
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
    const TimeEntryIDSet replays = awayReplayGroupIDs(entries);
    const IDSet inRuns = awayRunIDs(entries);
    return filtered(entries, [&](const TimeEntry& e) {
        return isPending(e) && isShortOffscreenArtifact(e, 15.0) && !replays.count(e.id) && !inRuns.contains(e.id);
    });
}

std::vector<TimeEntry> batchSkippableShortOffscreenArtifacts(const std::vector<TimeEntry>& entries,
                                                             const TimeDaySet& allowedDates)
{
    return onDates(batchSkippableShortOffscreenArtifacts(entries), allowedDates);
}

std::vector<TimeEntry> batchSkippableOffscreenNoise(const std::vector<TimeEntry>& entries,
                                                    const TimeDaySet& allowedDates, const TimeDaySet& protectedDates)
{
    const TimeEntryIDSet replays = awayReplayGroupIDs(entries);
    const IDSet inRuns = awayRunIDs(entries);
    return filteredInTextOrder(entries, [&](const TimeEntry& e) {
        return isPending(e) && isOffscreen(e) && !replays.count(e.id) && !inRuns.contains(e.id) &&
               allowedDates.contains(e.date) && !protectedDates.contains(e.date);
    });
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
