// SPDX-License-Identifier: MIT
// The host detail over small host records: without metrics, the trend cards that qualify, the
// network row, the chart's fixed 0–100 scale with values outside it, figures that do not fit,
// and service rows that open their own service by position.
#include "app/kit/charts/XYCharts.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/servers/host/HostDetailView.h"
#include "tests/app/Screenshots.h"
#include "tests/app/servers/ServersViewFinder.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace kovalt::servers {
namespace {

using namespace kovalt::servers::test;

// The full host that the view tests start from; each test changes just the part it is about. Both
// trend series have three values, so both cards qualify unless a test replaces the history.
ServerHost sydney()
{
    ServerHost host;
    host.id = host.name = QStringLiteral("syd-1");
    host.provider = QStringLiteral("Vultr");
    host.region = QStringLiteral("Sydney");
    host.ip = QStringLiteral("203.0.113.24");
    host.spec = HostSpec{2, 4.0, 80};
    host.cost_aud_month = 18;
    host.cost_label = QStringLiteral("A$18/月");
    host.status = QStringLiteral("ok");
    host.metrics.emplace();
    // The reference points into the optional, so the metrics have to be created first.
    HostMetrics& m = *host.metrics;
    m.cpu_pct = 23.5;
    m.mem_pct = 61.2;
    m.mem_used_gb = 2.4;
    m.mem_total_gb = 3.9;
    m.disk_used_gb = 37.6;
    m.disk_total_gb = 78.4;
    m.uptime_days = 41.6;
    m.history = MetricHistory{std::vector<double>{18, 22, 25}, std::vector<double>{58, 59, 60}};
    // Two services share the name api on purpose: only their position tells them apart. The third
    // has neither a state nor a port given.
    host.services = {HostService{QStringLiteral("api"), true, 8080}, HostService{QStringLiteral("api"), false, 9090},
                     HostService{QStringLiteral("cron")}};
    return host;
}

// Holds the view under test together with the clock it reads. A test calls open() before anything
// else, since the helpers go through the view pointer, which is null until then.
class HostDetailViewShown : public ::testing::Test {
protected:
    // The clock is set before the view is built, so relative times come out the same on every run.
    // Showing the view and processing events lets the layout settle; the tests that check geometry
    // or click on rows depend on that.
    void open(const ServerHost& host)
    {
        clock.set(QDateTime::fromString(QStringLiteral("2026-03-10T09:30:00+11:00"), Qt::ISODate));
        view = std::make_unique<HostDetailView>(host, clock);
        view->resize(1100, 900);
        view->show();
        QApplication::processEvents();
    }
    QStringList infoKeys() const { return shownTexts(view.get(), QStringLiteral("hostInfoKey")); }
    // Reads fullText() instead of the displayed text, so the comparison does not depend on how
    // much of a value fits in its label.
    QStringList infoValues() const
    {
        QStringList values;
        for (const LineLimitedLabel* label : view->findChildren<LineLimitedLabel*>(QStringLiteral("hostInfoValue")))
            values << label->fullText();
        return values;
    }
    // Takes one picture per theme at the size open() uses. The tests call it last, after their
    // checks.
    void shoot(const QString& name)
    {
        for (bool dark : {true, false})
            kovalt::test::screenshot(view.get(), QStringLiteral("servers"), name + (dark ? "-dark" : "-light"),
                                     {dark, 1.0, QSize(1100, 900)});
    }

    // Declared before the view, which is built with this clock: members are destroyed in reverse
    // order, so the view goes first.
    kovalt::test::TestClock clock;
    std::unique_ptr<HostDetailView> view;
};

TEST_F(HostDetailViewShown, WithoutMetricsNoLiveSectionAndTheCostRowIsLast)
{
    ServerHost host = sydney();
    host.metrics.reset();
    // Thirty seconds before the 09:30:00 that open() sets, which gives the 30 秒前 expected below.
    // The time stands on the host and not in its metrics, so it is shown without them.
    host.reported_at = QStringLiteral("2026-03-10T09:29:30+11:00");
    open(host);
    EXPECT_EQ(view->title(), QStringLiteral("syd-1"));
    // Without metrics the live section goes as a whole: its header, its tiles and the load line.
    EXPECT_FALSE(shownTexts(view.get(), QStringLiteral("serversSectionHeader")).contains(QStringLiteral("实时指标")));
    EXPECT_TRUE(view->findChildren<QWidget*>(QStringLiteral("hostMetricTile")).isEmpty());
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("hostLoad")));
    EXPECT_EQ(textOf(view.get(), QStringLiteral("hostReported")), QStringLiteral("上报于 30 秒前"));
    EXPECT_EQ(infoKeys(), (QStringList{QStringLiteral("IP"), QStringLiteral("规格"), QStringLiteral("区域"), QStringLiteral("月成本")}));
    // Dividers under every row but the last.
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("hostInfoCard"))->findChildren<Hairline*>().size(), 3);
    EXPECT_EQ(shownTexts(view.get(), QStringLiteral("serversSectionHeader")),
              (QStringList{QStringLiteral("基本信息"), QStringLiteral("服务（3）")}));
    EXPECT_EQ(textOf(view.get(), QStringLiteral("hostReadOnlyNote")), QStringLiteral("🔒 只读 · 无重启/命令入口"));
    shoot(QStringLiteral("HostDetailView-no-metrics"));
}

TEST_F(HostDetailViewShown, OnlyQualifyingTrendsAndTheNetworkRowWithBothRates)
{
    ServerHost host = sydney();
    // One CPU value is too few for a line, so only the memory card remains. Its series ends at 5
    // while mem_pct is 61.2, so the 61% below can only be the host's current figure.
    host.metrics->history = MetricHistory{std::vector<double>{40}, std::vector<double>{1, 2, 3, 4, 5}};
    host.metrics->net_rx_mbps = 3.2;
    open(host);
    EXPECT_EQ(shownTexts(view.get(), QStringLiteral("hostTrendTitle")), QStringList{QStringLiteral("内存趋势")});
    EXPECT_EQ(shownTexts(view.get(), QStringLiteral("hostTrendLatest")), QStringList{QStringLiteral("61%")});
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("hostNetwork"))) << "only a receive rate";
    // The load line does not depend on the network rates and stays when the network row is
    // missing.
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("hostLoad")));
    EXPECT_EQ(infoKeys().last(), QStringLiteral("在线"));
}

TEST_F(HostDetailViewShown, TheChartKeepsZeroToHundredAndCutsWhatLiesOutside)
{
    ServerHost host = sydney();
    // A flat series and one that leaves the scale on both sides. A scale fitted to the data would
    // place both differently, so together they pin the fixed range.
    host.metrics->history = MetricHistory{std::vector<double>{3, 3, 3}, std::vector<double>{-20, 50, 150}};
    open(host);
    const QList<charts::LineChart*> charts = view->findChildren<charts::LineChart*>(QStringLiteral("hostTrendChart"));
    // The checks below take charts[0] as the CPU chart and charts[1] as the memory chart, in the
    // order the cards are created.
    ASSERT_EQ(charts.size(), 2);
    for (const charts::LineChart* chart : charts) {
        EXPECT_EQ(chart->height(), 48);
        EXPECT_TRUE(chart->axesHidden());
        EXPECT_DOUBLE_EQ(chart->scale().min, 0);
        EXPECT_DOUBLE_EQ(chart->scale().max, 100);
        // Inside its card, with the card's margin all round.
        const QWidget* card = chart->parentWidget();
        EXPECT_TRUE(card->rect().adjusted(8, 8, -8, -8).contains(chart->geometry()));
    }
    // A flat series of 3 lies near the bottom, not across the middle.
    const std::vector<QPointF> flat = charts[0]->pointPositions(0);
    // On a scale of 0 to 100 a value of 3 sits about 97% of the way down, near 46.6 of the 48
    // pixels and past the 43.2 that the check asks for.
    ASSERT_EQ(flat.size(), 3u);
    for (const QPointF& point : flat)
        EXPECT_GT(point.y(), charts[0]->height() * 0.9);
    EXPECT_LT(flat.front().x(), flat.back().x());
    // -20 falls below the chart and 150 above it: drawn only up to the edges.
    const std::vector<QPointF> wild = charts[1]->pointPositions(0);
    ASSERT_EQ(wild.size(), 3u);
    // The y axis points down in widget coordinates, so a value below the scale has a y greater
    // than the height and one above it a negative y. The positions are reported uncut; the 50 in
    // the middle lands near 24.
    EXPECT_GT(wild[0].y(), charts[1]->height());
    EXPECT_LT(wild[2].y(), 0);
    EXPECT_NEAR(wild[1].y(), charts[1]->height() / 2.0, 2);
    shoot(QStringLiteral("HostDetailView-clipped-trends"));
}

TEST_F(HostDetailViewShown, FiguresThatDoNotFitShowADash)
{
    ServerHost host = sydney();
    // These are finite doubles but far too large for an integer percentage. The memory tile shows
    // gigabytes, so the bad mem_pct reaches only the trend label, while the bad cpu_pct reaches
    // both the CPU tile and its trend label.
    host.metrics->cpu_pct = 1e300;
    host.metrics->mem_pct = -1e300;
    open(host);
    const QStringList values = shownTexts(view.get(), QStringLiteral("hostTileValue"));
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0], QStringLiteral("—"));
    EXPECT_EQ(shownTexts(view.get(), QStringLiteral("hostTrendLatest")), (QStringList{QStringLiteral("—"), QStringLiteral("—")}));
}

TEST_F(HostDetailViewShown, EachServiceRowOpensItsOwnServiceByPosition)
{
    open(sydney());
    const QList<QWidget*> rows = view->findChildren<QWidget*>(QStringLiteral("hostServiceRow"));
    ASSERT_EQ(rows.size(), 3);
    // Three rows but two port labels: cron has no port and gets no label at all, not an empty one.
    EXPECT_EQ(shownTexts(view.get(), QStringLiteral("hostServicePort")), (QStringList{QStringLiteral(":8080"), QStringLiteral(":9090")}));
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("hostServicesCard"))->findChildren<Hairline*>().size(), 2);
    // The row takes the press, so the window sends the release back to it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), rows[0]->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(rows[0], &press);
    EXPECT_TRUE(press.isAccepted());
    // The spy starts after the single press above, so it counts only the three activations that
    // follow.
    QSignalSpy opened(view.get(), &HostDetailView::serviceOpened);
    // The view scrolls, and a row outside the visible part might not receive the click, so each
    // row is brought into sight first.
    view->ensureWidgetVisible(rows[1]);
    // Clicks four pixels from the right edge, to show that the whole width of the row reacts and
    // not just its text.
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(rows[1]->width() - 4, rows[1]->height() / 2));
    view->ensureWidgetVisible(rows[0]);
    QTest::mouseClick(rows[0], Qt::LeftButton);
    // A focused row must also open with the Return key, without the mouse.
    rows[2]->setFocus();
    QTest::keyClick(rows[2], Qt::Key_Return);
    ASSERT_EQ(opened.size(), 3);
    // The rows were opened in the order 1, 0, 2, so the numbers must be the rows' positions. A
    // count of clicks would give 0, 1, 2, and a lookup by name would give both api rows the same
    // number.
    EXPECT_EQ(opened[0][0].toInt(), 1);
    EXPECT_EQ(opened[1][0].toInt(), 0);
    EXPECT_EQ(opened[2][0].toInt(), 2);
}

} // namespace
} // namespace kovalt::servers
