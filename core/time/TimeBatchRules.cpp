// SPDX-License-Identifier: MIT
// How much is left to review, which segments can be confirmed or deleted in one action, and which
// leisure segments were recorded while the user was away.
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeRuleSupport.h"

#include <QHash>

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

template <class Groups>
void collectIDs(const Groups& groups, TimeEntryIDSet& ids)
{
    for (const auto& g : groups)
        for (const TimeEntry& e : g.entries)
            ids.insert(e.id);
}

void collectRunIDs(const std::vector<std::vector<TimeEntry>>& runs, TimeEntryIDSet& ids)
{
    for (const auto& run : runs)
        for (const TimeEntry& e : run)
            ids.insert(e.id);
}

template <class Group>
TimeFocusedManualReviewSummary summaryOf(const Group& group, const QString& hint)
{
    return {group.displayName, std::int64_t(group.entries.size()), minutesOf(group.entries), hint};
}

//! The replay key of an unconfirmed capture; empty when it has none.
QString replayKey(const TimeEntry& e)
{
    if (!isTarnix(e) || e.confirmed != 0)
        return {};
    const QString end = e.end_time.value_or(QString());
    if (e.date.isEmpty() || e.start_time.isEmpty() || end.isEmpty())
        return {};
    QString label = e.activity.trimmed();
    if (label.isEmpty())
        label = kAway;
    return joinKey({e.date, e.start_time, end, label});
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
    const auto offscreen = contiguousOffscreenGroups(entries, 1);
    const auto messaging = ambiguousMessagingGroups(entries, 2);
    TimeEntryIDSet excluded;
    collectRunIDs(offscreen, excluded);
    collectIDs(messaging, excluded);
    const auto activity = contiguousActivityReviewGroups(entries, categoryMap, excluded, 2, 5.0, 2);
    TimeEntryIDSet inActivity;
    collectIDs(activity, inActivity);
    const auto rest = filtered(entries, [&](const TimeEntry& e) { return !inActivity.count(e.id); });
    const auto leisure = leisureReviewGroups(rest, categoryMap, 2);
    TimeEntryIDSet covered = excluded;
    covered.insert(inActivity.begin(), inActivity.end());
    collectIDs(leisure, covered);
    const auto shortGroups = shortReviewGroups(entries, categoryMap, covered, 5.0, 5.0, 2, true);
    collectIDs(shortGroups, covered);

    std::int64_t single = 0;
    for (const TimeEntry& e : entries)
        if (!covered.count(e.id) && !isShortStandaloneReviewCandidate(e, 5.0))
            ++single;
    const auto groups = std::int64_t(offscreen.size() + messaging.size() + activity.size() + leisure.size() +
                                     shortGroups.size());
    return {groups + single, std::int64_t(entries.size())};
}

std::optional<TimeFocusedManualReviewSummary> focusedManualReviewSummary(const std::vector<TimeEntry>& entries,
                                                                         const TimeCategoryMap& categoryMap)
{
    const auto messaging = ambiguousMessagingGroups(entries, 2);
    if (messaging.size() == 1 && messaging.front().entries.size() == entries.size())
        return summaryOf(messaging.front(), QStringLiteral("选工作/学习/社交"));
    const auto leisure = leisureReviewGroups(entries, categoryMap, 2);
    if (leisure.size() == 1 && leisure.front().entries.size() == entries.size())
        return summaryOf(leisure.front(), QStringLiteral("判断主动休息/失控"));
    const auto activity = contiguousActivityReviewGroups(entries, categoryMap, {}, 2, 5.0, 2);
    if (activity.size() == 1 && activity.front().entries.size() == entries.size())
        return summaryOf(activity.front(), QStringLiteral("补一句后确认分类"));
    return std::nullopt;
}

// ---- batch confirmation -------------------------------------------------------------------------

std::vector<TimeBatchConfirmSuggestion> batchConfirmableSuggested(const std::vector<TimeEntry>& entries,
                                                                  const TimeCategoryMap& categoryMap,
                                                                  const TimeDaySet& allowedDates)
{
    if (allowedDates.isEmpty() || entries.empty())
        return {};
    TimeEntryIDSet inShort;
    collectIDs(shortReviewGroups(entries, categoryMap, {}, 5.0, 5.0, 2, true), inShort);
    TimeEntryIDSet inRun;
    collectIDs(contiguousActivityReviewGroups(entries, categoryMap, {}, 2, 5.0, 2), inRun);
    const OfficeRuns runs(entries);

    std::vector<TimeBatchConfirmSuggestion> out;
    for (const TimeEntry& e : entries) {
        if (!allowedDates.contains(e.date) || inShort.count(e.id) || inRun.count(e.id) ||
            isShortStandaloneReviewCandidate(e, 5.0) || isOffscreen(e))
            continue;
        const std::optional<TimeCategory> category = reviewCategoryWith(e, runs, categoryMap);
        if (!category || !category->value_dim || category->value_dim->isEmpty() ||
            *category->value_dim == QStringLiteral("消遣"))
            continue;
        out.push_back({e, *category});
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
    std::stable_sort(byID.begin(), byID.end(), [](const TimeEntry* a, const TimeEntry* b) { return a->id < b->id; });
    QHash<QString, std::int64_t> keepers;
    TimeEntryIDSet out;
    for (const TimeEntry* e : byID) {
        const QString key = replayKey(*e);
        if (key.isEmpty())
            continue;
        if (keepers.contains(key))
            out.insert(e->id);
        else
            keepers.insert(key, e->id);
    }
    return out;
}

TimeEntryIDSet duplicateSensorReplayGroupIDs(const std::vector<TimeEntry>& entries)
{
    QHash<QString, std::vector<std::int64_t>> byKey;
    for (const TimeEntry& e : entries) {
        const QString key = replayKey(e);
        if (!key.isEmpty())
            byKey[key].push_back(e.id);
    }
    TimeEntryIDSet out;
    for (const auto& ids : byKey)
        if (ids.size() > 1)
            out.insert(ids.begin(), ids.end());
    return out;
}

std::vector<TimeEntry> batchSkippableDuplicateSensorReplays(const std::vector<TimeEntry>& entries)
{
    const TimeEntryIDSet ids = duplicateSensorReplayIDs(entries);
    auto out = filtered(entries, [&](const TimeEntry& e) { return ids.count(e.id) > 0; });
    sortInTextOrder(out);
    return out;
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
    return filtered(entries, [&](const TimeEntry& e) { return allowedDates.contains(e.date) && isLongAway(e); });
}

std::vector<TimeEntry> batchSkippableSystemArtifacts(const std::vector<TimeEntry>& entries)
{
    return filtered(entries, [](const TimeEntry& e) { return isPending(e) && isSystemSkippableArtifact(e); });
}

std::vector<TimeEntry> batchSkippableSystemArtifacts(const std::vector<TimeEntry>& entries,
                                                     const TimeDaySet& allowedDates)
{
    return filtered(entries, [&](const TimeEntry& e) {
        return allowedDates.contains(e.date) && isPending(e) && isSystemSkippableArtifact(e);
    });
}

std::vector<TimeEntry> batchSkippableShortOffscreenArtifacts(const std::vector<TimeEntry>& entries)
{
    const TimeEntryIDSet replays = duplicateSensorReplayGroupIDs(entries);
    TimeEntryIDSet inRuns;
    collectRunIDs(contiguousOffscreenGroups(entries, 1), inRuns);
    return filtered(entries, [&](const TimeEntry& e) {
        return !replays.count(e.id) && !inRuns.count(e.id) && isPending(e) && isShortOffscreenArtifact(e, 15.0);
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
    const TimeEntryIDSet replays = duplicateSensorReplayGroupIDs(entries);
    TimeEntryIDSet inRuns;
    collectRunIDs(contiguousOffscreenGroups(entries, 1), inRuns);
    auto out = filtered(entries, [&](const TimeEntry& e) {
        return allowedDates.contains(e.date) && !protectedDates.contains(e.date) && !replays.count(e.id) &&
               !inRuns.count(e.id) && isPending(e) && isOffscreen(e);
    });
    sortInTextOrder(out);
    return out;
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
