// SPDX-License-Identifier: MIT
// The server health card's own loads against a fake server: rows with stale hosts offline,
// counts, failures beside the last good rows, a rejected token only shown, an unavailable
// overview ignored, and the snapshot of exactly what is shown in the account's folder.
#include "app/servers/dashboard/ServerHealthModel.h"
#include "tests/app/servers/ServerOverviewJson.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kovalt::servers {
namespace {

using kovalt::test::await;
using kovalt::test::FakeReply;
using kovalt::test::FakeServer;
using kovalt::test::ReceivedRequest;
using kovalt::test::status;
using namespace kovalt::servers::test;

// The row helpers are called directly, without a model or server. Only the exact words ok and warn
// count as online. Any other word in the table, including the empty string and the upper-case OK,
// falls to the offline look, so a new backend status reads as offline until it is mapped.
TEST(ServerHealthModelRows, StatusWordsColoursAndCounts)
{
    struct Case {
        const char* status;
        Tone tone;
        // No value means the helper returns no label at all, which differs from an empty text; an
        // ok row has nothing beside its dot.
        std::optional<QString> label;
        bool online;
    };
    const Case cases[] = {
        {"ok", Tone::Success, std::nullopt, true},
        {"warn", Tone::Warning, QStringLiteral("警告"), true},
        {"down", Tone::Expense, QStringLiteral("离线"), false},
        {"maintenance", Tone::Expense, QStringLiteral("离线"), false},
        {"", Tone::Expense, QStringLiteral("离线"), false},
        {"OK", Tone::Expense, QStringLiteral("离线"), false},
    };
    for (const Case& c : cases) {
        const QString status = QString::fromUtf8(c.status);
        EXPECT_EQ(rowTone(status), c.tone) << c.status;
        EXPECT_EQ(rowLabel(status), c.label) << c.status;
        EXPECT_EQ(isOnline(status), c.online) << c.status;
    }
    // The tone depends on whether the two numbers are equal: 2 of 3 is in the expense colour, 3 of
    // 3 is neutral.
    EXPECT_EQ(countText(2, 3), QStringLiteral("服务器 2/3 在线"));
    EXPECT_EQ(countTone(2, 3), Tone::Expense);
    EXPECT_EQ(countText(3, 3), QStringLiteral("服务器 3/3 在线"));
    EXPECT_EQ(countTone(3, 3), Tone::Neutral);
    // A total of zero gives no text rather than 0/0, so a caller must handle the missing value.
    EXPECT_FALSE(countText(0, 0));
}

class ServerHealthModelLoads : public kovalt::test::StoreTest {
protected:
    // Reads the file back from disk instead of asking the model, so it proves what was written. A
    // missing path and a file that cannot be opened both give no value, which lets the tests use
    // it as "nothing saved". Unparsable content would give an empty object instead.
    std::optional<QJsonObject> snapshot() const
    {
        const std::optional<QString> file = WidgetCache::snapshotFile(QStringLiteral("amy"), kServerHealthSnapshotKey);
        if (!file)
            return std::nullopt;
        QFile f(*file);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    std::vector<QString> statuses() const
    {
        std::vector<QString> out;
        for (const WidgetHost& h : model.hosts())
            out.push_back(h.status);
        return out;
    }

    // The model keeps working on this store, so the store is declared first: members are built in
    // order and destroyed in reverse.
    ServersStore store{context()};
    ServerHealthModel model{store};
};

TEST_F(ServerHealthModelLoads, RowsCountsAndTheSnapshotFollowTheHostsStaleOnesOffline)
{
    // Host d reports ok but is stale, so it must end up as down. That leaves a and b online out of
    // 4. The summary inside overviewJson says a total of 3, so a total of 4 can only come from
    // counting the rows.
    const QByteArray hosts = hostJson("a", "ok") + "," + hostJson("b", "warn") + "," + hostJson("c", "down") + "," +
                             hostJson("d", "ok", true);
    server.on("GET", "/servers/overview", FakeReply::json(overviewJson(hosts)));
    // Nothing is saved before the first load, so the file found below comes from that load.
    EXPECT_FALSE(snapshot());
    await(model.load());
    EXPECT_EQ(statuses(), (std::vector<QString>{QStringLiteral("ok"), QStringLiteral("warn"), QStringLiteral("down"),
                                                QStringLiteral("down")}));
    EXPECT_EQ(model.onlineCount(), 2);
    EXPECT_EQ(model.totalCount(), 4);
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.error());

    const std::optional<QJsonObject> saved = snapshot();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value(QStringLiteral("onlineCount")).toInt(), 2);
    EXPECT_EQ(saved->value(QStringLiteral("totalCount")).toInt(), 4);
    const QJsonArray rows = saved->value(QStringLiteral("hosts")).toArray();
    ASSERT_EQ(rows.size(), 4);
    // A saved row holds just these three fields, and d is saved with the status shown, not with
    // the ok that the server sent.
    EXPECT_EQ(rows[3].toObject(), (QJsonObject{{"id", "d"}, {"name", "d"}, {"status", "down"}}));
    // QJsonObject returns its keys sorted, so this order is alphabetical. Comparing the whole list
    // also fails when a key is added.
    EXPECT_EQ(saved->keys(), (QStringList{"hosts", "onlineCount", "totalCount"}));

    // The store's own overview and state stay untouched.
    EXPECT_FALSE(store.overview());
    EXPECT_FALSE(store.state().lastRefreshedAt);
}

TEST_F(ServerHealthModelLoads, AFailureKeepsTheRowsARejectedTokenIsOnlyItsMessage)
{
    int signOuts = 0;
    store.setOnAuthFailure([&](const AuthFailure&) { ++signOuts; });
    // The replies are used up in order, one per request: the first load takes host a, the second
    // takes the three 503 replies, the third the single 401 and the fourth host b. A change in the
    // number of attempts shifts every later load onto the wrong reply.
    server.on("GET", "/servers/overview",
              {FakeReply::json(overviewJson(hostJson("a", "ok"))), status(503, "维护中"), status(503, "维护中"),
               status(503, "维护中"), status(401), FakeReply::json(overviewJson(hostJson("b", "ok")))});
    await(model.load());
    await(model.load());
    EXPECT_EQ(pauses.size(), 3u) << "three attempts";
    EXPECT_EQ(model.error(), QStringLiteral("维护中"));
    // The failed load must leave one row, and the assertion stops the test before the index below
    // could run past an empty list.
    ASSERT_EQ(model.hosts().size(), 1u);
    EXPECT_EQ(model.hosts()[0].id, QStringLiteral("a"));
    EXPECT_FALSE(store.state().errorMessage) << "the store's state is not the card's";

    await(model.load());
    EXPECT_TRUE(model.error());
    EXPECT_EQ(signOuts, 0) << "a rejected token does not sign out here";

    // A good reply after failures clears the message and replaces the old rows.
    await(model.load());
    EXPECT_FALSE(model.error());
    EXPECT_EQ(model.hosts()[0].id, QStringLiteral("b"));
}

TEST_F(ServerHealthModelLoads, AnUnavailableOverviewOrOneWithoutHostsChangesNothing)
{
    // The first load succeeds and the second uses up the three 500 replies. The next two get an
    // unavailable overview and one without a hosts key, and the last gets a present but empty
    // list.
    server.on("GET", "/servers/overview",
              {FakeReply::json(overviewJson(hostJson("a", "warn"))), status(500, "坏了"), status(500, "坏了"),
               status(500, "坏了"), FakeReply::json(R"({"available":false})"), FakeReply::json(R"({"available":true})"),
               FakeReply::json(overviewJson(""))});
    await(model.load());
    await(model.load());
    // An error has to be standing here, or its survival through the ignored overviews would prove
    // nothing.
    ASSERT_TRUE(model.error());
    // The first load saved a file. Removing it means that a file found in the loop must have been
    // written by an ignored overview.
    QFile::remove(*WidgetCache::snapshotFile(QStringLiteral("amy"), kServerHealthSnapshotKey));
    for (int i = 0; i < 2; ++i) {
        await(model.load());
        EXPECT_EQ(model.error(), QStringLiteral("坏了")) << i;
        EXPECT_EQ(model.totalCount(), 1) << i;
        EXPECT_FALSE(snapshot()) << "nothing is written";
    }
    // Available with an empty list: no rows, no counts, no error, an empty snapshot.
    await(model.load());
    EXPECT_TRUE(model.hosts().empty());
    EXPECT_EQ(model.totalCount(), 0);
    // Unlike the two ignored replies, an empty list is a real answer, so it also clears the
    // earlier error.
    EXPECT_FALSE(model.error());
    ASSERT_TRUE(snapshot());
    EXPECT_TRUE(snapshot()->value(QStringLiteral("hosts")).toArray().isEmpty());
}

TEST_F(ServerHealthModelLoads, TwoLoadsRunSideBySideAndTheFirstToEndClearsLoading)
{
    kovalt::test::Gate gate;
    // The handler changes this count while the test polls it, so it is atomic in case the two run
    // on different threads.
    std::atomic<int> seen{0};
    server.on("GET", "/servers/overview", [&](const ReceivedRequest& r) {
        // The first request waits for the gate; the second answers at once.
        if (seen.fetch_add(1) == 0)
            return gate.hold(FakeReply::json(overviewJson(hostJson("slow", "ok"))))(r);
        return FakeReply::json(overviewJson(hostJson("fast", "warn")));
    });
    // refresh() starts a load without waiting for it, which is what lets two of them overlap.
    model.refresh();
    // The first request must have arrived before the second load starts; otherwise either one
    // could be the request held at the gate.
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return seen == 1; }));
    EXPECT_TRUE(model.isLoading());
    model.refresh();
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return !model.hosts().empty(); }));
    EXPECT_FALSE(model.isLoading()) << "the first to end turns loading off";
    EXPECT_EQ(model.hosts()[0].id, QStringLiteral("fast"));
    gate.open();
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return model.hosts()[0].id == u"slow"; })) << "the last to end wins";
}

TEST_F(ServerHealthModelLoads, TheLoopStopsWhenHidden)
{
    // A model of its own with a 20 ms interval, so that the loop comes round quickly.
    ServerHealthModel looping(store, nullptr, std::chrono::milliseconds(20));
    server.on("GET", "/servers/overview", FakeReply::json(overviewJson(hostJson("a", "ok"))));
    looping.setShown(true);
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return requestsTo("GET", "/servers/overview").size() >= 2; }));
    looping.setShown(false);
    // A load may still be running when the model is hidden. Its end is the moment when another
    // wait could be scheduled, so the check comes after it.
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return !looping.isLoading(); }));
    EXPECT_FALSE(looping.isWaiting());
}

} // namespace
} // namespace kovalt::servers
