// SPDX-License-Identifier: MIT
// The events of one agent turn, as the agent endpoint streams them.
#pragma once

#include "core/chat/SharedChatTypes.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace kovalt {

namespace agent {

//! "session"
struct Session {
    // An absent id and an empty one stay distinct: std::nullopt does not equal an empty string.
    std::optional<QString> sessionId;
    std::optional<QString> model;
    // Member-wise equality, which AgentEvent needs of each alternative before two events can be
    // compared with ==. A field added later takes part by itself.
    bool operator==(const Session&) const = default;
};
//! "text_delta"
struct TextDelta {
    QString text;
    bool operator==(const TextDelta&) const = default;
};
//! "tool_call_start"
struct ToolCallStart {
    // ToolResult has no tool name, so this id is what can tie a result to its call.
    QString toolUseId;
    QString tool;
    std::map<QString, JSONScalar> input;
    bool operator==(const ToolCallStart&) const = default;
};
//! "tool_result"
struct ToolResult {
    QString toolUseId;
    // True unless set, so whoever builds a failed result must clear it.
    bool ok = true;
    QString preview;
    bool operator==(const ToolResult&) const = default;
};
//! "pending_card"
struct PendingCard {
    QString pendingId;
    QString domain;
    QString kind;
    AnyDict payload; //!< always holds "_kind"
    QString sourceText;
    bool operator==(const PendingCard&) const = default;
};
//! "proposed_delete"
struct ProposedDelete {
    QString domain;
    std::int64_t targetId = 0;
    QString preview;
    QString deleteEndpoint;
    bool operator==(const ProposedDelete&) const = default;
};
//! "query_result"
struct QueryResult {
    QString domain;
    QString title;
    QString summary;
    // Each row has its own keys, which may differ between rows. The map iterates them in sorted
    // order, not in the order they were inserted.
    std::vector<std::map<QString, QString>> rows;
    QString idHint;
    bool operator==(const QueryResult&) const = default;
};
//! "time_effect"
struct TimeEffect {
    QString kind;
    std::optional<QString> activity;
    std::optional<QString> timestamp;
    bool operator==(const TimeEffect&) const = default;
};
//! "rate_limit"
struct RateLimited {
    // No value differs from 0: the first says nothing about the wait, the second gives one of zero
    // seconds.
    std::optional<std::int64_t> retryAfterSec;
    bool operator==(const RateLimited&) const = default;
};
//! "error"; also made by the client for failed requests.
struct Error {
    QString code;
    QString message;
    bool operator==(const Error&) const = default;
};
//! "result"
struct Result {
    std::optional<QString> reason;
    std::optional<std::int64_t> iterations;
    // Compared exactly, without tolerance; a result holding NaN does not equal even itself.
    std::optional<double> costUsd;
    bool operator==(const Result&) const = default;
};

} // namespace agent

using AgentEvent = std::variant<agent::Session, agent::TextDelta, agent::ToolCallStart, agent::ToolResult,
                                agent::PendingCard, agent::ProposedDelete, agent::QueryResult, agent::TimeEffect,
                                agent::RateLimited, agent::Error, agent::Result>;

} // namespace kovalt
