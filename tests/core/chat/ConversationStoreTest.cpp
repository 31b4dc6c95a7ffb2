// SPDX-License-Identifier: MIT
// The relay conversation and the four domain chat handlers.
#include "core/chat/BrellinClient.h"
#include "core/chat/ConversationStore.h"
#include "core/chat/DomainChatHandler.h"
#include "core/finance/AssetsStore.h"
#include "core/time/TimeStore.h"
#include "core/servers/ServersStore.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Gate.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

#include <deque>

namespace kovalt::test {

namespace {

//! A relay whose answers the test hands out one by one; each call waits until then.
struct ScriptedRelay {
    // Calls are kept in the order they came in, so a test can check what the store really passed
    // on and, by their number, whether a send reached the relay at all.
    struct Call {
        QString text, section, model;
    };
    std::vector<Call> calls;
    // Closures instead of ready values, so that an answer can also throw. They are used up front
    // to back, one for each call.
    std::deque<std::function<RelayIntentResponse()>> answers;

    // The closure captures this, so the relay must outlive whoever holds it. The closure itself
    // must also live until a pending call ends, because a coroutine lambda reads its captures from
    // the closure object after each resume.
    ConversationStore::RelayIntent intent()
    {
        return [this](QString text, QString section, QString model) -> QCoro::Task<RelayIntentResponse> {
            // Recorded before the wait, so a call is already visible while its answer is still
            // missing.
            calls.push_back({text, section, model});
            // With an answer queued beforehand the condition holds at once and no sleep happens.
            co_await waitFor([this] { return !answers.empty(); });
            // Taken off the queue before it runs, so an answer that throws is used up as well and
            // the next call gets the one behind it.
            auto next = std::move(answers.front());
            answers.pop_front();
            co_return next();
        };
    }

    // Polls every 5 ms and sets no time limit of its own. The condition is taken by value so that
    // it lives in the coroutine frame across the sleeps.
    static QCoro::Task<void> waitFor(std::function<bool()> ready)
    {
        const std::chrono::milliseconds step(5);
        while (!ready())
            co_await QCoro::sleepFor(step);
    }
};

RelayIntentResponse answer(const char* body)
{
    return decode<RelayIntentResponse>(QByteArray(body));
}

// Flattens each message to prefixed text plus error flag, so that one comparison covers role,
// text, order and error state.
std::vector<std::pair<QString, bool>> bubbles(const ConversationStore& store)
{
    std::vector<std::pair<QString, bool>> out;
    for (const ChatMessage& m : store.messages())
        out.emplace_back((m.role == ChatMessage::Role::user ? QStringLiteral("user:") : QStringLiteral("assistant:")) + m.text,
                         m.isError);
    return out;
}

class ConversationStoreTest : public ::testing::Test {
protected:
    ConversationStoreTest() { store.relayIntent = relay.intent(); }

    // The order of these members matters: store is given the address of clock and, through
    // relayIntent, a closure pointing at relay. Declared last, it is built after both and
    // destroyed before them.
    TestClock clock;
    ScriptedRelay relay;
    ConversationStore store{nullptr, &clock};
};

} // namespace

TEST_F(ConversationStoreTest, BlankTextAndASecondSendWhileWaitingChangeNothing)
{
    // Text that is blank after trimming ends the send early, with no bubble and no relay call.
    await(store.send(QStringLiteral("  \n\t ")));
    EXPECT_TRUE(store.isEmpty());
    EXPECT_FALSE(store.isSending());
    EXPECT_TRUE(relay.calls.empty());

    // QCoro tasks start eagerly, so send has already run up to the relay's wait when it returns.
    // That is why isSending can be checked before anything is awaited.
    auto first = store.send(QStringLiteral("  本月花了多少？\n"));
    EXPECT_TRUE(store.isSending());
    // The model is taken when the send starts.
    store.setSelectedModel(ChatModel::opus);
    // This one finishes although the first is still waiting: it is dropped, not queued, and the
    // single message is the first send's user bubble.
    await(store.send(QStringLiteral("第二句")));
    EXPECT_EQ(store.messages().size(), 1u);
    // Queueing the answer releases the first send. Its text is padded to show that a non-blank
    // answer keeps its blanks, whereas the user's text is trimmed.
    relay.answers.push_back([] { return answer(R"({"ok":true,"parsed":{"answer":"  A$412.60 "},"session_id":"r-1"})"); });
    await(std::move(first));

    ASSERT_EQ(relay.calls.size(), 1u);
    EXPECT_EQ(relay.calls[0].text, QStringLiteral("本月花了多少？"));
    EXPECT_EQ(relay.calls[0].section, QStringLiteral("steward"));
    // Still sonnet, although opus was selected while the call was waiting; the reply bubble below
    // carries the same model.
    EXPECT_EQ(relay.calls[0].model, QStringLiteral("sonnet"));
    EXPECT_EQ(bubbles(store), (std::vector<std::pair<QString, bool>>{{QStringLiteral("user:本月花了多少？"), false},
                                                                     {QStringLiteral("assistant:  A$412.60 "), false}}));
    EXPECT_EQ(store.messages()[1].model, ChatModel::sonnet);
    EXPECT_EQ(store.relaySessionID(), QStringLiteral("r-1"));
    EXPECT_FALSE(store.isSending());

    // Clears the messages and the relay session, but the user's choice of model stays.
    store.newConversation();
    EXPECT_TRUE(store.isEmpty());
    EXPECT_FALSE(store.relaySessionID());
    EXPECT_EQ(store.selectedModel(), ChatModel::opus);
}

TEST_F(ConversationStoreTest, ReplyTextFallsBackFromAnswerToRawResult)
{
    struct Case {
        const char* body;
        QString reply;
    };
    // A blank answer, or one that is not text such as 3, gives way to raw_result, which is
    // trimmed: "  好的  \n" becomes "好的". If that is blank or missing too, the placeholder is shown,
    // also for ok false.
    const Case cases[] = {
        {R"({"ok":true,"parsed":{"answer":"  "},"raw_result":"  好的  \n"})", QStringLiteral("好的")},
        {R"({"ok":true,"parsed":{"answer":3},"raw_result":"原文"})", QStringLiteral("原文")},
        {R"({"ok":true,"raw_result":" \n "})", QStringLiteral("（没有返回内容）")},
        {R"({"ok":false})", QStringLiteral("（没有返回内容）")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversationStore::replyText(answer(c.body)), c.reply) << c.body;
}

TEST_F(ConversationStoreTest, FailuresBecomeErrorBubblesAndOnlyUnauthorizedReportsIt)
{
    int authFailures = 0;
    store.onAuthFailure = [&] { ++authFailures; };
    // All four answers are queued up front, so the sends below take them in order: unauthorized,
    // rate limited, a foreign exception, then a normal reply.
    relay.answers.push_back([]() -> RelayIntentResponse { throw BrellinError::unauthorized(); });
    relay.answers.push_back([]() -> RelayIntentResponse { throw BrellinError::rateLimited(std::nullopt); });
    relay.answers.push_back([]() -> RelayIntentResponse { throw std::runtime_error("boom"); });
    relay.answers.push_back([] { return answer(R"({"ok":true,"raw_result":"x"})"); });
    for (const char* text : {"a", "b", "c", "d"})
        await(store.send(QString::fromUtf8(text)));

    EXPECT_EQ(authFailures, 1);
    const auto shown = bubbles(store);
    // Each send adds a user bubble and a reply, failed or not, so four sends give eight and the
    // replies sit at the odd indexes.
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[1], std::pair(QStringLiteral("assistant:brellin token 失效。点右上角 ⋯ → 配置 Brellin Token 重新粘贴。"), true));
    EXPECT_EQ(shown[3], std::pair(QStringLiteral("assistant:今日 200 次 claude 调用上限已到（自动 24h 滑窗重置）"), true));
    EXPECT_EQ(shown[5], std::pair(QStringLiteral("assistant:出错了：boom"), true));
    // A normal reply after three failures shows that an error does not leave the store stuck in
    // its sending state.
    EXPECT_EQ(shown[7], std::pair(QStringLiteral("assistant:x"), false));
    EXPECT_EQ(store.relaySessionID(), std::nullopt) << "an answer without one leaves it as it was";
}

class DomainChatHandlerTest : public StoreTest {};

TEST_F(DomainChatHandlerTest, UnbuiltDomainsFailWithTheirDomainName)
{
    AssetsStore assets(context());
    ServersStore servers(context());
    AssetsChatHandler assetsHandler(assets);
    ServersChatHandler serversHandler(servers);
    EXPECT_FALSE(assetsHandler.isReady());
    EXPECT_FALSE(serversHandler.isReady());
    EXPECT_EQ(assetsHandler.chatPlaceholder(), QStringLiteral("问问资产 — 例：我有几张卡（开发中）"));
    EXPECT_EQ(serversHandler.chatPlaceholder(), QStringLiteral("问问服务器 — 例：服务器 还好吗（开发中）"))
        << "no server known yet";
    try {
        await(assetsHandler.handle(QStringLiteral("我有几张卡")));
        // ADD_FAILURE records the failure without throwing, so a missing error is not swallowed by
        // the catch below.
        ADD_FAILURE() << "no error";
    } catch (const DomainChatError& e) {
        EXPECT_EQ(e.kind(), DomainChatError::Kind::notImplemented);
        EXPECT_EQ(e.errorDescription(), QStringLiteral("资产领域的对话功能开发中，敬请期待"));
    }
    try {
        await(serversHandler.handle(QStringLiteral("nas 还好吗")));
        ADD_FAILURE() << "no error";
    } catch (const DomainChatError& e) {
        EXPECT_EQ(e.errorDescription(), QStringLiteral("服务器领域的对话功能开发中，敬请期待"));
    }
}

TEST_F(DomainChatHandlerTest, TheServersExampleNamesOneOfTheOwnersServers)
{
    // QByteArray::replace changes its object in place, so each host below starts from a fresh copy
    // of this template.
    const QByteArray host = R"({"id":"h","name":"NAME","provider":"p","region":"r","cost_aud_month":0,)"
                            R"("cost_label":"","status":"ok","stale":false,"services":[]})";
    QByteArray overview = R"({"available":true,"hosts":[)";
    overview += QByteArray(host).replace("NAME", "syd-1") + "," + QByteArray(host).replace("NAME", "mel-2") + "]}";
    server.on("GET", "/servers/overview", FakeReply::json(overview));
    ServersStore servers(context());
    ServersChatHandler handler(servers);
    // The placeholder takes its example from the loaded overview, so the refresh has to come
    // first. Of the two hosts, the first one is named.
    await(servers.refresh());
    ASSERT_TRUE(servers.overview());
    EXPECT_EQ(handler.chatPlaceholder(), QStringLiteral("问问服务器 — 例：syd-1 还好吗（开发中）"));
}

TEST_F(DomainChatHandlerTest, TimeHandlerReportsTheStoresReasonOrItsOwn)
{
    TimeStore time(context());
    TimeChatHandler handler(time);
    EXPECT_TRUE(handler.isReady());
    // No relay connected: the store gives up without a message of its own.
    try {
        await(handler.handle(QStringLiteral("在 coding")));
        ADD_FAILURE() << "no error";
    } catch (const DomainChatError& e) {
        EXPECT_EQ(e.kind(), DomainChatError::Kind::actionFailed);
        EXPECT_EQ(e.errorDescription(), QStringLiteral("brellin 没解析出动作"));
    }

    std::vector<std::optional<QString>> models;
    time.setRelay([&models](QString, QString, std::optional<QString> model) -> QCoro::Task<RelayIntentResponse> {
        models.push_back(model);
        throw TimeRelayError(BrellinError::killSwitchActive().userMessage());
        // Never reached, but it makes the lambda a coroutine: the exception is then kept in the
        // task and rethrown where that is awaited, instead of leaving the call itself.
        co_return RelayIntentResponse{};
    });
    try {
        await(handler.handle(QStringLiteral("在 coding")));
        ADD_FAILURE() << "no error";
    } catch (const DomainChatError& e) {
        // Here the store does have a message, the relay's reason behind a prefix, and the handler
        // passes it on instead of its own wording.
        EXPECT_EQ(e.errorDescription(), QStringLiteral("brellin 失败:brellin 已紧急停用（~/.brellin-disable）"));
    }
    EXPECT_EQ(models, (std::vector<std::optional<QString>>{QStringLiteral("haiku")}));
}

// A sentence answered after the user changed fails in the handler's own words, never with the
// message the new user's store shows.
TEST_F(DomainChatHandlerTest, ATimeSentenceAnsweredForAnotherUserFailsInTheHandlersOwnWords)
{
    TimeStore time(context());
    TimeChatHandler handler(time);
    // A parsed stop action leads the store on to POST /time/stop, the request held back below.
    time.setRelay([](QString, QString, std::optional<QString>) -> QCoro::Task<RelayIntentResponse> {
        RelayIntentResponse reply;
        reply.ok = true;
        reply.parsed = decode<AnyDict>(R"({"action":"stop"})");
        co_return reply;
    });
    Gate gate;
    server.on("POST", "/time/stop", gate.hold(FakeReply::json(R"({"ok":true})")));
    auto handling = handler.handle(QStringLiteral("停"));
    // The request must be under way before the user changes; otherwise the test would not cover an
    // answer that arrives late.
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/time/stop"); }));
    time.resetForUser(UserScope{QStringLiteral("bob"), 1});
    // The failing load gives bob's store an error message, the very text that must not reach the
    // earlier sentence. The assertion below makes sure it is there, as the test would prove
    // nothing without it.
    server.on("GET", "/time/current", status(500));
    await(time.refresh());
    ASSERT_TRUE(time.state().errorMessage);
    gate.open();
    try {
        await(std::move(handling));
        ADD_FAILURE() << "no error";
    } catch (const DomainChatError& e) {
        EXPECT_EQ(e.kind(), DomainChatError::Kind::actionFailed);
        EXPECT_EQ(e.errorDescription(), QStringLiteral("brellin 没解析出动作"));
    }
}

} // namespace kovalt::test
