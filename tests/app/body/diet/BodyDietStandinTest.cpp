// SPDX-License-Identifier: MIT
// The diet page over the stand-in started in this process, as the demo owner on Wednesday 12 March
// 2025: the demo day's records, the server's typed foods and its recipe laid over the seed, and an
// entry deleted through the page.
#include "app/body/BodySectionShell.h"
#include "app/body/diet/BodyDietView.h"
#include "app/body/diet/DietRecordsWorkspace.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/theme/Theme.h"
#include "core/body/BodyStore.h"
#include "core/records/DietV1Seed.h"
#include "tests/app/Screenshots.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QAction>
#include <QTimeZone>

#include <algorithm>

namespace kovalt::standin::test::dietpage {
namespace {

// An IANA zone id, so the result depends on the time zone data known to Qt on the machine.
QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

// Builds the real store and page over a client that talks to the server in this process. Each test
// starts on a settled page, with the first loads answered, and the teardown takes the parts apart
// in the opposite order.
class BodyDietStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the store below is built on its client.
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
        store = std::make_unique<BodyStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
        // The clock is set before the page is built, so the page opens on the pinned day and not
        // on the day the clock held before.
        clock.set(pinnedNow());
        view = std::make_unique<BodyDietView>(*store, BodyScreenContext{&clock, melbourne()});
        view->resize(1100, 900);
        view->show();
        // Waiting here means that the tests can read rows and dashboard at once.
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return idle(); }));
    }
    // The page goes first because it was built on a reference to the store. The store goes only
    // after the last request has ended, so none is still out when it is destroyed.
    void TearDown() override
    {
        view.reset();
        // The theme is shared by the whole process and the screenshots switch it to dark, so it is
        // put back to light.
        Theme::shared().setOverride(Appearance::Light);
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return client->requestsInFlight() == 0; }));
        store.reset();
        StandinClientFixture::TearDown();
    }
    // Both halves are needed: a quiet reload has requests out while the model does not report
    // loading. The page must exist when this is called.
    bool idle() const { return !view->model().loading() && client->requestsInFlight() == 0; }
    // Counts the row widgets of all meals, not the entries of the day.
    std::size_t rowCount() const
    {
        std::size_t n = 0;
        for (DietMealSectionView* section : view->records()->sections())
            n += section->rows().size();
        return n;
    }

    // The clock is declared first and so destroyed last; the store and the page both hold its
    // address.
    kovalt::test::TestClock clock;
    std::unique_ptr<BodyStore> store;
    std::unique_ptr<BodyDietView> view;
};

TEST_F(BodyDietStandin, TheDemoDayShowsItsMealsAndTheServersFoodsOverTheSeed)
{
    BodyDietView& v = *view;
    EXPECT_EQ(v.model().viewingDateString(), QStringLiteral("2025-03-12"));
    EXPECT_EQ(v.shell()->banner()->form(), TimeStatusForm::None);
    ASSERT_TRUE(v.records()->calorieCard());
    EXPECT_GT(rowCount(), 0u) << "the demo owner has eaten today";
    for (const bool dark : {false, true})
        kovalt::test::screenshot(view.get(), QStringLiteral("body"),
                                 QStringLiteral("BodyDietView-demo-") + (dark ? "dark" : "light"),
                                 {dark, 1.0, QSize(1100, 900)});

    // Without this the checks below could run on a dashboard made of the seed alone.
    ASSERT_EQ(v.model().loadedDashboardDate(), QStringLiteral("2025-03-12"));
    // A local copy, so the iterators that `foodNamed` returns stay valid to the end of the test.
    const DietDashboardV2 merged = v.model().dashboard();
    const auto foodNamed = [&](const char* id) {
        return std::find_if(merged.food_items.begin(), merged.food_items.end(),
                            [id](const DietFoodItem& f) { return f.id == QLatin1String(id); });
    };
    ASSERT_NE(foodNamed("food-bubble-tea"), merged.food_items.end());
    EXPECT_EQ(foodNamed("food-bubble-tea")->type, QStringLiteral("drink"));
    EXPECT_EQ(foodNamed("food-greek-yogurt")->type, QStringLiteral("packaged_food"));
    // Compares by id only: a seed food the server also sends may have other contents, but its id
    // must not vanish from the merge.
    for (const DietFoodItem& seeded : DietV1Seed::dashboard(QStringLiteral("2025-03-12")).food_items)
        EXPECT_TRUE(std::any_of(merged.food_items.begin(), merged.food_items.end(),
                                [&](const DietFoodItem& f) { return f.id == seeded.id; }))
            << "the seed's food " << seeded.id.toStdString() << " stays beside the server's";
    // Both conditions are tested on the same template, so the tag on some other template does not
    // count.
    EXPECT_TRUE(std::any_of(merged.meal_templates.begin(), merged.meal_templates.end(), [](const DietMealTemplate& t) {
        return t.id == QStringLiteral("tpl-tomato-egg-noodles") &&
               std::find(t.tags.begin(), t.tags.end(), QStringLiteral("食谱")) != t.tags.end();
    }));
}

TEST_F(BodyDietStandin, AnEntryDeletedThroughThePageIsGoneOnTheServer)
{
    const std::size_t before = rowCount();
    ASSERT_GT(before, 0u);
    DietMealSectionView* section = nullptr;
    // The loop does not stop at the first hit, so the last meal with a row is the one used.
    for (DietMealSectionView* s : view->records()->sections())
        if (!s->rows().empty())
            section = s;
    ASSERT_TRUE(section);
    // Read before the delete, because the row and its entry are gone from the section afterwards.
    const std::int64_t id = section->entryAt(0).id;
    // The delete is the row's first action. Triggering it runs the page's own path without opening
    // a menu.
    section->rows().front()->actions().front()->trigger();
    // The row must be gone before the server has answered. The same count is taken again after the
    // requests have ended, which would catch a reload that brings the entry back.
    EXPECT_EQ(rowCount(), before - 1);
    ASSERT_TRUE(kovalt::test::waitUntil([this] { return idle(); }));
    EXPECT_EQ(rowCount(), before - 1);
    EXPECT_FALSE(view->model().errorText());
    // Asks the server through the client and not through the store, so the answer does not rest on
    // what the page has cached.
    const DietDay day = run(client->bodyDiet(QStringLiteral("2025-03-12")));
    EXPECT_TRUE(std::none_of(day.entries.begin(), day.entries.end(), [id](const DietEntry& e) { return e.id == id; }));
}

} // namespace
} // namespace kovalt::standin::test::dietpage
