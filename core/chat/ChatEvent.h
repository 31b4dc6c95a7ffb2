// SPDX-License-Identifier: MIT
// One entry of a chat conversation, and the live records of a running agent turn.
#pragma once

#include "core/chat/SharedChatTypes.h"
#include "core/client/PendingItem.h"

#include <QDateTime>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <variant>

namespace kovalt {

// Gives each kind of chat entry its own plain struct and joins the six in one variant, ChatEvent,
// so a conversation can be one list. The alternatives share a leading id and ts, which eventId and
// eventTimestamp read without asking for the kind. A tool call of a running turn is kept apart as
// a ToolTrailEntry, whose missing end time means that no duration can be given yet.
enum class ProposedDeleteStatus { pending, deleting, confirmed, cancelled };

namespace chatevent {

struct UserMessage {
    QUuid id;
    QDateTime ts;
    QString text;
};
struct PendingEmitted {
    QUuid id;
    QDateTime ts;
    PendingItem item;
    QString assistantText;
    QString sourceText;
};
struct AssistantText {
    QUuid id;
    QDateTime ts;
    QString text;
};
struct ErrorMessage {
    QUuid id;
    QDateTime ts;
    QString message;
};
struct QueryResult {
    QUuid id;
    QDateTime ts;
    QueryResultBlock block;
};
struct ProposedDelete {
    QUuid id;
    QDateTime ts;
    QString domain;
    std::int64_t targetId = 0;
    QString preview;
    QString deleteEndpoint;
    ProposedDeleteStatus status = ProposedDeleteStatus::pending;
};

} // namespace chatevent

using ChatEvent = std::variant<chatevent::UserMessage, chatevent::PendingEmitted, chatevent::AssistantText,
                               chatevent::ErrorMessage, chatevent::QueryResult, chatevent::ProposedDelete>;

// The generic lambda is compiled for each alternative and must return the same type for all of
// them, so a new event struct without a QUuid named id does not compile. eventTimestamp asks the
// same of ts.
inline QUuid eventId(const ChatEvent& e)
{
    return std::visit([](const auto& v) { return v.id; }, e);
}

inline QDateTime eventTimestamp(const ChatEvent& e)
{
    return std::visit([](const auto& v) { return v.ts; }, e);
}

//! One tool call of the current turn.
struct ToolTrailEntry {
    enum class Status { running, ok, error };

    QUuid id;
    std::int64_t iter = 0;
    QString toolUseId;
    QString tool;
    Status status = Status::running;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    std::optional<QString> resultPreview;

    //! Milliseconds from start to end, truncated; none while running.
    std::optional<std::int64_t> durationMs() const
    {
        if (!endedAt)
            return std::nullopt;
        return startedAt.msecsTo(*endedAt);
    }
    // Compares every field, so two entries for the same call differ once the status, end time or
    // preview changes.
    bool operator==(const ToolTrailEntry&) const = default;
};

} // namespace kovalt
