// SPDX-License-Identifier: MIT
// A fake server's copy of chat sessions and their messages: it lists, stores (once per id) and
// counts what clients post, so tests can see what reached the server and how often.
#pragma once

#include "tests/support/FakeServer.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kovalt::test {

// Keeps each session's messages in memory as a JSON array and answers a fake server's requests
// from it. serve() installs a GET and a POST handler for one session, and both capture this
// object, so it must outlive their use. The handlers and the test's own calls share the lists, the
// post counts and the failure switch under one mutex.
class ServerChat {
public:
    using Json = nlohmann::json;

    //! Serves GET and POST of /chat/sessions/<session>/messages.
    void serve(FakeServer& server, const std::string& session)
    {
        const QByteArray path = QByteArray::fromStdString("/chat/sessions/" + session + "/messages");
        {
            std::lock_guard lock(m_mutex);
            m_messages.try_emplace(session, Json::array());
        }
        server.on("GET", path, [this, session](const ReceivedRequest&) {
            std::lock_guard lock(m_mutex);
            if (m_failListing)
                return FakeReply::json(R"({"detail":"down"})", 500);
            return FakeReply::json(QByteArray::fromStdString(m_messages[session].dump()));
        });
        server.on("POST", path, [this, session](const ReceivedRequest& r) {
            std::lock_guard lock(m_mutex);
            Json body = Json::parse(r.body.toStdString());
            // Reading the id as a string throws when the body has none or it is not a string.
            const std::string id = body["id"];
            // Counted before the duplicate check: a message posted twice gives posts(id) == 2 but
            // is stored once. The count goes by message id alone, across sessions.
            ++m_posts[id];
            auto& list = m_messages[session];
            for (const Json& m : list)
                if (m["id"] == id)
                    return FakeReply::json(R"({"ok":true})");
            // The number is the place in the list: after two rows put in with add(), a posted
            // message gets 3, whatever seq those rows carry.
            body["seq"] = int(list.size()) + 1;
            list.push_back(body);
            return FakeReply::json(R"({"ok":true})");
        });
    }

    void add(const std::string& session, Json message)
    {
        std::lock_guard lock(m_mutex);
        auto& list = m_messages.try_emplace(session, Json::array()).first->second;
        // Stored as given, with no duplicate check and no effect on posts().
        list.push_back(std::move(message));
    }
    int posts(const std::string& id) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_posts.find(id);
        return it == m_posts.end() ? 0 : it->second;
    }
    std::vector<std::string> ids(const std::string& session) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        const auto it = m_messages.find(session);
        if (it != m_messages.end())
            for (const Json& m : it->second)
                out.push_back(m["id"]);
        return out;
    }
    void failListing(bool fail)
    {
        std::lock_guard lock(m_mutex);
        m_failListing = fail;
    }

    static Json message(const std::string& id, int seq, const std::string& kind, Json content, const std::string& ts)
    {
        content["id"] = id;
        content["type"] = kind;
        content["ts"] = ts;
        // The content travels as JSON text inside the row, not as a nested object. Any kind but
        // "user_message" gets the assistant role.
        return Json{{"id", id},        {"seq", seq}, {"role", kind == "user_message" ? "user" : "assistant"},
                    {"kind", kind},    {"content", content.dump()}, {"ts", ts}};
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Json> m_messages;
    std::map<std::string, int> m_posts;
    bool m_failListing = false;
};

} // namespace kovalt::test
