// SPDX-License-Identifier: MIT
#include "app/time/review/TimePendingReviewGroupItem.h"

#include "app/time/review/TimePendingReviewCore.h"
#include "core/records/TimeDomainModels.h"

#include <algorithm>
#include <limits>

namespace kovalt {
namespace {

// Gives differently typed review groups one common shape and one display order. A group is held in
// the item's variant, and id() and entries() visit it, so callers need not know the kind. sorted()
// wraps each group, works out its minutes, start and id once, sorts those records and returns the
// bare items. The start key comes from the first segment as held, not from the smallest start.
std::int64_t groupItemStartKey(const std::vector<TimeEntry>& entries)
{
    constexpr std::int64_t unreadable = std::numeric_limits<std::int64_t>::max();
    if (entries.empty())
        return unreadable;
    return parseHM(entries.front().start_time).value_or(unreadable);
}

} // namespace

QString TimePendingReviewGroupItem::id() const
{
    // One overload per alternative of Kind; an alternative without a matching one stops std::visit
    // from compiling. A bare run has no id field, so its id is derived from its segments.
    struct Naming {
        QString operator()(const std::vector<TimeEntry>& run) const { return batchSkipKey(QStringLiteral("offscreen"), run); }
        QString operator()(const TimeAmbiguousMessagingGroup& g) const { return QStringLiteral("messaging-") + g.id; }
        QString operator()(const TimeActivityReviewGroup& g) const { return QStringLiteral("activity-") + g.id; }
        QString operator()(const TimeLeisureReviewGroup& g) const { return QStringLiteral("leisure-") + g.id; }
        QString operator()(const TimeShortReviewGroup& g) const { return QStringLiteral("short-") + g.id; }
    };
    return std::visit(Naming{}, kind);
}

const std::vector<TimeEntry>& TimePendingReviewGroupItem::entries() const
{
    // The explicit reference return type matters: a deduced one would copy the vector and leave
    // the caller with a dangling reference. The result points into kind and lasts only as long as
    // that value.
    return std::visit(
        [](const auto& group) -> const std::vector<TimeEntry>& {
            if constexpr (std::is_same_v<std::decay_t<decltype(group)>, std::vector<TimeEntry>>)
                return group;
            else
                return group.entries;
        },
        kind);
}

std::vector<TimePendingReviewGroupItem> TimePendingReviewGroupItem::sorted(
    const std::vector<std::vector<TimeEntry>>& offscreen, const std::vector<TimeAmbiguousMessagingGroup>& messaging,
    const std::vector<TimeActivityReviewGroup>& activity, const std::vector<TimeLeisureReviewGroup>& leisure,
    const std::vector<TimeShortReviewGroup>& shortGroups)
{
    struct Keyed {
        TimePendingReviewGroupItem item;
        double minutes;
        std::int64_t start;
        QString id;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(offscreen.size() + messaging.size() + activity.size() + leisure.size() + shortGroups.size());
    const auto add = [&keyed](const auto& groups) {
        for (const auto& group : groups) {
            TimePendingReviewGroupItem item{group};
            const std::vector<TimeEntry>& members = item.entries();
            const double minutes = totalMinutes(members);
            const std::int64_t start = groupItemStartKey(members);
            QString id = item.id();
            // The members reference points into item, so minutes, start and id are taken before
            // the item is moved away.
            keyed.push_back({std::move(item), minutes, start, std::move(id)});
        }
    };
    add(offscreen);
    add(messaging);
    add(activity);
    add(leisure);
    add(shortGroups);
    // Doubles are compared exactly, since a tolerance would break the ordering the sort relies on.
    // With 40, 25 and 25 minutes, the 40 comes first and the earlier start decides between the
    // others.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.minutes != b.minutes)
            return a.minutes > b.minutes;
        if (a.start != b.start)
            return a.start < b.start;
        return lessByScalarValues(a.id, b.id);
    });
    std::vector<TimePendingReviewGroupItem> items;
    items.reserve(keyed.size());
    for (Keyed& k : keyed)
        items.push_back(std::move(k.item));
    return items;
}

} // namespace kovalt
