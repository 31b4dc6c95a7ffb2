// SPDX-License-Identifier: MIT
// The demo seeded with many captured segments waiting to be confirmed: the owner's list fills up to
// the size asked for, with the agent's usual kinds of segment, while the member's stays the demo's.
#include "tests/standin/StandinFixture.h"

#include <QTimeZone>

#include <set>
#include <tuple>

namespace kovalt::standin::test {
namespace {

std::size_t unconfirmedOf(const Json& list)
{
    std::size_t n = 0;
    for (const auto& e : list)
        n += e["confirmed"] == 0;
    return n;
}

class PendingSegmentsSeedTest : public StandinFixture {
protected:
    void start(std::int64_t pending)
    {
        server.stop();
        StandinOptions o = options();
        o.demoPendingSegments = pending;
        QTemporaryDir fresh;
        ASSERT_TRUE(fresh.isValid());
        o.dataDir = fresh.path().toStdString();
        server.start(o);
        owner = login("owner");
        member = login("member");
        ownerList = get("/time/list?confirmed=0&limit=5000", owner).json();
        memberList = get("/time/list?confirmed=0&limit=5000", member).json();
        server.stop();
    }
    Json ownerList;
    Json memberList;
};

TEST_F(PendingSegmentsSeedTest, TheOwnersSegmentsToConfirmFillUpToTheSizeAsked)
{
    start(0);
    const Json demoOwner = ownerList;
    const Json demoMember = memberList;
    ASSERT_GT(demoOwner.size(), 0u);

    struct Case {
        std::int64_t asked;
        std::size_t owner;
    };
    // Below the demo's own count nothing is added.
    for (const Case c : {Case{1, demoOwner.size()}, Case{2000, 2000}}) {
        SCOPED_TRACE(c.asked);
        start(c.asked);
        ASSERT_EQ(ownerList.size(), c.owner);
        EXPECT_EQ(unconfirmedOf(ownerList), c.owner);
        EXPECT_EQ(memberList, demoMember);
    }

    // The added ones are the agent's, dated up to yesterday, in the kinds it sends, replays included.
    const QDate today = pinnedNow().toTimeZone(QTimeZone(QByteArrayLiteral("Australia/Melbourne"))).date();
    std::set<std::string> activities;
    std::set<std::tuple<std::string, std::string, std::string>> spans;
    std::size_t replays = 0;
    for (const auto& e : ownerList) {
        EXPECT_EQ(e["source"], "tarnix");
        const QDate day = QDate::fromString(QString::fromStdString(e["date"].get<std::string>()), Qt::ISODate);
        ASSERT_TRUE(day.isValid());
        EXPECT_LE(day, today);
        EXPECT_GT(e.value("duration_min", 0.0), 0) << e.dump();
        const std::string activity = e["activity"].get<std::string>();
        activities.insert(activity);
        replays += !spans.insert({e["date"].get<std::string>(), e["start_time"].get<std::string>(), activity}).second;
    }
    EXPECT_GE(activities.size(), 12u);
    EXPECT_GT(replays, 20u);
}

} // namespace
} // namespace kovalt::standin::test
