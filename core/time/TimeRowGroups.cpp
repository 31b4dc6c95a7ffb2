// SPDX-License-Identifier: MIT
// The review groups worked out over a segment table: messaging, leisure and short groups, and the
// runs of back-to-back segments.
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeRuleSupport.h"
#include "core/time/TimeSegmentTable.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace kovalt::TimePendingConfirmationRules::detail {

namespace {

//! First member's date and start, then the group id by code points.
bool rowGroupReviewLess(const RowGroup& a, const RowGroup& b)
{
    const Segment* fa = a.members.front();
    const Segment* fb = b.members.front();
    if (fa->day != fb->day)
        return fa->day < fb->day;
    if (fa->startKey() != fb->startKey())
        return fa->startKey() < fb->startKey();
    return lessByCodePoints(a.id, b.id);
}

//! Members by key in first-seen key order (every result is sorted afterwards), each list in review
//! order.
template <class Candidate>
std::vector<std::pair<QString, std::vector<Candidate>>> groupRowsByKey(std::vector<std::pair<QString, Candidate>> items)
{
    QHash<QString, std::size_t> index;
    std::vector<std::pair<QString, std::vector<Candidate>>> groups;
    for (auto& [key, candidate] : items) {
        const auto found = index.constFind(key);
        if (found != index.cend()) {
            groups[*found].second.push_back(std::move(candidate));
            continue;
        }
        index.insert(key, groups.size());
        groups.push_back({key, {}});
        groups.back().second.push_back(std::move(candidate));
    }
    const auto less = [](const Candidate& a, const Candidate& b) { return segmentReviewLess(a.row, b.row); };
    for (auto& group : groups)
        if (!std::is_sorted(group.second.begin(), group.second.end(), less))
            std::stable_sort(group.second.begin(), group.second.end(), less);
    return groups;
}

template <class Candidate>
Segments rowsOf(const std::vector<Candidate>& candidates)
{
    Segments out;
    out.reserve(candidates.size());
    for (const Candidate& c : candidates)
        out.push_back(c.row);
    return out;
}

//! The category named by most members; equal counts go to the lower id.
const TimeCategory* dominantCategoryOf(const std::vector<const TimeCategory*>& categories)
{
    std::map<std::int64_t, std::pair<const TimeCategory*, int>> counts;
    for (const TimeCategory* c : categories) {
        auto [it, inserted] = counts.try_emplace(c->id, c, 0);
        ++it->second.second;
    }
    const TimeCategory* best = nullptr;
    int bestCount = 0;
    for (const auto& [id, value] : counts) // ascending id: the first of equal counts wins
        if (value.second > bestCount) {
            best = value.first;
            bestCount = value.second;
        }
    return best;
}

//! Back-to-back runs of `sorted` whose neighbours satisfy `joins`.
template <class Item, class Joins>
std::vector<std::vector<Item>> runsOf(const std::vector<Item>& sorted, std::size_t minimumCount, Joins joins)
{
    std::vector<std::vector<Item>> runs;
    std::vector<Item> current;
    const auto close = [&] {
        if (!current.empty() && current.size() >= minimumCount)
            runs.push_back(std::move(current));
        current.clear();
    };
    for (const Item& item : sorted) {
        if (!current.empty() && !joins(current.back(), item))
            close();
        current.push_back(item);
    }
    close();
    return runs;
}

} // namespace

void collectIDs(const std::vector<RowGroup>& groups, IDSet& ids)
{
    std::size_t count = 0;
    for (const RowGroup& g : groups)
        count += g.members.size();
    ids.reserve(ids.size() + count);
    for (const RowGroup& g : groups)
        for (const Segment* s : g.members)
            ids.insert(s->id);
}

void collectIDs(const std::vector<Segments>& runs, IDSet& ids)
{
    std::size_t count = 0;
    for (const Segments& run : runs)
        count += run.size();
    ids.reserve(ids.size() + count);
    for (const Segments& run : runs)
        for (const Segment* s : run)
            ids.insert(s->id);
}

std::vector<RowGroup> messagingGroups(const Segments& rows, int minimumCount)
{
    struct Candidate {
        const Segment* row;
    };
    std::vector<std::pair<QString, Candidate>> items;
    for (const Segment* s : rows)
        if (s->ambiguousMessaging)
            items.push_back({joinKey({s->entry->date, *s->traits->messagingApp}), Candidate{s}});
    std::vector<RowGroup> out;
    for (auto& [key, members] : groupRowsByKey(std::move(items)))
        if (members.size() >= std::size_t(std::max(minimumCount, 1)))
            out.push_back({key, *members.front().row->traits->messagingApp, nullptr, rowsOf(members)});
    std::sort(out.begin(), out.end(), rowGroupReviewLess);
    return out;
}

std::vector<RowGroup> leisureGroups(const Segments& rows, const CategoryLookup& lookup, int minimumCount)
{
    struct Candidate {
        const Segment* row;
        const TimeCategory* category;
    };
    const OfficeRuns runs(rows, 2);
    std::vector<std::pair<QString, Candidate>> items;
    for (const Segment* s : rows) {
        if (!s->pending || s->offscreen || s->ambiguousMessaging)
            continue;
        const TimeCategory* category = reviewCategory(*s, runs, lookup);
        if (!category || category->value_dim != QStringLiteral("消遣"))
            continue;
        items.push_back({joinKey({s->entry->date, s->leisureKey(), QString::number(category->id)}), Candidate{s, category}});
    }
    std::vector<RowGroup> out;
    for (auto& [key, members] : groupRowsByKey(std::move(items)))
        if (members.size() >= std::size_t(std::max(minimumCount, 1)))
            out.push_back({key, members.front().row->leisureName(), members.front().category, rowsOf(members)});
    std::sort(out.begin(), out.end(), rowGroupReviewLess);
    return out;
}

std::vector<RowGroup> shortGroups(const Segments& rows, const CategoryLookup& lookup, const IDSet& excludingIDs,
                                  double maximumStandaloneMinutes, double minimumGroupMinutes, int minimumCount,
                                  bool includeMixedFallback)
{
    struct Candidate {
        const Segment* row;
        const TimeCategory* category;
    };
    const OfficeRuns runs(rows, 2);
    std::vector<Candidate> candidates;
    std::vector<std::pair<QString, Candidate>> items;
    for (const Segment* s : rows) {
        const TimeEntry& e = *s->entry;
        if (!s->pending || !s->tarnix || s->offscreen || s->selfCapture || s->systemForeground ||
            excludingIDs.contains(s->id))
            continue;
        if (!s->minutes || !(*s->minutes > 0) || !(*s->minutes < maximumStandaloneMinutes))
            continue;
        const Candidate c{s, reviewCategory(*s, runs, lookup)};
        const std::int64_t categoryKey = c.category ? c.category->id : e.category_id.value_or(-1);
        candidates.push_back(c);
        items.push_back({joinKey({e.date, s->shortKey(), QString::number(categoryKey)}), c});
    }

    const std::size_t minimum = std::size_t(std::max(minimumCount, 1));
    std::vector<RowGroup> out;
    IDSet grouped;
    for (auto& [key, members] : groupRowsByKey(std::move(items))) {
        Segments list = rowsOf(members);
        if (members.size() < minimum || minutesOf(list) < minimumGroupMinutes)
            continue;
        for (const Segment* s : list)
            grouped.insert(s->id);
        out.push_back({key, members.front().row->shortName(), members.front().category, std::move(list)});
    }

    if (includeMixedFallback) {
        std::vector<std::pair<QString, Candidate>> leftovers;
        for (const Candidate& c : candidates)
            if (!grouped.contains(c.row->id))
                leftovers.push_back({c.row->entry->date, c});
        for (auto& [day, members] : groupRowsByKey(std::move(leftovers))) {
            Segments list = rowsOf(members);
            if (members.size() < minimum || minutesOf(list) < minimumGroupMinutes)
                continue;
            out.push_back({QStringLiteral("short-mixed-") + day, QStringLiteral("混合"), nullptr, std::move(list)});
        }
    }
    std::sort(out.begin(), out.end(), rowGroupReviewLess);
    return out;
}

std::vector<RowGroup> activityRuns(const Segments& rows, const CategoryLookup& lookup, const IDSet& excludingIDs,
                                   int gapToleranceMinutes, double minimumGroupMinutes, int minimumCount)
{
    struct Candidate {
        const Segment* row;
        QString key;
    };
    std::vector<Candidate> candidates;
    for (const Segment* s : rows) {
        if (!s->pending || !s->tarnix || s->offscreen || s->selfCapture || s->systemForeground ||
            s->ambiguousMessaging || s->genericBrowser || excludingIDs.contains(s->id))
            continue;
        if (s->activityName().isEmpty())
            continue;
        candidates.push_back({s, s->activityKey()});
    }
    const auto less = [](const Candidate& a, const Candidate& b) { return segmentReviewLess(a.row, b.row); };
    if (!std::is_sorted(candidates.begin(), candidates.end(), less)) // entries usually come in order
        std::stable_sort(candidates.begin(), candidates.end(), less);

    const auto runs = runsOf(candidates, std::size_t(std::max(minimumCount, 0)),
                             [gapToleranceMinutes](const Candidate& last, const Candidate& next) {
                                 return last.key == next.key && segmentFollows(*last.row, *next.row, gapToleranceMinutes);
                             });

    std::vector<RowGroup> out;
    for (const auto& run : runs) {
        Segments members = rowsOf(run);
        if (minutesOf(members) < minimumGroupMinutes)
            continue;
        const OfficeRuns context(members, 2);
        std::vector<const TimeCategory*> categories;
        for (const Segment* m : members) {
            const TimeCategory* c = reviewCategory(*m, context, lookup);
            if (!c)
                c = lookup.own(*m);
            if (c)
                categories.push_back(c);
        }
        const auto isLeisure = [](const TimeCategory* c) { return c->value_dim == QStringLiteral("消遣"); };
        const bool anyLeisure = std::any_of(categories.begin(), categories.end(), isLeisure);
        if (categories.size() == members.size() && std::all_of(categories.begin(), categories.end(), isLeisure))
            continue; // left to the leisure groups
        const TimeCategory* category = nullptr;
        if (!categories.empty() && !anyLeisure)
            category = dominantCategoryOf(categories);
        QString ids;
        for (const Segment* m : members) {
            if (!ids.isEmpty())
                ids += u'-';
            ids += QString::number(m->id);
        }
        out.push_back({joinKey({members.front()->entry->date, run.front().key, ids}), run.front().row->activityName(),
                       category, std::move(members)});
    }
    return out;
}

std::vector<Segments> offscreenRuns(const Segments& rows, int gapToleranceMinutes)
{
    Segments away;
    for (const Segment* s : rows)
        if (s->offscreen)
            away.push_back(s);
    // Equal starts go by id, so the runs do not depend on the order the entries came in.
    sortForReview(away);
    return runsOf(away, 2, [gapToleranceMinutes](const Segment* last, const Segment* next) {
        return segmentFollows(*last, *next, gapToleranceMinutes);
    });
}

} // namespace kovalt::TimePendingConfirmationRules::detail
