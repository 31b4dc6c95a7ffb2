// SPDX-License-Identifier: MIT
// A chat session as the device lists it, the saved session list, and the sub-agents of a turn.
#pragma once

#include "core/chat/SharedChatTypes.h"
#include "core/records/Json.h"

#include <QDateTime>
#include <QUuid>

#include <optional>
#include <vector>

namespace kovalt {

struct ChatSession {
    QString id;
    QString title; //!< empty: untitled
    ChatModel model = ChatModel::sonnet;
    QDateTime createdAt;
    QDateTime lastActiveAt;
    bool isPinned = false;
    bool isArchived = false;

    //! The title, or "新会话" when it is empty (blanks count as a title).
    QString displayTitle() const;
    //! A user message made into a title: trimmed, line feeds as blanks, at most 24 characters.
    static QString deriveTitle(const QString& message);

    bool operator==(const ChatSession&) const = default;
};

struct SessionsIndex {
    std::vector<ChatSession> sessions;    //!< "sessions", required
    std::optional<QString> activeSessionId; //!< "activeSessionId", optional
    std::int64_t schemaVersion = 1;       //!< "schemaVersion", required

    static auto jsonFields()
    {
        return json::fields(json::field("sessions", &SessionsIndex::sessions),
                          json::field("activeSessionId", &SessionsIndex::activeSessionId),
                          json::field("schemaVersion", &SessionsIndex::schemaVersion));
    }
    bool operator==(const SessionsIndex&) const = default;
};

//! One sub-agent the agent started during a turn; kept in memory only.
struct SubagentRun {
    enum class Status { running, done, failed };

    QUuid id;
    QString parentSessionId;
    QString toolUseId;
    QString kind;
    QString label;
    Status status = Status::running;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    std::optional<QString> outputSummary;
    std::optional<double> costUSD;

    std::optional<std::int64_t> durationMs() const
    {
        if (!endedAt)
            return std::nullopt;
        return startedAt.msecsTo(*endedAt);
    }
    static std::optional<Status> statusFromRaw(const QString& raw);
    static QString rawValue(Status status);

    bool operator==(const SubagentRun&) const = default;
};

namespace json {
//! Seven keys, all required; times as seconds since 2001-01-01 UTC, the model as its raw text.
template <>
struct Codec<ChatSession> {
    static ChatSession read(const Json& j);
    static Json write(const ChatSession& v);
};
} // namespace json

// Their codecs are compiled once, in ChatSessionModels.cpp.
KOVALT_JSON_CODEC_EXTERN(SessionsIndex);

} // namespace kovalt
