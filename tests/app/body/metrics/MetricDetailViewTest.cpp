// SPDX-License-Identifier: MIT
// The metric detail over a scripted server on Monday 31 March 2025: the periods' days, line or
// bars with their value range, the statistics, the empty state, failures and superseded loads.
#include "app/body/BodyComponents.h"
#include "app/body/BodyWidgets.h"
#include "app/body/metrics/MetricDetailView.h"
#include "app/kit/charts/BarCharts.h"
#include "app/kit/charts/XYCharts.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Paint.h"
#include "tests/app/body/metrics/BodyMetricsFixture.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

namespace kovalt::test {
namespace {

// Opens the detail of one metric over scripted series and checks the chart, statistics and
// messages for each answer. shown builds the dialog from a bare sample and waits for its first
// load; choose clicks another period and settle waits for the load that this starts. The sample
// supplies the key, while the points come from the series route. To see a new answer, a test must
// script it first and then cause a load, by a period or by the retry button.
class MetricDetailViewScripted : public BodyMetricsBackend {
protected:
    // Runs after the base constructor and moves its clock. Nine in the morning in Melbourne is
    // 22:00 on 30 March in UTC, so the ranges asked below show that the local day is used.
    MetricDetailViewScripted() { clock.set(QDateTime(QDate(2025, 3, 31), QTime(9, 0), melbourne())); }
    ~MetricDetailViewScripted() override { view.reset(); }

    MetricDetailView& shown(const char* key)
    {
        // The sample has no unit and the value 1. A "kg" or a 70 on the screen therefore comes
        // from the key's type or from the series, not from this sample.
        const BodyMetric metric{7, QStringLiteral("2025-03-31"), QString::fromLatin1(key), 1, QString(),
                                QStringLiteral("health"), QStringLiteral("2025-03-31T00:00:00Z"), std::nullopt};
        view = std::make_unique<MetricDetailView>(app->body(), metric, context());
        view->show();
        settle();
        return *view;
    }
    void settle()
    {
        // Call it after each action that loads; before that it would return at once on the
        // finished former load.
        EXPECT_TRUE(waitUntil([this] { return !view->model().loading() && client->requestsInFlight() == 0; }));
    }
    void choose(int segment)
    {
        // Clicks the middle of the segment. Segment 0 is seven days and segment 2 ninety; the
        // detail opens on thirty.
        QTest::mouseClick(view->rangePill(), Qt::LeftButton, {}, view->rangePill()->segmentRect(segment).center());
    }
    std::vector<QString> statValues() const
    {
        std::vector<QString> values;
        // In the order of the cards: average, highest, lowest.
        for (StatCard* card : view->stats()->cards())
            values.push_back(card->value());
        return values;
    }

    std::unique_ptr<MetricDetailView> view;
};

TEST_F(MetricDetailViewScripted, PeriodsAskTheirDaysAndAFlatLineGetsItsMargin)
{
    // Equal points have no spread to scale by, so the margin comes from the value: 5 percent of 70
    // is 3.5, which gives 66.5 to 73.5.
    serveSeries("weight_kg", points({70, 70}));
    MetricDetailView& v = shown("weight_kg");
    EXPECT_GE(v.minimumWidth(), 560);
    EXPECT_GE(v.minimumHeight(), 460);
    EXPECT_EQ(v.header()->subtitleLabel()->text(), QStringLiteral("kg  ·  近30天"));
    EXPECT_EQ(v.trendCard()->titleLabel()->text(), QStringLiteral("体重趋势  ·  近30天"));
    ASSERT_TRUE(v.lineChart());
    EXPECT_FALSE(v.barChart());
    EXPECT_DOUBLE_EQ(v.chart()->scale().min, 66.5);
    EXPECT_DOUBLE_EQ(v.chart()->scale().max, 73.5);
    EXPECT_EQ(v.chart()->height(), 200);
    ASSERT_TRUE(v.stats());
    EXPECT_EQ(statValues(), (std::vector<QString>{"70", "70", "70"}));

    choose(0);
    settle();
    EXPECT_EQ(v.header()->subtitleLabel()->text(), QStringLiteral("kg  ·  近7天"));
    choose(2);
    settle();
    EXPECT_EQ(v.trendCard()->titleLabel()->text(), QStringLiteral("体重趋势  ·  近90天"));
    // Both ends count: 2 to 31 March is 30 days, 25 to 31 March is 7, and January, February and
    // March of 2025 are 31 + 28 + 31 = 90.
    EXPECT_EQ(seriesAsked(), (QStringList{"weight_kg 2025-03-02 2025-03-31", "weight_kg 2025-03-25 2025-03-31",
                                          "weight_kg 2025-01-01 2025-03-31"}));
    // Each period asks for one point a day, the ninety days included.
    for (const ReceivedRequest& r : requestsTo("GET", "/body/metrics/series"))
        EXPECT_TRUE(r.query.contains("bucket=day")) << r.query.toStdString();
    shots(view.get(), QStringLiteral("MetricDetailView-line"), QSize(620, 720));
}

TEST_F(MetricDetailViewScripted, TheHeadersCloseButtonClosesTheSheet)
{
    serveSeries("weight_kg", points({70, 71}));
    MetricDetailView& v = shown("weight_kg");
    QAbstractButton* close = v.findChild<QAbstractButton*>(QStringLiteral("closeButton"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->accessibleName(), QStringLiteral("关闭"));
    EXPECT_TRUE(close->isVisibleTo(&v));
    // Shows that the button goes through the dialog's reject, and once, instead of merely hiding
    // the window.
    QSignalSpy rejected(&v, &QDialog::rejected);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(v.isVisible());
}

TEST_F(MetricDetailViewScripted, SummedMetricsAreBarsFromTheirRange)
{
    serveSeries("steps", points({3000, 9000, 6000}));
    MetricDetailView& v = shown("steps");
    ASSERT_TRUE(v.barChart());
    EXPECT_EQ(v.barChart()->bars().size(), 3u);
    // The bars do not start at zero. The spread is 9000 - 3000 = 6000 and 12 percent of it, 720,
    // is added at each end: 3000 - 720 = 2280 and 9000 + 720 = 9720.
    EXPECT_DOUBLE_EQ(v.chart()->scale().min, 2280);
    EXPECT_DOUBLE_EQ(v.chart()->scale().max, 9720);
    // The average is 18000 / 3 = 6000.
    EXPECT_EQ(statValues(), (std::vector<QString>{"6,000", "9,000", "3,000"}));
    shots(view.get(), QStringLiteral("MetricDetailView-bars"), QSize(620, 720));

    // With all values zero, both spread and value give a margin of nothing. The scale falls back
    // to 0 to 1, so its length is not zero.
    serveSeries("steps", points({0, 0}));
    choose(0);
    settle();
    ASSERT_TRUE(v.barChart());
    EXPECT_DOUBLE_EQ(v.chart()->scale().min, 0);
    EXPECT_DOUBLE_EQ(v.chart()->scale().max, 1);
}

TEST_F(MetricDetailViewScripted, SleepStatisticsAreHoursAndMinutesWithoutAUnit)
{
    serveSeries("sleep_min", points({420, 450}));
    MetricDetailView& v = shown("sleep_min");
    ASSERT_TRUE(v.barChart());
    // The average is (420 + 450) / 2 = 435 minutes, so 7h15m. Whole hours drop the minutes: 420 is
    // "7h".
    EXPECT_EQ(statValues(), (std::vector<QString>{"7h15m", "7h30m", "7h"}));
    ASSERT_EQ(v.stats()->cards().size(), 3u);
    EXPECT_EQ(v.stats()->cards()[0]->emphasis(), StatCard::Emphasis::Primary);
}

TEST_F(MetricDetailViewScripted, NoneOrOnePointShowTheEmptyStateWithoutStatistics)
{
    // One point is treated like none, since it makes no trend.
    for (const Json& answer : {points({}), points({71})}) {
        serveSeries("weight_kg", answer);
        // Each pass builds a new dialog that replaces the last, so v must not be used beyond its
        // pass.
        MetricDetailView& v = shown("weight_kg");
        ASSERT_TRUE(v.emptyState()) << answer.size();
        EXPECT_EQ(v.emptyState()->titleLabel()->text(), QStringLiteral("暂无趋势数据"));
        EXPECT_EQ(v.emptyState()->messageLabel()->text(), QStringLiteral("还没有足够的记录"));
        EXPECT_EQ(v.emptyState()->badge()->symbol(), QStringLiteral("scalemass"));
        EXPECT_FALSE(v.chart());
        EXPECT_FALSE(v.stats());
        EXPECT_TRUE(v.shell()->banner()->isHidden()) << "no busy row once the load ended";
    }
}

TEST_F(MetricDetailViewScripted, AnUnknownKeyTitlesWithItsKeyAndDrawsGrey)
{
    // A key without a known type is still asked for and drawn. The key itself serves as title and
    // the unit stays blank, which is why the subtitle begins with the separator.
    serveSeries("vo2_max", points({40, 42}));
    MetricDetailView& v = shown("vo2_max");
    EXPECT_EQ(v.windowTitle(), QStringLiteral("vo2_max"));
    EXPECT_EQ(v.header()->subtitleLabel()->text(), QStringLiteral("  ·  近30天"));
    ASSERT_TRUE(v.lineChart());
    EXPECT_EQ(metricColor(v.model().type())().name(), QStringLiteral("#9ca3af"));
    EXPECT_EQ(seriesAsked(), QStringList{QStringLiteral("vo2_max 2025-03-02 2025-03-31")});

    serveSeries("vo2_max", points({}));
    choose(0);
    settle();
    ASSERT_TRUE(v.emptyState());
    // The generic symbol of an unknown type; weight has a symbol of its own in the test above.
    EXPECT_EQ(v.emptyState()->badge()->symbol(), QStringLiteral("questionmark.circle"));
}

TEST_F(MetricDetailViewScripted, AFailureAfterASuccessKeepsChartAndStatisticsUnderTheMessage)
{
    serveSeries("weight_kg", points({70, 72}));
    MetricDetailView& v = shown("weight_kg");
    ASSERT_TRUE(v.lineChart());

    // Changes only the next answer; the two points already loaded stay in the model.
    serveSeries("weight_kg", FakeReply::json(R"({"detail":"数据库暂时不可用"})", 500));
    choose(0);
    settle();
    ASSERT_TRUE(v.model().errorText());
    EXPECT_EQ(v.shell()->banner()->form(), TimeStatusForm::Error);
    EXPECT_TRUE(bannerText(v.shell()->banner()).contains(*v.model().errorText()));
    // The points left on screen are those of the thirty days, although seven are now chosen.
    EXPECT_TRUE(v.lineChart()) << "the last points stay";
    EXPECT_TRUE(v.stats());
    QAbstractButton* retry = buttonIn(v.shell()->banner(), QStringLiteral("重试"));
    ASSERT_TRUE(retry);
    shots(view.get(), QStringLiteral("MetricDetailView-error"), QSize(620, 780));

    serveSeries("weight_kg", points({68, 69, 70}));
    QTest::mouseClick(retry, Qt::LeftButton);
    // Waits for the message to go as well as for the three new points, since either alone could
    // hold during the load.
    WAIT_TRUE(!v.model().errorText() && v.model().points().size() == 3u, 5000);
    EXPECT_TRUE(v.shell()->banner()->isHidden());
    // The retry must use the period chosen last and not the thirty days the detail opened with.
    EXPECT_EQ(seriesAsked().back(), QStringLiteral("weight_kg 2025-03-25 2025-03-31")) << "the retry asks the period shown";
}

TEST_F(MetricDetailViewScripted, ARejectedTokenIsOnlyAMessage)
{
    serveSeries("weight_kg", FakeReply::json(R"({"detail":"expired"})", 401));
    MetricDetailView& v = shown("weight_kg");
    ASSERT_TRUE(v.model().errorText());
    EXPECT_EQ(v.shell()->banner()->form(), TimeStatusForm::Error);
    // A 401 on this screen neither marks the app as signed out nor drops the stored token.
    EXPECT_FALSE(app->authFailedAt().has_value());
    EXPECT_TRUE(credentials.hasToken());
}

TEST_F(MetricDetailViewScripted, ASupersededLoadChangesNothing)
{
    FakeReply slow = FakeReply::json(seriesBody("weight_kg", points({90, 91})).dump().c_str());
    // Keeps the thirty-day request open while another period is chosen.
    slow.delay = std::chrono::milliseconds(500);
    serveSeries("weight_kg", slow);
    const BodyMetric metric{7, QStringLiteral("2025-03-31"), QStringLiteral("weight_kg"), 1, QString(),
                            QStringLiteral("health"), QStringLiteral("2025-03-31T00:00:00Z"), std::nullopt};
    // Built here and not by shown, which would wait for the slow answer and leave nothing to
    // supersede.
    view = std::make_unique<MetricDetailView>(app->body(), metric, context());
    view->show();
    // The first request has to be at the server before the script changes, or it would be answered
    // with the new points.
    WAIT_TRUE(!seriesAsked().isEmpty(), 5000);
    serveSeries("weight_kg", points({60, 61, 62}));
    choose(0);
    settle();
    // Leaves time for a late answer to be applied wrongly before the points are checked.
    QTest::qWait(100);
    // Three points starting at 60 are the week's answer; the month's had two, starting at 90.
    EXPECT_EQ(view->model().points().size(), 3u) << "the month's late answer is dropped";
    EXPECT_EQ(view->model().points().front().value, 60);
    EXPECT_FALSE(view->model().loading());
}

} // namespace
} // namespace kovalt::test
