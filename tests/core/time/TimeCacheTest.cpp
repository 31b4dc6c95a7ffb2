// SPDX-License-Identifier: MIT
#include "core/time/TimeCache.h"
#include "tests/core/store/StoreFixture.h"

namespace kovalt::test {
namespace {

// Runs a TimeCache against a scripted server and a fixed clock, both inherited from StoreTest. The
// tests fill the cache directly through storeEntries and storeSummary, or let prefetchRecent fetch
// over HTTP, and then read back the cached maps. For the prefetch, the request targets recorded by
// the server are compared too, so the order of requests is part of what is checked. The last test
// drops the cache while a request is still out.
TimeSummary summaryOf(const char* from, const char* to)
{
    return TimeSummary::empty(QString::fromUtf8(from), QString::fromUtf8(to));
}

// Builds a confirmed entry in which just the id and the date vary; the cache tests depend on no
// other field.
TimeEntry entry(std::int64_t id, const char* date)
{
    TimeEntry e;
    e.id = id;
    e.date = QString::fromUtf8(date);
    e.start_time = QStringLiteral("09:00");
    e.source = QStringLiteral("app");
    e.confirmed = 1;
    return e;
}

class TimeCacheTest : public StoreTest {
protected:
    TimeCacheTest()
    {
        // Wednesday 11 March 2026 in the device's zone (UTC in tests).
        clock.set(QDateTime(QDate(2026, 3, 11), QTime(12, 0), Qt::UTC));
    }
    // Path and query of the requests in the order the server received them. Comparing the whole
    // vector therefore checks order, repeats and unwanted extra requests at once.
    std::vector<QByteArray> targets() const
    {
        std::vector<QByteArray> out;
        for (const ReceivedRequest& r : server.requests())
            out.push_back(r.target);
        return out;
    }
    // Holds pointers to the base fixture's client and clock. Base members are destroyed after this
    // one, so the pointers stay valid for the cache's whole life.
    TimeCache cache{&client, &clock};
};

// Day lists are dropped for the day and both its neighbours, but summaries just when their range
// holds the day itself. For 1 March that removes the lists of 28 February, 1 March and 2 March.
TEST_F(TimeCacheTest, InvalidatingADayDropsItsNeighboursAndTheSummariesThatHoldIt)
{
    for (const char* day : {"2026-02-28", "2026-03-01", "2026-03-02", "2026-03-03"})
        cache.storeEntries({entry(1, day)}, QString::fromUtf8(day));
    cache.storeSummary(summaryOf("2026-02-23", "2026-03-01"), QStringLiteral("2026-02-23"), QStringLiteral("2026-03-01"));
    cache.storeSummary(summaryOf("2026-03-01", "2026-03-01"), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"));
    cache.storeSummary(summaryOf("2026-03-02", "2026-03-02"), QStringLiteral("2026-03-02"), QStringLiteral("2026-03-02"));
    cache.storeSummary(summaryOf("2026-02-01", "2026-02-28"), QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28"));
    // The key is made from the arguments and not from the summary's own "x" and "y". An empty
    // start gives "..2026-03-05", which survives the invalidation below.
    cache.storeSummary(summaryOf("x", "y"), QString(), QStringLiteral("2026-03-05"));

    cache.invalidateAround(QStringLiteral("2026-03-01"));
    QStringList days = cache.entriesByDate().keys();
    // Sorted first, so that the comparison does not depend on the order in which the map returns
    // its keys.
    days.sort();
    EXPECT_EQ(days, QStringList{QStringLiteral("2026-03-03")});
    QStringList keys = cache.summaryByKey().keys();
    keys.sort();
    // February's summary stays although its last day is a neighbour of 1 March. The week from 23
    // February and the single day 1 March are gone.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("..2026-03-05"), QStringLiteral("2026-02-01..2026-02-28"),
                                 QStringLiteral("2026-03-02..2026-03-02")}));

    // Text that is not an ISO date invalidates nothing: the three summaries are still there.
    cache.invalidateAround(QStringLiteral("1 March"));
    EXPECT_EQ(cache.summaryByKey().size(), 3);
}

TEST_F(TimeCacheTest, LeapDayIsTheNeighbourOfTheFirstOfMarch)
{
    cache.storeEntries({}, QStringLiteral("2028-02-29"));
    cache.storeEntries({}, QStringLiteral("2028-02-28"));
    // 2028 is a leap year, so the day before 1 March is the 29th and the list of the 28th must
    // survive.
    cache.invalidateAround(QStringLiteral("2028-03-01"));
    EXPECT_FALSE(cache.entries(QStringLiteral("2028-02-29")));
    EXPECT_TRUE(cache.entries(QStringLiteral("2028-02-28")));
}

TEST_F(TimeCacheTest, StoringADayReplacesItsList)
{
    cache.storeEntries({entry(1, "2026-03-10"), entry(2, "2026-03-10")}, QStringLiteral("2026-03-10"));
    cache.storeEntries({entry(3, "2026-03-10")}, QStringLiteral("2026-03-10"));
    // Stops the test here if the day is missing, because the next line dereferences the result.
    ASSERT_TRUE(cache.entries(QStringLiteral("2026-03-10")));
    EXPECT_EQ(cache.entries(QStringLiteral("2026-03-10"))->size(), 1u);
}

TEST_F(TimeCacheTest, PrefetchAsksForWhatIsMissingOneRequestAtATime)
{
    server.on("GET", "/time/list", FakeReply::json("[]"));
    server.on("GET", "/time/summary", [](const ReceivedRequest& r) {
        // The day before yesterday's summary fails; the prefetch goes on.
        if (r.query == "from=2026-03-09&to=2026-03-09")
            return FakeReply::json(R"({"detail":"boom"})", 500);
        return FakeReply::json(R"({"from":"a","to":"b","days":[],"category_totals":[],"total_min":0,"entry_count":0})");
    });
    cache.storeEntries({}, QStringLiteral("2026-03-08")); // an empty list counts as cached
    await(cache.prefetchRecent(7));

    // From yesterday backwards, a day asks for its list and then its summary; the current week and
    // month follow. With one list cached this makes 6 + 7 + 2 = 15 requests.
    std::vector<QByteArray> expected;
    for (int back = 1; back <= 7; ++back) {
        const QByteArray day = QDate(2026, 3, 11).addDays(-back).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        if (day != "2026-03-08")
            expected.push_back("/time/list?confirmed=1&date=" + day + "&limit=100");
        expected.push_back("/time/summary?from=" + day + "&to=" + day);
    }
    // The week runs from Monday to Sunday around Wednesday the 11th, and the month from its first
    // to its last day, so both reach past today.
    expected.push_back("/time/summary?from=2026-03-09&to=2026-03-15");
    expected.push_back("/time/summary?from=2026-03-01&to=2026-03-31");
    EXPECT_EQ(targets(), expected);
    // The failed reply must leave no summary behind, or the second prefetch would take the day as
    // cached.
    EXPECT_FALSE(cache.summary(QStringLiteral("2026-03-09"), QStringLiteral("2026-03-09")));

    // Warm: only the failed key is asked again.
    server.clearRequests();
    await(cache.prefetchRecent(7));
    EXPECT_EQ(targets(), (std::vector<QByteArray>{"/time/summary?from=2026-03-09&to=2026-03-09"}));
}

TEST_F(TimeCacheTest, APrefetchThatEndsAfterASignOutStoresNothing)
{
    // Holds back the list reply, so that the cache can be emptied between the request and its
    // answer.
    Gate gate;
    server.on("GET", "/time/list", gate.hold(FakeReply::json("[]")));
    server.on("GET", "/time/summary", FakeReply::json(R"({"detail":"no"})", 500));
    auto running = cache.prefetchRecent(1);
    cache.invalidateAll(); // the user changed while the request was out
    gate.open();
    // Waits for the prefetch to finish; checking earlier would pass even if the late reply were
    // stored.
    await(std::move(running));
    EXPECT_TRUE(cache.entriesByDate().isEmpty());
}

} // namespace
} // namespace kovalt::test
