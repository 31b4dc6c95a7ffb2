// SPDX-License-Identifier: MIT
#include "app/chat/ChatHistoryScroll.h"

namespace kovalt {

// Turns changes in the chat store's values into scroll requests. appear() stores a snapshot and
// asks decide() for the opening jump. observe() compares new values with the snapshot, replaces
// it, and passes the triggers that changed to decide(), which depends on its arguments alone.
// appear() has to come first: without a snapshot observe() returns nothing.
std::optional<ScrollRequest> ChatHistoryScroll::decide(ScrollTrigger trigger, const ChatHistoryValues& v)
{
    // The missing id must end here, because a request without an event id means the live streaming
    // row.
    const auto toLast = [&](ScrollCurve curve, int ms) -> std::optional<ScrollRequest> {
        if (v.eventCount == 0 || !v.lastEventId)
            return std::nullopt;
        return ScrollRequest{v.lastEventId, ScrollAnchor::bottom, curve, ms};
    };
    switch (trigger) {
    case ScrollTrigger::appeared:
    case ScrollTrigger::historyLoaded:
        return toLast(ScrollCurve::none, 0);
    case ScrollTrigger::newTurn:
    case ScrollTrigger::turnEnded:
        return toLast(ScrollCurve::easeOut, 180);
    case ScrollTrigger::streamingText:
        // Clearing the text is a change too, but it asks for no scroll.
        if (!v.agentLoopActive || v.streamingText.isEmpty())
            return std::nullopt;
        return ScrollRequest{std::nullopt, ScrollAnchor::bottom, ScrollCurve::linear, 50};
    case ScrollTrigger::eventCount:
        // A changed count scrolls only during a history load.
        if (!v.isLoadingHistory)
            return std::nullopt;
        return toLast(ScrollCurve::none, 0);
    case ScrollTrigger::jumpToPending:
        if (!v.firstPendingEventID)
            return std::nullopt;
        return ScrollRequest{v.firstPendingEventID, ScrollAnchor::center, ScrollCurve::easeInOut, 300};
    }
    return std::nullopt;
}

std::optional<ScrollRequest> ChatHistoryScroll::appear(const ChatHistoryValues& values)
{
    m_seen = values;
    return decide(ScrollTrigger::appeared, values);
}

std::vector<std::pair<ScrollTrigger, ScrollRequest>> ChatHistoryScroll::observe(const ChatHistoryValues& values)
{
    std::vector<std::pair<ScrollTrigger, ScrollRequest>> out;
    if (!m_seen)
        return out;
    // Copied before m_seen is overwritten, or every comparison below would find equal values.
    const ChatHistoryValues before = *m_seen;
    m_seen = values;
    // Table order is result order: with a new turn and new text in one call, newTurn's request
    // precedes streamingText's.
    const std::pair<ScrollTrigger, bool> changes[] = {
        {ScrollTrigger::newTurn, before.newTurnScrollAnchor != values.newTurnScrollAnchor},
        {ScrollTrigger::streamingText, before.streamingText != values.streamingText},
        {ScrollTrigger::turnEnded, before.agentLoopActive && !values.agentLoopActive},
        {ScrollTrigger::eventCount, before.eventCount != values.eventCount},
        {ScrollTrigger::historyLoaded, before.historyDidLoad != values.historyDidLoad},
        {ScrollTrigger::jumpToPending, before.jumpToPendingTick != values.jumpToPendingTick},
    };
    for (const auto& [trigger, changed] : changes)
        if (changed)
            if (auto request = decide(trigger, values))
                out.emplace_back(trigger, *request);
    return out;
}

} // namespace kovalt
