// SPDX-License-Identifier: MIT
#include "core/time/TimePendingPromptDecision.h"

#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeRuleSupport.h"

namespace kovalt {

namespace rules = TimePendingConfirmationRules;

namespace {

//! A named capture of more than 0 and less than 5 minutes that no short group holds.
bool isLoneShortFragment(const TimeEntry& e, const TimeEntryIDSet& groupedShortIDs)
{
    if (e.source != rules::detail::kTarnix)
        return false;
    const QString label = rules::detail::blankTrimmed(e.activity);
    // Away segments and entries without a label or duration don't count as fragments, so they stay
    // visible.
    if (label.isEmpty() || label == rules::detail::kAway || !e.duration_min)
        return false;
    // Both bounds are exclusive: 4.9 minutes can be a fragment, while 0 and 5.0 can't.
    if (!(*e.duration_min > 0) || !(*e.duration_min < 5.0))
        return false;
    return !groupedShortIDs.count(e.id);
}

} // namespace

// Narrows the pending entries in steps, from today's to unprompted to visible, then picks the
// action from the visible ids. It marks nothing itself; the returned action carries the ids to be
// marked.
TimePendingPromptDecision TimePendingPromptDecision::evaluate(const std::vector<TimeEntry>& pendingEntries,
                                                              const TimeEntryIDSet& promptedIDs,
                                                              const TimeEntryIDSet& notifiedIDs, bool presentPrompt,
                                                              bool canPresentPromptSheet, bool isShowingPrompt,
                                                              const QDateTime& now)
{
    TimePendingPromptDecision d;
    const std::vector<TimeEntry> today = rules::autoPromptEntries(pendingEntries, now);
    // Replays are found before snoozed ids go, so a replay stays hidden when its original was snoozed.
    d.duplicateIDs = rules::duplicateSensorReplayIDs(today);
    for (const TimeEntry& e : today)
        if (!promptedIDs.count(e.id))
            d.attentionEntries.push_back(e);

    // Grouping sees just the unprompted entries, so a fragment whose partners were already
    // prompted can end up alone and hidden.
    TimeEntryIDSet groupedShort;
    for (const TimeShortReviewGroup& g : rules::shortReviewGroups(d.attentionEntries, {}, {}, 5.0, 5.0, 2, false))
        for (const TimeEntry& e : g.entries)
            groupedShort.insert(e.id);

    for (const TimeEntry& e : d.attentionEntries) {
        if (d.duplicateIDs.count(e.id) || isLoneShortFragment(e, groupedShort))
            continue;
        d.visibleAttentionEntries.push_back(e);
        d.newIDs.insert(e.id);
    }
    d.visibleAttentionCount = std::int64_t(d.visibleAttentionEntries.size());

    // An open prompt, or nothing visible, ends in no action whatever the other flags say.
    if (!presentPrompt || d.newIDs.empty() || isShowingPrompt) {
        d.action = None{};
    } else if (canPresentPromptSheet) {
        // notifiedIDs isn't consulted here: a background notice doesn't stop the sheet from
        // opening for the same ids.
        d.action = PresentSheet{d.newIDs};
    } else {
        // Ids already notified are left out. With newIDs {1, 2, 3} and notifiedIDs {2}, the notice
        // carries {1, 3} and a count of 2.
        TimeEntryIDSet remaining;
        for (std::int64_t id : d.newIDs)
            if (!notifiedIDs.count(id))
                remaining.insert(id);
        if (remaining.empty())
            d.action = None{};
        else
            d.action = NotifyBackground{remaining, std::int64_t(remaining.size())};
    }
    return d;
}

} // namespace kovalt
