// SPDX-License-Identifier: MIT
// The translation between log rows, server messages and conversation events: the id and content
// rules another client relies on, and the fallbacks for malformed input.
#include "core/chat/ChatSyncEncoding.h"
#include "tests/core/chat/ChatStoreFixture.h"

#include <gtest/gtest.h>

namespace kovalt::test {

namespace {

// Calls the chatsync functions directly, with no store and no server behind them.
// messageFromJSONLLine turns a log line into a server message and eventFrom turns a message into a
// conversation event; both take the current time as an argument. Ids link the two steps: a message
// keeps its row's id or gets one from stableId, and the event's identity is hashed from that id.
// kNow is the time passed in, so a result of 09:30:00 shows that the fallback was used.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30, 0), Qt::UTC);

// The default ts, 01:02:03, differs from kNow, so a test can tell a parsed time from the fallback.
// kind is copied, not moved, because role() reads it too.
ChatMessageDTO message(QString kind, QString content, QString ts = QStringLiteral("2026-03-10T01:02:03Z"),
                       QString id = QStringLiteral("M-1"))
{
    return ChatMessageDTO{std::move(id), 1, chatsync::role(kind), kind, std::move(content), std::move(ts)};
}

} // namespace

TEST(ChatSyncEncodingTest, IdsAreTheOnesAnotherClientDerives)
{
    // The text hashed is session, U+0001, ts, U+0001, content, although content is passed first.
    EXPECT_EQ(chatsync::stableId(QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")),
              QStringLiteral("mig-3c1ca108752cc8eb"));
    EXPECT_EQ(chatsync::uuidForStableString(QStringLiteral("abc")),
              QUuid(QStringLiteral("{4C721D4B-F7D4-0B8D-4B57-410519A21FE7}")));
    // The empty text leaves both start values as they are.
    EXPECT_EQ(chatsync::uuidForStableString(QString()), QUuid(QStringLiteral("{e49cf2cb-2523-2284-2523-2284e49cf2cb}")));
}

TEST(ChatSyncEncodingTest, CanonicalFormOfAWrittenRowIsTheLineItself)
{
    const chatsync::Row row{{QStringLiteral("type"), QStringLiteral("assistant_text")},
                            {QStringLiteral("text"), QStringLiteral("午餐 A$12/人\n\"好\"\t\\ 😀")},
                            {QStringLiteral("ts"), QStringLiteral("2026-03-10T01:02:03Z")},
                            {QStringLiteral("id"), QStringLiteral("ROW-1")}};
    const QByteArray line = chatsync::encodeRow(row);
    // The bytes must match, not just the values: content goes into stableId, so a row without an
    // id would get another id if its text were written differently.
    EXPECT_EQ(chatsync::canonicalJSON(json::parse(line)).toUtf8(), line);
    EXPECT_TRUE(line.contains(R"(A$12\/人\n\"好\"\t\\ 😀)")) << line.toStdString();
    // A text that is not UTF-8 cannot be written.
    EXPECT_EQ(chatsync::canonicalJSON(Json{{"text", std::string("\xff\xfe")}}), QStringLiteral("{}"));
}

TEST(ChatSyncEncodingTest, LogLinesBecomeMessagesOnlyForTheFiveKinds)
{
    const QString session = QStringLiteral("S1");
    struct Case {
        const char* name;
        QString line;
        bool yields;
    };
    // The pending card has no text and still yields a message. The rejected lines differ in their
    // reason: a type that is not sent, a top level that is no object, a type that is a number, and
    // text that does not parse.
    const Case cases[] = {
        {"user message", R"({"id":"R1","text":"hi","ts":"2026-03-10T01:00:00Z","type":"user_message"})", true},
        {"pending card", R"({"id":"R2","pending_id":"p-1","ts":"2026-03-10T01:00:00Z","type":"pending_emitted"})", true},
        {"tool call", R"({"id":"R3","tool":"x","ts":"2026-03-10T01:00:00Z","type":"tool_call"})", false},
        {"commit row", R"({"pending_id":"p-1","ts":"2026-03-10T01:00:00Z","type":"pending_committed"})", false},
        {"array", R"([{"type":"user_message"}])", false},
        {"type not text", R"({"type":7,"text":"x"})", false},
        {"not JSON", "{user_message", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chatsync::messageFromJSONLLine(c.line, session, kNow).has_value(), c.yields) << c.name;

    const QString line = R"({"id":"R1","text":"hi","ts":"2026-03-10T01:00:00Z","type":"user_message"})";
    const auto m = chatsync::messageFromJSONLLine(line, session, kNow);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id, QStringLiteral("R1"));
    EXPECT_EQ(m->role, QStringLiteral("user"));
    // content is the whole row as JSON, not just its text field, which is the form eventFrom
    // parses.
    EXPECT_EQ(m->content, line);
    EXPECT_EQ(m->ts, QStringLiteral("2026-03-10T01:00:00Z"));
}

TEST(ChatSyncEncodingTest, RowsWithoutAnIdGetAStableOne)
{
    const QString session = QStringLiteral("S1");
    const auto noId = chatsync::messageFromJSONLLine(R"({"text":"hi","ts":"2026-03-10T01:00:00Z","type":"error"})",
                                                     session, kNow);
    const auto emptyId = chatsync::messageFromJSONLLine(
        R"({"id":"","text":"hi","ts":"2026-03-10T01:00:00Z","type":"error"})", session, kNow);
    ASSERT_TRUE(noId && emptyId);
    // An empty id counts as missing. The expected ids are built from each message's own content,
    // since the two rows need not share one.
    EXPECT_EQ(noId->id, chatsync::stableId(session, noId->content, noId->ts));
    EXPECT_TRUE(noId->id.startsWith(QStringLiteral("mig-")));
    EXPECT_EQ(emptyId->id, chatsync::stableId(session, emptyId->content, emptyId->ts));
    EXPECT_EQ(chatsync::messageFromJSONLLine(R"({"text":"hi","ts":"2026-03-10T01:00:00Z","type":"error"})",
                                             QStringLiteral("S2"), kNow)
                  ->id == noId->id,
              false)
        << "the session is part of the id";

    // Without "ts" the time of the call stands in, and with it the id changes.
    const QString bare = R"({"text":"hi","type":"error"})";
    const auto first = chatsync::messageFromJSONLLine(bare, session, kNow);
    // One second later ts is 09:30:01 instead of 09:30:00, and since ts is part of the hashed
    // text, the id changes with it.
    const auto later = chatsync::messageFromJSONLLine(bare, session, kNow.addSecs(1));
    ASSERT_TRUE(first && later);
    EXPECT_EQ(first->ts, QStringLiteral("2026-03-10T09:30:00Z"));
    EXPECT_NE(first->id, later->id);
}

TEST(ChatSyncEncodingTest, MessagesBecomeEventsWithTheirDefaults)
{
    const auto user = chatsync::eventFrom(message(QStringLiteral("user_message"), R"({"text":"你好"})"), kNow);
    ASSERT_TRUE(user);
    EXPECT_EQ(describe(*user), "user:你好");
    EXPECT_EQ(eventTimestamp(*user), QDateTime(QDate(2026, 3, 10), QTime(1, 2, 3), Qt::UTC));
    EXPECT_EQ(eventId(*user), chatsync::uuidForStableString(QStringLiteral("M-1")));
    EXPECT_EQ(eventId(*chatsync::eventFrom(message(QStringLiteral("user_message"), R"({"text":"你好"})"), kNow)),
              eventId(*user))
        << "the same message rebuilds with the same identity";

    // Content that does not parse still gives an event, filled with defaults and no rows, instead
    // of none.
    const auto query = chatsync::eventFrom(message(QStringLiteral("query_result"), QStringLiteral("not json")), kNow);
    ASSERT_TRUE(query);
    const auto& block = std::get<chatevent::QueryResult>(*query).block;
    EXPECT_EQ(block, (QueryResultBlock{QStringLiteral("finance"), QStringLiteral("查询结果"), {}, QString(), QString()}));

    const auto error = chatsync::eventFrom(message(QStringLiteral("error"), R"({"message":5})"), kNow);
    ASSERT_TRUE(error);
    EXPECT_EQ(describe(*error), "error:");

    // Fractional seconds are not read: 01:02:03.500Z gives kNow, 09:30:00, and not 01:02:03.
    const auto fractional =
        chatsync::eventFrom(message(QStringLiteral("assistant_text"), R"({"text":"x"})", "2026-03-10T01:02:03.500Z"), kNow);
    ASSERT_TRUE(fractional);
    EXPECT_EQ(eventTimestamp(*fractional), kNow);

    // The content names a card without holding it, so the message alone makes no event; in
    // ChatSyncTest the store gets the card from /pending/p-1.
    EXPECT_FALSE(chatsync::eventFrom(message(QStringLiteral("pending_emitted"), R"({"pending_id":"p-1"})"), kNow));
    EXPECT_FALSE(chatsync::eventFrom(message(QStringLiteral("tool_call"), R"({"text":"x"})"), kNow));
}

TEST(ChatSyncEncodingTest, OnlyPendingMessagesCarryAPendingId)
{
    EXPECT_EQ(chatsync::pendingId(message(QStringLiteral("pending_emitted"), R"({"pending_id":"p-1"})")),
              std::optional<QString>(QStringLiteral("p-1")));
    // The kind is checked as well as the field, and a pending_id that is a number, or content that
    // is no object, gives no id.
    EXPECT_FALSE(chatsync::pendingId(message(QStringLiteral("user_message"), R"({"pending_id":"p-1"})")));
    EXPECT_FALSE(chatsync::pendingId(message(QStringLiteral("pending_emitted"), R"({"pending_id":3})")));
    EXPECT_FALSE(chatsync::pendingId(message(QStringLiteral("pending_emitted"), QStringLiteral("[]"))));
}

} // namespace kovalt::test
