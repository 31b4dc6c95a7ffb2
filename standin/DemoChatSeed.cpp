// SPDX-License-Identifier: MIT
// The owner's demo chat sessions: the default session with the coffee that waits for
// confirmation, a pinned planning session and an archived one. Messages carry the rows the client
// would have logged. The member starts without chats.
#include "standin/DemoSeedParts.h"

#include "standin/Dates.h"

#include <QTimeZone>

#include <algorithm>

namespace kovalt::standin::demo {

namespace {

// Writes the owner's sample chats straight into the message and session tables. seedChat describes
// each session and its messages, with times given as minutes before now, and addSession turns them
// into rows. The messages go in first, because the session row also records the latest activity
// and the next free sequence number, which are known only after the loop.
struct DemoMessage {
    std::string id;
    std::string kind;
    Json fields;
    int minutesAgo;
};

// The Z in the format is a quoted literal, so the moment has to be converted to UTC before it is
// printed.
std::string utcStamp(const QDateTime& t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString();
}

// Sequence numbers follow the order of the list and not the ages, so messages should be listed
// oldest first.
void addSession(Services& s, const User& user, const std::string& id, Json doc, const std::vector<DemoMessage>& messages)
{
    const QDateTime now = s.clock.now();
    std::int64_t seq = 1;
    // Starting from the creation time gives a session without messages a last activity too.
    std::string last = doc.value("created_at", std::string());
    for (const DemoMessage& m : messages) {
        const std::string ts = utcStamp(now.addSecs(-60LL * m.minutesAgo));
        // Type, time and id are set after the copy, so they win over equal names in the fields.
        Json row = m.fields;
        row["type"] = m.kind;
        row["ts"] = ts;
        row["id"] = m.id;
        // Only user_message gets the user role; errors, query results and pending entries count as
        // the assistant's.
        s.db.run("INSERT INTO chat_messages(user_id, session_id, id, seq, role, kind, content, ts) VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                 {user.id, id, m.id, seq++, std::string(m.kind == "user_message" ? "user" : "assistant"), m.kind,
                  row.dump(), ts});
        // The stamps share one fixed-width UTC form, so comparing them as text orders them by
        // time.
        last = std::max(last, ts);
    }
    doc["last_active_at"] = last;
    // After the loop seq is one past the last used number: five messages leave 6.
    s.db.run("INSERT INTO chat_sessions(user_id, id, doc, next_seq) VALUES(?, ?, ?, ?)", {user.id, id, doc.dump(), seq});
}

} // namespace

// The caller supplies the id of the pending coffee entry, which ties the chat message to that
// entry.
void seedChat(Services& s, const User& owner, const std::string& coffeePendingId)
{
    // A week is 10080 minutes, so the sessions are older than their oldest message, at 6000
    // minutes.
    const std::string weekAgo = utcStamp(s.clock.now().addDays(-7));
    addSession(s, owner, "default",
               Json{{"title", "记账"}, {"model", "sonnet"}, {"is_pinned", false}, {"is_archived", false},
                    {"created_at", weekAgo}},
               {{"5E0C1A2B-0001-4D6E-9A11-6C0FFEE00001", "user_message", Json{{"text", "今天咖啡 5.5"}}, 95},
                {"5E0C1A2B-0002-4D6E-9A11-6C0FFEE00002", "pending_emitted",
                 Json{{"pending_id", coffeePendingId}, {"domain", "finance"}, {"assistant_text", "记一笔咖啡，确认一下："}}, 94},
                {"5E0C1A2B-0003-4D6E-9A11-6C0FFEE00003", "user_message", Json{{"text", "这个月餐饮花了多少"}}, 40},
                {"5E0C1A2B-0004-4D6E-9A11-6C0FFEE00004", "query_result",
                 Json{{"domain", "finance"}, {"title", "本月餐饮"}, {"summary", "共 23 笔，合计 A$412.60"}, {"row_count", "23"}}, 39},
                {"5E0C1A2B-0005-4D6E-9A11-6C0FFEE00005", "assistant_text",
                 Json{{"text", "本月餐饮 23 笔，合计 A$412.60，比上月同期少 8%。"}}, 39}});
    addSession(s, owner, "0B7D3C55-2F4E-4A91-8C6D-1E2F3A4B5C6D",
               Json{{"title", "周末计划"}, {"model", "opus"}, {"is_pinned", true}, {"is_archived", false},
                    {"created_at", weekAgo}},
               {{"7A1D0C3E-0001-4B2A-8E55-0000000000A1", "user_message", Json{{"text", "周六上午 9 点到 11 点跑步"}}, 300},
                {"7A1D0C3E-0002-4B2A-8E55-0000000000A2", "assistant_text",
                 Json{{"text", "好的，周六 09:00–11:00 跑步已经记下。"}}, 299}});
    addSession(s, owner, "C3D4E5F6-0718-4293-A4B5-C6D7E8F90A1B",
               Json{{"title", "旧的报销问题"}, {"model", "haiku"}, {"is_pinned", false}, {"is_archived", true},
                    {"created_at", weekAgo}},
               {{"1B2C3D4E-0001-4F5A-9B6C-0000000000B1", "user_message", Json{{"text", "报销单交了吗"}}, 6000},
                {"1B2C3D4E-0002-4F5A-9B6C-0000000000B2", "error", Json{{"message", "网络中断，请重试"}}, 5999}});
}

} // namespace kovalt::standin::demo
