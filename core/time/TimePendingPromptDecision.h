// SPDX-License-Identifier: MIT
// Whether the pending-time prompt opens, the user is told in the background, or nothing happens,
// for today's unconfirmed entries at one moment.
#pragma once

#include "core/time/TimeReviewGroups.h"

#include <QDateTime>

#include <variant>

namespace kovalt {

struct TimePendingPromptDecision {
    //! Open the prompt window; the ids are marked when the user snoozes or dismisses it.
    struct PresentSheet {
        TimeEntryIDSet idsToSnooze;
        bool operator==(const PresentSheet&) const = default;
    };
    //! Tell the user in the background about these ids.
    struct NotifyBackground {
        TimeEntryIDSet ids;
        std::int64_t actionableCount = 0;
        bool operator==(const NotifyBackground&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };
    using Action = std::variant<PresentSheet, NotifyBackground, None>;

    std::vector<TimeEntry> attentionEntries;        //!< today's entries not prompted, input order
    std::vector<TimeEntry> visibleAttentionEntries; //!< without replays and lone short fragments
    TimeEntryIDSet duplicateIDs;                    //!< replays among all of today's entries
    std::int64_t visibleAttentionCount = 0;
    TimeEntryIDSet newIDs; //!< ids of visibleAttentionEntries
    Action action = None{};

    bool operator==(const TimePendingPromptDecision&) const = default;

    static TimePendingPromptDecision evaluate(const std::vector<TimeEntry>& pendingEntries,
                                              const TimeEntryIDSet& promptedIDs, const TimeEntryIDSet& notifiedIDs,
                                              bool presentPrompt, bool canPresentPromptSheet, bool isShowingPrompt,
                                              const QDateTime& now);
};

} // namespace kovalt
