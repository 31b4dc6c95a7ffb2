// SPDX-License-Identifier: MIT
// The server health card as drawn: count text and its colour, rows with dots and labels, the
// error icon with its message, and "无数据" before any hosts.
#include "app/kit/theme/Paint.h"
#include "app/servers/HostCardView.h"
#include "app/servers/dashboard/ServerHealthWidget.h"
#include "tests/app/Screenshots.h"
#include "tests/app/servers/ServerOverviewJson.h"
#include "tests/app/servers/ServersViewFinder.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Wait.h"

#include <QApplication>

namespace kovalt::servers {
namespace {

using kovalt::test::FakeReply;
using kovalt::test::FakeServer;
using kovalt::test::ReceivedRequest;
using kovalt::test::status;
using kovalt::test::waitUntil;
using namespace kovalt::servers::test;

class ServerHealthWidgetShown : public kovalt::test::StoreTest {
protected:
    // The widget uses the store and the fixture's context, so it goes before the base class tears
    // down. Left to the member destructors, it would outlive StoreTest::TearDown().
    void TearDown() override
    {
        widget.reset();
        StoreTest::TearDown();
    }
    ServersStore store{context()};
    std::unique_ptr<ServerHealthWidget> widget;
};

TEST_F(ServerHealthWidgetShown, RowsCountAndErrorAsTheUserSeesThem)
{
    // Holding the first reply keeps the card in its loading state for as long as the checks on the
    // empty look need.
    kovalt::test::Gate gate;
    const FakeServer::Handler first = gate.hold(FakeReply::json(
        overviewJson(hostJson("syd-1", "ok") + "," + hostJson("mel-home", "warn") + "," + hostJson("sg-1", "down"))));
    std::atomic<int> answered{0};
    // The count is raised after the comparison, so only the first request gets the held overview
    // and every later one gets a 401. The handler refers to the local counter, and holds its own
    // copy of the first reply's handler.
    server.on("GET", "/servers/overview", [&answered, first](const ReceivedRequest& r) {
        return answered++ == 0 ? first(r) : status(401);
    });
    widget = std::make_unique<ServerHealthWidget>(store);
    widget->resize(320, 200);
    widget->show();
    // Showing the widget is enough to start a load; the test does not call refresh() before this
    // point.
    ASSERT_TRUE(waitUntil([&] { return widget->model().isLoading(); }));
    EXPECT_EQ(shownTexts(widget.get(), QStringLiteral("serverHealthEmpty")), QStringList{QStringLiteral("无数据")});
    // The count label exists from the start and is only hidden, so the test checks its visibility
    // and not whether it can be found.
    EXPECT_FALSE(widget->findChild<QLabel*>(QStringLiteral("serverHealthCount"))->isVisibleTo(widget.get()));
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return widget->model().totalCount() == 3; }));
    // The model changes first; pending events must run before the labels and their layout can be
    // read.
    QApplication::processEvents();

    auto* count = widget->findChild<KitLabel*>(QStringLiteral("serverHealthCount"));
    // The host with a warning counts as online, so ok and warn make 2 and only sg-1 is missing.
    EXPECT_EQ(count->text(), QStringLiteral("服务器 2/3 在线"));
    EXPECT_EQ(count->color()(), DSColor::expense());
    EXPECT_EQ(shownTexts(widget.get(), QStringLiteral("serverHealthName")), (QStringList{"syd-1", "mel-home", "sg-1"}));
    // Three rows show two labels, because the ok row has none.
    EXPECT_EQ(shownTexts(widget.get(), QStringLiteral("serverHealthLabel")), (QStringList{"警告", "离线"}));
    std::vector<Tone> dots;
    // findChildren also returns hidden dots, so those are skipped before the tones are compared
    // with the rows.
    for (ToneDot* dot : widget->findChildren<ToneDot*>(QStringLiteral("serverHealthDot")))
        if (dot->isVisibleTo(widget.get()))
            dots.push_back(dot->tone());
    EXPECT_EQ(dots, (std::vector<Tone>{Tone::Success, Tone::Warning, Tone::Expense}));
    EXPECT_FALSE(widget->findChild<QWidget*>(QStringLiteral("serverHealthError"))->isVisibleTo(widget.get()));
    for (bool dark : {true, false})
        kovalt::test::screenshot(widget.get(), QStringLiteral("servers"),
                                 QStringLiteral("ServerHealthWidget-") + (dark ? "dark" : "light"),
                                 {dark, 1.0, QSize(320, 200)});

    // A rejected token: the rows stay, the icon carries the message.
    widget->model().refresh();
    // Waiting for the error alone is not enough: the load must also have ended, so that the card
    // is read in its final state.
    ASSERT_TRUE(waitUntil([&] { return widget->model().error().has_value() && !widget->model().isLoading(); }));
    QApplication::processEvents();
    auto* error = widget->findChild<QWidget*>(QStringLiteral("serverHealthError"));
    EXPECT_TRUE(error->isVisibleTo(widget.get()));
    // The check looks for the message within the tooltip, so other text around it is allowed.
    EXPECT_TRUE(error->toolTip().contains(QStringLiteral("Bearer token 失效，请重新输入"))) << error->toolTip().toStdString();
    // The names of all three hosts from the first reply are still shown after the failed load.
    EXPECT_EQ(shownTexts(widget.get(), QStringLiteral("serverHealthName")).size(), 3);
    kovalt::test::screenshot(widget.get(), QStringLiteral("servers"), QStringLiteral("ServerHealthWidget-error-light"),
                             {false, 1.0, QSize(320, 200)});
}

TEST_F(ServerHealthWidgetShown, EveryHostOnlineReadsGrey)
{
    server.on("GET", "/servers/overview",
              FakeReply::json(overviewJson(hostJson("a", "ok") + "," + hostJson("b", "ok") + "," + hostJson("c", "ok"))));
    widget = std::make_unique<ServerHealthWidget>(store);
    widget->show();
    // The rows and the end of the load are awaited together, so hiding the widget later does not
    // meet a load in progress.
    ASSERT_TRUE(waitUntil([&] { return widget->model().totalCount() == 3 && !widget->model().isLoading(); }));
    QApplication::processEvents();
    auto* count = widget->findChild<KitLabel*>(QStringLiteral("serverHealthCount"));
    EXPECT_EQ(count->text(), QStringLiteral("服务器 3/3 在线"));
    // When the online count equals the total, the tone is neutral, and the label draws that as
    // this grey.
    EXPECT_EQ(count->color()(), DSColor::gray600());
    EXPECT_TRUE(shownTexts(widget.get(), QStringLiteral("serverHealthLabel")).isEmpty());
    // Hiding the widget must also stop its refresh loop, so no next refresh may be left waiting.
    widget->hide();
    EXPECT_FALSE(widget->model().isWaiting());
}

} // namespace
} // namespace kovalt::servers
