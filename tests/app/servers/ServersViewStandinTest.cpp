// SPDX-License-Identifier: MIT
// The servers page against the stand-in's demo data: the owner's three hosts (fresh, warning and
// offline) with their cards, health banner and freshness, and the member's "未配置" card on both
// tabs.
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/Tags.h"
#include "app/servers/FreshnessLabel.h"
#include "app/kit/text/CapsuleLabel.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/servers/ResourceCapacityTab.h"
#include "app/servers/ServersCards.h"
#include "app/servers/ServersView.h"
#include "app/servers/host/HostDetailView.h"
#include "app/servers/service/ServiceDetailView.h"
#include "core/servers/ServersStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/servers/ServersViewFinder.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QTest>

namespace kovalt::servers {
namespace {

using namespace kovalt::servers::test;
using kovalt::test::waitUntil;

class ServersViewStandin : public kovalt::standin::test::StandinClientFixture {
protected:
    // The clock is set after the base setup and before any store or view is built on it.
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        clock.set(kovalt::standin::test::pinnedNow());
    }
    // Taken down from the top: the view works on the store, and the store holds a pointer to the
    // client of the base fixture.
    void TearDown() override
    {
        view.reset();
        store.reset();
        StandinClientFixture::TearDown();
    }
    // A failed ASSERT here returns from this helper only, and the calling test runs on. The wait
    // is for lastRefreshedAt, which is set for the member too, although that account gets no
    // hosts.
    void open(const QString& user)
    {
        actAs(user);
        store = std::make_unique<ServersStore>(StoreContext{client.get(), &clock, UserScope{user, 0}});
        view = std::make_unique<ServersView>(*store, QStringLiteral("overview"), clock);
        view->resize(1100, 800);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return store->state().lastRefreshedAt.has_value(); }));
        QApplication::processEvents();
    }
    void shoot(const QString& name, QSize size = QSize(1100, 800))
    {
        for (bool dark : {true, false})
            kovalt::test::screenshot(view.get(), QStringLiteral("servers"), name + (dark ? "-dark" : "-light"),
                                     {dark, 1.0, size});
    }
    // Clicks the middle of the segment as a user would, so the control's own hit testing is
    // covered as well as the model's setter.
    void selectTab(int index)
    {
        auto* segments = view->findChild<SegmentedPill*>(QStringLiteral("serversSegments"));
        ASSERT_TRUE(segments);
        QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(index).center());
        QApplication::processEvents();
    }

    // Declared first, so it outlives the store and the view, which are both given this clock.
    kovalt::test::TestClock clock;
    std::unique_ptr<ServersStore> store;
    std::unique_ptr<ServersView> view;
};

TEST_F(ServersViewStandin, TheOwnerSeesEveryDemoHostAsACardInOrder)
{
    open(QStringLiteral("owner"));
    auto* banner = view->findChild<SectionStatusBanner*>(QStringLiteral("serversStatusBanner"));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->row(), SectionStatusRow::None);
    EXPECT_EQ(textOf(view.get(), QStringLiteral("serversHealthEmoji")), QStringLiteral("⚠️"));
    EXPECT_EQ(textOf(view.get(), QStringLiteral("serversHealthHeadline")), QStringLiteral("2 台在线 · 3 项需留意"));
    EXPECT_EQ(textOf(view.get(), QStringLiteral("serversHealthDetail")), QStringLiteral("4/6 服务正常 · 3 项需要留意"));

    HostCardList* list = hostCardList(view.get());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->accessibleName(), QStringLiteral("主机"));
    // A copy of the cards, so the references taken below stay valid whatever the page does
    // afterwards.
    const std::vector<HostCard> cards = hostCards(view.get());
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].id, QStringLiteral("syd-1"));
    EXPECT_EQ(cards[1].id, QStringLiteral("mel-home"));
    EXPECT_EQ(cards[2].id, QStringLiteral("sg-1"));

    // syd-1: fresh, with metrics, three running services.
    const HostCard& syd = cards[0];
    EXPECT_EQ(syd.status, Tone::Success);
    EXPECT_EQ(syd.name, QStringLiteral("syd-1"));
    EXPECT_EQ(syd.tag, QStringLiteral("Vultr · S"));
    EXPECT_EQ(syd.meta, QStringLiteral("203.0.113.24 · 2 vCPU / 4 GB"));
    ASSERT_EQ(syd.usage.size(), 3u);
    EXPECT_EQ(syd.usage[0].label, QStringLiteral("CPU"));
    EXPECT_EQ(percentText(syd.usage[0].pct), QStringLiteral("23%"));
    EXPECT_EQ(syd.usage[1].label, QStringLiteral("内存"));
    // The tone depends on how full the resource is: 61% memory is already a warning here, while
    // the 91% disk of mel-home below is in the Expense tone.
    EXPECT_EQ(usageTone(syd.usage[1].pct), Tone::Warning);
    EXPECT_EQ(syd.usage[2].label, QStringLiteral("磁盘"));
    const HostCardView sydCard = list->cardView(0);
    // The fill is the track's width times the share in use: at 48%, a track 200 wide would be
    // filled to 96. The small tolerance allows for floating point.
    EXPECT_NEAR(sydCard.usageFillWidth(2), sydCard.usageTrack(2).width() * 0.48, 0.01);
    ASSERT_EQ(syd.chips.size(), 3u);
    EXPECT_EQ(syd.chips[0].name, QStringLiteral("orvane-api"));
    EXPECT_EQ(syd.chips[2].tone, Tone::Success);
    EXPECT_EQ(sydCard.chipRect(2).top(), sydCard.chipRect(0).top()) << "a wide card lays its chips side by side";
    // Read out as painted, the age of the report included.
    EXPECT_EQ(spokenCard(list, 0), QStringLiteral("syd-1|Vultr · S，203.0.113.24 · 2 vCPU / 4 GB，CPU 23%，内存 61%，磁盘 48%，"
                                                  "load 0.42，↑ 41.6 天，0 秒前，orvane-api，postgres，backup"));

    // mel-home: a warning host whose disk is nearly full.
    const HostCard& mel = cards[1];
    EXPECT_EQ(mel.status, Tone::Warning);
    // No address precedes the hardware here, unlike syd-1, so the separator that would follow it
    // is left out too.
    EXPECT_EQ(mel.meta, QStringLiteral("4 vCPU / 16 GB"));
    ASSERT_EQ(mel.usage.size(), 3u);
    EXPECT_EQ(percentText(mel.usage[2].pct), QStringLiteral("91%"));
    EXPECT_EQ(usageTone(mel.usage[2].pct), Tone::Expense);
    EXPECT_EQ(mel.chips[1].tone, Tone::Expense);

    // sg-1: offline for two days, no metrics, no age.
    const HostCard& sg = cards[2];
    EXPECT_EQ(sg.status, Tone::Expense);
    // Without metrics the card has no usage rows at all, not rows at zero, and the spoken text
    // says that there is no data in place of the figures and the age.
    EXPECT_FALSE(sg.hasMetrics);
    EXPECT_TRUE(sg.usage.empty());
    EXPECT_EQ(sg.meta, QString());
    EXPECT_EQ(spokenCard(list, 2), QStringLiteral("sg-1|Oracle · S，无数据（离线），status-page"));
    EXPECT_GT(list->cardView(2).metaRect().height(), 0) << "an empty meta line keeps its place";

    shoot(QStringLiteral("ServersView-demo"));
}

TEST_F(ServersViewStandin, TheFreshnessAdvancesEverySecondWithoutARefresh)
{
    open(QStringLiteral("owner"));
    auto* freshness = view->findChild<FreshnessLabel*>();
    ASSERT_TRUE(freshness);
    EXPECT_EQ(freshness->text(), QStringLiteral("更新于 0 秒前"));
    const HostCardList* list = hostCardList(view.get());
    ASSERT_TRUE(list);
    // Only the test clock jumps. The label notices at its next tick, which comes in real time, so
    // the check allows up to three seconds.
    clock.advance(12);
    WAIT_EQ(freshness->text(), QStringLiteral("更新于 12 秒前"), 3000);
    // 12 and 60 seconds make 72, which is shown as one full minute with the rest dropped.
    clock.advance(60);
    WAIT_EQ(freshness->text(), QStringLiteral("更新于 1 分钟前"), 3000);
    // Compares the list's address from before the clock moved, so a rebuilt list would fail even
    // if it looked the same.
    EXPECT_EQ(hostCardList(view.get()), list) << "the cards stay as they are";

    view->hide();
    EXPECT_FALSE(freshness->isTicking()) << "no tick while the page is hidden";
}

TEST_F(ServersViewStandin, AnHourAfterTheSeedTheLiveHostsAreFreshAndTheOfflineOneIsNot)
{
    // The same stand-in data read an hour after it was seeded. The client goes first: the connection
    // it keeps open would hold the stand-in's stop for the server's whole keep-alive time.
    client.reset();
    server.stop();
    kovalt::standin::StandinOptions later = options();
    // The server's clock stands still at one hour past the pinned time, and the test clock below
    // is set to the same moment. If only one of them moved, the ages would be off by that hour.
    later.clock = [] { return kovalt::standin::test::pinnedNow().addSecs(3600); };
    server.start(later);
    OrvaneAPIClientOptions o;
    // The address is read after the restart, so the new client reaches the server that is running
    // now.
    o.baseURL = QUrl(QString::fromStdString(server.baseUrl()));
    o.credentials = &credentials;
    // Must be in place before open(), which hands the client's raw pointer to the store.
    client = std::make_unique<OrvaneAPIClient>(std::move(o));
    clock.set(kovalt::standin::test::pinnedNow().addSecs(3600));

    open(QStringLiteral("owner"));
    EXPECT_EQ(view->findChild<FreshnessLabel*>()->text(), QStringLiteral("更新于 0 秒前"));
    const HostCardList* list = hostCardList(view.get());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->cards()->rowCount(), 3);
    // The live hosts are still 0 seconds old, so their report times moved along with the server's
    // clock.
    EXPECT_TRUE(spokenCard(list, 0).contains(QStringLiteral("，0 秒前，")));
    EXPECT_TRUE(spokenCard(list, 1).contains(QStringLiteral("，0 秒前，")));
    const std::vector<ServerHost>& hosts = *store->overview()->hosts;
    EXPECT_FALSE(hosts[0].stale);
    EXPECT_FALSE(hosts[1].stale);
    EXPECT_TRUE(hosts[2].stale);
    // The offline host keeps an old report time: the added hour does not bring it to a third day.
    EXPECT_EQ(relativeTime(hosts[2].reported_at, clock.now()), QStringLiteral("2 天前"));
}

TEST_F(ServersViewStandin, TheMemberSeesNotConfiguredWithTheReasonOnBothTabs)
{
    open(QStringLiteral("member"));
    // Starts with a click on the tab already chosen, then goes over to the other and back, so the
    // card must survive both a click without effect and a real change.
    for (int tab : {0, 1, 0}) {
        selectTab(tab);
        EXPECT_EQ(view->model().segment(), tab);
        // Exactly one title is expected, so a placeholder shown twice would fail as well.
        EXPECT_EQ(shownTexts(view.get(), QStringLiteral("emptyTitle")), QStringList{QStringLiteral("未配置")}) << tab;
        EXPECT_EQ(shownTexts(view.get(), QStringLiteral("emptyMessage")),
                  QStringList{QStringLiteral("当前账号没有可查看的服务器")})
            << tab;
        EXPECT_TRUE(hostCards(view.get()).empty());
    }
    // The refresh did succeed, as open() waited for its time, yet without an available overview
    // the label shows a dash and no age.
    EXPECT_EQ(view->findChild<FreshnessLabel*>()->text(), QStringLiteral("—"));
    shoot(QStringLiteral("ServersView-unavailable"));
}

TEST_F(ServersViewStandin, TheResourcesTabShowsEveryPartOfTheDemoOverview)
{
    open(QStringLiteral("owner"));
    selectTab(1);
    // Switching tabs takes the host cards out of what the finder returns, so the checks below
    // concern the resources tab alone.
    EXPECT_TRUE(hostCards(view.get()).empty());
    EXPECT_EQ(textOf(view.get(), QStringLiteral("costMonthly")), QStringLiteral("A$18.00"));
    // The yearly figure is twelve times the monthly one: 12 × 18.00 = 216.00.
    EXPECT_EQ(textOf(view.get(), QStringLiteral("costYearly")), QStringLiteral("每月 · 年 A$216.00"));
    EXPECT_EQ(shownTexts(view.get(), QStringLiteral("costHost")),
              (QStringList{QStringLiteral("syd-1"), QStringLiteral("mel-home"), QStringLiteral("sg-1")}));
    EXPECT_EQ(shownTexts(view.get(), QStringLiteral("costAmount")),
              (QStringList{QStringLiteral("A$18.00"), QStringLiteral("$0"), QStringLiteral("$0")}));
    const QList<KitLabel*> amounts = view->findChildren<KitLabel*>(QStringLiteral("costAmount"));
    // color() returns a function that gives the colour, hence the second pair of parentheses. The
    // two hosts that cost nothing are drawn in the success colour.
    EXPECT_EQ(amounts[1]->color()(), DSColor::success());
    EXPECT_EQ(amounts[2]->color()(), DSColor::success());

    // The list is compared as a whole, so the order of the sections counts and an extra one would
    // fail.
    EXPECT_EQ(shownTexts(view.get(), QStringLiteral("serversSectionHeader")),
              (QStringList{QStringLiteral("内存水位对比"), QStringLiteral("磁盘水位对比"), QStringLiteral("ORACLE 免费配额"),
                           QStringLiteral("付费机"), QStringLiteral("建议")}));
    auto* diskCard = view->findChild<WaterLevelCard*>(QStringLiteral("resourcesDiskCard"));
    ASSERT_TRUE(diskCard);
    const std::vector<LevelRow>& disk = diskCard->rows();
    ASSERT_EQ(disk.size(), 3u);
    EXPECT_EQ(disk[1].text, QStringLiteral("91%")) << "mel-home";
    EXPECT_EQ(disk[1].tone, Tone::Expense);
    // A host without metrics keeps its row and shows a dash, so it cannot be mistaken for one at
    // 0%.
    EXPECT_EQ(disk[2].text, QStringLiteral("—")) << "sg-1 has no metrics";

    const QList<QWidget*> quotas = view->findChildren<QWidget*>(QStringLiteral("resourcesQuotaCard"));
    ASSERT_EQ(quotas.size(), 2);
    EXPECT_EQ(textOf(quotas[0], QStringLiteral("quotaName")), QStringLiteral("ARM 实例"));
    EXPECT_EQ(quotas[0]->findChild<LevelBar*>()->text(), QStringLiteral("1/4"));
    EXPECT_EQ(quotas[0]->findChild<CapsuleLabel*>()->text(), QStringLiteral("可用"));
    EXPECT_EQ(textOf(quotas[1], QStringLiteral("quotaName")), QStringLiteral("免费存储"));
    // Reads the full text, since a label limited in lines may show a shortened one.
    EXPECT_EQ(quotas[1]->findChild<LineLimitedLabel*>(QStringLiteral("quotaBarLabel"))->fullText(), QStringLiteral("块存储 (GB)"));
    EXPECT_EQ(quotas[1]->findChild<CapsuleLabel*>()->text(), QStringLiteral("可抢"));

    EXPECT_EQ(shownTexts(view.get(), QStringLiteral("paidTitle")), QStringList{QStringLiteral("syd-1 · Vultr")});
    // The second marker is written as escapes: the information sign followed by the variation
    // selector that asks for its emoji form.
    EXPECT_EQ(shownTexts(view.get(), QStringLiteral("suggestionMarker")),
              (QStringList{QStringLiteral("⚠️"), QStringLiteral("\u2139\uFE0F")}));
    shoot(QStringLiteral("ServersView-resources-demo"), QSize(1100, 900));
}

TEST_F(ServersViewStandin, AHostCardOpensItsDetailAndAServiceRowItsService)
{
    open(QStringLiteral("owner"));
    HostCardList* list = hostCardList(view.get());
    ASSERT_TRUE(list);
    // A click anywhere on the card, its corner too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cardRect(0).topLeft() + QPoint(4, 4));
    ASSERT_EQ(view->depth(), 2);
    // Searched below the top page only, so a widget on a page further down the stack cannot match.
    auto* detail = view->topPage()->findChild<HostDetailView*>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(textOf(view->topPage(), QStringLiteral("serversPageTitle")), QStringLiteral("syd-1"));
    EXPECT_EQ(shownTexts(detail, QStringLiteral("hostTileValue")),
              (QStringList{QStringLiteral("23%"), QStringLiteral("2.4"), QStringLiteral("38")}));
    // Two suffixes for three values: the CPU tile is a percentage and has none, while the other
    // two name their totals, as in 2.4 of 4G.
    EXPECT_EQ(shownTexts(detail, QStringLiteral("hostTileSuffix")), (QStringList{QStringLiteral("/4G"), QStringLiteral("/78G")}));
    EXPECT_EQ(textOf(detail, QStringLiteral("hostLoad")), QStringLiteral("0.42 · 0.38 · 0.31"));
    EXPECT_EQ(textOf(detail, QStringLiteral("hostNetwork")), QStringLiteral("↓ 3.2M/s · ↑ 1.1M/s"));
    EXPECT_EQ(shownTexts(detail, QStringLiteral("hostTrendTitle")), (QStringList{QStringLiteral("CPU 趋势"), QStringLiteral("内存趋势")}));
    EXPECT_EQ(shownTexts(detail, QStringLiteral("hostTrendLatest")), (QStringList{QStringLiteral("23%"), QStringLiteral("61%")}));
    EXPECT_EQ(textOf(detail, QStringLiteral("hostReported")), QStringLiteral("上报于 0 秒前"));
    EXPECT_EQ(shownTexts(detail, QStringLiteral("hostInfoKey")),
              (QStringList{QStringLiteral("IP"), QStringLiteral("规格"), QStringLiteral("区域"), QStringLiteral("月成本"),
                           QStringLiteral("在线")}));
    // Gathered by hand because these labels may shorten what they display, and the test is about
    // the whole value.
    QStringList values;
    for (const LineLimitedLabel* label : detail->findChildren<LineLimitedLabel*>(QStringLiteral("hostInfoValue")))
        values << label->fullText();
    EXPECT_EQ(values, (QStringList{QStringLiteral("203.0.113.24"), QStringLiteral("2 vCPU / 4 GB"), QStringLiteral("Sydney"),
                                   QStringLiteral("A$18.00"), QStringLiteral("41.6 天")}));
    EXPECT_TRUE(shownTexts(detail, QStringLiteral("serversSectionHeader")).contains(QStringLiteral("服务（3）")));
    EXPECT_EQ(shownTexts(detail, QStringLiteral("hostServicePort")).first(), QStringLiteral(":8080"));
    EXPECT_EQ(textOf(detail, QStringLiteral("hostReadOnlyNote")), QStringLiteral("🔒 只读 · 无重启/命令入口"));
    shoot(QStringLiteral("HostDetailView-syd-1"), QSize(1100, 900));

    QWidget* postgres = detail->findChildren<QWidget*>(QStringLiteral("hostServiceRow")).at(1);
    // The row may lie below the visible part of the detail, so it is scrolled into view before the
    // click at its centre.
    detail->ensureWidgetVisible(postgres);
    QTest::mouseClick(postgres, Qt::LeftButton);
    ASSERT_EQ(view->depth(), 3);
    auto* service = view->topPage()->findChild<ServiceDetailView*>();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->title(), QStringLiteral("postgres"));
    // The service page also names its host, so the host's identity has to be passed on from the
    // detail page.
    EXPECT_TRUE(shownTexts(service, QStringLiteral("serviceInfoValue")).contains(QStringLiteral("syd-1")));
    // Two steps back, from depth 3 over the host detail to the servers page.
    view->back();
    view->back();
    EXPECT_EQ(view->depth(), 1);

    // The keyboard opens a card too: Tab comes to the first card, Down moves to the next.
    list = hostCardList(view.get());
    ASSERT_TRUE(list);
    // Qt gives keyboard focus only within the active window, so this must come before setFocus.
    QApplication::setActiveWindow(view.get());
    // The focus reason matters: arriving by Tab is what is expected to make the first card
    // current, so that Down has a row to start from.
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 1);
    // Return opens the current card, now row 1, which is why the detail is that of mel-home and
    // not syd-1.
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(view->depth(), 2);
    EXPECT_EQ(view->topPage()->findChild<HostDetailView*>()->title(), QStringLiteral("mel-home"));
}

} // namespace
} // namespace kovalt::servers
