// SPDX-License-Identifier: MIT
// The review items that settle several captured segments with one decision, and the argument
// types the confirmation rules share.
#pragma once

#include "core/records/Models.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kovalt {

//! Time categories by id, as the callers build them from the category list.
using TimeCategoryMap = std::unordered_map<std::int64_t, TimeCategory>;
using TimeEntryIDSet = std::unordered_set<std::int64_t>;
//! Day texts "yyyy-MM-dd", compared exactly.
using TimeDaySet = QSet<QString>;

//! Several title-less segments of one messaging application on one day.
struct TimeAmbiguousMessagingGroup {
    QString id;                    //!< day and application name joined by U+001F
    QString displayName;           //!< the application as the name table spells it
    std::vector<TimeEntry> entries; //!< in entry review order, never empty

    bool operator==(const TimeAmbiguousMessagingGroup&) const = default;
};

//! Leisure segments of one day, application or site and category.
struct TimeLeisureReviewGroup {
    QString id;
    QString displayName;
    TimeCategory category;
    std::vector<TimeEntry> entries;

    bool operator==(const TimeLeisureReviewGroup&) const = default;
};

//! Short fragments of one day, name and category, or the day's mixed leftovers ("混合").
struct TimeShortReviewGroup {
    QString id;
    QString displayName;
    std::optional<TimeCategory> category;
    std::vector<TimeEntry> entries;

    bool operator==(const TimeShortReviewGroup&) const = default;
};

//! Back-to-back segments of one application.
struct TimeActivityReviewGroup {
    QString id; //!< day, run key and the member ids joined by "-", the three joined by U+001F
    QString displayName;
    std::optional<TimeCategory> category;
    std::vector<TimeEntry> entries;

    bool operator==(const TimeActivityReviewGroup&) const = default;
};

//! How much is left to review: decisions and segments.
struct TimePendingReviewBreakdown {
    std::int64_t itemCount = 0;
    std::int64_t segmentCount = 0;

    //! "0 段", "4 项/7 段" or "5 段".
    QString displayText() const;
    bool operator==(const TimePendingReviewBreakdown&) const = default;
};

//! The one group that holds every remaining entry.
struct TimeFocusedManualReviewSummary {
    QString displayName;
    std::int64_t entryCount = 0;
    double minutes = 0;
    QString actionHint;

    bool operator==(const TimeFocusedManualReviewSummary&) const = default;
};

//! A segment that can be confirmed as it stands, and the category it is confirmed under.
struct TimeBatchConfirmSuggestion {
    TimeEntry entry;
    TimeCategory category;

    bool operator==(const TimeBatchConfirmSuggestion&) const = default;
};

//! Where the user is away from the screen right now, from the capture agent's live state.
struct TimeOffscreenLeisureContext {
    QString appName;
    QDateTime offscreenStart;

    bool operator==(const TimeOffscreenLeisureContext&) const = default;
};

} // namespace kovalt
