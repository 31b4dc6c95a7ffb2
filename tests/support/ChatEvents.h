// SPDX-License-Identifier: MIT
// Chat events as short tagged texts, so a test compares a whole conversation in one line.
#pragma once

#include "core/chat/ChatEvent.h"

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace kovalt::test {

//! The visible text of an event, tagged by its kind: "user:…", "assistant:…", "error:…",
//! "pending:<domain>:<id>:<status>", "query:<title>", "delete:<endpoint>".
inline std::string describe(const ChatEvent& e)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, chatevent::UserMessage>)
                return "user:" + v.text.toStdString();
            else if constexpr (std::is_same_v<V, chatevent::AssistantText>)
                return "assistant:" + v.text.toStdString();
            else if constexpr (std::is_same_v<V, chatevent::ErrorMessage>)
                return "error:" + v.message.toStdString();
            else if constexpr (std::is_same_v<V, chatevent::PendingEmitted>)
                return "pending:" + v.item.domain.toStdString() + ":" + v.item.id.toStdString() + ":"
                       + v.item.status.toStdString();
            else if constexpr (std::is_same_v<V, chatevent::QueryResult>)
                return "query:" + v.block.title.toStdString();
            else
                return "delete:" + v.deleteEndpoint.toStdString();
        },
        e);
}

inline std::vector<std::string> describe(const std::vector<ChatEvent>& events)
{
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(describe(e));
    return out;
}

} // namespace kovalt::test
