// SPDX-License-Identifier: MIT
#include "core/finance/AssetsStore.h"
#include "core/zevazad/ZevazadStore.h"
#include "tests/core/store/StoreFixture.h"

#include <QSignalSpy>

namespace kovalt::test {
namespace {

using std::chrono::milliseconds;

// Refreshes an asset list from the fake server and checks the items, the state and the saved
// snapshot after good and bad replies. One fixed reply with three assets fills the store first; a
// refresh that then fails must leave those three both in memory and in the widget cache. A route
// can take several replies in turn, so retries show in the recorded pauses. The last test covers
// another store, whose refresh must send nothing and signal nothing.
const QByteArray kThreeOfFive = R"({"count":5,"items":[)"
                                R"({"slug":"laptop","mode":"table","table":{"headers":["项"],"rows":[{"项":"电池"}]}},)"
                                R"({"slug":"bike","mode":"note","body_md":"# 自行车"},)"
                                R"({"slug":"camera","mode":"note","frontmatter":{"price":1200}}]})";

std::vector<QString> slugsOf(const std::vector<AssetItem>& items)
{
    std::vector<QString> slugs;
    for (const AssetItem& item : items)
        slugs.push_back(item.slug);
    return slugs;
}

const std::vector<QString> kSlugs{QStringLiteral("laptop"), QStringLiteral("bike"), QStringLiteral("camera")};

class AssetsStoreTest : public StoreTest {};

TEST_F(AssetsStoreTest, RefreshKeepsTheItemsInOrderAndShowsThemAtTheNextStart)
{
    server.on("GET", "/assets/list", FakeReply::json(kThreeOfFive));
    AssetsStore store(context());
    // Loading is over again by the time refresh() returns, so the flag is sampled at each signal
    // and, once true, stays true.
    bool loadingSeen = false;
    QObject::connect(&store, &AssetsStore::changed, [&] { loadingSeen = loadingSeen || store.state().isLoading; });

    await(store.refresh());

    EXPECT_TRUE(loadingSeen);
    EXPECT_FALSE(store.state().isLoading);
    EXPECT_EQ(slugsOf(store.items()), kSlugs); // `count` says five; the items are what counts
    EXPECT_EQ(store.state().lastRefreshedAt, clock.now());
    EXPECT_EQ(store.items()[2].frontmatter->at(QStringLiteral("price")), AnyCodableValue(1200));

    // Cleared so that the zero below speaks for the second store alone: building it reads the
    // snapshot and sends nothing.
    server.clearRequests();
    AssetsStore next(context());
    EXPECT_EQ(next.items(), store.items());
    EXPECT_FALSE(next.state().lastRefreshedAt);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AssetsStoreTest, FailuresKeepTheItemsAndSayWhy)
{
    struct Case {
        const char* name;
        std::vector<FakeReply> replies;
        // When this is empty and newItems is false, some message is still required, but its
        // wording is not compared.
        std::optional<QString> message;
        std::vector<milliseconds> pauses;
        std::size_t authFailures;
        bool newItems;
    };
    // Three attempts leave two pauses, 200 and then 800 ms. A 401, a 403 and a reply that does not
    // decode are not retried, so they record none.
    const std::vector<Case> cases = {
        {"recoversOnTheThirdAttempt", {status(500), status(502), FakeReply::json(R"({"count":0,"items":[]})")},
         std::nullopt, {milliseconds(200), milliseconds(800)}, 0, true},
        {"rejectedToken", {status(401, "expired")}, QStringLiteral("Bearer token 失效，请重新输入"), {}, 1, false},
        {"forbidden", {status(403, "仅限所有者")}, QStringLiteral("仅限所有者"), {}, 0, false},
        {"notTheRecord", {FakeReply::json(R"({"count":1})")}, std::nullopt, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/assets/list", FakeReply::json(kThreeOfFive));
        AssetsStore store(context());
        await(store.refresh());
        const QDateTime loadedAt = clock.now();
        // Moves the clock on so that the time of the first load differs from that of the second
        // refresh; a failure must leave the earlier time standing.
        clock.advance(30);
        // The fixture's list of pauses is shared by the cases, so what earlier refreshes left must
        // go first.
        pauses.clear();
        std::vector<AuthFailure> failures;
        store.setOnAuthFailure([&](const AuthFailure& f) { failures.push_back(f); });

        server.on("GET", "/assets/list", c.replies);
        await(store.refresh());

        EXPECT_FALSE(store.state().isLoading);
        EXPECT_EQ(pauses, c.pauses);
        ASSERT_EQ(failures.size(), c.authFailures);
        if (!failures.empty()) {
            EXPECT_EQ(failures[0].account, QStringLiteral("amy"));
        }
        if (c.newItems) {
            // A valid empty list is a success and replaces the three old items.
            EXPECT_TRUE(store.items().empty());
            EXPECT_FALSE(store.state().errorMessage);
            EXPECT_EQ(store.state().lastRefreshedAt, clock.now());
            continue;
        }
        EXPECT_EQ(slugsOf(store.items()), kSlugs);
        EXPECT_EQ(store.state().lastRefreshedAt, loadedAt);
        ASSERT_TRUE(store.state().errorMessage);
        if (c.message) {
            EXPECT_EQ(store.state().errorMessage, c.message);
        }
        EXPECT_EQ(slugsOf(WidgetCache::loadSync<AssetsStore::Snapshot>(QStringLiteral("amy"), QStringLiteral("assets-store"))
                              ->items),
                  kSlugs);
    }
}

TEST_F(AssetsStoreTest, TheUniversityStoreHoldsItsStateAndSendsNothing)
{
    ZevazadStore store(context());
    QSignalSpy changed(&store, &ZevazadStore::changed);
    await(store.refresh());
    EXPECT_FALSE(store.state().isLoading);
    EXPECT_FALSE(store.state().lastRefreshedAt);
    EXPECT_FALSE(store.state().errorMessage);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace
} // namespace kovalt::test
