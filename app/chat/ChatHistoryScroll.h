// SPDX-License-Identifier: MIT
// When the conversation's history scrolls, and where to. The history follows a new submission
// and the streaming text, ends a turn on its last row (the card the turn proposed, its buttons
// included), keeps to the end while a history replay appends events and after it, and centres the
// first open pending card on request; nothing else moves it (an answer appended outside a turn,
// a card changed in place). QtCore only.
#pragma once

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kovalt {

//! What the history reads of the chat store.
struct ChatHistoryValues {
    std::size_t eventCount = 0;
    std::optional<QUuid> lastEventId;
    bool agentLoopActive = false;
    QString streamingText;
    bool isLoadingHistory = false;
    std::int64_t newTurnScrollAnchor = 0;
    std::int64_t historyDidLoad = 0;
    std::int64_t jumpToPendingTick = 0;
    std::optional<QUuid> firstPendingEventID;
};

enum class ScrollTrigger { appeared, newTurn, streamingText, turnEnded, eventCount, historyLoaded, jumpToPending };
enum class ScrollAnchor { bottom, center };
enum class ScrollCurve { none, easeOut, linear, easeInOut };

struct ScrollRequest {
    //! The row of this event, or the live streaming row when absent.
    std::optional<QUuid> eventId;
    ScrollAnchor anchor = ScrollAnchor::bottom;
    ScrollCurve curve = ScrollCurve::none;
    int durationMs = 0;

    bool targetsStreamingRow() const { return !eventId; }
    bool operator==(const ScrollRequest&) const = default;
};

class ChatHistoryScroll {
public:
    //! The scroll a trigger asks for with the store's values at that moment, or none.
    static std::optional<ScrollRequest> decide(ScrollTrigger trigger, const ChatHistoryValues& values);

    //! The history came into view: remembers the values and gives the first rule's scroll.
    std::optional<ScrollRequest> appear(const ChatHistoryValues& values);
    //! The store changed: the change rules whose observed value changed since the last call, in
    //! the order of the rules, with the scrolls they ask for. Before appear() nothing fires.
    std::vector<std::pair<ScrollTrigger, ScrollRequest>> observe(const ChatHistoryValues& values);

private:
    std::optional<ChatHistoryValues> m_seen;
};

} // namespace kovalt
