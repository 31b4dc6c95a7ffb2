// SPDX-License-Identifier: MIT
// The relay client against a scripted relay: statuses become errors with their Chinese texts, the
// health probe, the token cache, and the finance draft read from an answer.
#include "core/chat/BrellinClient.h"
#include "core/client/RelayBearerStore.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"
#include "tests/support/FakeServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

namespace kovalt::test {

namespace {

// The tests check both sides of BrellinClient: what the local FakeServer received and what the
// caller got back as a value or an exception. The fixture saves a token in a RelayBearerStore kept
// in memory and fixes the clock, so headers and timestamps can be compared exactly. The client
// holds its own copy of the token, so a change made through `bearers` and one made through `relay`
// can have different effects, and several tests turn on that. The draft test at the end needs no
// server and works on decoded answers.
constexpr const char* kAnswer = R"({"ok":true,"parsed":{"answer":"好"},"raw_result":"好","session_id":"r-1"})";

class BrellinClientTest : public TempHomeTest {
protected:
    // Saved through the store and not through the client, so the client has to fetch the token
    // itself on its first call.
    void SetUp() override { await(bearers.store(QStringLiteral("relay-tok-1"))); }
    void TearDown() override
    {
        // Waits until the client has no request open before the members are destroyed, so no reply
        // comes in during teardown.
        EXPECT_TRUE(waitUntil([&] { return relay.requestsInFlight() == 0; }));
    }

    // Hands out the addresses of the store and the clock, so a client built from it must not
    // outlive the fixture. Tests also take it as a start and change single fields for clients of
    // their own.
    BrellinClientOptions options()
    {
        BrellinClientOptions o;
        o.baseURL = server.baseUrl();
        o.bearerStore = &bearers;
        o.clock = &clock;
        o.intentTimeout = std::chrono::milliseconds(3000);
        o.healthTimeout = std::chrono::milliseconds(3000);
        return o;
    }

    //! The error an intent call fails with; fails the test when it succeeds or fails otherwise.
    BrellinError intentError(std::optional<QString> model = std::nullopt)
    {
        // Only BrellinError is caught. Any other exception, such as a StoreError, leaves the
        // helper and fails the test.
        try {
            await(relay.intent(QStringLiteral("午餐 50"), QStringLiteral("finance"), std::move(model)));
        } catch (const BrellinError& e) {
            return e;
        }
        ADD_FAILURE() << "no relay error";
        // The failure is already recorded; this value only gives the caller something to go on
        // with.
        return BrellinError::badURL();
    }

    std::vector<ReceivedRequest> intents() const
    {
        std::vector<ReceivedRequest> out;
        // Other paths, such as the health probe, are left out, so the counts in the tests mean
        // intent calls only.
        for (const auto& r : server.requests())
            if (r.path == "/intent")
                out.push_back(r);
        return out;
    }

    FakeServer server;
    MemorySecretStore secrets;
    RelayBearerStore bearers{secrets, QStringLiteral("127.0.0.1")};
    // A fixed time in UTC, which the intent test expects to find as "2026-03-10T09:30:05Z" in the
    // body.
    TestClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 30, 5), Qt::UTC)};
    // Must stay the last member: options() reads the server, the store and the clock, which have
    // to exist by then. Members are destroyed in reverse order, so the client also goes first.
    BrellinClient relay{options()};
};

// Sets status, body and content type freely, so a row can also send an empty body or plain text.
FakeReply raw(int status, QByteArray body, QByteArray type = "application/json")
{
    FakeReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(type);
    return r;
}

} // namespace

TEST_F(BrellinClientTest, EveryFailedStatusBecomesItsErrorAndText)
{
    using Kind = BrellinError::Kind;
    struct Case {
        const char* name;
        FakeReply reply;
        Kind kind;
        QString message;
        bool retryable;
    };
    // A detail in the body replaces the default text for 429 and for plain server errors, but only
    // if it is a string: the number 7 falls back to the default. For 401 and 503 the fixed text
    // wins even when a detail is there. Only the server error and time-out rows are retryable. The
    // decode rows leave the message empty because their text is checked by its start.
    const Case cases[] = {
        {"401 with a detail", raw(401, R"({"detail":"token revoked"})"), Kind::unauthorized,
         QStringLiteral("brellin token 失效。点右上角 ⋯ → 配置 Brellin Token 重新粘贴。"), false},
        {"429 with a detail", raw(429, R"({"detail":"今天用完了"})"), Kind::rateLimited, QStringLiteral("今天用完了"), false},
        {"429 without JSON", raw(429, "slow down", "text/plain"), Kind::rateLimited,
         QStringLiteral("今日 200 次 claude 调用上限已到（自动 24h 滑窗重置）"), false},
        {"429 with a detail that is no text", raw(429, R"({"detail":7})"), Kind::rateLimited,
         QStringLiteral("今日 200 次 claude 调用上限已到（自动 24h 滑窗重置）"), false},
        {"500 with an empty body", raw(500, ""), Kind::serverError, QStringLiteral("Mac CC 错误（500）"), true},
        {"422 with a detail", raw(422, R"({"detail":"section 不对"})"), Kind::serverError, QStringLiteral("section 不对"), true},
        {"503 with a detail", raw(503, R"({"detail":"stopped"})"), Kind::killSwitchActive,
         QStringLiteral("brellin 已紧急停用（~/.brellin-disable）"), false},
        {"504", raw(504, ""), Kind::timeout, QStringLiteral("Mac CC 响应超时 — 可能 MacBook 合盖了"), true},
        {"200 without ok", raw(200, R"({"parsed":{}})"), Kind::decodeFailed, QString(), false},
        {"200 with a parsed list", raw(200, R"({"ok":true,"parsed":[1]})"), Kind::decodeFailed, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", "/intent", c.reply);
        const BrellinError e = intentError();
        EXPECT_EQ(e.kind(), c.kind);
        if (c.kind == Kind::decodeFailed) {
            // What follows the prefix is not pinned down, so the reason given there may change
            // without breaking the test.
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("brellin 响应解析失败："))) << e.userMessage().toStdString();
        } else {
            EXPECT_EQ(e.userMessage(), c.message);
        }
        EXPECT_EQ(e.isRetryable(), c.retryable);
        // 500 and 422 share one kind, so the status is what still tells them apart.
        if (c.kind == Kind::serverError) {
            EXPECT_EQ(e.status(), c.reply.status);
        }
    }
}

TEST_F(BrellinClientTest, IntentSendsTheEntryWithTokenAndTimeAndReturnsEvenOkFalse)
{
    // A reply with ok false is a valid answer and is returned, not thrown. It differs from a reply
    // with no ok at all, which is a decoding error.
    server.on("POST", "/intent", raw(200, R"({"ok":false,"raw_result":"没懂","cost_usd":0.01,"duration_ms":900})"));
    const RelayIntentResponse answer =
        await(relay.intent(QStringLiteral("午餐 50"), QStringLiteral("finance"), std::nullopt));
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.raw_result, QStringLiteral("没懂"));
    EXPECT_EQ(answer.duration_ms, 900);

    server.on("POST", "/intent", raw(200, kAnswer));
    await(relay.intent(QStringLiteral("几点了"), QStringLiteral("steward"), QStringLiteral("haiku")));

    const auto sent = intents();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& r : sent) {
        EXPECT_EQ(r.header("authorization"), "Bearer relay-tok-1");
        EXPECT_EQ(r.header("content-type"), "application/json");
    }
    // Both sides are parsed, so key order does not matter, but an extra key would break the
    // equality, even a model set to null.
    EXPECT_EQ(json::parse(sent[0].body), Json::parse(R"({"text":"午餐 50","section":"finance","ts":"2026-03-10T09:30:05Z"})"))
        << "no model key without a model";
    EXPECT_EQ(json::parse(sent[1].body)["model"], "haiku");
}

TEST_F(BrellinClientTest, DeviceTimeOutAndTransportFailuresHaveTheirOwnCases)
{
    FakeReply slow = raw(200, kAnswer);
    // The reply takes 1500 ms against a limit of 200 ms, so the client has to give up long before
    // it comes.
    slow.delay = std::chrono::milliseconds(1500);
    server.on("POST", "/intent", slow);
    BrellinClientOptions o = options();
    o.intentTimeout = std::chrono::milliseconds(200);
    BrellinClient impatient(o);
    try {
        await(impatient.intent(QStringLiteral("x"), QStringLiteral("finance"), std::nullopt));
        ADD_FAILURE() << "no time-out";
    } catch (const BrellinError& e) {
        EXPECT_EQ(e.kind(), BrellinError::Kind::timeout);
    }
    // TearDown watches only `relay`, so this client is drained here, before it goes out of scope.
    EXPECT_TRUE(waitUntil([&] { return impatient.requestsInFlight() == 0; }));

    // Nothing listens on port 1 of this machine.
    o = options();
    o.baseURL = QUrl(QStringLiteral("http://127.0.0.1:1"));
    // The options were taken afresh, so the limit is 3000 ms again and the 200 ms one cannot turn
    // this failure into a time-out.
    BrellinClient offline(o);
    try {
        await(offline.intent(QStringLiteral("x"), QStringLiteral("finance"), std::nullopt));
        ADD_FAILURE() << "no transport failure";
    } catch (const BrellinError& e) {
        EXPECT_EQ(e.kind(), BrellinError::Kind::transport);
        // The middle of the text is left open; only the fixed start and end are compared.
        EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("网络错误：")));
        EXPECT_TRUE(e.userMessage().endsWith(QStringLiteral("（Mac 可能离线）")));
    }
    // The probe reports an unreachable relay as false instead of throwing.
    EXPECT_FALSE(await(offline.health()));
}

TEST_F(BrellinClientTest, TokenIsSentOnlyToThisMachineOrOverHttps)
{
    BrellinClientOptions o = options();
    // Plain HTTP to a host that is not this machine. The other tests use plain HTTP too, but to
    // the local server, and are let through.
    o.baseURL = QUrl(QStringLiteral("http://relay.example.org:8788"));
    BrellinClient clear(o);
    try {
        await(clear.intent(QStringLiteral("x"), QStringLiteral("finance"), std::nullopt));
        ADD_FAILURE() << "sent in clear";
    } catch (const BrellinError& e) {
        // The kind is badURL and not transport, which tells a refusal from a connection that was
        // tried and failed.
        EXPECT_EQ(e.kind(), BrellinError::Kind::badURL);
        EXPECT_EQ(e.userMessage(), QStringLiteral("brellin URL 拼装失败"));
    }
}

TEST_F(BrellinClientTest, WithoutAnyTokenNothingIsSent)
{
    await(relay.clearBearer());
    EXPECT_FALSE(await(relay.hasBearer()));
    try {
        await(relay.intent(QStringLiteral("x"), QStringLiteral("finance"), std::nullopt));
        ADD_FAILURE() << "no error";
    } catch (const RelayBearerStore::StoreError& e) {
        // The missing token is reported by the store's own exception, not as a BrellinError, so
        // callers of intent have to expect both types.
        EXPECT_EQ(e.kind(), RelayBearerStore::StoreError::Kind::NotFound);
    }
    EXPECT_TRUE(intents().empty());
}

TEST_F(BrellinClientTest, UnauthorizedDropsTheCachedTokenSoASavedOneIsUsed)
{
    // The replies are used in order, one per call, so the third call is the one rejected.
    server.on("POST", "/intent", std::vector<FakeReply>{raw(200, kAnswer), raw(200, kAnswer), raw(401, ""), raw(200, kAnswer)});
    await(relay.intent(QStringLiteral("a"), QStringLiteral("finance"), std::nullopt));
    // The token sheet saves a new token behind the client's back.
    await(bearers.store(QStringLiteral("relay-tok-2")));
    await(relay.intent(QStringLiteral("b"), QStringLiteral("finance"), std::nullopt));
    // This call still carries the first token, and the rejection makes the client forget it. The
    // call is not repeated with the new token: the error reaches the caller, and the total stays
    // at four requests.
    EXPECT_EQ(intentError().kind(), BrellinError::Kind::unauthorized);
    // With the cached token gone, the client reads the store again and finds the second one.
    await(relay.intent(QStringLiteral("d"), QStringLiteral("finance"), std::nullopt));

    const auto sent = intents();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1].header("authorization"), "Bearer relay-tok-1") << "cached until rejected";
    EXPECT_EQ(sent[2].header("authorization"), "Bearer relay-tok-1");
    EXPECT_EQ(sent[3].header("authorization"), "Bearer relay-tok-2");
}

TEST_F(BrellinClientTest, ATokenClearedBehindTheClientsBackIsNeverSentAgain)
{
    server.on("POST", "/intent", raw(200, kAnswer));
    // This call makes the client take up the token; without it the test would not show that a
    // token already in use is dropped.
    await(relay.intent(QStringLiteral("a"), QStringLiteral("finance"), std::nullopt));
    ASSERT_EQ(intents().size(), 1u);

    // "清除" in the token sheet clears the store, not the client.
    await(bearers.clear());
    // A cleared token is noticed without any rejection from the relay, unlike a replaced one,
    // which the test above sees only after a 401.
    EXPECT_FALSE(await(relay.hasBearer()));
    try {
        await(relay.intent(QStringLiteral("b"), QStringLiteral("finance"), std::nullopt));
        ADD_FAILURE() << "sent after the token was cleared";
    } catch (const RelayBearerStore::StoreError& e) {
        EXPECT_EQ(e.kind(), RelayBearerStore::StoreError::Kind::NotFound);
    }
    // Still one request, so the second call failed before anything was sent.
    EXPECT_EQ(intents().size(), 1u);

    // A token saved afterwards is the one used.
    await(bearers.store(QStringLiteral("relay-tok-3")));
    // The earlier NotFound is not remembered: the next call looks in the store again.
    await(relay.intent(QStringLiteral("c"), QStringLiteral("finance"), std::nullopt));
    EXPECT_EQ(intents().back().header("authorization"), "Bearer relay-tok-3");
}

TEST_F(BrellinClientTest, StoredTokenIsCachedOnlyWhenSaved)
{
    server.on("POST", "/intent", raw(200, kAnswer));
    // Saved through the client this time, so the new token is used at once in place of the one
    // from SetUp, with no 401 needed.
    await(relay.storeBearer(QStringLiteral("relay-tok-9")));
    EXPECT_TRUE(await(relay.hasBearer()));
    await(relay.intent(QStringLiteral("a"), QStringLiteral("finance"), std::nullopt));
    EXPECT_EQ(intents().back().header("authorization"), "Bearer relay-tok-9");

    // A token the store refuses leaves the cache as it was.
    EXPECT_THROW(await(relay.storeBearer(QStringLiteral("bad\ntoken"))), RelayBearerStore::StoreError);
    // The line break made the store refuse the token. Had the client cached it before saving, this
    // call would carry the bad value.
    await(relay.intent(QStringLiteral("b"), QStringLiteral("finance"), std::nullopt));
    EXPECT_EQ(intents().back().header("authorization"), "Bearer relay-tok-9");
}

TEST_F(BrellinClientTest, HealthIsTrueOnlyFor200WithOkTrue)
{
    struct Case {
        const char* name;
        FakeReply reply;
        bool healthy;
    };
    // Status and body must both agree: a 401 with ok true is unhealthy, and so is a 200 whose ok
    // is the text "true" and not the boolean. A body that is not JSON gives false and no
    // exception.
    const Case cases[] = {
        {"200 ok true", raw(200, R"({"ok":true,"version":"1"})"), true},
        {"200 ok false", raw(200, R"({"ok":false})"), false},
        {"200 ok as text", raw(200, R"({"ok":"true"})"), false},
        {"200 not JSON", raw(200, "up", "text/plain"), false},
        {"204", raw(204, ""), false},
        {"401", raw(401, R"({"ok":true})"), false},
    };
    for (const Case& c : cases) {
        server.on("GET", "/health", c.reply);
        EXPECT_EQ(await(relay.health()), c.healthy) << c.name;
    }
    for (const auto& r : server.requests())
        EXPECT_FALSE(r.hasHeader("authorization")) << "the probe carries no token";
}

TEST(RelayFinanceDraftTest, DraftIsReadKeyByKey)
{
    // Wraps a fragment as the parsed part of a full answer, so the draft is read from the same
    // decoded type that the client returns.
    const auto answer = [](const char* parsed) {
        return decode<RelayIntentResponse>(QByteArray(R"({"ok":true,"parsed":)") + parsed + "}");
    };
    // One bad key must not cost the others: the numeric category is dropped while amount and
    // currency stay. Of the three items, the first has no name and the third has its amount as
    // text, so only the middle one is taken.
    const auto draft = financeDraftOf(
        answer(R"({"amount":50,"currency":"AUD","confidence":1,"category":7,"items":[{"name":"","amount":1},{"name":"茶","amount":4.5},{"name":"x","amount":"3"}]})"));
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->amount, 50.0);
    EXPECT_EQ(draft->confidence, 1.0);
    EXPECT_EQ(draft->currency, QStringLiteral("AUD"));
    EXPECT_FALSE(draft->category) << "a number is no category";
    ASSERT_TRUE(draft->items);
    ASSERT_EQ(draft->items->size(), 1u);
    EXPECT_EQ(draft->items->front(), (CreateTransactionItem{QStringLiteral("茶"), 4.5, 1}))
        << "the position in the relay's list, skipped entries counted";

    // The text "50" is not converted to a number. The draft itself still exists, just without an
    // amount.
    const auto numericText = financeDraftOf(answer(R"({"amount":"50","items":[{"name":"","amount":1}]})"));
    ASSERT_TRUE(numericText);
    EXPECT_FALSE(numericText->amount);
    EXPECT_FALSE(numericText->items) << "no item taken: absent, not empty";
    // Without a parsed part there is no draft at all, which is different from a draft whose fields
    // are all absent.
    EXPECT_FALSE(financeDraftOf(decode<RelayIntentResponse>(R"({"ok":true})")));
}

} // namespace kovalt::test
