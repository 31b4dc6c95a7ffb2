// SPDX-License-Identifier: MIT
// A fake server's list of chat sessions per user (by bearer token), with their messages: it
// serves the session and message operations and records what each user sent.
#pragma once

#include "tests/support/FakeServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kovalt::test {

// Holds session lists per user and messages per user and session, and answers the chat session
// requests from them. serve() sends matching paths to handle(), which reads the user from the
// bearer token and then picks the operation by path and method. Tests change the same data
// directly to play another device, or read it back to see what arrived. One mutex guards it all; a
// held listing waits on a condition variable that gives the mutex up meanwhile, so other calls go
// on.
class ServerSessions {
public:
    using Json = nlohmann::json;

    //! Serves /chat/sessions and everything under it; other paths get `rest` (404 when none).
    void serve(FakeServer& server, FakeServer::Handler rest = {})
    {
        server.fallback([this, rest](const ReceivedRequest& r) {
            // The second test ends in a slash, so a path such as /chat/sessionsX goes to `rest`
            // and not to handle().
            if (r.path == "/chat/sessions" || r.path.startsWith("/chat/sessions/"))
                return handle(r);
            if (rest)
                return rest(r);
            return FakeReply::json(R"({"detail":"no route"})", 404);
        });
    }

    //! Adds a session to `user`'s list as another device made it.
    void add(const std::string& user, Json session)
    {
        std::lock_guard lock(m_mutex);
        // A new user's entry starts as JSON null, which push_back turns into an array. An id
        // already listed is added a second time.
        m_sessions[user].push_back(std::move(session));
    }
    //! Removes a session as another device deleted it.
    void drop(const std::string& user, const std::string& id)
    {
        std::lock_guard lock(m_mutex);
        // Messages are kept apart from the list, so those of a dropped session stay and texts()
        // still finds them.
        Json kept = Json::array();
        for (const Json& s : m_sessions[user])
            if (s["id"] != id)
                kept.push_back(s);
        m_sessions[user] = std::move(kept);
    }
    std::vector<std::string> ids(const std::string& user) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        if (const auto it = m_sessions.find(user); it != m_sessions.end() && it->second.is_array())
            for (const Json& s : it->second)
                out.push_back(s["id"]);
        return out;
    }
    Json session(const std::string& user, const std::string& id) const
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_sessions.find(user); it != m_sessions.end())
            for (const Json& s : it->second)
                if (s["id"] == id)
                    return s;
        // Becomes JSON null, so a test that compares a field of a missing session with a string
        // gets a mismatch, not an exception.
        return nullptr;
    }
    //! Message texts ("text" or "message" of the content) `user` posted to a session, in order.
    std::vector<std::string> texts(const std::string& user, const std::string& id) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        if (const auto it = m_messages.find({user, id}); it != m_messages.end())
            for (const Json& m : it->second) {
                // The content is JSON text inside the row and is parsed again here. A row with
                // "message" and no "text", such as an error, gives its message; one with neither
                // gives an empty string.
                const Json content = Json::parse(m["content"].get<std::string>());
                out.push_back(content.value("text", content.value("message", std::string())));
            }
        return out;
    }
    //! Adds a user message to `user`'s session as another device posted it.
    void addMessage(const std::string& user, const std::string& id, const std::string& messageId, const std::string& text,
                    const std::string& ts)
    {
        std::lock_guard lock(m_mutex);
        // No seq is stored, because the message listing numbers the rows as it sends them.
        const Json row{{"type", "user_message"}, {"text", text}, {"ts", ts}, {"id", messageId}};
        m_messages[{user, id}].push_back(
            Json{{"id", messageId}, {"role", "user"}, {"kind", "user_message"}, {"content", row.dump()}, {"ts", ts}});
    }
    //! Fail every message post of a session after this many have been taken.
    void failPostsAfter(const std::string& id, int taken)
    {
        std::lock_guard lock(m_mutex);
        // Kept by session id alone, so the limit applies to that id under each user, measured
        // against that user's stored rows, including those from addMessage().
        m_postLimit[id] = taken;
    }
    int listings() const
    {
        std::lock_guard lock(m_mutex);
        return m_listings;
    }
    //! Hold every listing until the test lets it go.
    void holdListings(bool hold)
    {
        {
            std::lock_guard lock(m_mutex);
            m_hold = hold;
        }
        // Called after the lock is released, so a woken listing can take the mutex at once.
        m_released.notify_all();
    }

    static std::string userOf(const ReceivedRequest& r)
    {
        const QByteArray auth = r.header("authorization");
        // The prefix is 11 characters long: "Bearer tok-amy" gives "amy". Another scheme or token
        // form gives an empty name, which handle() answers with 401.
        return auth.startsWith("Bearer tok-") ? auth.mid(11).toStdString() : std::string();
    }

private:
    FakeReply handle(const ReceivedRequest& r)
    {
        // A unique_lock, because the wait for a held listing has to release and retake it.
        std::unique_lock lock(m_mutex);
        const std::string user = userOf(r);
        if (user.empty())
            return FakeReply::json(R"({"detail":"no token"})", 401);
        auto& list = m_sessions[user];
        // Without this a new user's listing would be sent as "null" instead of "[]".
        if (list.is_null())
            list = Json::array();
        // sizeof counts the closing zero byte, so 15 characters are cut, the slash included:
        // "/chat/sessions/A/messages" leaves "A/messages", and the bare path leaves nothing.
        const std::string rest = r.path.mid(int(sizeof("/chat/sessions"))).toStdString();
        // The id ends at the first slash, so "A/messages" gives "A". It is decoded after the
        // split, so an encoded slash stays part of the id.
        const std::string id = QByteArray::fromPercentEncoding(QByteArray::fromStdString(rest.substr(0, rest.find('/')))).toStdString();
        const auto found = std::find_if(list.begin(), list.end(), [&](const Json& s) { return s["id"] == id; });
        if (r.path == "/chat/sessions" && r.method == "GET") {
            // Counted before the wait, so a test that sees the count rise knows the listing has
            // arrived, even while it is held.
            ++m_listings;
            // The list may change during the wait. `list` stays valid as a reference into a
            // std::map, and the reply shows its state after release; `found` may be stale by then
            // and is not used on this path.
            m_released.wait(lock, [&] { return !m_hold; });
            return FakeReply::json(QByteArray::fromStdString(list.dump()));
        }
        if (r.path == "/chat/sessions" && r.method == "POST") {
            const Json body = Json::parse(r.body.toStdString());
            Json made{{"id", body["id"]}, {"is_pinned", false}, {"is_archived", false}};
            for (const char* key : {"title", "model"})
                if (body.contains(key))
                    made[key] = body[key];
            // Creating a known id adds nothing, and the reply is still built from the posted body.
            if (std::none_of(list.begin(), list.end(), [&](const Json& s) { return s["id"] == body["id"]; }))
                list.push_back(made);
            return FakeReply::json(QByteArray::fromStdString(made.dump()));
        }
        // Message requests are answered before the check that the session is listed, so an unknown
        // session reads as an empty array and accepts posts.
        if (rest.find("/messages") != std::string::npos && r.method == "GET") {
            Json listed = Json::array();
            std::int64_t seq = 0;
            for (Json m : m_messages[{user, id}]) {
                // Numbered from 1 by position, on a copy, so the stored rows stay as they were
                // posted.
                m["seq"] = ++seq;
                listed.push_back(std::move(m));
            }
            return FakeReply::json(QByteArray::fromStdString(listed.dump()));
        }
        if (rest.find("/messages") != std::string::npos && r.method == "POST") {
            auto& messages = m_messages[{user, id}];
            // With a limit of 2 the posts that find 0 and 1 rows are taken and the third gets 500;
            // the rows already taken stay.
            if (const auto limit = m_postLimit.find(id); limit != m_postLimit.end() && int(messages.size()) >= limit->second)
                return FakeReply::json(R"({"detail":"full"})", 500);
            messages.push_back(Json::parse(r.body.toStdString()));
            return FakeReply::json(R"({"ok":true})");
        }
        if (found == list.end())
            return FakeReply::json(R"({"detail":"no session"})", 404);
        if (r.method == "PATCH") {
            // Replaces the top-level fields that were sent and leaves the others.
            found->update(Json::parse(r.body.toStdString()));
            return FakeReply::json(QByteArray::fromStdString(found->dump()));
        }
        if (r.method == "DELETE" && rest.find("/messages") == std::string::npos) {
            list.erase(found);
            return FakeReply::json(R"({"ok":true})");
        }
        return FakeReply::json(R"({"detail":"no route"})", 404);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::map<std::string, Json> m_sessions;
    // Keyed by user, then session id.
    std::map<std::pair<std::string, std::string>, std::vector<Json>> m_messages;
    std::map<std::string, int> m_postLimit;
    int m_listings = 0;
    bool m_hold = false;
};

} // namespace kovalt::test
