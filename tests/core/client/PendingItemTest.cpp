// SPDX-License-Identifier: MIT
#include "tests/core/client/ClientFixture.h"

namespace kovalt::test {
namespace {

// Checks the JSON form of a pending item and the client operations that fetch, change and settle
// such items. This sample is shared by both halves: the record tests decode, re-encode and damage
// it, and the operation tests have the fake server send it as the reply. In the latter the fixture
// signs in first, then a reply is set up, the operations are awaited one by one, and the server's
// log is read in the order of the calls. The sample has a null optional, an unknown key and no
// committed_at, so each of those inputs is covered.
const QByteArray kItem = R"({"id":"p-1","domain":"finance","payload":{"amount":12.5,"tags":["lunch"],"note":null},
    "source_session":"s-9","source_text":null,"status":"pending","created_at":"2026-03-10T09:30:00+11:00",
    "extra":"ignored"})";

// ---- the record ----------------------------------------------------------------------------------

TEST(PendingItem, DecodesWithNullOptionalsAbsentAndLeavesThemOutAgain)
{
    const auto item = decode<PendingItem>(kItem);
    EXPECT_EQ(item.id, QStringLiteral("p-1"));
    EXPECT_EQ(item.payload.at(QStringLiteral("amount")), AnyCodableValue(12.5));
    EXPECT_TRUE(item.payload.at(QStringLiteral("note")).isNull());
    EXPECT_EQ(item.source_session, QStringLiteral("s-9"));
    // A null for an optional key reads the same as a missing key, unlike the null in the payload
    // above, which is kept as a value.
    EXPECT_FALSE(item.source_text.has_value());

    const Json written = json::parse(encode(item));
    // Empty optionals are left out rather than written as null, although the input spelled out
    // "source_text":null.
    EXPECT_FALSE(written.contains("source_text"));
    EXPECT_FALSE(written.contains("committed_at"));
    EXPECT_TRUE(written["payload"].contains("note")); // a null inside the payload stays
    // Equality survives the round trip even though the text differs, because the unknown key and
    // the null optional leave no trace in the record.
    EXPECT_EQ(decode<PendingItem>(encode(item)), item);
    // Equal items must have equal hashes, or look-ups in QHash and QSet would miss them.
    EXPECT_EQ(qHash(decode<PendingItem>(encode(item))), qHash(item));
}

TEST(PendingItem, RefusesMissingOrMistypedRequiredKeys)
{
    Json base = json::parse(kItem);
    // source_text may be null or missing, yet a number is still refused: being optional does not
    // loosen the type.
    const std::vector<std::pair<const char*, Json>> broken = {
        {"payload", nullptr}, {"payload", Json::array()}, {"id", 7}, {"status", nullptr}, {"source_text", 3},
    };
    for (const auto& [key, value] : broken) {
        // Each case damages a fresh copy, so exactly one key is wrong and the exception can be put
        // down to it.
        Json j = base;
        j[key] = value;
        EXPECT_THROW(decode<PendingItem>(json::dump(j)), DecodeError) << key << " = " << value.dump();
    }
    for (const char* key : {"id", "domain", "payload", "status", "created_at"}) {
        Json j = base;
        j.erase(key);
        EXPECT_THROW(decode<PendingItem>(json::dump(j)), DecodeError) << key << " missing";
    }
}

// ---- the operations ------------------------------------------------------------------------------

class PendingOperations : public ClientTest {
protected:
    void SetUp() override { signIn(); }
};

TEST_F(PendingOperations, ListSendsTheDomainOnlyWhenGiven)
{
    server.on("GET", "/pending", FakeReply::json("[" + kItem + "]"));
    EXPECT_EQ(await(client.listPending(QStringLiteral("pending"), std::nullopt)).size(), 1u);
    await(client.listPending(QStringLiteral("pending"), QStringLiteral("finance")));
    // A null QString inside the optional still counts as given and sends "domain=", while
    // std::nullopt drops the key altogether.
    await(client.listPending(QStringLiteral("pending"), QString()));

    const auto log = server.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].query, "status=pending");
    EXPECT_EQ(log[1].query, "domain=finance&status=pending");
    EXPECT_EQ(log[2].query, "domain=&status=pending");
    EXPECT_EQ(log[0].header("Authorization"), "Bearer tok-amy");
}

TEST_F(PendingOperations, OneBadItemFailsTheWholeList)
{
    // The second item has an id but lacks the other required keys. The good first item is not
    // returned on its own; the caller gets an error.
    server.on("GET", "/pending", FakeReply::json("[" + kItem + R"(, {"id":"p-2"}])"));
    EXPECT_EQ(apiError(client.listPending(QStringLiteral("pending"), std::nullopt)).kind(), Kind::DecodeFailed);
}

TEST_F(PendingOperations, ItemOperationsUseTheirMethodsPathsAndBodies)
{
    server.fallback([](const ReceivedRequest&) { return FakeReply::json(kItem); });
    await(client.getPending(QStringLiteral("p-1")));
    await(client.updatePending(QStringLiteral("p-1"), AnyDict{}));
    await(client.commitPending(QStringLiteral("p-1")));
    await(client.rejectPending(QStringLiteral("p-1")));
    PendingCreate create;
    create.domain = QStringLiteral("time");
    create.payload[QStringLiteral("activity")] = QStringLiteral("run");
    create.source_text = QStringLiteral("跑步 30 分钟");
    // The result comes from the reply, not from the request: "time" was sent, but the returned
    // item is the sample with its domain "finance".
    EXPECT_EQ(await(client.createPending(create)), decode<PendingItem>(kItem));

    const auto log = server.requests();
    ASSERT_EQ(log.size(), 5u);
    // Listed in the order of the calls above; the size check before it keeps log[i] in range.
    const std::vector<std::pair<QByteArray, QByteArray>> expected = {
        {"GET", "/pending/p-1"},         {"PATCH", "/pending/p-1"}, {"POST", "/pending/p-1/commit"},
        {"POST", "/pending/p-1/reject"}, {"POST", "/pending"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log[i].method, expected[i].first) << i;
        EXPECT_EQ(log[i].target, expected[i].second) << i;
    }
    EXPECT_TRUE(log[0].body.isEmpty());
    // The dictionary is wrapped under "payload", so even an empty one gives an object with that
    // key.
    EXPECT_EQ(json::parse(log[1].body), json::parse(R"({"payload":{}})"));
    // Commit and reject have nothing to say but still post an empty JSON object, not an empty
    // body.
    EXPECT_EQ(log[2].body, "{}");
    EXPECT_EQ(log[3].body, "{}");
    EXPECT_EQ(json::parse(log[4].body),
              json::parse(R"({"domain":"time","payload":{"activity":"run"},"source_text":"跑步 30 分钟"})"));
}

TEST_F(PendingOperations, IdsAreOneEscapedSegmentThatCannotReachAnotherEndpoint)
{
    server.fallback([](const ReceivedRequest&) { return FakeReply::json(kItem); });
    // The slashes of the id are escaped, so the request stays between "/pending/" and "/commit".
    await(client.commitPending(QStringLiteral("../finance/pending/7")));
    await(client.getPending(QStringLiteral("a b?c#d%e")));
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].target, "/pending/..%2Ffinance%2Fpending%2F7/commit");
    EXPECT_EQ(log[1].target, "/pending/a%20b%3Fc%23d%25e");

    for (const char* id : {"", ".", ".."}) {
        EXPECT_EQ(apiError(client.rejectPending(QString::fromLatin1(id))).kind(), Kind::BadURL) << id;
    }
    // Still the two requests from before the loop: the three refused ids sent nothing.
    EXPECT_EQ(server.requestCount(), 2u);
}

} // namespace
} // namespace kovalt::test
