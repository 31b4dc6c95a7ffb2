// SPDX-License-Identifier: MIT
// The overview asked for a screen that keeps it itself: three attempts, neither the store's
// overview nor its state touched, a rejected token only a message, and the revision that tells
// a screen a new overview arrived.
#include "core/servers/ServersStore.h"
#include "tests/core/store/StoreFixture.h"

namespace kovalt::test {
namespace {

// Asks a ServersStore for its overview through askOverview against scripted replies and checks
// that the outcome comes back only in the returned StoreReply, while the store's own overview,
// state and changed signal stay as they were. The fixture counts sign-outs and changed signals
// from SetUp on, so a test reads both as totals. The last test goes through refresh instead, the
// call that does move the revision when it brings an overview.
class ServersStoreAskOverview : public StoreTest {
protected:
    ServersStore store{context()};
    int signOuts = 0;
    int changes = 0;

    void SetUp() override
    {
        store.setOnAuthFailure([this](const AuthFailure&) { ++signOuts; });
        QObject::connect(&store, &ServersStore::changed, [this] { ++changes; });
    }
};

TEST_F(ServersStoreAskOverview, AnswersWithoutTouchingTheStore)
{
    // Two 502s and then a good body: the third attempt answers, hence three requests and no error.
    server.on("GET", "/servers/overview",
              {status(502), status(502), FakeReply::json(R"({"available":true,"updated_at":"u"})")});
    const StoreReply<ServerOverview> reply = await(store.askOverview());
    ASSERT_TRUE(reply.value);
    EXPECT_EQ(reply.value->updated_at, QStringLiteral("u"));
    EXPECT_FALSE(reply.error);
    EXPECT_EQ(requestsTo("GET", "/servers/overview").size(), 3u);
    EXPECT_FALSE(store.overview());
    EXPECT_FALSE(store.state().lastRefreshedAt);
    EXPECT_FALSE(store.state().isLoading);
    EXPECT_EQ(changes, 0);
}

TEST_F(ServersStoreAskOverview, FailuresAreMessagesAndARejectedTokenDoesNotSignOut)
{
    struct Case {
        std::vector<FakeReply> replies;
        std::size_t attempts;
    };
    std::vector<Case> cases;
    // A 200 waits behind the three 503s; the count of 3 shows that it is not asked for.
    cases.push_back({{status(503, "忙"), status(503, "忙"), status(503, "忙"), status(200)}, 3});
    cases.push_back({{status(401)}, 1});
    cases.push_back({{status(404, "无")}, 1});
    cases.push_back({{FakeReply::json(R"({"updated_at":"u"})")}, 1}); // no "available"
    for (Case& c : cases) {
        // Requests add up on the shared server: without this the second case would count 3 + 1 = 4
        // instead of 1.
        server.clearRequests();
        server.on("GET", "/servers/overview", std::move(c.replies));
        const StoreReply<ServerOverview> reply = await(store.askOverview());
        EXPECT_FALSE(reply.value);
        EXPECT_TRUE(reply.error);
        EXPECT_EQ(requestsTo("GET", "/servers/overview").size(), c.attempts);
    }
    EXPECT_EQ(signOuts, 0);
    EXPECT_FALSE(store.state().errorMessage);
    EXPECT_EQ(changes, 0);
}

TEST_F(ServersStoreAskOverview, OnlyANewOverviewMovesTheRevision)
{
    // The first refresh takes the good body; the three 500s are left for the second one, which has
    // to fail.
    server.on("GET", "/servers/overview",
              {FakeReply::json(R"({"available":true})"), status(500), status(500), status(500)});
    const std::uint64_t start = store.overviewRevision();
    await(store.refresh());
    const std::uint64_t first = store.overviewRevision();
    EXPECT_NE(first, start);
    await(store.refresh()); // fails
    EXPECT_EQ(store.overviewRevision(), first);
    EXPECT_TRUE(store.state().errorMessage);
}

} // namespace
} // namespace kovalt::test
