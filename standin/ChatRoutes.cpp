// SPDX-License-Identifier: MIT
// The server copy of the chat sessions and their messages.
#include "standin/ApiError.h"
#include "standin/QueryLimit.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/Services.h"

#include <algorithm>

namespace kovalt::standin {

namespace {

// Serves one user's chat sessions and messages from two SQLite tables. SQL is narrowed by the
// caller's user id, so another user's session looks the same as a missing one. session() reads a
// session's JSON document, a handler changes it, and store() writes it back whole. Message
// numbering sits beside the document in next_seq. Posting a message touches both tables, so its
// steps depend on running inside one transaction.
std::optional<Json> session(Services& s, std::int64_t user, const std::string& id)
{
    const auto rows = s.db.query("SELECT doc FROM chat_sessions WHERE user_id = ? AND id = ?", {user, id});
    if (rows.empty())
        return std::nullopt;
    Json doc = Json::parse(rows.front().text(0));
    doc["id"] = id;
    return doc;
}

// Doubles as the ownership check for handlers that need an existing session. notFound has to leave
// by exception, because doc is dereferenced right after it.
Json requireSession(Services& s, std::int64_t user, const std::string& id)
{
    auto doc = session(s, user, id);
    if (!doc)
        notFound("会话");
    return *doc;
}

// Takes a copy, since the id is cut out before saving and kept in its own column. On a known key
// the upsert changes doc alone, so next_seq keeps its count; a delete and insert would lose it.
void store(Services& s, std::int64_t user, Json doc)
{
    const std::string id = doc["id"];
    doc.erase("id");
    s.db.run("INSERT INTO chat_sessions(user_id, id, doc) VALUES(?, ?, ?) "
             "ON CONFLICT(user_id, id) DO UPDATE SET doc = excluded.doc",
             {user, id, doc.dump(-1, ' ', false, Json::error_handler_t::replace)});
}

// Builds the defaults in memory only; nothing is saved until the caller passes the result to
// store().
Json created(Services& s, const std::string& id)
{
    const std::string now = s.clock.stamp();
    return Json{{"id", id}, {"is_pinned", false}, {"is_archived", false}, {"created_at", now}, {"last_active_at", now}};
}

// The client keeps sessions in files named after their ids: only ids it can take are made here.
void requireId(const std::string& id)
{
    const bool safe = std::all_of(id.begin(), id.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
    });
    // std::all_of is true for an empty string, so emptiness needs its own test.
    if (id.empty() || id.size() > 128 || !safe)
        badInput("会话 id 应为 1 到 128 个字母、数字、_ 或 -");
}

} // namespace

void addChatRoutes(Router& router, Services& s)
{
    router.get("/chat/sessions", [&s](Call& c) -> std::optional<Json> {
        Json out = Json::array();
        for (const auto& row : s.db.query("SELECT id, doc FROM chat_sessions WHERE user_id = ? ORDER BY last_active DESC, id",
                                          {c.me().id})) {
            Json doc = Json::parse(row.text(1));
            doc["id"] = row.text(0);
            out.push_back(doc);
        }
        return out;
    });
    // Creating a known id returns it; title and model fill in a session that a message created first.
    router.post("/chat/sessions", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("id"), text("title").opt(), text("model").opt()};
        const Json body = c.body(shape);
        requireId(body["id"]);
        // A stored document wins over the defaults, so posting a known id keeps its pin, archive
        // flag and creation time.
        Json doc = session(s, c.me().id, body["id"]).value_or(created(s, body["id"]));
        for (const char* key : {"title", "model"})
            if (body.contains(key))
                doc[key] = body[key];
        store(s, c.me().id, doc);
        return doc;
    });
    router.patch("/chat/sessions/{s}", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("title").opt(),     text("model").opt(),       text("cli_session_id").opt(),
                                     flag("is_pinned").opt(), flag("is_archived").opt(), text("last_active_at").opt()};
        const Json body = c.body(shape);
        Json doc = requireSession(s, c.me().id, c.arg(0));
        // Merges top-level keys: a body of {"is_pinned": true} changes that flag and leaves the
        // title as it was.
        doc.update(body);
        store(s, c.me().id, doc);
        return doc;
    });
    router.del("/chat/sessions/{s}", [&s](Call& c) -> std::optional<Json> {
        requireSession(s, c.me().id, c.arg(0));
        s.db.run("DELETE FROM chat_messages WHERE user_id = ? AND session_id = ?", {c.me().id, c.arg(0)});
        s.db.run("DELETE FROM chat_sessions WHERE user_id = ? AND id = ?", {c.me().id, c.arg(0)});
        return Json{{"ok", true}};
    });
    router.del("/chat/sessions/{s}/messages", [&s](Call& c) -> std::optional<Json> {
        requireSession(s, c.me().id, c.arg(0));
        // The session row stays, and next_seq with it, so later messages go on counting instead of
        // reusing numbers.
        s.db.run("DELETE FROM chat_messages WHERE user_id = ? AND session_id = ?", {c.me().id, c.arg(0)});
        return Json{{"ok", true}};
    });
    router.get("/chat/sessions/{s}/messages", [&s](Call& c) -> std::optional<Json> {
        const std::int64_t limit = queryLimit(c, 5000);
        requireSession(s, c.me().id, c.arg(0));
        Json out = Json::array();
        // Newest first lets LIMIT keep the latest messages; seq settles equal times. With limit 2
        // and times 1, 2, 3 the query yields 3, 2, and the reversal below returns 2, 3.
        for (const auto& row : s.db.query("SELECT id, seq, role, kind, content, ts FROM chat_messages "
                                          "WHERE user_id = ? AND session_id = ? ORDER BY ts DESC, seq DESC LIMIT ?",
                                          {c.me().id, c.arg(0), limit}))
            out.push_back({{"id", row.text(0)}, {"seq", row.integer(1)}, {"role", row.text(2)}, {"kind", row.text(3)},
                           {"content", row.text(4)}, {"ts", row.text(5)}});
        std::reverse(out.begin(), out.end());
        return out;
    });
    // A message may overtake its session's creation: the session is made with defaults then.
    router.post("/chat/sessions/{s}/messages", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("id"), text("role"), text("kind"), text("content"), text("ts")};
        const Json body = c.body(shape);
        const std::int64_t user = c.me().id;
        const std::string sid = c.arg(0);
        requireId(sid);
        if (body["id"].get<std::string>().empty())
            badInput("消息 id 不能为空");
        // A repeated message id is answered with its first seq and writes nothing, so resending
        // after a lost reply makes no duplicate.
        const auto known = s.db.query("SELECT seq FROM chat_messages WHERE user_id = ? AND session_id = ? AND id = ?",
                                      {user, sid, body["id"].get<std::string>()});
        if (!known.empty())
            return Json{{"ok", true}, {"seq", known.front().integer(0)}};
        Json doc = session(s, user, sid).value_or(created(s, sid));
        // Text comparison, so it gives time order only while both stamps share one format. A late,
        // older message does not move the session's activity back.
        if (body["ts"].get<std::string>() > doc.value("last_active_at", std::string()))
            doc["last_active_at"] = body["ts"];
        // Must come before the next_seq query: for a new session this creates the row that front()
        // relies on.
        store(s, user, doc);
        const std::int64_t seq = s.db.query("SELECT next_seq FROM chat_sessions WHERE user_id = ? AND id = ?", {user, sid})
                                     .front()
                                     .integer(0);
        // The message takes the value just read and the row moves on: with next_seq 5 the message
        // gets 5 and the row then holds 6.
        s.db.run("UPDATE chat_sessions SET next_seq = next_seq + 1 WHERE user_id = ? AND id = ?", {user, sid});
        s.db.run("INSERT INTO chat_messages(user_id, session_id, id, seq, role, kind, content, ts) VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                 {user, sid, body["id"].get<std::string>(), seq, body["role"].get<std::string>(),
                  body["kind"].get<std::string>(), body["content"].get<std::string>(), body["ts"].get<std::string>()});
        return Json{{"ok", true}, {"seq", seq}};
    });
}

} // namespace kovalt::standin
