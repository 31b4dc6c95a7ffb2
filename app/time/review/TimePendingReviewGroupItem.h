// SPDX-License-Identifier: MIT
// One review group of the confirmation screens, whatever its kind, so that all group cards of a
// list can be shown in one column, longest first.
#pragma once

#include "core/time/TimeReviewGroups.h"

#include <variant>
#include <vector>

namespace kovalt {

struct TimePendingReviewGroupItem {
    //! In this order: a run of adjacent offscreen segments, then the four rule groups.
    using Kind = std::variant<std::vector<TimeEntry>, TimeAmbiguousMessagingGroup, TimeActivityReviewGroup,
                              TimeLeisureReviewGroup, TimeShortReviewGroup>;

    Kind kind;

    //! "offscreen-" and the run's ids in ascending order joined by "-", or the kind's prefix and the
    //! group's own id ("messaging-…", "activity-…", "leisure-…", "short-…").
    QString id() const;
    //! The group's segments, in the order the group holds them.
    const std::vector<TimeEntry>& entries() const;

    //! Every group wrapped into one item: longest first, then the earliest first start (time of day
    //! only, an unreadable start last), then by id; stable.
    static std::vector<TimePendingReviewGroupItem> sorted(const std::vector<std::vector<TimeEntry>>& offscreen,
                                                          const std::vector<TimeAmbiguousMessagingGroup>& messaging,
                                                          const std::vector<TimeActivityReviewGroup>& activity,
                                                          const std::vector<TimeLeisureReviewGroup>& leisure,
                                                          const std::vector<TimeShortReviewGroup>& shortGroups);

    bool operator==(const TimePendingReviewGroupItem&) const = default;
};

} // namespace kovalt
