// SPDX-License-Identifier: MIT
// Review groups: messaging, leisure and short groups, and the runs of back-to-back segments, with
// the names they are shown under.
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeRuleSupport.h"
#include "core/time/TimeSegmentTable.h"

namespace kovalt::TimePendingConfirmationRules {

using namespace detail;

// ---- names --------------------------------------------------------------------------------------

QString normalizedLeisureName(const QString& name)
{
    // Matching is by substring and the first hit wins, so a window title such as "Clip - YouTube"
    // becomes "youtube", and a name that mentions both YouTube and Netflix also becomes "youtube".
    // Anything unrecognised stays as trimmed lower case. The result also serves as a grouping key
    // for rows with a dominant application, so a changed spelling here changes group ids.
    const QString lower = name.trimmed().toLower();
    if (lower.contains(QStringLiteral("抖音")) || lower.contains(QStringLiteral("douyin")))
        return QStringLiteral("douyin");
    if (lower.contains(QStringLiteral("youtube")) || lower.contains(QStringLiteral("youtu.be")))
        return QStringLiteral("youtube");
    if (lower.contains(QStringLiteral("bilibili")) || lower.contains(QStringLiteral("哔哩")) ||
        lower.contains(QStringLiteral("b站")))
        return QStringLiteral("bilibili");
    if (lower.contains(QStringLiteral("netflix")))
        return QStringLiteral("netflix");
    return lower;
}

// Two empty names do not match; otherwise unnamed segments would count as the same site.
bool leisureNamesMatch(const QString& a, const QString& b)
{
    const QString na = normalizedLeisureName(a);
    return !na.isEmpty() && na == normalizedLeisureName(b);
}

QString leisureDisplayName(const QString& name)
{
    QStringList pieces;
    for (const QString& piece : name.split(QStringLiteral(" \u00B7 "))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces << trimmed;
    }
    // Only an exact pair collapses: "YouTube · youtube" becomes "YouTube", in the spelling of the
    // first piece. Different pieces, or three and more, keep the whole name with its separators.
    if (pieces.size() == 2 && equalsIgnoringCase(pieces[0], pieces[1]))
        return pieces[0];
    return name.trimmed();
}

QString leisureReviewDisplayName(const TimeEntry& entry)
{
    // A one-entry table gives the name through the same Segment method that leisureGroups uses for
    // its first member, so a single entry and a group are labelled by one rule.
    return SegmentTable(entry).front().leisureName();
}

QString shortReviewDisplayName(const TimeEntry& entry)
{
    // Uses the row's short name, as shortGroups does for the name of a group.
    return SegmentTable(entry).front().shortName();
}

QString activityReviewDisplayName(const TimeEntry& entry)
{
    // Uses the row's activity name, which activityRuns also requires to be non-empty before a row
    // can join a run.
    return SegmentTable(entry).front().activityName();
}

namespace {

// Either part alone stands without brackets, and two empty parts give an empty text. With both,
// "A" and "B" give "A（B）" in full-width brackets.
QString withLabel(const QString& name, const QString& label)
{
    if (name.isEmpty())
        return label;
    if (label.isEmpty())
        return name;
    return name + QStringLiteral("（") + label + QStringLiteral("）");
}

} // namespace

QString messagingReviewActivity(const QString& displayName, const QString& contextLabel)
{
    return withLabel(displayName.trimmed(), contextLabel.trimmed());
}

QString leisureReviewActivity(const QString& displayName, const QString& reviewLabel)
{
    QString label = reviewLabel.trimmed();
    // This label names a decision rather than an activity, so the leisure wording replaces it:
    // "YouTube" with "只确认" gives "YouTube（消遣）". The comparison follows the trim, so surrounding
    // spaces do not matter. An empty label is not replaced and leaves the bare name.
    if (label == QStringLiteral("只确认"))
        label = QStringLiteral("消遣");
    return withLabel(displayName.trimmed(), label);
}

// ---- groups -------------------------------------------------------------------------------------

namespace {

// Turns row groups into groups that hold entries. The members are pointers to rows of `table`, so
// the entries have to be taken out while the table still exists.
std::vector<TimeAmbiguousMessagingGroup> messagingGroupsOf(const SegmentTable& table, int minimumCount)
{
    std::vector<TimeAmbiguousMessagingGroup> out;
    for (RowGroup& g : messagingGroups(table.all(), minimumCount))
        out.push_back({std::move(g.id), std::move(g.displayName), entriesOf(g.members)});
    return out;
}

// The excluded ids become marks on the rows of this same table, so the grouping can test a row
// directly. A null category on a group, as mixed leftovers have, goes through optionalCategory.
std::vector<TimeShortReviewGroup> shortGroupsOf(const SegmentTable& table, const TimeCategoryMap& categoryMap,
                                                const TimeEntryIDSet& excludingIDs, double maximumStandaloneMinutes,
                                                double minimumGroupMinutes, int minimumCount,
                                                bool includeMixedFallback)
{
    std::vector<TimeShortReviewGroup> out;
    for (RowGroup& g : shortGroups(table.all(), CategoryLookup(categoryMap), RowMarks(table.all(), excludingIDs), maximumStandaloneMinutes,
                                   minimumGroupMinutes, minimumCount, includeMixedFallback))
        out.push_back({std::move(g.id), std::move(g.displayName), optionalCategory(g.category), entriesOf(g.members)});
    return out;
}

// Has the same shape as shortGroupsOf, but the grouping works on neighbours in time, hence the gap
// tolerance in place of a maximum length.
std::vector<TimeActivityReviewGroup> activityGroupsOf(const SegmentTable& table, const TimeCategoryMap& categoryMap,
                                                      const TimeEntryIDSet& excludingIDs, int gapToleranceMinutes,
                                                      double minimumGroupMinutes, int minimumCount)
{
    std::vector<TimeActivityReviewGroup> out;
    for (RowGroup& g : activityRuns(table.all(), CategoryLookup(categoryMap), RowMarks(table.all(), excludingIDs), gapToleranceMinutes,
                                    minimumGroupMinutes, minimumCount))
        out.push_back({std::move(g.id), std::move(g.displayName), optionalCategory(g.category), entriesOf(g.members)});
    return out;
}

// Away runs carry no id, name or category; the caller gets only the entries of each run.
std::vector<std::vector<TimeEntry>> offscreenGroupsOf(const SegmentTable& table, int gapToleranceMinutes)
{
    std::vector<std::vector<TimeEntry>> out;
    for (const Segments& run : offscreenRuns(table.all(), gapToleranceMinutes))
        out.push_back(entriesOf(run));
    return out;
}

} // namespace

std::vector<TimeAmbiguousMessagingGroup> ambiguousMessagingGroups(const std::vector<TimeEntry>& entries,
                                                                  int minimumCount)
{
    // The temporary table lives until the end of this full expression, long enough for
    // messagingGroupsOf to copy the results out of its rows.
    return messagingGroupsOf(SegmentTable(entries), minimumCount);
}

std::vector<TimeAmbiguousMessagingGroup> ambiguousMessagingGroups(const SegmentDigest& entries, int minimumCount)
{
    // Reads the table the digest already holds, so several groupings of the same entries need not
    // build it again. The overload above builds one per call.
    return messagingGroupsOf(entries.table(), minimumCount);
}

std::vector<TimeLeisureReviewGroup> leisureReviewGroups(const std::vector<TimeEntry>& entries,
                                                        const TimeCategoryMap& categoryMap, int minimumCount)
{
    const SegmentTable table(entries);
    std::vector<TimeLeisureReviewGroup> out;
    // The category can be dereferenced here without a test because leisureGroups admits only rows
    // for which it found one.
    for (RowGroup& g : leisureGroups(table.all(), CategoryLookup(categoryMap), minimumCount))
        out.push_back({std::move(g.id), std::move(g.displayName), *g.category, entriesOf(g.members)});
    return out;
}

std::vector<TimeShortReviewGroup> shortReviewGroups(const std::vector<TimeEntry>& entries,
                                                    const TimeCategoryMap& categoryMap,
                                                    const TimeEntryIDSet& excludingIDs,
                                                    double maximumStandaloneMinutes, double minimumGroupMinutes,
                                                    int minimumCount, bool includeMixedFallback)
{
    // The table is built from all the entries, excluded ones too: they are kept out of the groups
    // by their marks, but still take part in the context from which shortGroups works out
    // categories.
    return shortGroupsOf(SegmentTable(entries), categoryMap, excludingIDs, maximumStandaloneMinutes,
                         minimumGroupMinutes, minimumCount, includeMixedFallback);
}

std::vector<TimeShortReviewGroup> shortReviewGroups(const SegmentDigest& entries, const TimeCategoryMap& categoryMap,
                                                    const TimeEntryIDSet& excludingIDs,
                                                    double maximumStandaloneMinutes, double minimumGroupMinutes,
                                                    int minimumCount, bool includeMixedFallback)
{
    // Passes the same limits on in the same order as the list overload, so both give groups by one
    // set of rules.
    return shortGroupsOf(entries.table(), categoryMap, excludingIDs, maximumStandaloneMinutes, minimumGroupMinutes,
                         minimumCount, includeMixedFallback);
}

std::vector<TimeActivityReviewGroup> contiguousActivityReviewGroups(const std::vector<TimeEntry>& entries,
                                                                    const TimeCategoryMap& categoryMap,
                                                                    const TimeEntryIDSet& excludingIDs,
                                                                    int gapToleranceMinutes,
                                                                    double minimumGroupMinutes, int minimumCount)
{
    // As with the short groups, excluded entries stay in the table and are skipped through their
    // marks while the candidates are collected.
    return activityGroupsOf(SegmentTable(entries), categoryMap, excludingIDs, gapToleranceMinutes,
                            minimumGroupMinutes, minimumCount);
}

std::vector<TimeActivityReviewGroup> contiguousActivityReviewGroups(const SegmentDigest& entries,
                                                                    const TimeCategoryMap& categoryMap,
                                                                    const TimeEntryIDSet& excludingIDs,
                                                                    int gapToleranceMinutes,
                                                                    double minimumGroupMinutes, int minimumCount)
{
    // Both overloads end in activityGroupsOf, so a change to the run rules belongs there or in
    // activityRuns and not in one overload.
    return activityGroupsOf(entries.table(), categoryMap, excludingIDs, gapToleranceMinutes, minimumGroupMinutes,
                            minimumCount);
}

std::vector<std::vector<TimeEntry>> contiguousOffscreenGroups(const std::vector<TimeEntry>& entries,
                                                              int gapToleranceMinutes)
{
    // Rows are filtered while the table is built, which spares the work for segments at the
    // screen. The result does not rest on it, as offscreenRuns checks the flag again.
    return offscreenGroupsOf(SegmentTable(entries, isOffscreen), gapToleranceMinutes);
}

std::vector<std::vector<TimeEntry>> contiguousOffscreenGroups(const SegmentDigest& entries, int gapToleranceMinutes)
{
    // The digest's table is passed whole; offscreenRuns picks out the away rows itself.
    return offscreenGroupsOf(entries.table(), gapToleranceMinutes);
}

} // namespace kovalt::TimePendingConfirmationRules
