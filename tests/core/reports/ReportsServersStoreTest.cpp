// SPDX-License-Identifier: MIT
// The reports store (report pages by escaped period and key, the history) and the servers store
// (the overview and its probe state) against a fake server.
#include "core/reports/ReportsStore.h"
#include "core/servers/ServersStore.h"
#include "tests/core/store/StoreFixture.h"

#include <QFile>

#include <set>

namespace kovalt::test {
namespace {

// Drives both stores through a fake server that returns scripted replies, with this helper making
// the HTML ones. A reports store looks in memory, then in a snapshot on disk, and sends a request
// only when asked to load. Building another store from the same context plays the next launch: it
// starts with empty memory and sees just what was saved. The servers tests use the same trick to
// show which overview is kept. Replies must be registered before the call that needs them is
// awaited.
FakeReply html(const QByteArray& body, int code = 200)
{
    FakeReply r;
    r.status = code;
    r.body = body;
    r.contentType = "text/html; charset=utf-8";
    return r;
}

class ReportsStoreTest : public StoreTest {
protected:
    ReportsStore store{context()};
    // Raised by the callbacks that tests install; a test looping over cases must reset it.
    int authFailures = 0;
};

TEST_F(ReportsStoreTest, PeriodAndKeyAreEscapedInPathsAndSnapshotKeys)
{
    struct Case {
        const char* period;
        const char* key;
        QByteArray path;     // as sent
        const char* snapshot; // the widget-cache key
    };
    // Paths use percent escapes; snapshot keys use an underscore and two hex digits for each
    // escaped byte. The underscore is itself escaped, to _5F, so a literal one cannot imitate an
    // escape. A hyphen is escaped in the period but kept in the key, which separates "a-b" with
    // "c" from "a" with "b-c". Escaping the slash keeps "../finance" a single segment under
    // /reports/.
    const std::vector<Case> cases = {
        {"daily", "2026-03-09", "/reports/daily/2026-03-09", "report-daily-2026-03-09-v2"},
        {"daily", "a:b/c", "/reports/daily/a%3Ab%2Fc", "report-daily-a_3Ab_2Fc-v2"},
        {"daily", "a_b_c", "/reports/daily/a_b_c", "report-daily-a_5Fb_5Fc-v2"},
        {"weekly", "../finance?x=1", "/reports/weekly/..%2Ffinance%3Fx%3D1", "report-weekly-_2E_2E_2Ffinance_3Fx_3D1-v2"},
        {"a-b", "c", "/reports/a-b/c", "report-a_2Db-c-v2"},
        {"a", "b-c", "/reports/a/b-c", "report-a-b-c-v2"},
        {"custom", "周报", "/reports/custom/%E5%91%A8%E6%8A%A5", "report-custom-_E5_91_A8_E6_8A_A5-v2"},
    };
    std::set<QString> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString period = QString::fromUtf8(c.period);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(ReportsStore::snapshotKey(period, key), QString::fromLatin1(c.snapshot));
        EXPECT_TRUE(WidgetCache::isValidKey(ReportsStore::snapshotKey(period, key)));
        files.insert(ReportsStore::snapshotKey(period, key));

        // The body repeats the path, so a page stored under the wrong report would be noticed.
        server.on("GET", c.path, html("<p>" + c.path + "</p>"));
        const std::optional<QString> page = await(store.load(period, key, false)).value;
        ASSERT_TRUE(page);
        EXPECT_EQ(*page, QString::fromLatin1("<p>" + c.path + "</p>"));
        // An unforced load asks with no_llm=1.
        EXPECT_EQ(requestsTo("GET", c.path).back().query, "no_llm=1");
        EXPECT_EQ(store.memCache().at(ReportsStore::memoryKey(period, key)), *page);
        // The next launch shows it from its own snapshot.
        EXPECT_EQ(ReportsStore(context()).cachedHTML(period, key), page);
    }
    EXPECT_EQ(files.size(), cases.size()); // no two reports share a file
    for (const ReceivedRequest& r : server.requests())
        EXPECT_TRUE(r.path.startsWith("/reports/")) << r.target.toStdString();
}

TEST_F(ReportsStoreTest, ACachedPageComesFromMemoryThenItsSnapshotNeverTheNetwork)
{
    EXPECT_FALSE(store.cachedHTML(QStringLiteral("daily"), QStringLiteral("k")));
    EXPECT_FALSE(store.state().lastRefreshedAt);
    // Written directly to disk, under the user that the store's context reads from, to stand for
    // an earlier launch.
    WidgetCache::saveSync(QStringLiteral("amy"), ReportsStore::snapshotKey(QStringLiteral("daily"), QStringLiteral("k")),
                          ReportsStore::HTMLSnapshot{QStringLiteral("<b>old</b>")});
    EXPECT_EQ(store.cachedHTML(QStringLiteral("daily"), QStringLiteral("k")), QStringLiteral("<b>old</b>"));
    // With the file gone, the next read can only succeed from memory, where the first read put the
    // page.
    QFile::remove(*WidgetCache::snapshotFile(QStringLiteral("amy"),
                                             ReportsStore::snapshotKey(QStringLiteral("daily"), QStringLiteral("k"))));
    EXPECT_EQ(store.cachedHTML(QStringLiteral("daily"), QStringLiteral("k")), QStringLiteral("<b>old</b>"));
    EXPECT_EQ(server.requestCount(), 0u);

    // A failed fetch keeps the last good copy.
    server.on("GET", "/reports/daily/k", html("boom", 500));
    store.setOnAuthFailure([this](const AuthFailure&) { ++authFailures; });
    const StoreReply<QString> failed = await(store.load(QStringLiteral("daily"), QStringLiteral("k"), false));
    EXPECT_FALSE(failed.value);
    EXPECT_EQ(failed.error, QStringLiteral("boom")); // the page's own text
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("boom"));
    EXPECT_FALSE(store.state().isLoading);
    EXPECT_EQ(store.cachedHTML(QStringLiteral("daily"), QStringLiteral("k")), QStringLiteral("<b>old</b>"));
    // A 500 is asked for once, and its body serves as the error message.
    EXPECT_EQ(requestsTo("GET", "/reports/daily/k").size(), 1u); // no retry
}

// A report is a whole HTML document: memory keeps the few used last; the others come back from
// their snapshots, still without a request.
TEST_F(ReportsStoreTest, MemoryKeepsTheLastFewReportsUsed)
{
    constexpr int kept = ReportsStore::kReportsInMemory;
    const auto key = [](int i) { return QStringLiteral("k%1").arg(i); };
    const auto inMemory = [&](int i) {
        return store.memCache().contains(ReportsStore::memoryKey(QStringLiteral("daily"), key(i)));
    };
    // Loads one report more than memory holds, k0 up to k followed by the limit, so k0 is pushed
    // out.
    for (int i = 0; i <= kept; ++i) {
        server.on("GET", "/reports/daily/k" + QByteArray::number(i), html("<p>" + QByteArray::number(i) + "</p>"));
        ASSERT_TRUE(await(store.load(QStringLiteral("daily"), key(i), false)).value);
    }
    EXPECT_EQ(store.memCache().size(), std::size_t(kept));
    EXPECT_FALSE(inMemory(0));

    // Shown again, the oldest kept report is the newest: the next one read pushes out another.
    ASSERT_TRUE(store.cachedHTML(QStringLiteral("daily"), key(1)));
    // Reading k0 back from its snapshot fills a place in memory. As k1 was just used, k2 is now
    // the oldest and has to go.
    EXPECT_EQ(store.cachedHTML(QStringLiteral("daily"), key(0)), QStringLiteral("<p>0</p>"));
    EXPECT_TRUE(inMemory(0));
    EXPECT_TRUE(inMemory(1));
    EXPECT_FALSE(inMemory(2));
    EXPECT_EQ(store.memCache().size(), std::size_t(kept));
    // Every request came from the loop; the cached reads added none.
    EXPECT_EQ(server.requestCount(), std::size_t(kept + 1));
}

TEST_F(ReportsStoreTest, AForcedLoadRegeneratesExceptCustomAndIgnoresItsFailure)
{
    struct Case {
        const char* period;
        FakeReply regen;
        bool regenerated;
    };
    // The first two regenerations fail in different ways and must not affect the fetch. The custom
    // row has a working reply ready, so the missing POST is the store's own choice.
    const std::vector<Case> cases = {
        {"weekly", status(500), true},
        {"weekly", status(401), true}, // a refused regeneration is silent too; the fetch reports
        {"custom", FakeReply::json("{}"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        // The order check below reads the first recorded request, so earlier cases must not remain
        // in the list.
        server.clearRequests();
        authFailures = 0;
        // A new store per case keeps an error or refresh time from carrying over.
        ReportsStore fresh(context());
        fresh.setOnAuthFailure([this](const AuthFailure&) { ++authFailures; });
        const QByteArray period(c.period);
        server.on("POST", "/reports/regenerate/" + period + "/k", c.regen);
        server.on("GET", "/reports/" + period + "/k", html("<i>new</i>"));
        const std::optional<QString> page = await(fresh.load(QString::fromLatin1(c.period), QStringLiteral("k"), true)).value;
        // The page comes from the GET, whatever the regeneration answered.
        EXPECT_EQ(page, QStringLiteral("<i>new</i>"));
        EXPECT_FALSE(fresh.state().errorMessage);
        EXPECT_EQ(fresh.state().lastRefreshedAt, clock.now());
        EXPECT_EQ(authFailures, 0);
        EXPECT_EQ(received("POST", "/reports/regenerate/" + period + "/k"), c.regenerated);
        if (c.regenerated) {
            EXPECT_EQ(server.requests()[0].method, "POST"); // before the fetch
        }
    }
}

TEST_F(ReportsStoreTest, TheHistoryIsListedAndKept)
{
    // The replies are served in turn: the list for the first refresh, a 404 for the second.
    server.on("GET", "/reports/",
              {FakeReply::json(R"([{"period":"daily","key":"2026-03-09","generated_at":"g1","source":"cron"},)"
                               R"({"period":"weekly","key":"2026-W10","generated_at":"g2"}])"),
               status(404)});
    await(store.refreshHistory());
    ASSERT_EQ(store.historyItems().size(), 2u);
    EXPECT_EQ(requestsTo("GET", "/reports/")[0].query, "limit=100");
    // Listing the history does not count as a refresh, unlike loading a page.
    EXPECT_FALSE(store.state().lastRefreshedAt);

    ReportsStore next(context());
    // Present before this store has sent anything, so the items come from the saved copy.
    ASSERT_EQ(next.historyItems().size(), 2u);
    EXPECT_EQ(next.historyItems()[0].source, QStringLiteral("cron"));
    EXPECT_FALSE(next.historyItems()[1].source);

    // This refresh gets the 404: the old list stays and only the error message changes.
    await(next.refreshHistory());
    EXPECT_EQ(next.historyItems().size(), 2u);
    EXPECT_EQ(next.state().errorMessage, QStringLiteral("endpoint 不存在"));
}

class ServersStoreTest : public StoreTest {};

TEST_F(ServersStoreTest, OnlyAnAvailableOverviewIsKeptForTheNextLaunch)
{
    ServersStore store(context());
    EXPECT_FALSE(store.overview());
    // The first refresh gets an available overview, the second an unavailable one with a reason.
    server.on("GET", "/servers/overview",
              {FakeReply::json(R"({"available":true,"updated_at":"u1"})"),
               FakeReply::json(R"({"available":false,"reason":"采集器离线"})")});
    await(store.refresh());
    EXPECT_TRUE(store.overview()->available);

    ServersStore second(context());
    ASSERT_TRUE(second.overview());
    EXPECT_EQ(second.overview()->updated_at, QStringLiteral("u1"));
    // A restored overview carries no refresh time, because this store has not fetched yet.
    EXPECT_FALSE(second.state().lastRefreshedAt);

    await(second.refresh());
    EXPECT_FALSE(second.overview()->available); // shown
    EXPECT_EQ(second.overview()->reason, QStringLiteral("采集器离线"));
    // An unavailable overview is a valid answer: it sets the refresh time and raises no error.
    EXPECT_FALSE(second.state().errorMessage);
    EXPECT_EQ(second.state().lastRefreshedAt, clock.now());
    EXPECT_TRUE(ServersStore(context()).overview()->available); // but not kept
}

TEST_F(ServersStoreTest, AProbeChangesAndSendsNothing)
{
    ServersStore store(context());
    int changes = 0;
    // Connected before the probe, so that any change signal it sent would be counted.
    QObject::connect(&store, &ServersStore::changed, [&] { ++changes; });
    EXPECT_FALSE(store.isProbing());
    await(store.probe());
    EXPECT_FALSE(store.isProbing());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(server.requestCount(), 0u);

    // A failing refresh leaves the probe state alone, and so does a working one.
    server.on("GET", "/servers/overview", {status(503), status(503), status(503)});
    await(store.refresh());
    // Three pauses are expected when the overview answers 503, whereas the report page answering
    // 500 was requested just once.
    EXPECT_EQ(pauses.size(), 3u);
    EXPECT_FALSE(store.isProbing());
    // Loading must end after a failure too, or the store would look busy for good.
    EXPECT_FALSE(store.state().isLoading);
    EXPECT_TRUE(store.state().errorMessage);
}

} // namespace
} // namespace kovalt::test
