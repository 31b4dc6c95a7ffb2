// SPDX-License-Identifier: MIT
// The overview page and the health organ's router over a scripted server: what each fixture day
// shows, the busy and error states, failures with an overview on screen, a rejected token, the
// reload triggers and bad numbers from the backend.
#include "app/body/BodyComponents.h"
#include "app/body/BodyWidgets.h"
#include "app/body/BodyView.h"
#include "app/body/diet/BodyDietView.h"
#include "app/body/metrics/BodyMetricsView.h"
#include "app/body/fitness/BodyFitnessView.h"
#include "app/body/overview/BodyOverviewView.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimeZone>

#include <nlohmann/json.hpp>

namespace kovalt::test {
namespace {

using Json = nlohmann::json;

// Tests the overview page and the router around it with the app's real store, while the server's
// answers are scripted per test. A test shapes a day from quietDay(), hands it to serve() and
// calls shown(), which builds the page and waits for its reload to end; it then reads the widgets.
// Later answers are scripted before the click, key press or change that fetches them. The router
// tests reuse the same fixture but build a BodyView and look at which page it holds. Clock, locale
// and theme are fixed because the expected texts depend on them.
QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

//! A day with the demo owner's targets, a weight series and nothing else.
Json quietDay()
{
    // Each block is present because an answer lacking one is refused as a whole. The metrics,
    // workouts and weight series start empty, and a test adds just what it needs.
    return Json{{"date", "2025-03-05"},
                {"diet_totals",
                 {{"calories_kcal", 0}, {"protein_g", 0}, {"carb_g", 0}, {"fat_g", 0}, {"fiber_g", 0}, {"sodium_mg", 0}}},
                {"targets",
                 {{"calorie_target_kcal", 2000},
                  {"protein_target_g", 140},
                  {"carb_target_g", 230},
                  {"fat_target_g", 70},
                  {"step_target", 9000},
                  {"exercise_target_min", 40}}},
                {"today_metrics", Json::object()},
                {"today_fitness", Json::array()},
                {"weight_series", Json::array()},
                {"energy_balance", {{"in_kcal", 0}, {"out_kcal", 0}, {"net_kcal", 0}}}};
}

// The optional figures, such as calories and intensity, are left out, so a row has to do with type
// and duration.
Json workout(int id, const char* type)
{
    return Json{{"id", id},          {"date", "2025-03-05"}, {"workout_type", type}, {"duration_min", 30},
                {"source", "manual"}, {"created_at", "2025-03-05T08:00:00Z"}};
}

class BodyOverviewScripted : public FakeBackendTest {
protected:
    BodyOverviewScripted()
    {
        // Sets the thousands separator that expected texts such as "1,000 kcal" rely on. The
        // default locale belongs to the whole process, so the destructor puts the C locale back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        clock.set(QDateTime(QDate(2025, 3, 5), QTime(12, 0), melbourne()));
        connectTo(server.baseUrl());
        server.on("GET", "/body/metrics/latest", FakeReply::json(R"({"metrics":[],"as_of":"2025-03-05"})"));
        // The same targets as in quietDay(), so the two routes agree unless a test changes the
        // day.
        server.on("GET", "/body/targets", FakeReply::json(quietDay()["targets"].dump().c_str()));
    }
    ~BodyOverviewScripted() override
    {
        // The page goes before the shared theme and locale change, so it does not have to react to
        // either. The app and its store belong to the base fixture and outlive it.
        view.reset();
        Theme::shared().setOverride(Appearance::Light);
        QLocale::setDefault(QLocale::c());
    }

    // A later call replaces the earlier answer, which is how a test moves on to the next day or
    // from failure to recovery.
    void serve(const Json& overview) { server.on("GET", "/body/overview", FakeReply::json(overview.dump().c_str())); }
    // Counts requests as the server received them, whatever their answer. Tests compare it with an
    // earlier reading to tell a new reload from one that has already ended.
    std::size_t overviewRequests() const
    {
        std::size_t n = 0;
        for (const ReceivedRequest& r : server.requests())
            n += r.path == "/body/overview" ? 1 : 0;
        return n;
    }
    //! The page, shown (which reloads), once that reload has ended.
    BodyOverviewView& shown()
    {
        // The new page is built before the assignment destroys the previous one, so a reference
        // from an earlier call is dangling after this line.
        view = std::make_unique<BodyOverviewView>(app->body(), BodyScreenContext{&clock, melbourne()});
        view->resize(1100, 900);
        view->show();
        // The model's loading flag is not enough: it stays false during a reload with an overview
        // held, and other requests may still be open. A failed load also ends this wait, so error
        // tests can use shown() too.
        EXPECT_TRUE(waitUntil([this] { return !view->model().loading() && client->requestsInFlight() == 0; }));
        return *view;
    }
    void shots(const QString& name)
    {
        for (const bool dark : {false, true})
            screenshot(view.get(), QStringLiteral("body"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, QSize(1100, 900)});
        // The override is shared by the process; resetting it keeps the rest of the test in light
        // colours.
        Theme::shared().setOverride(Appearance::Light);
    }

    std::unique_ptr<BodyOverviewView> view;
};

TEST_F(BodyOverviewScripted, FixtureDaysShowTheirRingsMealsAndLegend)
{
    // One day's inputs and the expected widgets. An empty optional input means that the key is
    // missing from the answer, which is different from sending zero.
    struct Case {
        const char* name;
        double calorieTarget;
        double eaten;
        std::optional<double> active;
        std::optional<double> exercise;
        // Fractions of a full ring. The intake ring may pass 1, while the meals ring below stops
        // there: 2600 of 2000 kcal gives 1.3 here and 1 there.
        double intakeRing, moveRing, exerciseRing;
        std::optional<double> mealsRing; //!< none: the meals card's empty state
        const char* remainder;
        const char* minutes;
    };
    // In the first row 1000 of 2000 kcal, 250 of a move target of 500 and 20 of 40 minutes each
    // give 0.5. With a target of 1000 the move target is 300, so 150 gives 0.5 again. A calorie
    // target of 0 yields empty intake and meals rings instead of a division by zero.
    const Case cases[] = {
        {"target 2000, 250 active", 2000, 1000, 250, 20, 0.5, 0.5, 0.5, 0.5, "1,000 kcal", "20m"},
        {"target 1000: move target 300", 1000, 500, 150, 20, 0.5, 0.5, 0.5, 0.5, "500 kcal", "20m"},
        {"target 0", 0, 600, 300, 20, 0, 1, 0.5, 0, "0 kcal", "20m"},
        {"eaten above target", 2000, 2600, 250, 20, 1.3, 0.5, 0.5, 1, "0 kcal", "20m"},
        {"no active energy", 2000, 1000, std::nullopt, 20, 0.5, 0, 0.5, 0.5, "1,000 kcal", "20m"},
        {"no exercise minutes", 2000, 1000, 250, std::nullopt, 0.5, 0.5, 0, 0.5, "1,000 kcal", "0m"},
        {"nothing eaten", 2000, 0, 250, 20, 0, 0.5, 0.5, std::nullopt, "", "20m"},
    };
    for (const Case& c : cases) {
        // Starts from a new day each time, so a metric set for one case cannot leak into a case
        // that leaves it out.
        Json day = quietDay();
        day["targets"]["calorie_target_kcal"] = c.calorieTarget;
        day["diet_totals"]["calories_kcal"] = c.eaten;
        day["energy_balance"]["in_kcal"] = c.eaten;
        if (c.active)
            day["today_metrics"]["active_energy_kcal"] = *c.active;
        if (c.exercise)
            day["today_metrics"]["exercise_min"] = *c.exercise;
        serve(day);
        BodyOverviewView& v = shown();
        ASSERT_TRUE(v.energyRingView()) << c.name;
        const auto& rings = v.energyRingView()->rings();
        ASSERT_EQ(rings.size(), 3u);
        EXPECT_DOUBLE_EQ(rings[0].progress, c.intakeRing) << c.name;
        EXPECT_DOUBLE_EQ(rings[1].progress, c.moveRing) << c.name;
        EXPECT_DOUBLE_EQ(rings[2].progress, c.exerciseRing) << c.name;
        ASSERT_EQ(v.energyLegendValues().size(), 3u);
        // The third legend entry is the exercise time; a missing metric reads "0m" there, not a
        // dash.
        EXPECT_EQ(v.energyLegendValues()[2]->text(), QString::fromUtf8(c.minutes)) << c.name;
        // With nothing eaten the card has no ring or values to read, so the case ends after
        // checking its empty state.
        if (!c.mealsRing) {
            EXPECT_FALSE(v.mealsRing()) << c.name;
            ASSERT_TRUE(v.mealsEmpty()) << c.name;
            EXPECT_EQ(v.mealsEmpty()->titleLabel()->text(), QStringLiteral("今天还没记录吃的"));
            EXPECT_EQ(v.mealsEmpty()->messageLabel()->text(), QStringLiteral("去「饮食」记一餐，或对 Kovalt 说一句"));
            continue;
        }
        ASSERT_TRUE(v.mealsRing()) << c.name;
        EXPECT_DOUBLE_EQ(v.mealsRing()->rings().at(0).progress, *c.mealsRing) << c.name;
        ASSERT_EQ(v.mealsValues().size(), 3u);
        // The third value is what is left of the target, held at zero: 2000 - 1000 gives "1,000
        // kcal", and 2600 eaten of 2000 gives "0 kcal".
        EXPECT_EQ(v.mealsValues()[2]->text(), QString::fromUtf8(c.remainder)) << c.name;
    }
}

TEST_F(BodyOverviewScripted, TilesTrendGoalAndWorkoutsFollowTheDay)
{
    Json day = quietDay();
    // Only two of the five tiles have data, so the other three must show a dash. 450 minutes is 7
    // * 60 + 30, hence "7h30m".
    day["today_metrics"] = {{"weight_kg", 72.5}, {"sleep_min", 450}};
    day["targets"]["weight_goal_kg"] = 67.5;
    day["weight_series"] = Json::array({{{"date", "2025-03-04"}, {"value", 72.8}}, {{"date", "2025-03-05"}, {"value", 72.5}}});
    day["today_fitness"] = Json::array({workout(7, "跑步"), workout(8, "力量训练"), workout(9, "瑜伽")});
    serve(day);
    BodyOverviewView& v = shown();

    ASSERT_EQ(v.tiles().size(), 5u);
    QStringList values, units;
    for (MetricTile* tile : v.tiles()) {
        values << tile->valueText()->text();
        // A tile without a unit label counts as an empty unit, which keeps both lists aligned by
        // tile. The sleep tile has its units inside the value.
        units << (tile->unitLabel() ? tile->unitLabel()->text() : QString());
    }
    EXPECT_EQ(values, (QStringList{"—", "—", "72.5", "—", "7h30m"}));
    EXPECT_EQ(units, (QStringList{"", "", "kg", "", ""}));
    ASSERT_TRUE(v.weightGoal());
    EXPECT_EQ(v.weightGoal()->text(), QStringLiteral("目标 67.5 kg"));
    EXPECT_TRUE(v.weightTrend()->chart());
    EXPECT_EQ(v.workoutRows().size(), 3u);
    EXPECT_EQ(v.workoutDividerCount(), 2);
    for (WorkoutRow* row : v.workoutRows())
        EXPECT_FALSE(row->hasChevron()) << "rows open nothing";

    // The next day has no goal, one weight and no workouts.
    day["targets"].erase("weight_goal_kg");
    // One weight is too few for a line: the chart needed the two points above, and here the card
    // shows its empty state.
    day["weight_series"] = Json::array({{{"date", "2025-03-05"}, {"value", 72.5}}});
    day["today_fitness"] = Json::array();
    serve(day);
    QTest::mouseClick(v.refreshButton(), Qt::LeftButton);
    // The click returns before the new day arrives. The first day had workouts and so no empty
    // state, which makes its appearance proof that the page was rebuilt.
    WAIT_TRUE(v.workoutsEmpty() != nullptr, 5000);
    EXPECT_FALSE(v.weightGoal());
    EXPECT_FALSE(v.weightTrend()->chart());
    ASSERT_TRUE(v.weightTrend()->emptyState());
    EXPECT_EQ(v.workoutsEmpty()->titleLabel()->text(), QStringLiteral("今天还没训练"));
    EXPECT_EQ(v.workoutsEmpty()->messageLabel()->text(), QStringLiteral("去「健身」记一次训练"));
    EXPECT_TRUE(v.workoutRows().empty());
    shots(QStringLiteral("BodyOverviewView-empty"));
}

TEST_F(BodyOverviewScripted, WhileLoadingOnlyTheHeaderAndTheBusyRowShow)
{
    FakeReply slow = FakeReply::json(quietDay().dump().c_str());
    // The delay holds the answer back long enough to inspect the busy state. shown() is not used
    // here, as it would wait until that state is over.
    slow.delay = std::chrono::milliseconds(600);
    server.on("GET", "/body/overview", slow);
    view = std::make_unique<BodyOverviewView>(app->body(), BodyScreenContext{&clock, melbourne()});
    view->resize(1100, 900);
    view->show();
    // Checked without any waiting: showing the page must itself have started the reload.
    EXPECT_TRUE(view->model().isBusy());
    EXPECT_FALSE(view->shell()->banner()->isHidden());
    EXPECT_FALSE(view->blocks());
    EXPECT_EQ(view->header()->subtitleLabel()->text(), QStringLiteral("今天 · 3月5日 星期三"));
    shots(QStringLiteral("BodyOverviewView-loading"));
    WAIT_TRUE(view->energyRingView() != nullptr, 5000);
    EXPECT_FALSE(view->model().isBusy());
    EXPECT_TRUE(view->shell()->banner()->isHidden());
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);

    // With an overview held, a reload never shows the busy state.
    server.on("GET", "/body/overview", slow);
    view->activateWindow();
    // Qt matches window shortcuts only in the active window, so the key waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_F5);
    // Makes sure the reload is under way; otherwise the next two checks could pass before it had
    // begun.
    WAIT_TRUE(client->requestsInFlight() > 0, 5000);
    EXPECT_FALSE(view->model().loading());
    EXPECT_TRUE(view->shell()->banner()->isHidden());
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);
}

TEST_F(BodyOverviewScripted, AFailureWithoutAnOverviewShowsTheErrorAndRetryRecovers)
{
    server.on("GET", "/body/overview", FakeReply::json(R"({"detail":"数据库暂时不可用"})", 500));
    BodyOverviewView& v = shown();
    ASSERT_TRUE(v.model().errorText());
    EXPECT_FALSE(v.shell()->banner()->isHidden());
    ASSERT_TRUE(v.pageEmpty());
    EXPECT_EQ(v.pageEmpty()->titleLabel()->text(), QStringLiteral("还没有今日数据"));
    EXPECT_EQ(v.pageEmpty()->messageLabel()->text(), QStringLiteral("连接 Apple 健康或记录一餐 / 一次训练后，这里就会亮起来"));
    QStringList texts;
    for (QLabel* label : v.shell()->banner()->findChildren<QLabel*>())
        texts << label->text();
    // The message may sit in any label of the banner. The separator prevents a match made up of
    // the ends of two neighbouring labels.
    EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("数据库暂时不可用"))) << texts.join(u'|').toStdString();
    QAbstractButton* retry = nullptr;
    for (QAbstractButton* b : v.shell()->banner()->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("重试"))
            retry = b;
    ASSERT_TRUE(retry);
    shots(QStringLiteral("BodyOverviewView-error"));

    // The good answer must be in place before the click, or the retry would fetch the failure
    // again.
    serve(quietDay());
    QTest::mouseClick(retry, Qt::LeftButton);
    WAIT_TRUE(v.energyRingView() != nullptr, 5000);
    EXPECT_FALSE(v.model().errorText());
    EXPECT_FALSE(v.pageEmpty());
    EXPECT_TRUE(v.shell()->banner()->isHidden());
}

TEST_F(BodyOverviewScripted, AFailureWithAnOverviewShownReportsNothingAndKeepsIt)
{
    Json day = quietDay();
    // A negative fraction checks sign and rounding together: -320.4 is shown as "-320".
    day["energy_balance"]["net_kcal"] = -320.4;
    serve(day);
    BodyOverviewView& v = shown();
    ASSERT_TRUE(v.energyRingView());
    EXPECT_EQ(v.energyRingView()->centerValueText()->text(), QStringLiteral("-320"));

    server.on("GET", "/body/overview", FakeReply::json(R"({"detail":"boom"})", 500));
    const std::size_t before = overviewRequests();
    QTest::mouseClick(v.refreshButton(), Qt::LeftButton);
    // The count must have risen as well: right after the click nothing may be in flight yet, and
    // the other two conditions would hold at once.
    WAIT_TRUE(overviewRequests() > before && client->requestsInFlight() == 0 && !v.model().loading(), 5000);
    // The failure is recorded in the store, but the model passes it on only when there is no
    // overview to show.
    EXPECT_TRUE(app->body().state().errorMessage) << "the store keeps the message";
    EXPECT_FALSE(v.model().errorText());
    EXPECT_TRUE(v.shell()->banner()->isHidden());
    ASSERT_TRUE(v.energyRingView());
    EXPECT_EQ(v.energyRingView()->centerValueText()->text(), QStringLiteral("-320"));
}

TEST_F(BodyOverviewScripted, ARejectedTokenSignsOutThroughTheStore)
{
    server.on("GET", "/body/overview", FakeReply::json(R"({"detail":"expired"})", 401));
    shown();
    // Signing out is the app's reaction to the 401 that the store met, and it may come after the
    // page's own load has ended.
    WAIT_TRUE(app->authFailedAt().has_value(), 5000);
    EXPECT_FALSE(app->hasToken());
}

TEST_F(BodyOverviewScripted, AHugeBalanceShowsADash)
{
    // A balance far outside the integers: no undefined conversion, a dash in the middle.
    Json day = quietDay();
    day["energy_balance"]["net_kcal"] = 1e300;
    serve(day);
    BodyOverviewView& v = shown();
    ASSERT_TRUE(v.energyRingView());
    EXPECT_EQ(v.energyRingView()->centerValueText()->text(), QStringLiteral("—"));
    day["energy_balance"]["net_kcal"] = -1e300;
    serve(day);
    v.model().reload();
    // The dash is already on screen from the first value, so it proves nothing alone. The negative
    // balance in the store shows that the second answer has arrived.
    WAIT_TRUE(v.energyRingView() && v.energyRingView()->centerValueText()->text() == QStringLiteral("—") &&
                  app->body().overview()->energy_balance.net_kcal < 0,
              5000);
}

TEST_F(BodyOverviewScripted, AnAnswerMissingABlockIsAFailedRefresh)
{
    Json broken = quietDay();
    // The answer still has status 200; it is the missing block that makes it a failure. The store
    // keeps no partial overview, and the page shows the same state as after a server error.
    broken.erase("energy_balance");
    serve(broken);
    BodyOverviewView& v = shown();
    EXPECT_FALSE(app->body().overview());
    EXPECT_TRUE(v.model().errorText());
    EXPECT_TRUE(v.pageEmpty());
}

TEST_F(BodyOverviewScripted, ChangesOfTheCounterRefreshAndTheToolbarRefreshes)
{
    serve(quietDay());
    server.on("POST", "/body/fitness", FakeReply::json(workout(31, "跑步").dump().c_str()));
    BodyOverviewView& v = shown();
    const std::size_t first = overviewRequests();
    EXPECT_EQ(first, 1u) << "one reload when shown";

    // A workout of another day raises the counter without a refresh of the store's own: the
    // overview request after it is the page's.
    CreateFitnessRequest request;
    request.date = QStringLiteral("2025-03-01");
    request.workout_type = QStringLiteral("跑步");
    request.duration_min = 30;
    // Read before the call, because the counter is expected to have risen by the time addFitness
    // returns, without waiting for the server.
    const std::int64_t version = app->body().directBodyChangeVersion();
    app->body().addFitness(request);
    EXPECT_GT(app->body().directBodyChangeVersion(), version);
    WAIT_TRUE(overviewRequests() >= first + 1, 5000);
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);

    // Taken once nothing is in flight, so a late reload from the workout cannot blur the exact
    // counts below: one request for the click and one more for F5.
    const std::size_t before = overviewRequests();
    QTest::mouseClick(v.refreshButton(), Qt::LeftButton);
    WAIT_TRUE(overviewRequests() == before + 1, 5000);
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    QTest::keyClick(&v, Qt::Key_F5);
    WAIT_TRUE(overviewRequests() == before + 2, 5000);
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);
    EXPECT_FALSE(v.model().loading());
}

// ---- the router ---------------------------------------------------------------------------------

class BodyViewRouter : public BodyOverviewScripted {
protected:
    // The caller owns the view, and as a local of the test it is destroyed before the fixture's
    // app, which it refers to.
    std::unique_ptr<BodyView> router(const QString& sub)
    {
        return std::make_unique<BodyView>(*app, sub, BodyScreenContext{&clock, melbourne()});
    }
};

// Names the page's class so that a failed comparison prints readable text. A null page gives
// "unknown" too, since qobject_cast of null is null.
QString pageKind(QWidget* page)
{
    if (qobject_cast<BodyOverviewView*>(page))
        return QStringLiteral("BodyOverviewView");
    if (qobject_cast<BodyMetricsView*>(page))
        return QStringLiteral("BodyMetricsView");
    if (qobject_cast<BodyFitnessView*>(page))
        return QStringLiteral("BodyFitnessView");
    if (qobject_cast<BodyDietView*>(page))
        return QStringLiteral("BodyDietView");
    return QStringLiteral("unknown");
}

TEST_F(BodyViewRouter, EachKeyShowsItsPageAloneAndEverythingElseTheOverview)
{
    serve(quietDay());
    struct Case {
        const char* name;
        QString sub;
        BodyPage page;
        const char* kind;
    };
    // Keys match exactly, including case: "Metrics" falls back to the overview just as an empty or
    // unknown key does.
    const Case cases[] = {
        {"overview", QStringLiteral("overview"), BodyPage::overview, "BodyOverviewView"},
        {"empty", QString(), BodyPage::overview, "BodyOverviewView"},
        {"other case", QStringLiteral("Metrics"), BodyPage::overview, "BodyOverviewView"},
        {"unknown", QStringLiteral("x"), BodyPage::overview, "BodyOverviewView"},
        {"metrics", QStringLiteral("metrics"), BodyPage::metrics, "BodyMetricsView"},
        {"diet", QStringLiteral("diet"), BodyPage::diet, "BodyDietView"},
        {"fitness", QStringLiteral("fitness"), BodyPage::fitness, "BodyFitnessView"},
    };
    for (const Case& c : cases) {
        auto view = router(c.sub);
        EXPECT_EQ(view->shownPage(), c.page) << c.name;
        EXPECT_EQ(view->count(), 1) << c.name << ": the page alone, nothing around it";
        EXPECT_EQ(pageKind(view->page()), QString::fromLatin1(c.kind)) << c.name;
    }
}

TEST_F(BodyViewRouter, AnotherPageIsBuiltAfreshAndTheShownOneKept)
{
    serve(quietDay());
    auto view = router(QStringLiteral("metrics"));
    // A QPointer becomes null when its object is deleted, which lets the test see the old page
    // disappear without touching freed memory.
    QPointer<QWidget> metrics = view->page();
    view->setSub(QStringLiteral("diet"));
    EXPECT_EQ(view->shownPage(), BodyPage::diet);
    view->setSub(QStringLiteral("metrics"));
    EXPECT_EQ(view->shownPage(), BodyPage::metrics);
    EXPECT_NE(view->page(), metrics.data()) << "the metrics page starts again";
    EXPECT_EQ(view->count(), 1);
    // Objects released with deleteLater wait for the event loop. Sending the DeferredDelete events
    // by hand carries out the deletion here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(metrics) << "the page left is discarded";

    view->setSub(QStringLiteral("overview"));
    QPointer<QWidget> overview = view->page();
    // The unknown key leads to the overview already shown, so the page stays as it is, while sub()
    // reports the key as given.
    view->setSub(QStringLiteral("x"));
    EXPECT_EQ(view->page(), overview.data()) << "another key of the same page keeps it";
    EXPECT_EQ(view->sub(), QStringLiteral("x"));
    // The view is a local and goes at the end of the test, so its pages' requests are left to
    // finish first.
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);
}

} // namespace
} // namespace kovalt::test
