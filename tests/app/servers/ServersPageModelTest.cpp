// SPDX-License-Identifier: MIT
// The servers page's content gate, its health banner texts and its refresh loop against a fake
// server.
#include "app/servers/ServersPageModel.h"
#include "tests/app/servers/ServerOverviewJson.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Wait.h"

namespace kovalt::servers {
namespace {

using kovalt::test::FakeReply;
using kovalt::test::FakeServer;
using kovalt::test::ReceivedRequest;
using kovalt::test::status;
using namespace kovalt::servers::test;

// Builds an available overview in which the summary and hosts are either missing or present with
// default content. An empty host list is still a present one, and the cases below depend on that
// difference.
ServerOverview available(bool withSummary, bool withHosts)
{
    ServerOverview o;
    o.available = true;
    if (withSummary)
        o.summary = OverviewSummary{};
    if (withHosts)
        o.hosts = std::vector<ServerHost>{};
    return o;
}

// The cases fix an order of precedence. An unavailable overview wins on both tabs, then segment 1
// shows the resources whatever else is missing, and any other segment counts as the overview tab.
// There the content comes from the overview if one exists, even during a load; the loading flag
// matters only when there is none.
TEST(ServersPageModelContent, TheGateThenTheOverviewTabsCases)
{
    ServerOverview off;
    off.available = false;
    struct Case {
        const char* name;
        std::optional<ServerOverview> overview;
        bool loading;
        int segment;
        ServersContent expected;
    };
    const std::vector<Case> cases = {
        {"loading, nothing yet", std::nullopt, true, 0, ServersContent::Loading},
        {"nothing", std::nullopt, false, 0, ServersContent::NoData},
        {"no summary", available(false, true), false, 0, ServersContent::Incomplete},
        {"no hosts", available(true, false), true, 0, ServersContent::Incomplete},
        {"complete, empty hosts", available(true, true), false, 0, ServersContent::Hosts},
        {"complete while loading", available(true, true), true, 0, ServersContent::Hosts},
        {"unknown tab is the overview", available(true, true), false, 7, ServersContent::Hosts},
        {"resources tab", available(true, true), false, 1, ServersContent::Resources},
        {"resources tab before any overview", std::nullopt, true, 1, ServersContent::Resources},
        {"unavailable on the overview tab", off, false, 0, ServersContent::Unavailable},
        {"unavailable on the resources tab", off, true, 1, ServersContent::Unavailable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serversContent(c.overview, c.loading, c.segment), c.expected) << c.name;

    EXPECT_EQ(unavailableMessage(QStringLiteral("采集器离线")), QStringLiteral("采集器离线"));
    // An empty message from the server is kept as it is; only a missing one is replaced by the
    // default text.
    EXPECT_EQ(unavailableMessage(QString()), QString());
    EXPECT_EQ(unavailableMessage(std::nullopt), QStringLiteral("此功能仅 Arvel 可见"));
}

TEST(ServersPageModelContent, TheHealthBannerCountsWarningsAboveZeroAndNeverShowsTheTotal)
{
    struct Case {
        std::int64_t warn;
        bool warned;
        const char* emoji;
        const char* headline;
    };
    // Only counts above zero warn, so -1 reads like 0 instead of showing a negative number of
    // items.
    const Case cases[] = {
        {0, false, "✅", "3 台在线 · 全部正常"},
        {1, true, "⚠️", "3 台在线 · 1 项需留意"},
        {12, true, "⚠️", "3 台在线 · 12 项需留意"},
        {-1, false, "✅", "3 台在线 · 全部正常"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warn);
        // The fields are set by position: 3 online, a total of 987654, the warnings, then 5 of 6
        // services and the server's headline. The odd total is easy to search for, and the
        // server's headline belongs in the detail, not in the banner's own headline.
        const HealthBanner banner = healthBanner(OverviewSummary{3, 987654, c.warn, 5, 6, QStringLiteral("一切正常")});
        EXPECT_EQ(banner.warned, c.warned);
        EXPECT_EQ(banner.emoji, QString::fromUtf8(c.emoji));
        EXPECT_EQ(banner.headline, QString::fromUtf8(c.headline));
        EXPECT_EQ(banner.detail, QStringLiteral("5/6 服务正常 · 一切正常"));
        // Joining both texts lets one search prove that the total appears in neither.
        EXPECT_FALSE((banner.headline + banner.detail).contains(QStringLiteral("987654")));
    }
}

class ServersPageModelLoop : public kovalt::test::StoreTest {
protected:
    // Counts the requests that reached the fake server, so the loop is judged by its traffic and
    // not by the model's own state.
    std::size_t overviewRequests() const { return requestsTo("GET", "/servers/overview").size(); }

    ServersStore store{context()};
    // Declared after the store it refers to. The 20 ms interval lets several rounds of the loop
    // pass within one short wait.
    ServersPageModel model{store, nullptr, std::chrono::milliseconds(20)};
};

TEST_F(ServersPageModelLoop, RefreshesWhileShownStopsWhenHiddenAndStartsAtOnceWhenShownAgain)
{
    server.on("GET", "/servers/overview", FakeReply::json(overviewJson(hostJson("syd-1", "ok"))));
    model.setShown(true);
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return overviewRequests() >= 3; })) << "the loop goes on";

    model.setShown(false);
    // Hiding does not have to end a refresh that is already running, so the test lets it finish
    // before looking for a scheduled one.
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return !store.state().isLoading; }));
    EXPECT_FALSE(model.isWaiting()) << "no refresh is scheduled after the page hides";
    // Taken once nothing is running or waiting, so the next request can only come from showing the
    // page again.
    const std::size_t hidden = overviewRequests();

    model.setShown(true);
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return overviewRequests() == hidden + 1; }));
    model.setShown(false);
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return !store.state().isLoading; }));
    EXPECT_FALSE(model.isWaiting());
}

TEST_F(ServersPageModelLoop, ABadOverviewIsAFailedRefreshThatKeepsTheLastGoodOne)
{
    const QByteArray good = overviewJson(hostJson("syd-1", "ok"));
    // replace() changes the array in place, so each bad variant starts from its own copy of the
    // good overview.
    QByteArray noAvailable = good;
    noAvailable.replace(R"("available":true,)", "");
    QByteArray summaryShort = good;
    // Renaming the key keeps the JSON valid while the summary lacks its headline. The failure
    // therefore comes from reading the overview, not from parsing the text.
    summaryShort.replace(R"("headline":"一切正常")", R"("x":1)");
    server.on("GET", "/servers/overview",
              {FakeReply::json(good), FakeReply::json(noAvailable), FakeReply::json(summaryShort)});
    // The good overview must be stored first; the two bad replies then serve the two refreshes in
    // the loop.
    kovalt::test::await(store.refresh());
    ASSERT_TRUE(store.overview());
    for (int bad = 0; bad < 2; ++bad) {
        kovalt::test::await(store.refresh());
        EXPECT_TRUE(store.state().errorMessage) << bad;
        ASSERT_TRUE(store.overview());
        // The refresh failed, yet the page still shows hosts: the content follows the overview
        // that was kept, not the store's error message.
        EXPECT_EQ(model.content(), ServersContent::Hosts);
        EXPECT_EQ((*store.overview()->hosts)[0].id, QStringLiteral("syd-1"));
    }
}

TEST_F(ServersPageModelLoop, ARejectedTokenOnTheRefreshSignsOutThroughTheStore)
{
    int signOuts = 0;
    // The handler stands for the sign-out. A 401 on this refresh must reach it, whereas the server
    // health card only shows the message.
    store.setOnAuthFailure([&](const AuthFailure&) { ++signOuts; });
    server.on("GET", "/servers/overview", status(401));
    // refresh() gives nothing to await here, so the test waits for the handler's effect instead.
    model.refresh();
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return signOuts == 1; }));
    EXPECT_EQ(overviewRequests(), 1u) << "a rejected token is not retried";
}

} // namespace
} // namespace kovalt::servers
