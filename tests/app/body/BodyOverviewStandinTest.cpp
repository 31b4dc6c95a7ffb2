// SPDX-License-Identifier: MIT
// The overview page over the demo owner's day in the stand-in started in this process, on
// Wednesday 5 March 2025: every block filled, and a meal logged elsewhere reloading it.
#include "app/body/BodyComponents.h"
#include "app/body/BodyWidgets.h"
#include "app/body/overview/BodyOverviewView.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "core/body/BodyStore.h"
#include "tests/app/Screenshots.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QTimeZone>

namespace kovalt::standin::test {
namespace {

// Drives the overview page through a BodyStore and client against the server running in this
// process, with the clock fixed at noon on one Melbourne day. SetUp posts a workout and builds the
// store; a test then calls shown(), which creates the page and waits for its first load to end.
// Expected texts are mostly worked out from what the store holds, so they follow the demo data.
// TearDown goes in dependency order: page, outstanding requests, store, then the base fixture.
QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

class BodyOverviewStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
        clock.set(QDateTime(QDate(2025, 3, 5), QTime(12, 0), melbourne()));
        // The demo trains every third day; this Wednesday gets a swim of its own.
        const Reply added = post("/body/fitness",
                                 Json{{"date", "2025-03-05"}, {"workout_type", "游泳"}, {"duration_min", 40},
                                      {"calories_kcal", 320}, {"intensity", "medium"}, {"source", "manual"}},
                                 owner);
        // A fatal failure here leaves store null. GoogleTest then skips the test body but still
        // runs TearDown, where resetting a null pointer does nothing.
        ASSERT_EQ(added.status, 200) << added.text;
        store = std::make_unique<BodyStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
    }
    void TearDown() override
    {
        // The page was built on a reference to the store, so it goes first. The store is released
        // only after the client has no request left.
        view.reset();
        Theme::shared().setOverride(Appearance::Light);
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return client->requestsInFlight() == 0; }));
        store.reset();
        StandinClientFixture::TearDown();
    }
    // The checks inside are EXPECT because GoogleTest's ASSERT macros need a function returning
    // void.
    BodyOverviewView& shown()
    {
        view = std::make_unique<BodyOverviewView>(*store, BodyScreenContext{&clock, melbourne()});
        view->resize(1100, 900);
        view->show();
        // Both halves matter: loading may end in a failure with no overview, and the tests
        // dereference store->overview() straight away.
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return store->overview() && !view->model().loading(); }));
        return *view;
    }

    // Declared first and so destroyed last, because the store and the page are both given its
    // address.
    kovalt::test::TestClock clock;
    std::unique_ptr<BodyStore> store;
    std::unique_ptr<BodyOverviewView> view;
};

TEST_F(BodyOverviewStandin, TheDemoDayFillsEveryBlock)
{
    BodyOverviewView& v = shown();
    EXPECT_EQ(store->overview()->date, QStringLiteral("2025-03-05")) << "the store asks for the same local day";
    EXPECT_EQ(v.header()->subtitleLabel()->text(), QStringLiteral("今天 · 3月5日 星期三"));
    EXPECT_TRUE(v.shell()->banner()->isHidden());

    ASSERT_TRUE(v.energyRingView());
    EXPECT_EQ(v.energyRingView()->rings().size(), 3u);
    EXPECT_EQ(v.energyRingView()->centerLabelText()->text(), QStringLiteral("净 kcal"));
    EXPECT_EQ(v.energyRingView()->centerValueText()->text(), netLabel(store->overview()->energy_balance.net_kcal));
    for (const auto& ring : v.energyRingView()->rings())
        EXPECT_GT(ring.progress, 0);
    ASSERT_EQ(v.tiles().size(), 5u);
    for (MetricTile* tile : v.tiles())
        EXPECT_NE(tile->valueText()->text(), QStringLiteral("—")) << tile->property("metricKey").toString().toStdString();
    ASSERT_TRUE(v.weightTrend());
    EXPECT_TRUE(v.weightTrend()->chart()) << "a week of weights before the day";
    ASSERT_TRUE(v.weightGoal());
    EXPECT_EQ(v.weightGoal()->text(), *weightGoalLabel(store->overview()->targets));
    EXPECT_EQ(v.findChild<MacroBarsCard*>()->bars().size(), 3u);
    ASSERT_TRUE(v.mealsRing());
    EXPECT_EQ(v.mealsValues().size(), 3u);
    ASSERT_FALSE(v.workoutRows().empty());
    // Dividers stand only between rows, so n rows have n - 1. The ASSERT above rules out the empty
    // list, for which this would expect -1.
    EXPECT_EQ(v.workoutDividerCount(), int(v.workoutRows().size()) - 1);

    for (const bool dark : {false, true})
        kovalt::test::screenshot(view.get(), QStringLiteral("body"),
                                 QStringLiteral("BodyOverviewView-demo-") + (dark ? "dark" : "light"),
                                 {dark, 1.0, QSize(1100, 900)});
}

TEST_F(BodyOverviewStandin, AMealLoggedElsewhereRaisesTheCounterAndTheOverviewReloads)
{
    BodyOverviewView& v = shown();
    const double before = store->overview()->diet_totals.calories_kcal;
    // Read before the meal is added; a later reading could already include the rise that the wait
    // looks for.
    const std::int64_t version = store->directBodyChangeVersion();

    CreateDietRequest meal;
    meal.date = QStringLiteral("2025-03-05");
    meal.meal = QStringLiteral("snack");
    meal.food_name = QStringLiteral("香蕉");
    meal.calories_kcal = 105;
    store->addDiet(meal);
    WAIT_TRUE(store->directBodyChangeVersion() > version, 10000);
    WAIT_TRUE(store->overview()->diet_totals.calories_kcal == before + 105, 10000);
    // The store can hold the new total before the page has drawn it, so the labels are read only
    // once requests and loading have ended.
    WAIT_TRUE(client->requestsInFlight() == 0 && !v.model().loading(), 10000);
    ASSERT_TRUE(v.mealsValues().size() == 3u);
    EXPECT_EQ(v.mealsValues()[1]->text(), kcalText(before + 105));
}

} // namespace
} // namespace kovalt::standin::test
