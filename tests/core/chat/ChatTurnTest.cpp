// SPDX-License-Identifier: MIT
#include "tests/core/chat/ChatStoreFixture.h"
#include "tests/core/chat/StreamPeer.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Gate.h"

#include <QFileInfo>

#include <atomic>

namespace kovalt::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Strings = std::vector<std::string>;

// Drives a store through whole agent turns with submit() and checks what comes out on four sides:
// the events shown, the log rows, the uploads and the requests sent to the agent. The agent's side
// is scripted, either as a complete stream from the fake server or by a StreamPeer that holds a
// stream open until release(). submit() returns before its turn has run, so tests wait for idle()
// together with the expected number of events before they read results. This card turn is shared
// by the tests for a full turn, for reopening and for clearing.
const std::vector<SseEvent> kCardTurn{
    {"session", {{"session_id", "agent-7"}}},
    {"text_delta", {{"text", "好的，"}}},
    {"tool_call_start", {{"tool_use_id", "tu-1"}, {"tool", "propose_transaction"}, {"input", {{"text", "午饭 25"}}}}},
    {"tool_result", {{"tool_use_id", "tu-1"}, {"ok", true}, {"preview", "餐饮 · 午饭"}}},
    {"text_delta", {{"text", "记一笔：午饭"}}},
    {"pending_card", {{"pending_id", "p1"}, {"domain", "finance"}, {"payload", {{"amount", 25}, {"currency", "AUD"}, {"category", "餐饮"}}}}},
    {"result", {{"reason", "end_turn"}, {"iterations", 1}}},
};

TEST_F(ChatStoreTest, AWholeTurnIsShownLoggedAndUploadedInOrder)
{
    server.on("POST", "/agent/chat", sseReply(kCardTurn));
    auto agent = agentFor(server.baseUrl());
    auto store = makeStore(*agent);
    EXPECT_FALSE(QFile::exists(store->writer().filePath())) << "no file before the first row";

    // The spaces and the line feed around the text are trimmed before it is shown, logged or sent.
    store->submit(QStringLiteral("  午饭 25\n"));
    EXPECT_EQ(describe(store->events()), Strings{"user:午饭 25"}) << "the message shows before the turn runs";
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 3; }));

    // The tool call closes the first piece of text, which becomes an event of its own. The second
    // piece is still open when the card arrives, so it goes into the card's assistantText instead
    // of a fourth event.
    EXPECT_EQ(describe(store->events()), (Strings{"user:午饭 25", "assistant:好的，", "pending:finance:p1:pending"}));
    const auto& card = std::get<chatevent::PendingEmitted>(store->events()[2]);
    EXPECT_EQ(card.assistantText, QStringLiteral("记一笔：午饭"));
    EXPECT_EQ(card.sourceText, QStringLiteral("午饭 25")) << "an empty source text falls back to the message";
    // The payload sent by the agent has no _kind; the store fills in \"create\" when it builds the
    // card.
    EXPECT_EQ(card.item.payload.at(QStringLiteral("_kind")), AnyCodableValue("create"));
    EXPECT_EQ(card.item.source_session, QStringLiteral("S1"));
    ASSERT_EQ(store->aggregatedPending().size(), 1u);
    EXPECT_EQ(store->aggregatedPending()[0].id, QStringLiteral("p1"));
    ASSERT_EQ(store->toolTrail().size(), 1u);
    EXPECT_EQ(store->toolTrail()[0].status, ToolTrailEntry::Status::ok);
    // The trail counts iterations from 1, and this turn has a single one.
    EXPECT_EQ(store->toolTrail()[0].iter, 1);
    EXPECT_TRUE(store->streamingText().isEmpty());
    EXPECT_EQ(store->seededResumeCliSessionId(), QStringLiteral("agent-7"));

    // Tool rows are written to the log although they have no event in the conversation.
    EXPECT_EQ(rowTypes(*store), (Strings{"user_message", "assistant_text", "tool_call", "tool_result", "pending_emitted"}));
    const auto rows = logRows(*store);
    EXPECT_EQ(rows[4]["assistant_text"], "记一笔：午饭");
    // ok is logged as the text \"true\", not as a JSON boolean, so a reader of the log must
    // compare strings.
    EXPECT_EQ(rows[3]["ok"], "true");
    EXPECT_EQ(rows[0]["ts"], "2026-03-10T09:30:00Z");
    EXPECT_TRUE(QUuid(rows[0]["id"].get<std::string>().c_str()).isNull() == false);
    // Uploads run apart from the turn, so idle() does not cover them. Of the five rows three are
    // sent; tool_call and tool_result stay in the local log.
    ASSERT_TRUE(waitUntil([&] { return uploadedKinds().size() == 3; }));
    EXPECT_EQ(uploadedKinds(), (Strings{"user_message", "assistant_text", "pending_emitted"}));
    const QFileInfo file(store->writer().filePath());
    // The log holds private conversations, so neither the group nor others may have a permission
    // bit on the file or on its directory, while the owner can still read and write.
    const auto othersMask = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(file.permissions() & othersMask, QFileDevice::Permissions());
    EXPECT_TRUE(file.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(file.absolutePath().endsWith(QStringLiteral("Kovalt/users/amy/sessions")));
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & othersMask, QFileDevice::Permissions());
    // The agent's session id is also sent to the server in a PATCH, whose body must hold that one
    // field and nothing else. Until the request arrives the lambda returns false and the wait goes
    // on.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& r : server.requests())
            if (r.method == "PATCH")
                return Json::parse(r.body.toStdString()) == Json{{"cli_session_id", "agent-7"}};
        return false;
    }));

    // The next turn resumes the agent's session.
    store->submit(QStringLiteral("再来"), {}, {}, QStringLiteral("opus"));
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && agentRequests().size() == 2; }));
    // The comparison covers the whole body, so an extra field would fail it. \"opus\" is sent as
    // the full model name, and session_id is the id received in the first turn.
    EXPECT_EQ(agentRequests()[1], (Json{{"chat_session_id", "S1"}, {"message", "再来"}, {"model", "claude-opus-4-8"},
                                        {"session_id", "agent-7"}}));
}

TEST_F(ChatStoreTest, ShownTextAndSentMessageFollowTheImages)
{
    server.on("POST", "/agent/chat", sseReply({{"text_delta", {{"text", "ok"}}}}));
    auto agent = agentFor(server.baseUrl());
    auto store = makeStore(*agent);
    const VisionImage image{QStringLiteral("image/png"), QStringLiteral("QUJD")};
    // White space without an image is dropped entirely: no event now, and the wait for exactly two
    // agent requests below counts none for it.
    store->submit(QStringLiteral(" \n "));
    EXPECT_TRUE(store->events().empty());
    // An image without text gets a placeholder with the number of images on screen, while the
    // agent receives a fixed sentence as its message.
    store->submit(QString(), {image, image}, {QByteArray("thumb")});
    store->submit(QStringLiteral("小票"), {image}, {}, QStringLiteral("sonnet"));
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && agentRequests().size() == 2; }));
    const auto shown = describe(store->events());
    EXPECT_EQ(shown[0], "user:📎 [2 张图]");
    // The image count is added to the shown text alone; the message sent below is still the bare
    // 小票.
    EXPECT_EQ(shown[1], "user:小票 📎×1");
    // One entry for three submits: the blank one made no message, and the last one passed no
    // thumbnails.
    EXPECT_EQ(store->messageThumbnails().size(), 1u);
    // rfind with position 0 tests for a prefix, so the rest of the sentence may change without
    // breaking this.
    EXPECT_EQ(agentRequests()[0]["message"].get<std::string>().rfind("这是我发的图片。", 0), 0u);
    EXPECT_EQ(agentRequests()[1]["message"], "小票");
    EXPECT_FALSE(agentRequests()[1].contains("model")) << "sonnet sends no model";
}

TEST_F(ChatStoreTest, ASecondSubmitWaitsForTheRunningTurn)
{
    Gate release;
    // The handler blocks in release.wait() while the test goes on, so it runs on another thread
    // and the counters have to be atomic. overlap counts requests that arrive while an earlier one
    // is still being answered.
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    server.on("POST", "/agent/chat", [&](const ReceivedRequest& r) {
        if (++running > 1)
            ++overlap;
        const std::string message = Json::parse(r.body.toStdString())["message"];
        if (message == "一")
            release.wait();
        --running;
        return sseReply({{"text_delta", {{"text", "答" + message}}}, {"result", Json::object()}});
    });
    auto agent = agentFor(server.baseUrl());
    auto store = makeStore(*agent);
    store->submit(QStringLiteral("一"));
    store->submit(QStringLiteral("二"));
    store->submit(QStringLiteral("三"));
    EXPECT_EQ(describe(store->events()), (Strings{"user:一", "user:二", "user:三"}));
    ASSERT_TRUE(waitUntil([&] { return agentRequests().size() == 1; }));
    // The first message has left the queue and is in flight, which leaves 二 and 三 waiting.
    EXPECT_EQ(store->queuedSubmissions(), 2u);
    EXPECT_EQ(store->inFlight(), 1);
    release.open();
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 6; }));
    EXPECT_EQ(overlap, 0);
    // The three user events come first because submit() adds them at once; the answers follow in
    // the order of the submits.
    EXPECT_EQ(describe(store->events()),
              (Strings{"user:一", "user:二", "user:三", "assistant:答一", "assistant:答二", "assistant:答三"}));
}

TEST_F(ChatStoreTest, CancellingMidTurnDropsTheStreamedTextAndTheNextSubmitRuns)
{
    const std::string first = "event: text_delta\ndata: {\"text\":\"先到\"}\n\n";
    const std::string rest = "event: text_delta\ndata: {\"text\":\"后到\"}\n\nevent: result\ndata: {}\n\ndata: [DONE]\n\n";
    StreamPeer peer(StreamPeer::Framing::Chunked, {StreamPeer::Step{first}, StreamPeer::Step{rest, 0ms, true}});
    auto agent = agentFor(QUrl(QString::fromStdString(peer.baseUrl())));
    auto store = makeStore(*agent);
    store->submit(QStringLiteral("一"));
    // The second step is held back until release(), so the turn is known to be in the middle of
    // its stream when it is cancelled.
    ASSERT_TRUE(waitUntil([&] { return store->streamingText() == QStringLiteral("先到"); }));
    store->cancelCurrentTurn();
    // The cancel takes effect within the call: no wait is needed before the store is idle and the
    // streamed text is gone.
    EXPECT_TRUE(idle(*store));
    EXPECT_TRUE(store->streamingText().isEmpty());
    peer.release();

    store->submit(QStringLiteral("二"));
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 3; }));
    // The peer plays its steps anew for the second request, so both halves belong to 二. Had the
    // cancelled text been kept, there would be an extra event holding just 先到.
    EXPECT_EQ(describe(store->events()), (Strings{"user:一", "user:二", "assistant:先到后到"}));
    EXPECT_EQ(store->inFlight(), 0);
    // The cancelled turn leaves its user message in the log, but no text and no error.
    EXPECT_EQ(rowTypes(*store), (Strings{"user_message", "user_message", "assistant_text"}));
}

TEST_F(ChatStoreTest, ADroppedConnectionKeepsTheShownTextAndEndsWithAnError)
{
    StreamPeer peer(StreamPeer::Framing::ChunkedCutShort,
                    {StreamPeer::Step{"event: text_delta\ndata: {\"text\":\"写到一半\"}\n\n"}});
    auto agent = agentFor(QUrl(QString::fromStdString(peer.baseUrl())));
    auto store = makeStore(*agent);
    store->submit(QStringLiteral("一"));
    // The connection is cut after this text has been shown; a cut before it would leave nothing to
    // keep.
    ASSERT_TRUE(waitUntil([&] { return store->streamingText() == QStringLiteral("写到一半"); }));
    peer.release();
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 3; }));
    EXPECT_EQ(describe(store->events()), (Strings{"user:一", "assistant:写到一半", "error:网络中断，请重试"}));
    // Once text has arrived the request is not sent again, which would have the agent answer the
    // same message twice.
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_EQ(rowTypes(*store), (Strings{"user_message", "assistant_text", "error"}));
}

TEST_F(ChatStoreTest, AStreamThatEndsWithoutAResultKeepsAndLogsItsText)
{
    const std::vector<SseEvent> events{{"text_delta", {{"text", "说到"}}}, {"text_delta", {{"text", "一半"}}}};
    const struct {
        const char* name;
        FakeReply reply;
    } cases[] = {
        {"[DONE] without a result", sseReply(events)},
        {"the body ends without [DONE]", FakeReply{200, sse(events, false), "text/event-stream"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", "/agent/chat", c.reply);
        auto agent = agentFor(server.baseUrl());
        auto store = makeStore(*agent);
        store->submit(QStringLiteral("一"));
        ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 2; }));
        // The two deltas are joined into one event, whether or not the stream announced its end.
        EXPECT_EQ(describe(store->events()), (Strings{"user:一", "assistant:说到一半"}));
        EXPECT_TRUE(store->streamingText().isEmpty());
        EXPECT_EQ(rowTypes(*store), (Strings{"user_message", "assistant_text"}));
        EXPECT_EQ(logRows(*store)[1]["text"], "说到一半");
        // Both cases use session S1 and thus the same log file. Without clearing it, the second
        // case would find the first one's rows before its own.
        await(store->clearChatHistory());
    }
}

TEST_F(ChatStoreTest, ASecondCardWithAKnownIdReplacesTheListedOne)
{
    server.on("POST", "/agent/chat",
              sseReply({{"pending_card", {{"pending_id", "p1"}, {"domain", "finance"}, {"payload", {{"amount", 25}}}}},
                        {"pending_card", {{"pending_id", "p2"}, {"domain", "time"}, {"payload", Json::object()}}},
                        {"pending_card", {{"pending_id", "p1"}, {"domain", "finance"}, {"payload", {{"amount", 30}}}}},
                        {"result", Json::object()}}));
    auto agent = agentFor(server.baseUrl());
    auto store = makeStore(*agent);
    store->submit(QStringLiteral("午饭"));
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 4; }));
    const auto& listed = store->aggregatedPending();
    // The conversation keeps all three cards, but the list holds one entry per id. The second p1
    // removes the first and is added at the end, so the order becomes p2, p1 and the amount is 30,
    // not 25.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, QStringLiteral("p2"));
    EXPECT_EQ(listed[1].id, QStringLiteral("p1"));
    EXPECT_EQ(listed[1].payload.at(QStringLiteral("amount")), AnyCodableValue(std::int64_t(30)));
}

TEST_F(ChatStoreTest, SubmitsAfterACancelRunOnceEachWhileTheCancelledTurnStillEnds)
{
    Gate gate;
    const auto late = gate.hold(sseReply({{"text_delta", {{"text", "太迟"}}}, {"result", Json::object()}}));
    server.on("POST", "/agent/chat", [late](const ReceivedRequest& r) {
        const std::string message = Json::parse(r.body.toStdString())["message"];
        // The cancelled turn's request stays out until the end of the test.
        if (message == "一")
            return late(r);
        return sseReply({{"text_delta", {{"text", "答" + message}}}, {"result", Json::object()}});
    });
    auto agent = agentFor(server.baseUrl());
    auto store = makeStore(*agent);
    store->submit(QStringLiteral("一"));
    // The request has to be out before the cancel, so that the cancelled turn is really waiting
    // for a reply.
    ASSERT_TRUE(waitUntil([&] { return agentRequests().size() == 1; }));
    store->cancelCurrentTurn();
    // The cancelled drainer has not unwound yet when the next two arrive.
    store->submit(QStringLiteral("二"));
    store->submit(QStringLiteral("三"));
    // Five events are reached while the gate is still closed: three messages and the answers to 二
    // and 三. The new turns therefore do not wait for the cancelled request to return.
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 5; }));
    // Lets the held request end. Its text 太迟 must not turn up in the events.
    gate.open();
    EXPECT_EQ(describe(store->events()),
              (Strings{"user:一", "user:二", "user:三", "assistant:答二", "assistant:答三"}));
    std::vector<std::string> asked;
    for (const Json& body : agentRequests())
        asked.push_back(body["message"]);
    EXPECT_EQ(asked, (Strings{"一", "二", "三"})) << "each turn sent once, in order";
}

TEST_F(ChatStoreTest, EveryEventKindIsApplied)
{
    // One stream carries the event kinds in a row. The rate_limit ends the turn, so the text_delta
    // after it is ignored and no result event is needed.
    server.on("POST", "/agent/chat",
              sseReply({{"text_delta", {{"text", "先说"}}},
                        {"tool_call_start", {{"tool_use_id", "s1"}, {"tool", "spawn_subagent"},
                                             {"input", {{"task", std::string(80, 'x')}}}}},
                        {"tool_result", {{"tool_use_id", "s1"}, {"ok", false}, {"preview", "cost $0 then $1.5"}}},
                        {"time_effect", {{"kind", "stopped"}, {"timestamp", "2026-03-10T09:00:00.5Z"}}},
                        {"query_result", {{"title", "本月支出"}, {"rows", {{{"分类", "餐饮"}}}}}},
                        {"proposed_delete", {{"target_id", 12}, {"delete_endpoint", "/agent/delete/finance/12"}}},
                        {"rate_limit", {{"retry_after_sec", 7}}},
                        {"text_delta", {{"text", "不该出现"}}}}));
    auto agent = agentFor(server.baseUrl());
    auto store = makeStore(*agent);
    std::vector<TimeActivityEffect> effects;
    int fullRefreshes = 0;
    // The callbacks are set before submit(), since the turn may reach the time_effect as soon as
    // the test starts waiting.
    store->onTimeEffect = [&](const TimeActivityEffect& e) { effects.push_back(e); };
    store->onTimeFullRefresh = [&]() -> QCoro::Task<void> {
        ++fullRefreshes;
        co_return;
    };
    store->submit(QStringLiteral("都来"));
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 6; }));
    // The time effect is shown as assistant text with its time cut to the minute: 09:00:00.5Z
    // becomes 09:00.
    EXPECT_EQ(describe(store->events()),
              (Strings{"user:都来", "assistant:先说", "assistant:⏹ 结束 · 2026-03-10T09:00", "query:本月支出",
                       "delete:/agent/delete/finance/12", "error:速率限制，7s 后重试"}));
    ASSERT_EQ(store->subagentRuns().size(), 1u);
    const SubagentRun& run = store->subagentRuns()[0];
    EXPECT_EQ(run.kind, QStringLiteral("cc"));
    // The task of 80 characters is cut to 60 for the label.
    EXPECT_EQ(run.label, QString(60, QLatin1Char('x')));
    EXPECT_EQ(run.status, SubagentRun::Status::failed);
    // The cost is read from the preview text \"cost $0 then $1.5\"; the zero amount is not the one
    // taken.
    EXPECT_EQ(run.costUSD, 1.5);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].kind, TimeActivityEffect::Kind::stopped);
    // The full refresh is a coroutine that may finish after the turn, hence the wait. The effect
    // itself has already been delivered.
    EXPECT_TRUE(waitUntil([&] { return fullRefreshes == 1; }));
    EXPECT_EQ(store->timeActivityChanged(), 1);
    // The second assistant_text is the line for the time effect. The delete proposal has no row,
    // so it is missing from a conversation rebuilt from the log.
    EXPECT_EQ(rowTypes(*store), (Strings{"user_message", "assistant_text", "tool_call", "tool_result", "assistant_text",
                                         "query_result", "error"}));
    // The log keeps the error's code, while the event shows a sentence with the wait of 7 seconds.
    EXPECT_EQ(logRows(*store)[6]["message"], "rate_limit");
}

TEST_F(ChatStoreTest, AStopWithoutOutputSaysSoAndAnUnauthorizedErrorSignsOut)
{
    // The replies are used in order: the first turn gets a stream with a tool call but no text or
    // card, the second a 401.
    server.on("POST", "/agent/chat",
              std::vector<FakeReply>{sseReply({{"tool_call_start", {{"tool", "x"}}}, {"result", Json::object()}}),
                                     FakeReply::json("{}", 401)});
    auto agent = agentFor(server.baseUrl());
    auto store = makeStore(*agent);
    int authFailures = 0;
    store->onAuthFailure = [&] { ++authFailures; };
    store->submit(QStringLiteral("一"));
    store->submit(QStringLiteral("二"));
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 4; }));
    EXPECT_EQ(describe(store->events()), (Strings{"user:一", "user:二", "error:没识别出可记录的内容，换种说法再试一次",
                                                  "error:登录已过期，请重新登录"}));
    EXPECT_EQ(authFailures, 1);
    // Both user messages are logged at submit, ahead of the first turn's tool call. The one error
    // row belongs to the 401.
    EXPECT_EQ(rowTypes(*store), (Strings{"user_message", "user_message", "tool_call", "error"}))
        << "the no-output message is not logged";
}

TEST_F(ChatStoreTest, ReopeningASessionFromItsLogShowsTheSameConversation)
{
    server.on("POST", "/agent/chat", sseReply(kCardTurn));
    server.on("GET", "/pending/p1", FakeReply::json(QByteArray::fromStdString(
                                        pendingJson("p1", "finance", {{"amount", 25}, {"_kind", "create"}}).dump())));
    auto agent = agentFor(server.baseUrl());
    Strings before;
    {
        // Leaving the block ends just the pointer; the first store stays in the fixture's list
        // until TearDown().
        auto store = makeStore(*agent);
        store->submit(QStringLiteral("午饭 25"));
        ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 3; }));
        before = describe(store->events());
    }
    auto reopened = makeStore(*agent, true);
    ASSERT_TRUE(waitUntil([&] { return reopened->historyDidLoad() == 1; }));
    // Live, the sentence before the card is held inside it. Replayed from the log, it becomes an
    // assistant event of its own, so there are four events instead of three, with the same content
    // in the same order.
    EXPECT_EQ(describe(reopened->events()),
              (Strings{"user:午饭 25", "assistant:好的，", "assistant:记一笔：午饭", "pending:finance:p1:pending"}));
    EXPECT_EQ(before, (Strings{"user:午饭 25", "assistant:好的，", "pending:finance:p1:pending"}));
}

TEST_F(ChatStoreTest, ClearingTheHistoryEmptiesEverythingAndForgetsTheAgentSession)
{
    server.on("POST", "/agent/chat", sseReply(kCardTurn));
    auto agent = agentFor(server.baseUrl());
    auto store = makeStore(*agent);
    store->submit(QStringLiteral("午饭 25"), {}, {QByteArray("t")});
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 3; }));
    // A copy, because the list is compared after the clear. Cards still waiting for a decision are
    // kept when the conversation goes.
    const auto pendingBefore = store->aggregatedPending();
    await(store->clearChatHistory());
    EXPECT_TRUE(store->events().empty());
    EXPECT_TRUE(store->messageThumbnails().empty());
    EXPECT_FALSE(store->seededResumeCliSessionId());
    EXPECT_EQ(store->aggregatedPending(), pendingBefore);
    // The log is emptied but the file remains, unlike in a new session, where it does not exist
    // until the first row.
    EXPECT_TRUE(await(store->writer().readLines()).isEmpty());
    EXPECT_TRUE(QFile::exists(store->writer().filePath()));
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& r : server.requests())
            if (r.method == "DELETE" && r.path == "/chat/sessions/S1/messages")
                return true;
        return false;
    }));

    store->submit(QStringLiteral("再来"));
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && agentRequests().size() == 2; }));
    // With the stored id gone, the request leaves session_id out and the agent does not resume the
    // cleared conversation.
    EXPECT_FALSE(agentRequests()[1].contains("session_id"));
}

} // namespace
} // namespace kovalt::test
