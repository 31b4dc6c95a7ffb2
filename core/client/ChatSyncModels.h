// SPDX-License-Identifier: MIT
// Chat sessions and their messages as the backend mirrors them.
#pragma once

#include "core/records/Json.h"

#include <cstdint>
#include <optional>

namespace kovalt {

//! A chat session as the server keeps it. Timestamps stay the texts the server sent.
struct ChatSessionDTO {
    QString id;
    std::optional<QString> title;
    std::optional<QString> model; //!< the chat model's raw name
    std::optional<QString> cli_session_id;
    bool is_pinned = false;   //!< required
    bool is_archived = false; //!< required
    std::optional<QString> created_at;
    std::optional<QString> last_active_at;

    static auto jsonFields()
    {
        using T = ChatSessionDTO;
        return json::fields(json::field("id", &T::id),
                          json::field("title", &T::title),
                          json::field("model", &T::model),
                          json::field("cli_session_id", &T::cli_session_id),
                          json::field("is_pinned", &T::is_pinned),
                          json::field("is_archived", &T::is_archived),
                          json::field("created_at", &T::created_at),
                          json::field("last_active_at", &T::last_active_at));
    }

    bool operator==(const ChatSessionDTO&) const = default;
};

//! One stored message of a session; every key is required.
struct ChatMessageDTO {
    QString id;
    std::int64_t seq = 0; //!< the server's sequence number within the session
    QString role;
    QString kind;
    QString content;
    QString ts;

    static auto jsonFields()
    {
        using T = ChatMessageDTO;
        return json::fields(json::field("id", &T::id),     json::field("seq", &T::seq),
                          json::field("role", &T::role), json::field("kind", &T::kind),
                          json::field("content", &T::content), json::field("ts", &T::ts));
    }

    bool operator==(const ChatMessageDTO&) const = default;
};

//! Body of POST /chat/sessions.
struct ChatSessionCreate {
    QString id; //!< chosen by the client
    std::optional<QString> title;
    std::optional<QString> model;

    static auto jsonFields()
    {
        return json::fields(json::field("id", &ChatSessionCreate::id), json::field("title", &ChatSessionCreate::title),
                          json::field("model", &ChatSessionCreate::model));
    }
};

//! Body of PATCH /chat/sessions/<id>: only the fields that are set travel; none set is "{}".
struct ChatSessionPatch {
    std::optional<QString> title;
    std::optional<QString> model;
    std::optional<QString> cli_session_id;
    std::optional<bool> is_pinned;
    std::optional<bool> is_archived;
    std::optional<QString> last_active_at;

    static auto jsonFields()
    {
        using T = ChatSessionPatch;
        return json::fields(json::field("title", &T::title),
                          json::field("model", &T::model),
                          json::field("cli_session_id", &T::cli_session_id),
                          json::field("is_pinned", &T::is_pinned),
                          json::field("is_archived", &T::is_archived),
                          json::field("last_active_at", &T::last_active_at));
    }
};

//! Body of POST /chat/sessions/<id>/messages; all five always written.
struct ChatMessageCreate {
    QString id;
    QString role;
    QString kind;
    QString content;
    QString ts;

    static auto jsonFields()
    {
        using T = ChatMessageCreate;
        return json::fields(json::field("id", &T::id), json::field("role", &T::role), json::field("kind", &T::kind),
                          json::field("content", &T::content), json::field("ts", &T::ts));
    }
};

struct ChatMessagePostResult {
    bool ok = false;                //!< required
    std::optional<std::int64_t> seq; //!< the stored message's sequence number

    static auto jsonFields()
    {
        return json::fields(json::field("ok", &ChatMessagePostResult::ok), json::field("seq", &ChatMessagePostResult::seq));
    }
};

// Their codecs are compiled once, in ChatSyncModels.cpp.
KOVALT_JSON_CODEC_EXTERN(ChatSessionDTO);
KOVALT_JSON_CODEC_EXTERN(ChatMessageDTO);
KOVALT_JSON_CODEC_EXTERN(ChatSessionCreate);
KOVALT_JSON_CODEC_EXTERN(ChatSessionPatch);
KOVALT_JSON_CODEC_EXTERN(ChatMessageCreate);
KOVALT_JSON_CODEC_EXTERN(ChatMessagePostResult);

} // namespace kovalt
