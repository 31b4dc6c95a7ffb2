// SPDX-License-Identifier: MIT
// The servers page against a fake server: its load states (loading, nothing, incomplete data, an
// error over the last overview), what a refresh repaints, the refresh triggers, and the
// navigation stack.
#include "app/kit/page/SectionStatus.h"
#include "app/servers/ResourceCapacityTab.h"
#include "app/servers/ServersView.h"
#include "app/servers/service/ServiceDetailView.h"
#include "tests/app/Screenshots.h"
#include "tests/app/servers/ServerOverviewJson.h"
#include "tests/app/servers/ServersViewFinder.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/PaintCount.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QAbstractButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace kovalt::servers {
namespace {

using kovalt::test::FakeReply;
using kovalt::test::FakeServer;
using kovalt::test::PaintCount;
using kovalt::test::ReceivedRequest;
using kovalt::test::status;
using kovalt::test::waitUntil;
using namespace kovalt::servers::test;

// Drives one ServersView and its ServersStore through scripted replies to GET /servers/overview,
// then reads the result back from the page's widgets. Each test registers its replies on the fake
// server, calls open(), which makes the page send its first request, and triggers further
// refreshes through the store, the model or real input. A gate holds a reply back where a test has
// to look at the page while a request is still running. Store state and widgets do not change at
// the same instant, so the tests wait on a condition or run the event loop before they check what
// is shown.
class ServersViewScripted : public kovalt::test::StoreTest {
protected:
    // The view goes before the base fixture is torn down, because it works on the store and clock
    // that the fixture supplies.
    void TearDown() override
    {
        view.reset();
        StoreTest::TearDown();
    }
    // Showing the view is enough to start the first overview request, so a test that cares about
    // that reply must register it before calling this.
    void open()
    {
        view = std::make_unique<ServersView>(store, QStringLiteral("overview"), clock);
        view->resize(1100, 800);
        view->show();
    }
    // Counts what the server has received, so a request whose reply is still held by a gate is
    // included.
    std::size_t overviewRequests() const { return requestsTo("GET", "/servers/overview").size(); }
    QAbstractButton* button(const char* name) const { return view->findChild<QAbstractButton*>(QString::fromLatin1(name)); }
    // The banner is used without a null check, so this may only be called after open().
    SectionStatusRow bannerRow() const
    {
        return view->findChild<SectionStatusBanner*>(QStringLiteral("serversStatusBanner"))->row();
    }
    // Titles come first, then messages, and only the texts on show. An empty list therefore means
    // that no placeholder card is showing, and a card without a message gives a single entry.
    QStringList emptyCard() const
    {
        return shownTexts(view.get(), QStringLiteral("emptyTitle")) + shownTexts(view.get(), QStringLiteral("emptyMessage"));
    }
    void shoot(const QString& name)
    {
        for (bool dark : {true, false})
            kovalt::test::screenshot(view.get(), QStringLiteral("servers"), name + (dark ? "-dark" : "-light"),
                                     {dark, 1.0, QSize(1100, 800)});
    }

    // Declared before the view so that it is destroyed after it: members go in reverse order.
    ServersStore store{context()};
    std::unique_ptr<ServersView> view;
};

TEST_F(ServersViewScripted, LoadingWithNothingThenNoDataAfterAFailure)
{
    // With the reply held, the loading state lasts until gate.open() instead of passing before it
    // can be checked.
    kovalt::test::Gate gate;
    server.on("GET", "/servers/overview", gate.hold(status(500, "后端出错")));
    open();
    ASSERT_TRUE(waitUntil([&] { return store.state().isLoading; }));
    QApplication::processEvents();
    EXPECT_EQ(bannerRow(), SectionStatusRow::Loading);
    // One entry only: the loading card has a title and no message under it.
    EXPECT_EQ(emptyCard(), QStringList{QStringLiteral("加载中…")});
    shoot(QStringLiteral("ServersView-loading"));

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !store.state().isLoading; }, std::chrono::seconds(15)));
    QApplication::processEvents();
    EXPECT_EQ(bannerRow(), SectionStatusRow::Error);
    // No overview has ever arrived, so the failure leaves a placeholder card under the error row.
    // The next test covers a failure that follows a good overview.
    EXPECT_EQ(emptyCard(), (QStringList{QStringLiteral("暂无数据"), QStringLiteral("点刷新获取服务器状态")}));
}

TEST_F(ServersViewScripted, AnErrorKeepsTheLastOverviewsCardsUnderTheBanner)
{
    // The replies are used in order: the first request gets two hosts, the second gets the 503.
    server.on("GET", "/servers/overview",
              {FakeReply::json(overviewJson(hostJson("syd-1", "ok") + "," + hostJson("sg-1", "down", true, false), 1)),
               status(503, "服务器维护中")});
    open();
    ASSERT_TRUE(waitUntil([&] { return hostCards(view.get()).size() == 2; }));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("serversHealthBanner"))->property("warned").toBool());
    view->model().refresh();
    // Both conditions are needed: the error must be recorded and the request must be over, or the
    // banner could still be showing its loading row.
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value() && !store.state().isLoading; }));
    QApplication::processEvents();
    EXPECT_EQ(bannerRow(), SectionStatusRow::Error);
    EXPECT_EQ(hostCards(view.get()).size(), 2u);
    shoot(QStringLiteral("ServersView-error"));
}

TEST_F(ServersViewScripted, ARefreshOfTheSameHostsChangesTheirCardsInPlace)
{
    // Three replies for three requests: both hosts fine, then the same two with sg-1 down, then
    // sg-1 alone. The first step keeps the set of hosts and the second changes it, which separates
    // an in-place update from a replacement of the rows.
    server.on("GET", "/servers/overview",
              {FakeReply::json(overviewJson(hostJson("syd-1", "ok") + "," + hostJson("sg-1", "ok"))),
               FakeReply::json(overviewJson(hostJson("syd-1", "ok") + "," + hostJson("sg-1", "down", true, false), 1)),
               FakeReply::json(overviewJson(hostJson("sg-1", "down", true, false)))});
    open();
    ASSERT_TRUE(waitUntil([&] { return hostCards(view.get()).size() == 2; }));
    // The list and banner pointers are kept from before the refresh, so that comparing them later
    // shows whether the widgets survived or were rebuilt.
    HostCardList* list = hostCardList(view.get());
    QWidget* banner = view->findChild<QWidget*>(QStringLiteral("serversHealthBanner"));
    EXPECT_FALSE(banner->property("warned").toBool());
    const int tall = list->height();
    // The spies are attached after the first load, so they count only what the later refreshes do.
    QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(list->model(), &QAbstractItemModel::modelReset);

    kovalt::test::await(store.refresh());
    QApplication::processEvents();
    EXPECT_EQ(hostCardList(view.get()), list) << "the same list";
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("serversHealthBanner")), banner) << "the same banner";
    EXPECT_TRUE(banner->property("warned").toBool());
    EXPECT_EQ(textOf(view.get(), QStringLiteral("serversHealthEmoji")), QStringLiteral("⚠️"));
    ASSERT_EQ(changed.size(), 1) << "only sg-1 changed";
    // The first two arguments of dataChanged are the top left and bottom right index of the
    // changed range. Row 1 for both means that sg-1 alone was reported and syd-1 in row 0 was left
    // out.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 1);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(hostCards(view.get())[1].status, Tone::Expense);
    // The list's height may follow the model change a little later, so this waits instead of
    // checking once.
    EXPECT_TRUE(waitUntil([&] { return list->height() < tall; })) << "sg-1's card lost its usage rows";

    kovalt::test::await(store.refresh());
    QApplication::processEvents();
    EXPECT_EQ(reset.size(), 1) << "other hosts replace the rows";
    ASSERT_EQ(hostCards(view.get()).size(), 1u);
    EXPECT_EQ(hostCards(view.get())[0].id, QStringLiteral("sg-1"));
}

TEST_F(ServersViewScripted, ARefreshOfNewReportTimesPaintsTheKeptCardsOnceWhereTheyWere)
{
    const QByteArray hosts = hostJson("syd-1", "ok") + "," + hostJson("sg-1", "warn");
    server.on("GET", "/servers/overview", FakeReply::json(overviewJson(hosts)));
    open();
    ASSERT_TRUE(waitUntil([&] { return hostCards(view.get()).size() == 2 && !store.state().isLoading; }));
    // Several turns let pending layout and paint events run out, so the position taken next is the
    // settled one.
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    HostCardList* list = hostCardList(view.get());
    const QPoint where = list->mapTo(view.get(), QPoint());
    // Keeps the address of the string's characters, not a copy of the text. A card built anew with
    // an equal meta line would normally have its characters elsewhere, so an unchanged address at
    // the end shows that the old string was kept.
    const QChar* meta = list->cards()->card(1).meta.constData();

    // The loading row shows while the request runs and moves the cards down; its going and the
    // new ages come in one paint.
    kovalt::test::Gate gate;
    // The replacement changes every matching time in the body, so both hosts report 15 seconds
    // later and all other fields stay equal. The copy detaches when edited, which leaves hosts as
    // it was.
    QByteArray later = hosts;
    later.replace("09:29:30", "09:29:45");
    server.on("GET", "/servers/overview", gate.hold(FakeReply::json(overviewJson(later))));
    view->model().refresh();
    // Waits for the row on the page and not for the store's isLoading, since it is the row that
    // moves the cards.
    ASSERT_TRUE(waitUntil([&] { return bannerRow() == SectionStatusRow::Loading; }));
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    // Proves that the loading row really displaced the list. Without this, finding it at its old
    // position afterwards would show nothing.
    ASSERT_NE(list->mapTo(view.get(), QPoint()), where);
    // An item view paints its rows on its viewport, so that is the widget to count. Counting
    // starts once the loading row has settled, which leaves its own repaints out.
    PaintCount paints(list->viewport());
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !store.state().isLoading; }));
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    EXPECT_EQ(bannerRow(), SectionStatusRow::None);
    EXPECT_EQ(paints.count(), 1);
    EXPECT_EQ(list->mapTo(view.get(), QPoint()), where);
    EXPECT_EQ(hostCards(view.get())[1].reportedAt, QStringLiteral("2026-03-10T09:29:45+11:00"));
    EXPECT_EQ(list->cards()->card(1).meta.constData(), meta) << "the card was kept";
}

TEST_F(ServersViewScripted, ARefreshKeepsTheResourcesTabUntilWhatItShowsChanges)
{
    // Only the report time differs here, while the next body changes only the memory figure. The
    // two refreshes thus tell a new report from new figures.
    QByteArray later = hostJson("syd-1", "ok");
    later.replace("09:29:30", "09:30:30");
    QByteArray fuller = hostJson("syd-1", "ok");
    fuller.replace(R"("mem_pct":61.2)", R"("mem_pct":72.9)");
    server.on("GET", "/servers/overview",
              {FakeReply::json(overviewJson(hostJson("syd-1", "ok"))), FakeReply::json(overviewJson(later)),
               FakeReply::json(overviewJson(fuller))});
    open();
    ASSERT_TRUE(waitUntil([&] { return hostCards(view.get()).size() == 1 && !store.state().isLoading; }));
    view->model().setSegment(1);
    QApplication::processEvents();
    // Searches the page anew on each call, so it finds the card that exists now and not the one
    // seen earlier.
    const auto memoryCard = [this] { return view->findChild<WaterLevelCard*>(QStringLiteral("resourcesMemoryCard")); };
    // A QPointer turns null when its widget is destroyed, so the replacement can be detected
    // without touching a deleted card.
    QPointer<WaterLevelCard> memory = memoryCard();
    ASSERT_TRUE(memory);
    const QString before = memory->rows().at(0).text;

    // A later report of the same figures.
    kovalt::test::await(store.refresh());
    QApplication::processEvents();
    EXPECT_EQ(memoryCard(), memory.data());
    EXPECT_EQ(memory->rows().at(0).text, before);

    kovalt::test::await(store.refresh());
    ASSERT_TRUE(waitUntil([&] { return memory.isNull(); })) << "new figures, new cards";
    ASSERT_TRUE(memoryCard());
    // 72.9 is shown as 72%, so the fraction is cut off and not rounded up to 73%.
    EXPECT_EQ(memoryCard()->rows().at(0).text, QStringLiteral("72%"));
    EXPECT_NE(before, QStringLiteral("72%"));
}

TEST_F(ServersViewScripted, IncompleteDataAndAnEmptyHostList)
{
    // An empty card list stands for no placeholder card at all, and banner tells whether the
    // health banner must be visible.
    struct Case {
        const char* name;
        QByteArray body;
        QStringList card;
        bool banner;
    };
    const QByteArray full = overviewJson(hostJson("a", "ok"));
    QByteArray noSummary = full;
    // Cuts from the summary key up to the hosts key, so the comma between them goes too and the
    // rest is still valid JSON. This relies on summary standing before hosts in the body.
    noSummary.replace(noSummary.indexOf(R"("summary")"), noSummary.indexOf(R"("hosts")") - noSummary.indexOf(R"("summary")"), "");
    // A missing hosts field and an empty hosts list are different cases: the first counts as
    // incomplete data, the second is a valid overview that shows its health banner and no cards.
    const std::vector<Case> cases = {
        {"no summary", noSummary, {QStringLiteral("数据异常"), QStringLiteral("服务器返回了不完整的数据，请刷新")}, false},
        {"no hosts", R"({"available":true,"summary":{"online":0,"total":0,"warn":0,"services_ok":0,"services_total":0,"headline":"h"}})",
         {QStringLiteral("数据异常"), QStringLiteral("服务器返回了不完整的数据，请刷新")}, false},
        {"empty hosts", overviewJson(""), {}, true},
        {"unavailable without a reason", R"({"available":false})", {QStringLiteral("未配置"), QStringLiteral("此功能仅 Arvel 可见")}, false},
    };
    // One page serves all the cases, so each also checks that nothing shown for the case before it
    // is left over.
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/servers/overview", FakeReply::json(c.body));
        kovalt::test::await(store.refresh());
        // What the page shows comes a turn of the event loop later, more under load.
        const auto bannerShown = [&] {
            auto* banner = view->findChild<QWidget*>(QStringLiteral("serversHealthBanner"));
            // Visibility is asked relative to the view, so it does not depend on whether the
            // window itself is on screen. The banner may also be absent, which counts as not
            // shown.
            return banner && banner->isVisibleTo(view.get());
        };
        EXPECT_TRUE(waitUntil([&] { return emptyCard() == c.card && bannerShown() == c.banner; }));
        // Repeats the waited condition in parts, so that a failure prints the differing values and
        // not just false.
        EXPECT_EQ(emptyCard(), c.card);
        EXPECT_EQ(bannerShown(), c.banner);
        EXPECT_TRUE(hostCards(view.get()).empty());
    }
}

TEST_F(ServersViewScripted, RefreshButtonRetryAndF5EachSendARequestWithoutWaitingForOthers)
{
    kovalt::test::Gate gate;
    // The gate holds the replies, so the first request is still open when the clicks and the key
    // press arrive. A trigger that waited for it would leave the count at 1.
    server.on("GET", "/servers/overview", gate.hold(FakeReply::json(overviewJson(hostJson("a", "ok")))));
    open();
    ASSERT_TRUE(waitUntil([&] { return overviewRequests() == 1; }));
    QTest::mouseClick(button("serversRefreshButton"), Qt::LeftButton);
    QTest::mouseClick(button("serversRefreshButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return overviewRequests() == 3; })) << "two clicks, two requests beside the first";
    // Qt matches window shortcuts only in the active window, so the window is activated before the
    // key is sent.
    QApplication::setActiveWindow(view.get());
    QTest::keyClick(view->findChild<QWidget*>(QStringLiteral("serversPage")), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return overviewRequests() == 4; }));
    gate.open();
    // Waits for the client as well as the store, so that no request is left running when the
    // fixture is torn down.
    ASSERT_TRUE(waitUntil([&] { return !store.state().isLoading && client.requestsInFlight() == 0; }));
}

TEST_F(ServersViewScripted, TheStackPushesADetailStopsTheLoopUnderItAndBackRefreshesAtOnce)
{
    server.on("GET", "/servers/overview", FakeReply::json(overviewJson(hostJson("a", "ok"))));
    open();
    // The count is taken only once the model is waiting, so that the request caused by going back
    // can be told from the first one.
    ASSERT_TRUE(waitUntil([&] { return view->model().isWaiting(); }));
    const std::size_t before = overviewRequests();
    HostService service;
    service.name = QStringLiteral("orvane-api");
    // Not deleted by the test: push() is given the widget.
    auto* detail = new ServiceDetailView(service, QStringLiteral("syd-1"));
    view->push(detail, detail->title());
    EXPECT_EQ(view->depth(), 2);
    // Covered by the detail, the servers page counts as not shown, and its model is no longer
    // waiting for a next refresh.
    EXPECT_FALSE(view->model().isShown());
    EXPECT_FALSE(view->model().isWaiting());
    EXPECT_EQ(textOf(view->topPage(), QStringLiteral("serversPageTitle")), QStringLiteral("orvane-api"));

    QAbstractButton* back = button("serversBackButton");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accessibleName(), QStringLiteral("返回"));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(view->depth(), 1);
    EXPECT_TRUE(view->model().isShown());
    // Going back sends a request without any wait being skipped by the test, which makes the count
    // exactly one higher.
    ASSERT_TRUE(waitUntil([&] { return overviewRequests() == before + 1; }));
    view->back(); // nothing under the servers page
    EXPECT_EQ(view->depth(), 1);
    // Lets the request sent on going back finish before teardown.
    ASSERT_TRUE(waitUntil([&] { return !store.state().isLoading; }));
}

} // namespace
} // namespace kovalt::servers
