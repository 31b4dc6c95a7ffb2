// SPDX-License-Identifier: MIT
// The diet page over a scripted server on Wednesday 4 March 2026 in Melbourne: the day stepping and
// its reloads, the status row, the dashboard loads and their merge over the seed, the records
// workspace, deleting and editing from a row, a refused write's message, and the switcher.
#include "app/body/ActivityRingView.h"
#include "app/body/BodySectionShell.h"
#include "app/body/BodyWidgets.h"
#include "app/body/MacroBarsCard.h"
#include "app/body/diet/BodyDietView.h"
#include "app/body/diet/DietEntryEditor.h"
#include "app/body/diet/DietRecordsWorkspace.h"
#include "app/body/diet/DietWorkspaceSwitcher.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/theme/Theme.h"
#include "core/records/DietV1Seed.h"
#include "tests/app/Screenshots.h"
#include "tests/app/body/BannerShows.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Contrast.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

namespace kovalt::test::dietpage {
namespace {

using Json = nlohmann::json;

// The day on which the fixture's clock starts and the one before it. They serve as route keys,
// seed dates and expected values, and they do not move when a test sets the clock past midnight.
const QString kToday = QStringLiteral("2026-03-04");
const QString kYesterday = QStringLiteral("2026-03-03");

QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

// The macros are the same for every entry; only id, meal, calories, food and date vary. An entry
// meant for another day needs that date passed along, or it keeps today's.
Json entry(std::int64_t id, const char* meal, double kcal, const char* food = "米饭", const char* date = "2026-03-04")
{
    // The creation time is noon in Melbourne, which is eleven hours ahead of UTC in early March.
    return Json{{"id", id},         {"date", date},         {"meal", meal},   {"food_name", food},
                {"calories_kcal", kcal}, {"protein_g", 10}, {"carb_g", 20},   {"fat_g", 5},
                {"source", "manual"}, {"created_at", "2026-03-04T01:00:00Z"}};
}

//! A day whose totals add up its entries, as the backend sends it.
Json day(const QString& date, Json entries)
{
    // Only the calories are added up; the macro totals below are fixed numbers, even for an empty
    // day. The sum must be taken before `entries` is moved into the result. Entries of 1350 and
    // 1000 give 2350.
    double kcal = 0;
    for (const Json& e : entries)
        kcal += e["calories_kcal"].get<double>();
    return Json{{"date", date.toStdString()},
                {"entries", std::move(entries)},
                {"totals", {{"calories_kcal", kcal}, {"protein_g", 40}, {"carb_g", 80}, {"fat_g", 20}, {"fiber_g", 5}, {"sodium_mg", 900}}}};
}

QByteArray body(const Json& j)
{
    return QByteArray::fromStdString(j.dump());
}

// Gives an empty text for a request without a date, which then matches no day in a route.
QString dateOf(const ReceivedRequest& r)
{
    return QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(QStringLiteral("date"));
}

// Runs the page against routes that each test scripts. The defaults give every day without entries
// and refuse the dashboard, so a test that scripts nothing sees empty days and the seed. A route
// set again replaces the earlier one, and many tests use that to change the answer in the middle.
class BodyDietScripted : public FakeBackendTest {
protected:
    BodyDietScripted()
    {
        // The page's figures are compared with comma-grouped texts such as "2,350", so the locale
        // is pinned to one that groups this way.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        // Noon keeps the day away from both midnights; tests about the change of day move the
        // clock themselves.
        clock.set(QDateTime(QDate(2026, 3, 4), QTime(12, 0), melbourne()));
        connectTo(server.baseUrl());
        serveDays({});
        // A 404 leaves the page with the seed's dashboard, so tests that do not care about the
        // merge need no dashboard of their own.
        server.on("GET", "/body/diet/dashboard", FakeReply::json(R"({"detail":"not here"})", 404));
        // What a change of today refreshes besides the day.
        server.on("GET", "/body/overview",
                  FakeReply::json(R"({"date":"2026-03-04",)"
                                  R"("diet_totals":{"calories_kcal":0,"protein_g":0,"carb_g":0,"fat_g":0,"fiber_g":0,"sodium_mg":0},)"
                                  R"("targets":{"calorie_target_kcal":2000,"protein_target_g":130,"carb_target_g":220,)"
                                  R"("fat_target_g":65,"step_target":8000,"exercise_target_min":30},)"
                                  R"("today_metrics":{},"today_fitness":[],"weight_series":[],)"
                                  R"("energy_balance":{"in_kcal":0,"out_kcal":0,"net_kcal":0}})"));
        server.on("GET", "/body/metrics/latest", FakeReply::json(R"({"metrics":[],"as_of":"x"})"));
        // The calorie target of 2000 is the number behind the expected excess and rest figures in
        // the tests, here and in the overview alike.
        server.on("GET", "/body/targets",
                  FakeReply::json(R"({"calorie_target_kcal":2000,"protein_target_g":130,"carb_target_g":220,)"
                                  R"("fat_target_g":65,"step_target":8000,"exercise_target_min":30})"));
    }
    // The page is destroyed in the body of this destructor, while the server, client and store of
    // the base class still exist. Theme and locale are process-wide and go back to what other
    // tests expect.
    ~BodyDietScripted() override
    {
        view.reset();
        Theme::shared().setOverride(Appearance::Light);
        QLocale::setDefault(QLocale::c());
    }

    //! Every asked day: its entries from `days`, else an empty day.
    void serveDays(std::map<QString, Json> days)
    {
        // The map is captured by value, so the route stays valid after the caller's argument is
        // gone. To change a day, call this again with the whole set: days left out turn empty.
        server.on("GET", "/body/diet", [days](const ReceivedRequest& r) {
            const QString date = dateOf(r);
            const auto found = days.find(date);
            return FakeReply::json(body(day(date, found == days.end() ? Json::array() : found->second)));
        });
    }
    // The path must match exactly, so "/body/diet" does not count "/body/diet/dashboard". Counting
    // starts at the last `clearRequests`.
    std::size_t count(const QByteArray& method, const QByteArray& path) const
    {
        std::size_t n = 0;
        for (const ReceivedRequest& r : server.requests())
            n += r.method == method && r.path == path;
        return n;
    }
    bool received(const QByteArray& method, const QByteArray& path) const { return count(method, path) > 0; }
    // The model alone is not enough, since a quiet reload runs without `loading()`, and an answer
    // still on its way could change the page under the next check.
    bool idle() const { return !view->model().loading() && client->requestsInFlight() == 0; }
    //! The page on the library, over a dashboard whose first seed food the server renamed `name`.
    BodyDietView& libraryWithServerFood(const QString& name)
    {
        // The seed serves as a complete, decodable answer in which just one name differs, so that
        // name shows whether the server's food won. The route has to be set before `shown()`,
        // which already loads the dashboard.
        DietDashboardV2 answer = DietV1Seed::dashboard(kToday);
        answer.food_items.front().name = name;
        server.on("GET", "/body/diet/dashboard", FakeReply::json(kovalt::encode(answer)));
        BodyDietView& v = shown();
        v.switcher()->button(DietWorkspace::Library)->click();
        return v;
    }
    // Null when no workbench pane has been built or it holds no card. Tests compare the pointer to
    // see whether the cards were kept or built again.
    TitledCard* firstWorkbenchCard() const
    {
        return view->workbenchPane() ? view->workbenchPane()->findChild<TitledCard*>() : nullptr;
    }
    // A second call replaces the page while the store stays, so the new page can open on a day
    // that is already held. Pass false when a reply is held by a gate: the page cannot become idle
    // then and the wait would time out.
    BodyDietView& shown(bool settle = true)
    {
        view = std::make_unique<BodyDietView>(app->body(), BodyScreenContext{&clock, melbourne()});
        view->resize(1100, 900);
        view->show();
        if (settle) {
            EXPECT_TRUE(waitUntil([this] { return idle(); }));
        }
        return *view;
    }
    QString subtitle() const { return view->header()->subtitleLabel()->text(); }
    TimeStatusForm status() const { return view->shell()->banner()->form(); }
    //! Whether the status row shows `text`.
    bool bannerShows(const QString& text) const { return test::bannerShows(*view->shell(), text); }
    //! The entry ids listed under each meal, in meal order.
    std::vector<std::vector<std::int64_t>> listed() const
    {
        // Each meal has its slot even when it is empty, as in {{5}, {7, 19, 42}, {}, {3, 4}}. Only
        // rows that have been built are listed, so a long meal may show fewer ids than it has
        // entries.
        std::vector<std::vector<std::int64_t>> out;
        for (DietMealSectionView* section : view->records()->sections()) {
            out.emplace_back();
            for (std::size_t i = 0; i < section->rows().size(); ++i)
                out.back().push_back(section->entryAt(i).id);
        }
        return out;
    }
    void shots(const QString& name)
    {
        // Dark comes last, hence the return to light below: later checks compare light colours.
        for (const bool dark : {false, true})
            screenshot(view.get(), QStringLiteral("body"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, QSize(1100, 900)});
        Theme::shared().setOverride(Appearance::Light);
    }

    std::unique_ptr<BodyDietView> view;
};

TEST_F(BodyDietScripted, OpeningWithoutTheDayShowsLoadingUntilItArrivesAndWithItStaysQuiet)
{
    // The gate holds the reply back, which makes the loading state last long enough to look at. It
    // has to be in place before the page opens.
    Gate gate;
    server.on("GET", "/body/diet", gate.hold(FakeReply::json(body(day(kToday, Json::array({entry(1, "lunch", 500)}))))));
    BodyDietView& v = shown(false);
    EXPECT_TRUE(subtitle().startsWith(QStringLiteral("今天 · 3月4日"))) << subtitle().toStdString();
    EXPECT_TRUE(subtitle().endsWith(QStringLiteral(" · 饮食工作台")));
    EXPECT_FALSE(v.nextButton()->isEnabled());
    EXPECT_TRUE(v.switcher()->button(DietWorkspace::Records)->isChecked());
    // The request must have reached the server before the busy row is checked.
    WAIT_TRUE(received("GET", "/body/diet"), 5000);
    EXPECT_EQ(status(), TimeStatusForm::Loading);
    EXPECT_TRUE(bannerShows(QStringLiteral("加载中…")));
    EXPECT_FALSE(v.records()->calorieCard()) << "nothing while the day loads";
    EXPECT_FALSE(v.records()->emptyState());
    gate.open();
    WAIT_TRUE(idle(), 5000);
    EXPECT_EQ(status(), TimeStatusForm::None);
    ASSERT_TRUE(v.records()->calorieCard());

    // With today's diet held, opening again reloads quietly: no busy row while it runs.
    Gate second;
    server.on("GET", "/body/diet", second.hold(FakeReply::json(body(day(kToday, Json::array())))));
    // Cleared so that the wait below is met by the second page's request and not by the first
    // one's.
    server.clearRequests();
    shown(false);
    WAIT_TRUE(received("GET", "/body/diet"), 5000);
    // The request is out, yet the model does not count as loading, because the store already holds
    // the day being shown.
    EXPECT_FALSE(view->model().loading());
    EXPECT_EQ(status(), TimeStatusForm::None);
    EXPECT_TRUE(view->records()->calorieCard());
    second.open();
    WAIT_TRUE(idle(), 5000);
}

// "加载中…" shows above the header while a day loads, in room the page keeps for it: the stepper
// stays under the pointer, so a quick second click lands where the first did.
TEST_F(BodyDietScripted, ALoadingDayLeavesTheStepperWhereItIs)
{
    Gate first;
    server.on("GET", "/body/diet", first.hold(FakeReply::json(body(day(kToday, Json::array({entry(1, "lunch", 500)}))))));
    BodyDietView& v = shown(false);
    // Layouts are settled first, since positions read while a relayout is pending would be old
    // ones. Mapping to the page gives coordinates that can be compared between states.
    const auto stepperAt = [&v] {
        settleLayouts();
        return std::pair(v.previousButton()->mapTo(&v, QPoint()), v.nextButton()->mapTo(&v, QPoint()));
    };
    WAIT_TRUE(received("GET", "/body/diet"), 5000);
    ASSERT_TRUE(bannerShows(QStringLiteral("加载中…")));
    const auto whileOpening = stepperAt();
    TimeStatusBanner* banner = v.shell()->banner();
    // The bottom edge of the row may touch the header's top edge but not pass it.
    EXPECT_LE(banner->mapTo(&v, QPoint(0, banner->height())).y(), v.header()->mapTo(&v, QPoint()).y())
        << "the row is above the header";
    first.open();
    WAIT_TRUE(idle(), 5000);
    ASSERT_EQ(status(), TimeStatusForm::None);
    EXPECT_EQ(stepperAt(), whileOpening) << "the first day came";

    Gate step;
    server.on("GET", "/body/diet", step.hold(FakeReply::json(body(day(kYesterday, Json::array())))));
    server.clearRequests();
    // The click goes through the real button, so the position measured is the one the pointer
    // uses.
    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    WAIT_TRUE(received("GET", "/body/diet"), 5000);
    ASSERT_TRUE(bannerShows(QStringLiteral("加载中…")));
    EXPECT_EQ(stepperAt(), whileOpening) << "a step is loading";
    shots(QStringLiteral("BodyDietView-step-loading"));
    step.open();
    WAIT_TRUE(idle(), 5000);
    EXPECT_EQ(status(), TimeStatusForm::None);
    EXPECT_EQ(stepperAt(), whileOpening) << "the step's day came";
}

TEST_F(BodyDietScripted, DayStepsRenameTheDayReloadBothAndStopAtToday)
{
    BodyDietView& v = shown();
    EXPECT_FALSE(v.nextButton()->isEnabled());
    // Compares how much the two symbols stand out when painted: the disabled one must have less
    // than three quarters of the other's ink. Once both buttons are enabled, the two must be
    // nearly equal.
    EXPECT_LT(symbolInk(*v.nextButton()), 0.75 * symbolInk(*v.previousButton())) << "› at today looks as if it stepped";
    server.clearRequests();
    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    EXPECT_EQ(subtitle(), QStringLiteral("昨天 · 3月3日 · 饮食工作台"));
    EXPECT_TRUE(v.nextButton()->isEnabled());
    EXPECT_NEAR(symbolInk(*v.nextButton()), symbolInk(*v.previousButton()), 0.25);
    WAIT_TRUE(idle(), 5000);
    std::vector<std::pair<QByteArray, QString>> asked;
    for (const ReceivedRequest& r : server.requests())
        asked.emplace_back(r.path, dateOf(r));
    // The two requests may reach the server in either order, so the list is sorted before it is
    // compared.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::pair<QByteArray, QString>>{{"/body/diet", kYesterday},
                                                                  {"/body/diet/dashboard", kYesterday}}))
        << "every step loads the day's diet and its dashboard";

    // From 3 March one step goes back to the 2nd, then two go forward to the 4th. The clicks
    // follow each other without waiting for the loads, and the subtitle must follow at once.
    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    EXPECT_EQ(subtitle(), QStringLiteral("3月2日 星期一 · 饮食工作台"));
    QTest::mouseClick(v.nextButton(), Qt::LeftButton);
    QTest::mouseClick(v.nextButton(), Qt::LeftButton);
    EXPECT_EQ(subtitle(), QStringLiteral("今天 · 3月4日 · 饮食工作台"));
    EXPECT_FALSE(v.nextButton()->isEnabled());
    WAIT_TRUE(idle(), 5000);
    const std::size_t loads = count("GET", "/body/diet");
    // Called on the model directly because the disabled button takes no click: the model has to
    // refuse a day after today by itself, without sending a load.
    v.model().nextDay();
    EXPECT_EQ(v.model().viewingDateString(), kToday) << "no day after today";
    EXPECT_EQ(count("GET", "/body/diet"), loads);

    // Past midnight the viewed day is yesterday: next moves once, then stops.
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(0, 20), melbourne()));
    // Calls the check directly instead of waiting for the page to look at the clock. The viewed
    // day stays the 4th; what changes is its name, now yesterday, and that a next day exists.
    v.model().checkToday();
    EXPECT_EQ(subtitle(), QStringLiteral("昨天 · 3月4日 · 饮食工作台"));
    ASSERT_TRUE(v.nextButton()->isEnabled());
    QTest::mouseClick(v.nextButton(), Qt::LeftButton);
    EXPECT_EQ(v.model().viewingDateString(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(subtitle(), QStringLiteral("今天 · 3月5日 · 饮食工作台"));
    EXPECT_FALSE(v.nextButton()->isEnabled());
    v.model().nextDay();
    EXPECT_EQ(v.model().viewingDateString(), QStringLiteral("2026-03-05"));
    WAIT_TRUE(idle(), 5000);
}

TEST_F(BodyDietScripted, AFailedDietLoadShowsTheStoresMessageAndTheWorkbenchStillHasTheSeed)
{
    server.on("GET", "/body/diet", FakeReply::json(R"({"detail":"down"})", 500));
    BodyDietView& v = shown();
    // A 500 is tried three times before the load counts as failed.
    EXPECT_EQ(count("GET", "/body/diet"), 3u);
    ASSERT_TRUE(v.model().errorText());
    EXPECT_EQ(status(), TimeStatusForm::Error);
    EXPECT_TRUE(bannerShows(*v.model().errorText()));
    // The dashboard does not depend on the diet load: its own 404 gives the seed for the viewed
    // day.
    EXPECT_EQ(v.model().dashboard(), DietV1Seed::dashboard(kToday));
    ASSERT_TRUE(v.records()->emptyState()) << "no day and not loading";
    shots(QStringLiteral("BodyDietView-error"));

    // A retry with the day held is not quiet, yet shows no busy row.
    serveDays({});
    v.model().retry();
    // Brings the page to a held day without an error, which is the starting point the next retry
    // needs.
    WAIT_TRUE(idle() && !v.model().errorText(), 5000);
    Gate gate;
    server.on("GET", "/body/diet", gate.hold(FakeReply::json(body(day(kToday, Json::array())))));
    server.clearRequests();
    v.model().retry();
    WAIT_TRUE(received("GET", "/body/diet"), 5000);
    // A retry counts as loading even though the day is held, unlike the quiet reload when a page
    // opens. The row stays empty because there is already a day to show.
    EXPECT_TRUE(v.model().loading());
    EXPECT_EQ(status(), TimeStatusForm::None);
    gate.open();
    WAIT_TRUE(idle(), 5000);
}

TEST_F(BodyDietScripted, DashboardFailuresGiveTheSeedSilentlyAndSignNobodyOut)
{
    struct Case {
        const char* name;
        std::vector<FakeReply> replies;
        std::size_t attempts;
    };
    // The expected dashboard for every case: whatever way the load fails, the page shows the seed
    // without a message.
    const DietDashboardV2 seed = DietV1Seed::dashboard(kToday);
    QByteArray wrongType = kovalt::encode(seed);
    // Turns each `"calories_kcal":120` into `"calories_kcal":"many","x":120`. The text stays valid
    // JSON and fails only on the type of the field, and the old number moves to a key of its own.
    wrongType.replace(R"("calories_kcal":)", R"("calories_kcal":"many","x":)");
    // `attempts` separates two kinds of failure. Server errors are tried three times, here with a
    // different status each time. A refused token and an answer that cannot be decoded are asked
    // for once.
    const std::vector<Case> cases = {
        {"a refused token, once", {FakeReply::json(R"({"detail":"bad token"})", 401)}, 1},
        {"three server errors", {FakeReply::json("{}", 503), FakeReply::json("{}", 500), FakeReply::json("{}", 502)}, 3},
        {"a missing required list", {FakeReply::json(R"({"habit_profile":{},"food_items":[]})")}, 1},
        {"a text where a number belongs", {FakeReply::json(wrongType)}, 1},
        {"not JSON at all", {FakeReply::json("<html>")}, 1},
    };
    BodyDietView& v = shown();
    // Taken once before the cases, so a case that signs the user out shows up as a change.
    const bool hadToken = app->hasToken();
    for (const Case& c : cases) {
        server.on("GET", "/body/diet/dashboard", c.replies);
        server.clearRequests();
        v.model().retry();
        WAIT_TRUE(idle(), 5000);
        EXPECT_EQ(count("GET", "/body/diet/dashboard"), c.attempts) << c.name;
        EXPECT_EQ(v.model().dashboard(), seed) << c.name;
        EXPECT_FALSE(v.model().loadedDashboard()) << c.name;
        EXPECT_FALSE(v.model().errorText()) << c.name;
        EXPECT_EQ(app->hasToken(), hadToken) << c.name;
        // A 401 for the dashboard must not be recorded as a failed sign-in, because the page has
        // the seed to fall back on.
        EXPECT_FALSE(app->authFailedAt()) << c.name;
    }
}

TEST_F(BodyDietScripted, AServerDashboardIsMergedIntoItsOwnDayOnly)
{
    // Starts from the seed so that every required field is present when it is encoded; the changes
    // below then leave exactly the differences to test.
    DietDashboardV2 server_ = DietV1Seed::dashboard(kToday);
    const QString seedFood = server_.food_items.front().id;
    server_.food_items = {server_.food_items.front()};
    server_.food_items.front().name = QStringLiteral("服务器的酸奶");
    // The twin is sent twice under an id the seed does not have, which makes a duplicate inside
    // the server's own list.
    DietFoodItem twin = server_.food_items.front();
    twin.id = QStringLiteral("server-twin");
    server_.food_items.push_back(twin);
    server_.food_items.push_back(twin);
    // Emptied so that the merge has to take these three from the seed.
    server_.pending_cards.clear();
    server_.source_priority.clear();
    server_.signal_summary.reset();
    server.on("GET", "/body/diet/dashboard", FakeReply::json(kovalt::encode(server_)));
    BodyDietView& v = shown();
    // Proves that the answer was decoded and stored for this day; otherwise the checks below would
    // be looking at the plain seed.
    ASSERT_EQ(v.model().loadedDashboardDate(), kToday);
    const DietDashboardV2 seed = DietV1Seed::dashboard(kToday);
    const DietDashboardV2 merged = v.model().dashboard();
    ASSERT_GE(merged.food_items.size(), 3u);
    EXPECT_EQ(merged.food_items[0].id, seedFood);
    EXPECT_EQ(merged.food_items[0].name, QStringLiteral("服务器的酸奶"));
    EXPECT_EQ(merged.food_items[1].id, QStringLiteral("server-twin"));
    EXPECT_EQ(merged.food_items[2].id, QStringLiteral("server-twin")) << "two server foods with one id both stay";
    // Three foods come from the server and one of them replaces a seed food, so N seed foods
    // become N + 2.
    EXPECT_EQ(merged.food_items.size(), seed.food_items.size() + 2);
    EXPECT_EQ(merged.pending_cards, seed.pending_cards);
    EXPECT_EQ(merged.source_priority, seed.source_priority);
    EXPECT_EQ(merged.signal_summary, seed.signal_summary);

    // A failed load of the same day keeps the server's dashboard of that day.
    server.on("GET", "/body/diet/dashboard", FakeReply::json("{}", 404));
    v.model().retry();
    WAIT_TRUE(idle(), 5000);
    // Losing the answer on a failed reload would drop the user from the server's foods to the seed
    // while they look at the same day.
    EXPECT_EQ(v.model().loadedDashboardDate(), kToday);
    EXPECT_EQ(v.model().dashboard(), merged);

    // Today's answer arriving after a step back, of an older reload than yesterday's, is never
    // shown under yesterday.
    Gate gate;
    // Only today's answer waits; yesterday gets its 404 at once. The replies therefore finish in
    // the opposite order of the requests. The gate is captured by reference, so the route must not
    // be used once the gate is gone.
    server.on("GET", "/body/diet/dashboard", [&gate, answer = kovalt::encode(server_)](const ReceivedRequest& r) {
        if (dateOf(r) == kToday)
            gate.wait();
        return dateOf(r) == kToday ? FakeReply::json(answer) : FakeReply::json("{}", 404);
    });
    server.clearRequests();
    v.model().retry();
    WAIT_TRUE(received("GET", "/body/diet/dashboard"), 5000);
    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    // One request left means that everything but today's held dashboard has been answered, so the
    // state checked next belongs to yesterday alone.
    WAIT_TRUE(client->requestsInFlight() == 1 && !v.model().loadedDashboard(), 5000);
    EXPECT_TRUE(v.model().loading()) << "today's reload is still out";
    EXPECT_EQ(v.model().dashboard(), DietV1Seed::dashboard(kYesterday));
    gate.open();
    WAIT_TRUE(idle(), 5000);
    // The late answer has arrived by now and still counts for nothing here, because its day is not
    // the one in view.
    EXPECT_FALSE(v.model().loadedDashboard());
    EXPECT_EQ(v.model().dashboard(), DietV1Seed::dashboard(kYesterday));
    server.on("GET", "/body/diet/dashboard", FakeReply::json("{}", 404)); // the route outlives the gate
}

TEST_F(BodyDietScripted, OverTheTargetTheRingAndLegendTurnRed)
{
    // 1350 + 1000 = 2350 against the target of 2000 is an excess of 350 and a progress of 1.175.
    serveDays({{kToday, Json::array({entry(1, "lunch", 1350), entry(2, "dinner", 1000)})}});
    BodyDietView& v = shown();
    DietCalorieCard* card = v.records()->calorieCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("今日热量"));
    ASSERT_EQ(card->ring()->rings().size(), 1u);
    EXPECT_EQ(card->ring()->rings()[0].color.light(), QColor(QStringLiteral("#FF375F")));
    // The ring receives the uncapped value, so it can show by how much the target is passed.
    EXPECT_DOUBLE_EQ(card->ring()->rings()[0].progress, 1.175);
    EXPECT_EQ(card->ring()->centerValueText()->text(), QStringLiteral("350"));
    EXPECT_EQ(card->ring()->centerLabelText()->text(), QStringLiteral("超标 kcal"));
    const auto& legend = card->legend();
    // The loop below indexes three rows, so the size is an ASSERT.
    ASSERT_EQ(legend.size(), 3u);
    const char* labels[] = {"已摄入", "目标", "超出"};
    const char* values[] = {"2,350", "2,000", "350"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(legend[i]->label()->text(), QString::fromUtf8(labels[i]));
        EXPECT_EQ(legend[i]->value()->text(), QString::fromUtf8(values[i]));
        EXPECT_EQ(legend[i]->unit()->text(), QStringLiteral(" kcal"));
    }
    EXPECT_EQ(legend[2]->value()->font().weight(), QFont::Medium) << "the rest is bold";
    EXPECT_EQ(legend[0]->value()->font().weight(), QFont::Normal);
    EXPECT_EQ(legend[2]->dotColor().light(), QColor(QStringLiteral("#FF375F")));
    ASSERT_TRUE(v.records()->macroCard());
    EXPECT_EQ(v.records()->macroCard()->titleLabel()->text(), QStringLiteral("宏量营养"));
    shots(QStringLiteral("BodyDietView-over"));
}

TEST_F(BodyDietScripted, UnderTheTargetAndAnEmptyMatchingDay)
{
    // 2000 - 1500 leaves 500, so the ring keeps its usual colour and the third legend row speaks
    // of what remains.
    serveDays({{kToday, Json::array({entry(1, "lunch", 1500)})}});
    BodyDietView& v = shown();
    DietCalorieCard* card = v.records()->calorieCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->ring()->centerValueText()->text(), QStringLiteral("500"));
    EXPECT_EQ(card->ring()->centerLabelText()->text(), QStringLiteral("剩余 kcal"));
    EXPECT_EQ(card->legend()[2]->label()->text(), QStringLiteral("剩余"));
    EXPECT_EQ(card->legend()[2]->dotColor().light(), DSColor::success.light());
    EXPECT_EQ(card->ring()->rings()[0].color.light(), DSColor::warning.light());

    // No entries are scripted for yesterday, so the server answers with an empty day of the right
    // date. That is a held day without food, which must not look like the case where no day could
    // be loaded.
    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    WAIT_TRUE(idle(), 5000);
    ASSERT_TRUE(v.records()->calorieCard()) << "an empty matching day still shows its three blocks";
    EXPECT_TRUE(v.records()->macroCard());
    ASSERT_EQ(v.records()->sections().size(), 4u);
    const char* names[] = {"早餐", "午餐", "晚餐", "加餐"};
    for (std::size_t i = 0; i < 4; ++i) {
        DietMealSectionView* section = v.records()->sections()[i];
        EXPECT_EQ(section->nameLabel()->text(), QString::fromUtf8(names[i]));
        // An empty meal has a placeholder and no calorie label at all, rather than one that reads
        // 0.
        ASSERT_TRUE(section->emptyLabel());
        EXPECT_EQ(section->emptyLabel()->text(), QStringLiteral("暂无记录"));
        EXPECT_FALSE(section->kcalLabel());
    }
    EXPECT_EQ(v.records()->calorieCard()->legend()[0]->value()->text(), QStringLiteral("0"));
    shots(QStringLiteral("BodyDietView-empty-day"));
}

TEST_F(BodyDietScripted, MealsListTheirEntriesByIdAndUnknownMealsAsSnacks)
{
    // The ids arrive out of order to show that the page sorts them. "Lunch" and "brunch" do not
    // match a meal exactly and go to the snacks. The large breakfast checks grouping: with the
    // other meals' 600 and 110 the day adds up to 1,000,000,000,710.
    serveDays({{kToday, Json::array({entry(42, "lunch", 300), entry(7, "lunch", 200), entry(19, "lunch", 100),
                                     entry(3, "Lunch", 50), entry(4, "brunch", 60), entry(5, "breakfast", 1e12)})}});
    BodyDietView& v = shown();
    EXPECT_EQ(listed(), (std::vector<std::vector<std::int64_t>>{{5}, {7, 19, 42}, {}, {3, 4}}));
    ASSERT_TRUE(v.records()->sections()[1]->kcalLabel());
    EXPECT_EQ(v.records()->sections()[1]->kcalLabel()->text(), QStringLiteral("600 kcal"));
    EXPECT_EQ(v.records()->sections()[0]->kcalLabel()->text(), QStringLiteral("1,000,000,000,000 kcal"));
    EXPECT_EQ(v.records()->calorieCard()->legend()[0]->value()->text(), QStringLiteral("1,000,000,000,710"));
    const QPixmap painted = v.grab(); // a huge figure is drawn without overflow
    EXPECT_FALSE(painted.isNull());
}

//! The food a row shows: the one it holds in sight (one it replaced may wait for its deletion).
DietFoodRow* foodOf(QAbstractButton* row)
{
    // A kept row can hold an old food widget for a while, so the first one that is not hidden is
    // taken. `isHidden` reads the widget's own flag and therefore works even when the page around
    // it is not on screen.
    for (DietFoodRow* food : row->findChildren<DietFoodRow*>())
        if (!food->isHidden())
            return food;
    return nullptr;
}

//! The name, quantity (or "-") and calories a row shows.
QStringList rowTexts(QAbstractButton* row)
{
    // A row without a food gives an empty list, so the comparison in the test fails instead of
    // reading through a null pointer.
    DietFoodRow* food = foodOf(row);
    if (!food)
        return {};
    // The quantity label exists only for entries that have a quantity; the dash stands for its
    // absence.
    return {food->findChild<FittedText*>(QStringLiteral("dietFoodName"))->text(),
            food->quantityLabel() ? food->quantityLabel()->text() : QStringLiteral("-"), food->caloriesLabel()->text()};
}

TEST_F(BodyDietScripted, ADayStepShowsTheOtherDaysEntriesInTheRowsItKeeps)
{
    Json porridge = entry(3, "breakfast", 120, "燕麦粥", "2026-03-03");
    // The only entry with a quantity, so the step also has to add a label that today's rows did
    // not have.
    porridge["quantity_desc"] = "1碗";
    serveDays({{kToday, Json::array({entry(7, "lunch", 200, "米饭"), entry(19, "lunch", 300, "面条"), entry(23, "dinner", 450, "火锅")})},
               {kYesterday, Json::array({porridge, entry(8, "lunch", 500, "牛肉面", "2026-03-03")})}});
    BodyDietView& v = shown();
    using Listed = std::vector<std::vector<std::int64_t>>;
    ASSERT_EQ(listed(), (Listed{{}, {7, 19}, {23}, {}}));
    // A guarded pointer, which turns null if the widget is destroyed. That lets the test tell a
    // kept row from a new one after the step.
    QPointer<QAbstractButton> lunchRow = v.records()->sections()[1]->rows().front();

    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    // Waits for the rows too, not only for the loads, because the checks below are about what the
    // rows show.
    WAIT_TRUE(idle() && v.model().holdsViewedDay() && listed() == (Listed{{3}, {8}, {}, {}}), 5000);
    // Held by reference through the steps below, so the test also relies on the page keeping its
    // four sections from day to day.
    const std::vector<DietMealSectionView*>& sections = v.records()->sections();
    EXPECT_EQ(sections[1]->rows().front(), lunchRow.data()) << "the row stays for the other day's entry";
    EXPECT_EQ(rowTexts(sections[1]->rows().front()), (QStringList{"牛肉面", "-", "500 kcal"}));
    EXPECT_EQ(sections[1]->rows().front()->accessibleName(), QStringLiteral("牛肉面"));
    EXPECT_EQ(rowTexts(sections[0]->rows().front()), (QStringList{"燕麦粥", "1碗", "120 kcal"}));
    EXPECT_EQ(sections[1]->kcalLabel()->text(), QStringLiteral("500 kcal"));
    ASSERT_TRUE(sections[0]->kcalLabel());
    EXPECT_EQ(sections[0]->kcalLabel()->text(), QStringLiteral("120 kcal"));
    EXPECT_FALSE(sections[0]->emptyLabel());
    EXPECT_FALSE(sections[2]->kcalLabel()) << "dinner adds up to nothing";
    ASSERT_TRUE(sections[2]->emptyLabel());
    EXPECT_TRUE(sections[2]->emptyLabel()->isVisibleTo(sections[2]));
    // 120 + 500 = 620, from yesterday's entries only.
    EXPECT_EQ(v.records()->calorieCard()->legend()[0]->value()->text(), QStringLiteral("620"));

    // The kept row opens, and deletes, the entry it shows now.
    WAIT_TRUE(lunchRow->height() > 0, 5000);
    QTest::mouseClick(lunchRow, Qt::LeftButton);
    WAIT_TRUE(v.editor() && v.editor()->isVisible(), 5000);
    ASSERT_TRUE(v.editor()->model().mode().entry());
    // The row was built for entry 7. A handler that still held that entry would open the wrong
    // one, so the id has to be yesterday's 8.
    EXPECT_EQ(v.editor()->model().mode().entry()->id, 8);
    v.editor()->close();
    WAIT_TRUE(!v.editor(), 5000);
    server.on("DELETE", "/body/diet/8", FakeReply::json(R"({"ok":true})"));
    // Set before the delete is triggered: the reload that follows must already find the entry
    // gone, or it would put the row back.
    serveDays({{kToday, Json::array({entry(7, "lunch", 200, "米饭"), entry(19, "lunch", 300, "面条"), entry(23, "dinner", 450, "火锅")})},
               {kYesterday, Json::array({porridge})}});
    lunchRow->actions().front()->trigger();
    WAIT_TRUE(idle() && received("DELETE", "/body/diet/8"), 5000);
    EXPECT_EQ(listed(), (Listed{{3}, {}, {}, {}}));
    // The last entry of the meal has gone, so its placeholder has to come back.
    EXPECT_TRUE(sections[1]->emptyLabel());

    // Back on today the rows come again, each with its own entry.
    QTest::mouseClick(v.nextButton(), Qt::LeftButton);
    WAIT_TRUE(idle() && listed() == (Listed{{}, {7, 19}, {23}, {}}), 5000);
    EXPECT_FALSE(v.records()->sections()[1]->emptyLabel());
    QStringList shown;
    // Reads every row on the page in display order, so a stale text in any kept row shows up in
    // one comparison.
    for (DietMealSectionView* section : v.records()->sections())
        for (QAbstractButton* row : section->rows())
            shown << rowTexts(row).join(u'|');
    EXPECT_EQ(shown, (QStringList{"米饭|-|200 kcal", "面条|-|300 kcal", "火锅|-|450 kcal"}));
    EXPECT_TRUE(sections[0]->emptyLabel());
}

TEST_F(BodyDietScripted, ALongMealBuildsItsRowsFromTheTopAsTheyComeIntoView)
{
    // A meal far taller than the 900 pixels of the page, followed by a lunch that starts out of
    // sight.
    Json entries = Json::array();
    for (int id = 1; id <= 120; ++id)
        entries.push_back(entry(id, "breakfast", 100, "燕麦粥"));
    entries.push_back(entry(500, "lunch", 300, "牛肉面"));
    serveDays({{kToday, entries}});
    BodyDietView& v = shown();
    DietMealSectionView* breakfast = v.records()->sections()[0];
    DietMealSectionView* lunch = v.records()->sections()[1];
    // Read before any scrolling: some rows have to be there, but not all 120.
    const std::size_t first = breakfast->rows().size();
    EXPECT_GT(first, 0u) << "the rows in sight are there with the day";
    EXPECT_LT(first, 120u);
    EXPECT_TRUE(lunch->rows().empty()) << "far below the view";

    QScrollBar* bar = v.shell()->scrollArea()->verticalScrollBar();
    // Scrolls to the bottom as it stands at that moment, gives the page up to 50 ms to build more
    // rows, and tries again, since the bottom can move as the content grows. Twenty rounds are the
    // limit, so a page that never gets there fails at the next check instead of hanging.
    for (int i = 0; i < 20 && lunch->rows().empty(); ++i) {
        bar->setValue(bar->maximum());
        waitUntil([&] { return !lunch->rows().empty(); }, std::chrono::milliseconds(50));
    }
    ASSERT_EQ(lunch->rows().size(), 1u);
    // Rows are built from the top without gaps, so the lunch row can exist only once all 120
    // breakfast rows do.
    ASSERT_EQ(breakfast->rows().size(), 120u) << "every row above the ones in sight";
    EXPECT_EQ(rowTexts(lunch->rows().front()), (QStringList{"牛肉面", "-", "300 kcal"}));
    // Ids start at 1 and positions at 0, so the last row, 119, holds entry 120.
    EXPECT_EQ(breakfast->entryAt(119).id, 120);
    EXPECT_EQ(rowTexts(breakfast->rows()[119]), (QStringList{"燕麦粥", "-", "100 kcal"}));
}

//! The next row Tab moves to from `row`.
QWidget* nextRow(QWidget* row)
{
    // The focus chain is a ring, so the walk ends when it is back at the start; widgets that are
    // not entry rows are passed over. Null means that there is no other row.
    for (QWidget* next = row->nextInFocusChain(); next != row; next = next->nextInFocusChain())
        if (next->objectName() == QStringLiteral("dietEntryRow"))
            return next;
    return nullptr;
}

TEST_F(BodyDietScripted, TabGoesThroughTheRowsInTheOrderShownAfterADayStep)
{
    // Today has one breakfast row and yesterday two, so the step has to create a row when the
    // lunch row already exists. Qt puts a new widget at the end of the focus chain; without
    // reordering, Tab would go from the first breakfast to lunch and only then to the second
    // breakfast.
    serveDays({{kToday, Json::array({entry(1, "breakfast", 100), entry(2, "lunch", 200)})},
               {kYesterday, Json::array({entry(3, "breakfast", 100, "米饭", "2026-03-03"),
                                         entry(4, "breakfast", 100, "米饭", "2026-03-03"),
                                         entry(5, "lunch", 200, "米饭", "2026-03-03")})}});
    BodyDietView& v = shown();
    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    using Listed = std::vector<std::vector<std::int64_t>>;
    WAIT_TRUE(idle() && listed() == (Listed{{3, 4}, {5}, {}, {}}), 5000);
    const std::vector<QAbstractButton*>& breakfast = v.records()->sections()[0]->rows();
    const std::vector<QAbstractButton*>& lunch = v.records()->sections()[1]->rows();
    EXPECT_EQ(nextRow(breakfast[0]), breakfast[1]) << "the row added for the other day follows its meal's";
    EXPECT_EQ(nextRow(breakfast[1]), lunch[0]);
}

TEST_F(BodyDietScripted, AnotherDaysStoreDayIsNoDayAndNoDayOffersTheFirstMeal)
{
    serveDays({{QStringLiteral("2026-03-01"), Json::array({entry(1, "lunch", 900, "米饭", "2026-03-01")})}});
    // Loads 1 March straight into the store before the page exists. Today's loads then fail, so
    // the store is left holding a day the page is not about.
    await(app->body().loadDiet(QStringLiteral("2026-03-01")));
    ASSERT_TRUE(app->body().diet());
    server.on("GET", "/body/diet", FakeReply::json(R"({"detail":"down"})", 500));
    BodyDietView& v = shown();
    // Confirms the premise: the store does hold a day, and only its date tells the page not to
    // show it.
    EXPECT_EQ(app->body().diet()->date, QStringLiteral("2026-03-01"));
    EXPECT_FALSE(v.records()->calorieCard()) << "never another day's numbers";
    BodyEmptyState* empty = v.records()->emptyState();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->titleLabel()->text(), QStringLiteral("还没有饮食记录"));
    ASSERT_TRUE(empty->actionButton());
    EXPECT_EQ(empty->actionButton()->text(), QStringLiteral("记录第一餐"));
    QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
    WAIT_TRUE(v.editor() && v.editor()->isVisible(), 5000);
    EXPECT_FALSE(v.editor()->model().mode().isEdit());
    // The editor takes the day from the page and not from the store, which still holds the 1st.
    EXPECT_EQ(v.editor()->model().mode().day(), kToday);
    v.editor()->close();
    WAIT_TRUE(!v.editor(), 5000);

    // The toolbar's "+" opens it for the viewed day.
    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    // Clicked without waiting for the step's load: the new entry belongs to the day in view,
    // whether or not it has arrived.
    QTest::mouseClick(v.addButton(), Qt::LeftButton);
    WAIT_TRUE(v.editor() && v.editor()->isVisible(), 5000);
    EXPECT_EQ(v.editor()->model().mode().day(), kYesterday);
    v.editor()->close();
    WAIT_TRUE(idle(), 5000);
}

TEST_F(BodyDietScripted, DeleteRemovesAtOnceAndARefusalComesBackWithItsMessageKept)
{
    serveDays({{kToday, Json::array({entry(7, "lunch", 200), entry(19, "lunch", 300), entry(42, "lunch", 400)})}});
    server.on("DELETE", "/body/diet/19", FakeReply::json(R"({"detail":"记录已锁定"})", 500));
    BodyDietView& v = shown();
    DietMealSectionView* lunch = v.records()->sections()[1];
    ASSERT_EQ(lunch->rows().size(), 3u);
    // `value(0)` gives null for a row without actions, so the ASSERT can report it; `front()`
    // would be undefined there.
    QAction* remove = lunch->rows()[1]->actions().value(0);
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("删除"));
    server.clearRequests();
    Gate gate;
    // Replaces the route above with a held one, so the state between the click and the refusal can
    // be checked.
    server.on("DELETE", "/body/diet/19", gate.hold(FakeReply::json(R"({"detail":"记录已锁定"})", 500)));
    remove->trigger();
    // The server has not answered yet. The total follows at once as well: 200 + 400 = 600 without
    // the 300 of the removed entry.
    EXPECT_EQ(listed()[1], (std::vector<std::int64_t>{7, 42})) << "gone at once, without a question";
    EXPECT_EQ(v.records()->calorieCard()->legend()[0]->value()->text(), QStringLiteral("600"));
    gate.open();
    WAIT_TRUE(idle() && v.model().errorText(), 5000);
    // The message and the restored row do not have to come together, so the list gets a wait of
    // its own.
    WAIT_TRUE(idle() && listed()[1].size() == 3u, 5000);
    EXPECT_EQ(listed()[1], (std::vector<std::int64_t>{7, 19, 42})) << "back at its place";
    EXPECT_TRUE(v.model().errorText()->contains(QStringLiteral("记录已锁定")));
    // The store's message is gone while the page still shows it, so the model must hold its own
    // copy. Reading the store alone would lose the refusal with the reload that follows it.
    EXPECT_FALSE(app->body().state().errorMessage) << "the quiet reload cleared the store's message";
    EXPECT_TRUE(bannerShows(QStringLiteral("记录已锁定")));
    EXPECT_GE(count("GET", "/body/diet"), 1u) << "the page reloaded after the refusal";
    shots(QStringLiteral("BodyDietView-refused"));

    // The next action on the page clears it.
    v.switcher()->button(DietWorkspace::Plan)->click();
    EXPECT_FALSE(v.model().errorText());
    EXPECT_EQ(status(), TimeStatusForm::None);

    // The Delete key on a focused row deletes too.
    v.switcher()->button(DietWorkspace::Records)->click();
    server.on("DELETE", "/body/diet/42", FakeReply::json(R"({"ok":true})"));
    // The reload after the delete has to find entry 42 gone already.
    serveDays({{kToday, Json::array({entry(7, "lunch", 200), entry(19, "lunch", 300)})}});
    // The third row shows entry 42, which is the one whose delete route was just set.
    QAbstractButton* last = v.records()->sections()[1]->rows()[2];
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Delete);
    EXPECT_EQ(listed()[1], (std::vector<std::int64_t>{7, 19}));
    WAIT_TRUE(idle() && received("DELETE", "/body/diet/42"), 5000);
    EXPECT_FALSE(v.model().errorText());
}

TEST_F(BodyDietScripted, AReloadEndingAfterANewerOneBeganLeavesNoMessageBehind)
{
    const Json lunch = Json::array({entry(7, "lunch", 200), entry(19, "lunch", 300)});
    serveDays({{kToday, lunch}});
    server.on("DELETE", "/body/diet/19", FakeReply::json(R"({"detail":"记录已锁定"})", 500));
    BodyDietView& v = shown();
    ASSERT_TRUE(v.model().holdsViewedDay());

    // The dashboards of the reloads wait, and so does every day load after the first.
    Gate boards;
    // Two gates let the test decide the order in which overlapping reloads end: first the older
    // one, while the refusal is in the store, then the newer ones.
    Gate laterDays;
    server.on("GET", "/body/diet/dashboard", boards.hold(FakeReply::json(R"({"detail":"not here"})", 404)));
    // Shared and atomic because the route counts in it while the test reads it. The route holds
    // its own reference, so the counter lives as long as the route does.
    auto days = std::make_shared<std::atomic<int>>(0);
    const Gate* later = &laterDays;
    // The first day load after this point is answered at once and the later ones wait at the gate.
    // Counting decides this, since all of them ask for the same date.
    server.on("GET", "/body/diet", [days, later, lunch](const ReceivedRequest& r) {
        if ((*days)++ > 0)
            later->wait();
        return FakeReply::json(body(day(dateOf(r), lunch)));
    });
    // The first reload: its day comes, its dashboard is held.
    v.model().retry();
    // One day load seen and one request left means that the day has come and only the dashboard is
    // still held.
    WAIT_TRUE(*days == 1 && client->requestsInFlight() == 1u, 5000);
    // A refused delete, and the reloads after it, whose day loads are held.
    ASSERT_TRUE(v.model().viewedDay());
    // A copy, because the store's list changes as soon as the entry is removed.
    const DietEntry refused = v.model().viewedDay()->entries.at(1);
    ASSERT_EQ(refused.id, 19);
    v.model().remove(refused);
    // Both conditions are needed: the refusal has reached the store, and a later reload has
    // already begun behind the gate.
    WAIT_TRUE(app->body().state().errorMessage && *days >= 2, 5000);
    // The first reload ends while the refusal is the store's message, then the later day load
    // clears it.
    boards.open();
    // All dashboards are through by now. Of the day loads counted, only the first has finished, so
    // the others are what is left in flight: with three counted, two are waiting.
    WAIT_TRUE(client->requestsInFlight() == std::size_t(*days - 1), 5000);
    laterDays.open();
    // Once the later day load ends, the store has no message any more; what the page shows from
    // here on is its own.
    WAIT_TRUE(idle() && !app->body().state().errorMessage, 5000);
    ASSERT_TRUE(v.model().errorText()) << "the refusal is shown";

    // Clearing the refusal must leave nothing. If the first reload had recorded the store's
    // message as its own failure, that text would appear now.
    v.model().userActed();
    EXPECT_FALSE(v.model().errorText()) << "no message of the first reload stays behind";
}

TEST_F(BodyDietScripted, ARowOpensTheEditorAndASaveReloadsQuietlyOrKeepsARefusal)
{
    serveDays({{kToday, Json::array({entry(7, "lunch", 200, "牛肉面")})}});
    BodyDietView& v = shown();
    // The lunch row once its section is laid out: a row of no height takes no click.
    const auto lunchRow = [&v] {
        // Looked up again on each call, since the rows may change with a reload. Null until the
        // row has a height, so it can serve as the condition of a wait.
        QAbstractButton* row = v.records()->sections()[1]->rows().front();
        return row->height() > 0 ? row : nullptr;
    };
    WAIT_TRUE(lunchRow(), 5000);
    QTest::mouseClick(lunchRow(), Qt::LeftButton);
    WAIT_TRUE(v.editor() && v.editor()->isVisible(), 5000);
    ASSERT_TRUE(v.editor()->model().mode().entry());
    EXPECT_EQ(v.editor()->model().mode().entry()->id, 7);
    EXPECT_EQ(v.editor()->nameField()->text(), QStringLiteral("牛肉面"));

    server.on("PATCH", "/body/diet/7", FakeReply::json(R"({"detail":"服务器忙"})", 500));
    server.clearRequests();
    v.editor()->nameField()->setText(QStringLiteral("牛肉拉面"));
    QTest::mouseClick(v.editor()->saveButton(), Qt::LeftButton);
    // The editor closes although the server refuses the change, so the message has to reach the
    // user on the page.
    WAIT_TRUE(!v.editor(), 5000);
    WAIT_TRUE(idle() && v.model().errorText(), 5000);
    EXPECT_TRUE(v.model().errorText()->contains(QStringLiteral("服务器忙")));
    EXPECT_GE(count("GET", "/body/diet"), 1u) << "the counter reloaded the page";
    // The reload after a save is quiet, so the status row is free to show the error rather than a
    // busy state.
    EXPECT_FALSE(v.model().loading());
    EXPECT_EQ(status(), TimeStatusForm::Error);

    // Opening the editor again is the user's next action: the message goes.
    WAIT_TRUE(lunchRow(), 5000);
    QTest::mouseClick(lunchRow(), Qt::LeftButton);
    WAIT_TRUE(v.editor() && v.editor()->isVisible(), 5000);
    EXPECT_FALSE(v.model().errorText());
    v.editor()->close();
    WAIT_TRUE(idle(), 5000);
}

// A workspace button keeps its painted background: after each change of what it shows, it paints
// as a button made in that state does.
TEST(DietWorkspaceButtonPaint, IsANewButtonsAfterEachChange)
{
    using State = std::function<void(DietWorkspaceButton&)>;
    // What the button paints itself, without the window's background behind it.
    const auto painted = [](DietWorkspaceButton& button) {
        // Transparent pixels and a premultiplied format make the comparison cover exactly what the
        // button paints, including its soft edges.
        QImage out(button.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        button.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
        return out;
    };
    // The changes add up, so a new button gets the whole history and ends in the state the kept
    // one has reached.
    std::vector<State> applied;
    const auto made = [&] {
        // Painted from nothing: no face or caption kept from the buttons before.
        DietWorkspaceButton::forgetKept();
        DietWorkspaceButton button(DietWorkspace::Library);
        button.resize(180, 56);
        for (const State& state : applied)
            state(button);
        return painted(button);
    };
    DietWorkspaceButton kept(DietWorkspace::Library);
    kept.resize(180, 56);
    const QImage first = painted(kept);
    // Run one after the other on the same button: checked, then also 230 wide, then also dark,
    // then unchecked but still wide and dark. The last state therefore still differs from the
    // first picture, which was narrow and light.
    const std::vector<std::pair<const char*, State>> changes{
        {"checked", [](DietWorkspaceButton& b) { b.setChecked(true); }},
        {"wider", [](DietWorkspaceButton& b) { b.resize(230, 56); }},
        {"dark", [](DietWorkspaceButton&) { Theme::shared().setOverride(Appearance::Dark); }},
        {"unchecked", [](DietWorkspaceButton& b) { b.setChecked(false); }},
    };
    for (const auto& [name, change] : changes) {
        change(kept);
        applied.push_back(change);
        // Painted before `made()` is called, because `made()` throws away what is kept for all
        // buttons. In the other order a stale picture could not show itself.
        const QImage now = painted(kept);
        // A change that left the first picture in place would mean that the button painted its old
        // background again.
        EXPECT_FALSE(now == first) << name;
        EXPECT_TRUE(now == made()) << name;
    }
    // The dark step changed the theme for the whole process.
    Theme::shared().setOverride(Appearance::Light);
}

// Faces are kept for all buttons: each button, painted after others of its size and
// state, paints as it does with nothing kept.
TEST(DietWorkspaceButtonPaint, KeptFacesAreEachButtonsOwn)
{
    // Makes a new button on each call, so anything carried from one picture to the next comes from
    // what is kept for all buttons.
    const auto painted = [](DietWorkspace workspace, bool checked, int width) {
        DietWorkspaceButton button(workspace);
        button.resize(width, 56);
        button.setChecked(checked);
        QImage out(button.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        button.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
        return out;
    };
    struct Case {
        DietWorkspace workspace;
        bool checked;
        int width;
    };
    // The cases differ from each other in workspace, checked state or width, the things a kept
    // face has to be told apart by.
    const std::vector<Case> cases{
        {DietWorkspace::Recipes, false, 180}, {DietWorkspace::Recipes, true, 180}, {DietWorkspace::Signals, false, 180},
        {DietWorkspace::Signals, false, 140}, {DietWorkspace::Library, true, 230},
    };
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        Theme::shared().setOverride(appearance);
        for (const Case& c : cases) {
            DietWorkspaceButton::forgetKept();
            // The reference picture, made with nothing kept.
            const QImage fresh = painted(c.workspace, c.checked, c.width);
            // Another workspace's buttons of the same size, in the other state and then in this one, go first.
            DietWorkspaceButton::forgetKept();
            painted(DietWorkspace::Library, !c.checked, c.width);
            // Fills the store with a Library face of the same size and state. A lookup that
            // ignored the workspace would then paint Library's symbol or caption on the tested
            // button. For the Library case itself it checks that a face used again looks like a
            // fresh one.
            painted(DietWorkspace::Library, c.checked, c.width);
            EXPECT_TRUE(painted(c.workspace, c.checked, c.width) == fresh)
                << json::toText(c.workspace).toStdString() << " " << c.checked << " " << c.width << " "
                << (appearance == Appearance::Dark);
        }
    }
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(BodyDietScripted, TheSwitcherHighlightsTheSelectionAndTheDayKeepsOfferedOnes)
{
    BodyDietView& v = shown();
    DietWorkspaceSwitcher* s = v.switcher();
    EXPECT_EQ(s->accessibleName(), QStringLiteral("饮食工作台"));
    ASSERT_EQ(s->buttons().size(), 7u);
    EXPECT_FALSE(s->button(DietWorkspace::Today)) << "today is never offered";
    // Collects every checked button instead of the first, so two highlighted at once or none at
    // all both show up.
    const auto checked = [s] {
        std::vector<DietWorkspace> on;
        for (DietWorkspaceButton* b : s->buttons())
            if (b->isChecked())
                on.push_back(b->workspace());
        return on;
    };
    EXPECT_EQ(checked(), std::vector<DietWorkspace>{DietWorkspace::Records});
    EXPECT_TRUE(v.records()->isVisible());
    // The workbench pane is built on first use; until then there is none to hide.
    EXPECT_FALSE(v.workbenchPane());

    QTest::mouseClick(s->button(DietWorkspace::Signals), Qt::LeftButton);
    EXPECT_EQ(checked(), std::vector<DietWorkspace>{DietWorkspace::Signals});
    EXPECT_EQ(v.model().selectedWorkspace(), DietWorkspace::Signals);
    EXPECT_FALSE(v.records()->isVisible());
    ASSERT_TRUE(v.workbenchPane());
    EXPECT_TRUE(v.workbenchPane()->isVisible());
    QTest::mouseClick(s->button(DietWorkspace::Signals), Qt::LeftButton);
    EXPECT_EQ(checked(), std::vector<DietWorkspace>{DietWorkspace::Signals}) << "a second click does not toggle off";

    QTest::mouseClick(s->button(DietWorkspace::Plan), Qt::LeftButton);
    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    EXPECT_EQ(v.model().selectedWorkspace(), DietWorkspace::Plan) << "an offered workspace survives the day";
    // Selected through the model, since the switcher has no button for it. With no button to
    // highlight, nothing is checked.
    v.model().select(DietWorkspace::Today);
    EXPECT_TRUE(checked().empty());
    EXPECT_TRUE(v.records()->isVisible()) << "the page shows the records in its place";
    // A step resets a workspace that is not offered to the records, while Plan was kept by the
    // step before.
    QTest::mouseClick(v.nextButton(), Qt::LeftButton);
    EXPECT_EQ(v.model().selectedWorkspace(), DietWorkspace::Records);
    EXPECT_EQ(checked(), std::vector<DietWorkspace>{DietWorkspace::Records});
    WAIT_TRUE(idle(), 5000);

    struct Width {
        int width;
        int columns;
    };
    // 271 and 272 lie on the two sides of the change from one column to two. At 1100 all seven
    // buttons stand in one row.
    for (const Width w : {Width{200, 1}, Width{271, 1}, Width{272, 2}, Width{700, 5}, Width{1100, 7}}) {
        // The height is asked from the switcher for the same width, as a layout would do it.
        s->resize(w.width, s->heightForWidth(w.width));
        EXPECT_EQ(s->columns(), w.columns) << w.width;
    }
}

// The page builds the new day's screen after its loads have gone out, so that they travel (and the
// dashboard decodes) meanwhile, not once it is built.
TEST_F(BodyDietScripted, AStepAsksForTheDayAndItsDashboardBeforeThePageHearsOfIt)
{
    BodyDietView& v = shown();
    WAIT_TRUE(idle(), 5000);
    for (const bool back : {true, false}) {
        std::vector<std::size_t> askedAtChange;
        // The listener is the context of the connection and is destroyed at the end of each round,
        // before the vector its lambda writes to. A later signal can therefore not reach a vector
        // that is gone.
        QObject listener;
        QObject::connect(&v.model(), &BodyDietModel::changed, &listener,
                         [&] { askedAtChange.push_back(client->requestsInFlight()); });
        if (back)
            v.model().previousDay();
        else
            v.model().nextDay();
        ASSERT_FALSE(askedAtChange.empty()) << back;
        // Two requests, the day and its dashboard, must already be out at the first signal. Later
        // signals may see fewer, so only the first is checked.
        EXPECT_EQ(askedAtChange.front(), 2u) << back;
        EXPECT_EQ(v.model().viewingDate(), back ? QDate(2026, 3, 3) : QDate(2026, 3, 4));
        // Both loads have to end before the next round, or they would be counted in it.
        WAIT_TRUE(idle(), 5000);
    }
}

TEST_F(BodyDietScripted, AWorkbenchWorkspaceIsRebuiltOnlyWhenItsDashboardChanges)
{
    DietDashboardV2 answer = DietV1Seed::dashboard(kToday);
    answer.food_items.front().name = QStringLiteral("服务器的酸奶");
    BodyDietView& v = libraryWithServerFood(answer.food_items.front().name);
    // Turns null when the card is destroyed, so it shows both whether the same card is still in
    // place and whether it was thrown away.
    QPointer<TitledCard> shownCard = firstWorkbenchCard();
    ASSERT_TRUE(shownCard);
    // Taken while the first answer is shown; an equal answer must leave it alone and a different
    // one must change it.
    const std::uint64_t revision = v.model().dashboardRevision();

    // The same answer again leaves the cards (and where the user scrolled them) alone.
    v.model().retry();
    WAIT_TRUE(idle(), 5000);
    // Decoding gives a new object each time, so the page has to go by the contents of the answer
    // for this to hold.
    EXPECT_EQ(firstWorkbenchCard(), shownCard.data());
    EXPECT_EQ(v.model().dashboardRevision(), revision);

    // A changed answer replaces them, and the merge shows it.
    answer.food_items.front().name = QStringLiteral("换了包装的酸奶");
    server.on("GET", "/body/diet/dashboard", FakeReply::json(kovalt::encode(answer)));
    v.model().retry();
    WAIT_TRUE(idle(), 5000);
    // The old card is really destroyed here, not just set aside.
    EXPECT_TRUE(shownCard.isNull());
    EXPECT_NE(v.model().dashboardRevision(), revision);
    EXPECT_EQ(v.model().dashboard().food_items.front().name, QStringLiteral("换了包装的酸奶"));

    // Another day is its own dashboard: that day's seed until its answer comes, then the merge.
    shownCard = firstWorkbenchCard();
    // With no answer for yesterday the page has to stay on that day's seed instead of carrying
    // today's answer over.
    server.on("GET", "/body/diet/dashboard", FakeReply::json(R"({"detail":"not here"})", 404));
    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    WAIT_TRUE(idle(), 5000);
    EXPECT_TRUE(shownCard.isNull());
    EXPECT_EQ(v.model().dashboard(), DietV1Seed::dashboard(kYesterday));
}

// A step shows the seed's library until the answer comes; an answer listing the foods shown before
// the step brings their cards back rather than building them again.
TEST_F(BodyDietScripted, AStepOnTheLibraryBringsItsCardsBackWithTheAnswer)
{
    const QString served = QStringLiteral("服务器的酸奶");
    // The scripted reply does not look at the date, so yesterday gets the same foods as today and
    // the cards can be used again.
    BodyDietView& v = libraryWithServerFood(served);
    WAIT_TRUE(idle(), 5000);
    QPointer<TitledCard> card = firstWorkbenchCard();
    ASSERT_TRUE(card);

    v.model().previousDay();
    // Checked straight after the step, before the answer can be handled, so the page is showing
    // the seed's foods.
    EXPECT_NE(firstWorkbenchCard(), card.data()) << "the seed's cards while the answer is out";
    EXPECT_FALSE(card.isNull()) << "set aside";
    WAIT_TRUE(idle(), 5000);
    // The same pointer as before the step: the card was brought back, not an equal one built.
    EXPECT_EQ(firstWorkbenchCard(), card.data());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(v.model().dashboard().food_items.front().name, served);
}

TEST_F(BodyDietScripted, TheDayCheckRunsOnlyWhileThePageIsShown)
{
    BodyDietView& v = shown();
    EXPECT_TRUE(v.model().checksToday());
    // Hiding has to stop the check, and showing has to start it again together with an immediate
    // look at the clock.
    v.hide();
    EXPECT_FALSE(v.model().checksToday()) << "a hidden page does not look at the clock";

    // Midnight passes while it is hidden: shown again, it reads the day at once.
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(0, 30), melbourne()));
    v.show();
    EXPECT_TRUE(v.model().checksToday());
    // The viewed day is still the 4th. Only its name moves, and the next button opens up because
    // the 5th has become today.
    EXPECT_TRUE(subtitle().startsWith(QStringLiteral("昨天 · 3月4日"))) << subtitle().toStdString();
    EXPECT_TRUE(v.nextButton()->isEnabled());
    WAIT_TRUE(idle(), 5000);
}

} // namespace
} // namespace kovalt::test::dietpage
