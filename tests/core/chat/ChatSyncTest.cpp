// SPDX-License-Identifier: MIT
// History replay and the message sync of a chat store: the log and the server's messages merged
// by id in time order, uploads of what the server lacks, and live events kept across rebuilds.
#include "core/chat/ChatSyncEncoding.h"
#include "tests/core/chat/ChatStoreFixture.h"
#include "tests/core/chat/ServerChat.h"
#include "tests/core/store/StoreFixture.h"

namespace kovalt::test {

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

// Sets up the two sources a store merges: writeLog() fills the log on disk and chat holds the
// messages the server lists for S1. Both are filled first, then replayedStore() opens a store that
// replays them, and later calls to syncMessagesIfChanged() act as polls. Tests compare the
// resulting events, count uploads by message id with chat.posts(), and read lastReplayRemoteSig(),
// which stays empty until a merged list has been shown in full. The card p-1 is served by its own
// route, so it can fail or work apart from the message list.
class ChatSyncTest : public ChatStoreTest {
protected:
    void SetUp() override
    {
        ChatStoreTest::SetUp();
        chat.serve(server, "S1");
        server.on("GET", "/pending/p-1",
                  FakeReply::json(QByteArray::fromStdString(pendingJson("p-1", "finance", {{"amount", 5.5}}).dump())));
    }

    //! Writes the session's log as an earlier run of the application left it.
    void writeLog(const std::vector<json>& rows)
    {
        // The account and session match the defaults of makeStore(), so the store opens this same
        // log. Write it before replayedStore(), because the replay reads it when the store starts.
        SessionJSONLWriter log(SessionJSONLWriter::sessionsDir(QStringLiteral("amy")), QStringLiteral("S1"));
        for (const json& row : rows)
            log.appendRaw(QString::fromStdString(row.dump()));
    }

    static json row(const std::string& id, const std::string& type, json fields, const std::string& ts)
    {
        fields["id"] = id;
        fields["type"] = type;
        fields["ts"] = ts;
        return fields;
    }

    KovaltChatStore* replayedStore()
    {
        KovaltChatStore* store = makeStore(*agent, true);
        // The history counts as loaded before uploads need be done, so the wait also covers
        // background work; otherwise chat.posts() could be read too early. It is EXPECT_TRUE
        // because ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return store->historyDidLoad() == 1 && !store->hasBackgroundWork(); }));
        return store;
    }

    ServerChat chat;
    // The server and credentials it uses are base class members and so already exist here.
    // TearDown() destroys the stores before this member goes.
    std::unique_ptr<AgentClient> agent = agentFor(server.baseUrl());
};

} // namespace

TEST_F(ChatSyncTest, ReplayShowsBothSidesInTimeOrderAndTheServersCopyWins)
{
    writeLog({row("U1", "user_message", {{"text", "早"}}, "2026-03-10T01:00:00Z"),
              row("P1", "pending_emitted", {{"pending_id", "p-1"}, {"assistant_text", "记一笔："}}, "2026-03-10T01:00:05Z"),
              row("A1", "assistant_text", {{"text", "本地的文字"}}, "2026-03-10T01:00:10Z"),
              row("T1", "tool_call", {{"tool", "ledger"}}, "2026-03-10T01:00:11Z")});
    chat.add("S1", ServerChat::message("U1", 1, "user_message", {{"text", "早"}}, "2026-03-10T01:00:00Z"));
    chat.add("S1", ServerChat::message("X9", 2, "assistant_text", {{"text", "另一台设备"}}, "2026-03-10T01:00:07Z"));
    chat.add("S1", ServerChat::message("A1", 3, "assistant_text", {{"text", "服务器的文字"}}, "2026-03-10T01:00:10Z"));

    KovaltChatStore* store = replayedStore();
    // Four messages give five events, because P1 shows its assistant_text and then its card. X9
    // exists on the server alone and falls between them and A1 by time; T1 is a tool row and is
    // not shown.
    EXPECT_EQ(describe(store->events()),
              (Strings{"user:早", "assistant:记一笔：", "pending:finance:p-1:pending", "assistant:另一台设备", "assistant:服务器的文字"}));
    EXPECT_FALSE(store->isLoadingHistory());
    // The signature is made of the merged list's size, last id and last time. The size is 4 (U1,
    // P1, X9, A1), although the server lists three messages.
    EXPECT_EQ(store->lastReplayRemoteSig(), QStringLiteral("4|A1|2026-03-10T01:00:10Z"));
    // The card the server lacks is older than its newest message: it was uploaded live back then.
    EXPECT_EQ(chat.posts("P1"), 0);
    // Identities come from the ids, so the next rebuild keeps them.
    EXPECT_EQ(eventId(store->events()[2]), chatsync::uuidForStableString(QStringLiteral("p-1")));
    // A message's event is identified by its message id, but the card above by its pending id p-1,
    // not by its row id P1.
    EXPECT_EQ(eventId(store->events()[4]), chatsync::uuidForStableString(QStringLiteral("A1")));
}

TEST_F(ChatSyncTest, WithTheServerDownTheLocalReplayStaysAndTheCardComesLast)
{
    chat.failListing(true);
    writeLog({row("U1", "user_message", {{"text", "早"}}, "2026-03-10T01:00:00Z"),
              row("P1", "pending_emitted", {{"pending_id", "p-1"}}, "2026-03-10T01:00:05Z"),
              row("A1", "assistant_text", {{"text", "好"}}, "2026-03-10T01:00:10Z")});
    KovaltChatStore* store = replayedStore();
    // The card's row is dated 01:00:05, before A1 at 01:00:10, yet the local replay puts it last;
    // the merge below orders it by time.
    EXPECT_EQ(describe(store->events()), (Strings{"user:早", "assistant:好", "pending:finance:p-1:pending"}));
    EXPECT_EQ(store->historyDidLoad(), 1);
    EXPECT_TRUE(store->lastReplayRemoteSig().isEmpty());

    // Back up: the next poll merges and puts the card in its place.
    chat.failListing(false);
    chat.add("S1", ServerChat::message("U1", 1, "user_message", {{"text", "早"}}, "2026-03-10T01:00:00Z"));
    await(store->syncMessagesIfChanged());
    EXPECT_EQ(describe(store->events()), (Strings{"user:早", "pending:finance:p-1:pending", "assistant:好"}));
}

TEST_F(ChatSyncTest, ALocalMessageInTheSecondOfTheServersNewestIsUploadedOnce)
{
    writeLog({row("U0", "user_message", {{"text", "很早"}}, "2026-03-10T00:59:00Z"),
              row("U1", "user_message", {{"text", "早"}}, "2026-03-10T01:00:00Z"),
              row("U2", "user_message", {{"text", "同一秒"}}, "2026-03-10T01:00:10Z"),
              row("U3", "user_message", {{"text", "更晚"}}, "2026-03-10T01:00:20Z")});
    // Listed newest first: the greatest time counts, not the last in the list.
    chat.add("S1", ServerChat::message("S2", 2, "assistant_text", {{"text", "服务器"}}, "2026-03-10T01:00:10Z"));
    chat.add("S1", ServerChat::message("U1", 1, "user_message", {{"text", "早"}}, "2026-03-10T01:00:00Z"));

    // The server's newest time is 01:00:10. U0 at 00:59:00 is older and is skipped, U2 at exactly
    // 01:00:10 still counts as possibly missing, and U3 at 01:00:20 is later. Leaving out equal
    // times would lose U2.
    KovaltChatStore* store = replayedStore();
    EXPECT_EQ(chat.posts("U2"), 1);
    EXPECT_EQ(chat.posts("U3"), 1);
    EXPECT_EQ(chat.posts("U0"), 0) << "older than the server's newest: it had its live upload";
    EXPECT_EQ(chat.posts("U1"), 0) << "the server has it";

    await(store->syncMessagesIfChanged());
    await(store->syncMessagesIfChanged());
    EXPECT_EQ(chat.posts("U2"), 1);
    EXPECT_EQ(chat.posts("U3"), 1);
    EXPECT_EQ(describe(store->events()),
              (Strings{"user:很早", "user:早", "assistant:服务器", "user:同一秒", "user:更晚"}))
        << "equal times go by sequence number";
}

TEST_F(ChatSyncTest, LiveEventsWithoutARowSurviveARebuild)
{
    server.on("POST", "/agent/chat",
              sseReply({{"text_delta", {{"text", "查到了"}}},
                        {"query_result", {{"title", "本月支出"}, {"rows", {{{"分类", "餐饮"}}}}}},
                        {"proposed_delete", {{"target_id", 12}, {"delete_endpoint", "/agent/delete/finance/12"}}},
                        {"result", json::object()}}));
    KovaltChatStore* store = replayedStore();
    store->submit(QStringLiteral("本月花了多少"), {}, {QByteArray("thumb")});
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && !store->hasBackgroundWork(); }));
    const auto before = describe(store->events());
    ASSERT_EQ(before, (Strings{"user:本月花了多少", "assistant:查到了", "query:本月支出", "delete:/agent/delete/finance/12"}));
    // Another device adds a message; the server now holds ours too (uploaded live).
    clock.advance(60);
    chat.add("S1", ServerChat::message("OTHER", 9, "assistant_text", {{"text", "别处来的"}}, "2026-03-10T09:31:00Z"));

    await(store->syncMessagesIfChanged());
    // The delete proposal has no log row and no server message, so it can come only from the
    // events already in memory. The turn is dated 09:30:00 and the new message 09:31:00, which
    // puts that one last.
    EXPECT_EQ(describe(store->events()), (Strings{"user:本月花了多少", "assistant:查到了", "query:本月支出",
                                                  "delete:/agent/delete/finance/12", "assistant:别处来的"}));
    const auto& query = std::get<chatevent::QueryResult>(store->events()[2]);
    EXPECT_EQ(query.block.rows.size(), 1u) << "the rows the server copy lacks are kept";
    // Thumbnails are keyed by event id, so a rebuild that gave the message a new id would leave
    // them without an owner.
    const QUuid userEvent = eventId(store->events()[0]);
    EXPECT_EQ(store->messageThumbnails().count(userEvent), 1u) << "thumbnails still belong to their message";
}

TEST_F(ChatSyncTest, AFailedCardFetchIsRetriedAtTheNextPoll)
{
    server.on("GET", "/pending/p-1",
              std::vector<FakeReply>{FakeReply::json(R"({"detail":"busy"})", 503),
                                     FakeReply::json(QByteArray::fromStdString(
                                         pendingJson("p-1", "finance", {{"amount", 5.5}}).dump()))});
    chat.add("S1", ServerChat::message("U1", 1, "user_message", {{"text", "咖啡"}}, "2026-03-10T01:00:00Z"));
    chat.add("S1", ServerChat::message("P1", 2, "pending_emitted", {{"pending_id", "p-1"}}, "2026-03-10T01:00:01Z"));
    KovaltChatStore* store = replayedStore();
    EXPECT_EQ(describe(store->events()), (Strings{"user:咖啡"}));
    EXPECT_TRUE(store->lastReplayRemoteSig().isEmpty()) << "not stored: the merged list was not fully shown";

    // The server's list has not changed since the replay. The poll still merges because no
    // signature was stored, and this time the second reply delivers the card.
    await(store->syncMessagesIfChanged());
    EXPECT_EQ(describe(store->events()), (Strings{"user:咖啡", "pending:finance:p-1:pending"}));
}

TEST_F(ChatSyncTest, NothingHappensWhileATurnRuns)
{
    Gate gate;
    server.on("POST", "/agent/chat", gate.hold(sseReply({{"text_delta", {{"text", "慢"}}}, {"result", json::object()}})));
    KovaltChatStore* store = replayedStore();
    store->submit(QStringLiteral("等一下"));
    ASSERT_TRUE(waitUntil([&] { return store->agentLoopActive(); }));
    // The replay has already listed the messages once; clearing leaves just the requests made
    // during the turn for the check.
    server.clearRequests();
    await(store->syncMessagesIfChanged());
    for (const auto& r : server.requests())
        EXPECT_FALSE(r.method == "GET" && r.path == "/chat/sessions/S1/messages");
    // The gate is a local of this test, so the held reply has to finish before the test body ends.
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && !store->hasBackgroundWork(); }));
}

} // namespace kovalt::test
