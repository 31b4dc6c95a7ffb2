// SPDX-License-Identifier: MIT
// The metrics page over a scripted server: grid order and texts, the empty, busy and error
// states, the sparklines' days and cache, a refused write's message, and values at the doubles'
// ends.
#include "app/body/BodyComponents.h"
#include "app/body/BodyWidgets.h"
#include "app/body/metrics/BodyMetricsComponents.h"
#include "app/body/metrics/BodyMetricsView.h"
#include "app/body/metrics/MetricEntryEditor.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/theme/Paint.h"
#include "tests/app/body/metrics/BodyMetricsFixture.h"

#include <QTest>

namespace kovalt::test {
namespace {

// Drives the metrics page against scripted answers and checks what its cells, banner and model
// show. make returns the page while its load is still running, for the busy state, and shown waits
// until the reload and the sparkline requests have ended. Tests then change the script and trigger
// another load through a button, the model or the store. Because page, model and store each hold
// state of their own, several tests compare them with one another, above all for error messages
// and cached sparklines.
class BodyMetricsViewScripted : public BodyMetricsBackend {
protected:
    // The page goes before the base destructor puts theme and locale back and takes down the app
    // whose store it was built on.
    ~BodyMetricsViewScripted() override { view.reset(); }

    BodyMetricsView& make()
    {
        // Returns without waiting, so the first load is still open when the caller looks.
        view = std::make_unique<BodyMetricsView>(app->body(), context());
        view->resize(1100, 800);
        view->show();
        return *view;
    }
    //! The page, shown, once its reload and the sparklines it asked for have ended.
    BodyMetricsView& shown()
    {
        make();
        // The sparkline requests outlast the model's own loading, hence the second condition.
        // Being an EXPECT, a timeout is recorded and the test goes on; a fatal ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(waitUntil([this] { return !view->model().loading() && client->requestsInFlight() == 0; }));
        return *view;
    }
    QStringList cellKeys() const
    {
        // In the order of the grid, with filled and empty cells alike, since both carry the
        // property.
        QStringList keys;
        for (QWidget* cell : view->cells())
            keys << cell->property("metricKey").toString();
        return keys;
    }
    int filledCount() const
    {
        int n = 0;
        // A cell without a value is of another class, so the cast tells the two apart.
        for (QWidget* cell : view->cells())
            n += qobject_cast<MetricGridCell*>(cell) ? 1 : 0;
        return n;
    }

    std::unique_ptr<BodyMetricsView> view;
};

TEST_F(BodyMetricsViewScripted, StepsAndSleepLeadTheGridWithTheirTextsAndSparklines)
{
    // Sleep comes before steps in the answer and appears twice. The grid must follow its own fixed
    // order, filled cells first, and use the first sample of a key: 450 minutes is 7h30m, where
    // 300 would show 5h.
    serveLatest(Json::array({metricJson(1, "sleep_min", 450, "min"), metricJson(2, "steps", 12345, "步"),
                             metricJson(3, "sleep_min", 300, "min")}));
    // Ten points, more than a sparkline draws: the last seven, 4 to 10, are kept.
    serveSeries("steps", points({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    serveSeries("sleep_min", points({420}));
    BodyMetricsView& v = shown();

    // The ten keys after the two filled ones keep their fixed order among themselves.
    EXPECT_EQ(cellKeys(), (QStringList{"steps", "sleep_min", "weight_kg", "body_fat_pct", "active_energy_kcal",
                                       "resting_energy_kcal", "exercise_min", "heart_rate_bpm", "resting_hr_bpm",
                                       "hrv_ms", "distance_km", "blood_oxygen_pct"}));
    EXPECT_EQ(filledCount(), 2);
    MetricGridCell* steps = v.gridCell(QStringLiteral("steps"));
    MetricGridCell* sleep = v.gridCell(QStringLiteral("sleep_min"));
    ASSERT_TRUE(steps && sleep);
    EXPECT_EQ(steps->valueText()->text(), QStringLiteral("12,345"));
    ASSERT_TRUE(steps->unitLabel());
    EXPECT_EQ(steps->unitLabel()->text(), QStringLiteral("步"));
    EXPECT_EQ(sleep->valueText()->text(), QStringLiteral("7h30m")) << "the first sample of the key";
    EXPECT_FALSE(sleep->unitLabel());
    EXPECT_EQ(steps->sparkline()->drawnValues(), (std::vector<double>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(sleep->sparkline()->drawnValues(), (std::vector<double>{420}));
    for (QWidget* cell : v.cells()) {
        if (auto* empty = qobject_cast<MetricEmptyCell*>(cell)) {
            EXPECT_EQ(empty->valueText()->text(), QStringLiteral("—"));
        }
    }
    EXPECT_EQ(seriesAsked().size(), 2) << "only filled cells ask";
    EXPECT_TRUE(v.entryButton());
    EXPECT_FALSE(v.pageEmpty());
    EXPECT_TRUE(v.shell()->banner()->isHidden());
    EXPECT_EQ(v.notice()->titleLabel()->text(), QStringLiteral("在 iPhone 上连接 Apple 健康"));
    EXPECT_EQ(v.header()->subtitleLabel()->text(), QStringLiteral("Apple 健康指标 · 趋势 · 手动补录"));

    // An empty cell is no button; a filled one opens its detail.
    QTest::mouseClick(v.cells().back(), Qt::LeftButton);
    EXPECT_FALSE(v.detailView());
}

TEST_F(BodyMetricsViewScripted, NothingHeldShowsTheEmptyStateAndALoadTwelveEmptyCells)
{
    // The half second holds the load open while the busy state is checked below.
    serveLatest(Json::array(), std::chrono::milliseconds(500));
    BodyMetricsView& v = make();
    EXPECT_TRUE(v.model().isBusy());
    EXPECT_EQ(v.shell()->banner()->form(), TimeStatusForm::Loading);
    // While loading, an empty store shows a grid of dashes. The empty state replaces it once the
    // answer has confirmed that there is nothing.
    EXPECT_EQ(v.cells().size(), 12u) << "the grid of empty cells while loading";
    EXPECT_EQ(filledCount(), 0);
    EXPECT_FALSE(v.pageEmpty());
    EXPECT_FALSE(v.entryButton());

    WAIT_TRUE(v.pageEmpty() != nullptr, 5000);
    EXPECT_TRUE(v.shell()->banner()->isHidden());
    EXPECT_FALSE(v.grid());
    EXPECT_TRUE(v.cells().empty());
    EXPECT_FALSE(v.entryButton()) << "no button row without values";
    EXPECT_EQ(v.pageEmpty()->titleLabel()->text(), QStringLiteral("还没有身体数据"));
    EXPECT_EQ(v.pageEmpty()->messageLabel()->text(), QStringLiteral("连接 Apple 健康同步，或点击下方「手动补录」添加第一条记录"));
    ASSERT_TRUE(v.pageEmpty()->actionButton());
    EXPECT_EQ(v.pageEmpty()->actionButton()->text(), QStringLiteral("手动补录"));
    // The pictures are taken after the last request, so no late answer can change the page between
    // the light and the dark one.
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);
    shots(view.get(), QStringLiteral("BodyMetricsView-empty"), QSize(1100, 800));

    // With no button row on an empty page, this button has to open the entry editor itself.
    QTest::mouseClick(v.pageEmpty()->actionButton(), Qt::LeftButton);
    WAIT_TRUE(v.entryEditor() && v.entryEditor()->isVisible(), 5000);
    v.entryEditor()->reject();
}

TEST_F(BodyMetricsViewScripted, OnlyUnknownKeysShowTwelveEmptyCellsAndTheButtonRow)
{
    // The store holds samples here, so the page is not empty, but the grid has no cell for either
    // key. Hence twelve dashes, a button row and no series request.
    serveLatest(Json::array({metricJson(1, "vo2_max", 41), metricJson(2, "mood", 3)}));
    BodyMetricsView& v = shown();
    EXPECT_EQ(v.cells().size(), 12u);
    EXPECT_EQ(filledCount(), 0);
    EXPECT_FALSE(v.pageEmpty());
    EXPECT_TRUE(v.entryButton());
    EXPECT_TRUE(seriesAsked().isEmpty());
}

TEST_F(BodyMetricsViewScripted, ASparklineAsksForTheLastSevenDaysAndKeepsAnEmptyAnswer)
{
    // Half past midnight in Melbourne is still 14:30 on 9 May in UTC, so a range built on the UTC
    // day would end a day early.
    clock.set(QDateTime(QDate(2024, 5, 10), QTime(0, 30), melbourne()));
    serveLatest(Json::array({metricJson(1, "weight_kg", 72.4, "kg")}));
    serveSeries("weight_kg", Json::array());
    server.on("GET", "/body/diet", FakeReply::json(R"({"date":"2024-05-10","entries":[],"totals":{"calories_kcal":0,"protein_g":0,"carb_g":0,"fat_g":0,"fiber_g":0,"sodium_mg":0}})"));
    BodyMetricsView& v = shown();
    // Seven days counting today: 10 May less six days is 4 May.
    EXPECT_EQ(seriesAsked(), QStringList{QStringLiteral("weight_kg 2024-05-04 2024-05-10")});
    // Two cases are kept apart: no value means not answered, and an empty list means answered with
    // nothing. The second must be remembered, or each change of the store would ask again.
    ASSERT_TRUE(v.model().sparkPoints(QStringLiteral("weight_kg")));
    EXPECT_TRUE(v.model().sparkPoints(QStringLiteral("weight_kg"))->empty());

    // Another change of the store asks nothing again; a reload does.
    await(app->body().loadDiet(QStringLiteral("2024-05-10")));
    // Leaves time for a request that should not be made to reach the server before the count is
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(seriesAsked().size(), 1);
    QTest::mouseClick(v.refreshButton(), Qt::LeftButton);
    WAIT_TRUE(seriesAsked().size() == 2 && client->requestsInFlight() == 0, 5000);
}

TEST_F(BodyMetricsViewScripted, AFailedSparklineIsAskedForAgainAndAStaleOneIsDropped)
{
    serveLatest(Json::array({metricJson(1, "weight_kg", 72.4, "kg")}));
    // A 422 leaves the cache without a value, unlike the empty answer of the test before, so the
    // next reload asks again.
    serveSeries("weight_kg", FakeReply::json(R"({"detail":"bad"})", 422));
    BodyMetricsView& v = shown();
    EXPECT_FALSE(v.model().sparkPoints(QStringLiteral("weight_kg"))) << "a failure stores nothing";

    // The answer of a sparkline asked before a reload does not fill the reload's cache.
    FakeReply slow = FakeReply::json(seriesBody("weight_kg", points({70, 71})).dump().c_str());
    // Slow enough to be still under way when the second reload starts.
    slow.delay = std::chrono::milliseconds(400);
    serveSeries("weight_kg", slow);
    // Counted from here, because the failed first load has already left requests in the list.
    const qsizetype before = seriesAsked().size();
    v.model().reload();
    // The slow request must have reached the server before the script changes; otherwise it would
    // be given the new points and nothing stale would exist.
    WAIT_TRUE(seriesAsked().size() > before, 5000);
    serveSeries("weight_kg", points({60, 61, 62}));
    v.model().reload();
    WAIT_TRUE(client->requestsInFlight() == 0 && !v.model().loading(), 5000);
    // Gives a late answer a moment to do its damage before the cache is read.
    QTest::qWait(50);
    ASSERT_TRUE(v.model().sparkPoints(QStringLiteral("weight_kg")));
    // Three points come from the second reload; two would mean that the stale answer had got in.
    EXPECT_EQ(v.model().sparkPoints(QStringLiteral("weight_kg"))->size(), 3u);
    EXPECT_EQ(v.gridCell(QStringLiteral("weight_kg"))->sparkline()->drawnValues(), (std::vector<double>{60, 61, 62}));
}

TEST_F(BodyMetricsViewScripted, AReloadWhileTheBackendIsDownKeepsTheSparklinesDrawn)
{
    serveLatest(Json::array({metricJson(1, "weight_kg", 72.4, "kg")}));
    serveSeries("weight_kg", points({70, 71, 72}));
    BodyMetricsView& v = shown();
    ASSERT_EQ(v.gridCell(QStringLiteral("weight_kg"))->sparkline()->drawnValues(), (std::vector<double>{70, 71, 72}));

    server.on("GET", "/body/metrics/latest", FakeReply::json(R"({"detail":"down"})", 503));
    serveSeries("weight_kg", FakeReply::json(R"({"detail":"down"})", 503));
    // Right after the click the page may still look settled, so the wait below also asks for a new
    // series request. That request is made although the latest samples fail, because the cell from
    // before is still held.
    const qsizetype asked = seriesAsked().size();
    QTest::mouseClick(v.refreshButton(), Qt::LeftButton);
    WAIT_TRUE(seriesAsked().size() > asked && client->requestsInFlight() == 0 && !v.model().loading(), 10000);
    ASSERT_TRUE(v.gridCell(QStringLiteral("weight_kg")));
    // The failed answer leaves the earlier points drawn instead of blanking the sparkline.
    EXPECT_EQ(v.gridCell(QStringLiteral("weight_kg"))->sparkline()->drawnValues(), (std::vector<double>{70, 71, 72}));

    // Back up: the next answer replaces them.
    serveSeries("weight_kg", points({73, 74}));
    serveLatest(Json::array({metricJson(1, "weight_kg", 74, "kg")}));
    QTest::mouseClick(v.refreshButton(), Qt::LeftButton);
    // Waits for the drawn values themselves, since the old sparkline stays visible until the new
    // answer arrives.
    WAIT_TRUE(v.gridCell(QStringLiteral("weight_kg"))->sparkline()->drawnValues() == (std::vector<double>{73, 74}), 10000);
}

TEST_F(BodyMetricsViewScripted, AnotherUsersSparklinesAreNotKeptForTheNextUser)
{
    serveLatest(Json::array({metricJson(1, "weight_kg", 72.4, "kg")}));
    serveSeries("weight_kg", points({70, 71, 72}));
    BodyMetricsView& v = shown();
    ASSERT_TRUE(v.model().sparkPoints(QStringLiteral("weight_kg")));

    // Kept through a reload, but never for another user, whose own answer has not come yet.
    serveSeries("weight_kg", FakeReply::json(R"({"detail":"down"})", 503));
    // The new user comes with the next generation number, so the scope differs from the old one in
    // both parts.
    app->body().resetForUser(UserScope{QStringLiteral("member"), app->body().user().generation + 1});
    // Read straight after the reset, before any answer can have come: the former user's points
    // must be gone at once.
    EXPECT_FALSE(v.model().sparkPoints(QStringLiteral("weight_kg")));
    WAIT_TRUE(client->requestsInFlight() == 0 && !v.model().loading(), 10000);
    // The failed load must not bring the old points back, as it would for the same user in the
    // test before.
    EXPECT_FALSE(v.model().sparkPoints(QStringLiteral("weight_kg")));
}

TEST_F(BodyMetricsViewScripted, AFailedRefreshShowsTheStoresMessageOnlyWithNothingHeld)
{
    server.on("GET", "/body/metrics/latest", FakeReply::json(R"({"detail":"数据库暂时不可用"})", 500));
    BodyMetricsView& v = shown();
    ASSERT_TRUE(v.model().errorText());
    // With nothing held, the page passes on the store's own message word for word.
    EXPECT_EQ(v.model().errorText(), app->body().state().errorMessage);
    EXPECT_EQ(v.shell()->banner()->form(), TimeStatusForm::Error);
    EXPECT_TRUE(bannerText(v.shell()->banner()).contains(*app->body().state().errorMessage));
    EXPECT_TRUE(v.pageEmpty());

    // Retry with values: they show, and a later failure leaves them without a message.
    serveLatest(Json::array({metricJson(1, "weight_kg", 72, "kg")}));
    // The button is sought inside the banner, so the page's own refresh button cannot be taken for
    // it.
    QAbstractButton* retry = buttonIn(v.shell()->banner(), QStringLiteral("重试"));
    ASSERT_TRUE(retry);
    QTest::mouseClick(retry, Qt::LeftButton);
    WAIT_TRUE(v.gridCell(QStringLiteral("weight_kg")) != nullptr && client->requestsInFlight() == 0, 5000);
    EXPECT_TRUE(v.shell()->banner()->isHidden());
    // A whole number is shown without a decimal: 72, not 72.0.
    EXPECT_EQ(v.gridCell(QStringLiteral("weight_kg"))->valueText()->text(), QStringLiteral("72"));

    server.on("GET", "/body/metrics/latest", FakeReply::json(R"({"detail":"数据库暂时不可用"})", 500));
    QTest::mouseClick(v.refreshButton(), Qt::LeftButton);
    // The list runs over the whole test, so the requests of the failed first load and of the retry
    // are part of the six.
    WAIT_TRUE(requestsTo("GET", "/body/metrics/latest").size() >= 6 && client->requestsInFlight() == 0 &&
                  !v.model().loading(),
              10000);
    // Store and page part ways here: the store still has its error, but the page holds values and
    // so shows no banner.
    EXPECT_TRUE(app->body().state().errorMessage) << "the store keeps its message";
    EXPECT_FALSE(v.model().statusError());
    EXPECT_TRUE(v.shell()->banner()->isHidden());
    EXPECT_TRUE(v.gridCell(QStringLiteral("weight_kg")));
}

TEST_F(BodyMetricsViewScripted, ARefusedWriteKeepsItsMessageUntilTheNextAction)
{
    serveLatest(Json::array({metricJson(1, "weight_kg", 72, "kg")}));
    server.on("POST", "/body/metrics", FakeReply::json(R"({"detail":"数值超出范围"})", 422));
    BodyMetricsView& v = shown();

    // The sample is for a key the server's latest answer lacks, so its cell can come only from the
    // local write.
    CreateMetricRequest request{QStringLiteral("2025-03-05"), QStringLiteral("sleep_min"), 450, QStringLiteral("min"),
                                QStringLiteral("manual"), std::nullopt, std::nullopt};
    app->body().addMetric(request);
    // No event has been processed since the call, so the cell was added before the server could
    // answer.
    EXPECT_TRUE(v.gridCell(QStringLiteral("sleep_min"))) << "shown at once";
    // A refused write is followed by a reload, so the wait covers both the POST and what comes
    // after it.
    WAIT_TRUE(!requestsTo("POST", "/body/metrics").empty() && client->requestsInFlight() == 0 && !v.model().loading(),
              5000);
    QTest::qWait(50);
    EXPECT_FALSE(v.gridCell(QStringLiteral("sleep_min"))) << "put back";
    EXPECT_FALSE(app->body().state().errorMessage) << "the reload after it cleared the store's message";
    // The reload succeeds and clears the store's error. The page must have kept the message
    // itself, or the user would see the value vanish without a reason.
    ASSERT_TRUE(v.model().statusError());
    EXPECT_TRUE(v.model().statusError()->contains(QStringLiteral("数值超出范围"))) << v.model().statusError()->toStdString();
    EXPECT_EQ(v.shell()->banner()->form(), TimeStatusForm::Error);

    // The next action on the page takes it away.
    QTest::mouseClick(v.entryButton(), Qt::LeftButton);
    // Opening the editor is enough to clear the message; nothing has to be saved.
    EXPECT_FALSE(v.model().statusError());
    EXPECT_TRUE(v.shell()->banner()->isHidden());
    ASSERT_TRUE(v.entryEditor());
    v.entryEditor()->reject();
}

TEST_F(BodyMetricsViewScripted, ValuesNearTheDoublesEndsAreGroupedAndDrawn)
{
    // 1e300 written out has 301 digits, a single 1 and then a hundred groups of three, so
    // formatting by way of an integer type would fail.
    serveLatest(Json::array({metricJson(1, "steps", 1e300, "步"), metricJson(2, "weight_kg", -1e300, "kg")}));
    // The spread from -1e300 to 1e300 is 2e300, still below the largest double of about 1.8e308.
    serveSeries("steps", points({1e300, -1e300, 1e300}));
    BodyMetricsView& v = shown();
    ASSERT_TRUE(v.gridCell(QStringLiteral("steps")));
    EXPECT_TRUE(v.gridCell(QStringLiteral("steps"))->valueText()->text().startsWith(u"1,000,000,000"));
    EXPECT_TRUE(v.gridCell(QStringLiteral("weight_kg"))->valueText()->text().startsWith(u"-1,000,000"));
    EXPECT_EQ(v.gridCell(QStringLiteral("steps"))->sparkline()->drawnValues().size(), 3u);
    // Renders the page into a pixmap, so the paint code really runs with these values. The picture
    // is not examined.
    v.grab();
}

// The body is written as raw text because a Json value built from a double could not carry 1e400:
// the largest double is about 1.8e308.
TEST_F(BodyMetricsViewScripted, ABodyHoldingANumberBeyondTheDoublesIsAFailedLoad)
{
    // 1e400 is no double: the answer does not read, and with nothing held that is the message.
    server.on("GET", "/body/metrics/latest",
              FakeReply::json(R"({"metrics":[{"id":1,"date":"2025-03-05","metric_type":"steps","value":1e400,"unit":"步","source":"health","recorded_at":"2025-03-05T21:00:00Z"}],"as_of":"2025-03-05"})"));
    BodyMetricsView& v = shown();
    // One unreadable number fails the whole answer, so no sample is taken from it.
    EXPECT_TRUE(app->body().metricsLatest().empty());
    ASSERT_TRUE(v.model().errorText());
    EXPECT_EQ(v.model().errorText(), app->body().state().errorMessage);
    EXPECT_TRUE(v.pageEmpty());
}

} // namespace
} // namespace kovalt::test
