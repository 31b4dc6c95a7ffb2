// SPDX-License-Identifier: MIT
// The diet page's model over a scripted server: a write held at the server while the page's own
// reload is answered, a refused write of a day the store does not hold, and overlapping reloads
// whose answers land in every order.
#include "app/body/diet/BodyDietModel.h"
#include "core/records/DietV1Seed.h"
#include "tests/app/body/BodyPagesBackend.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <set>

namespace kovalt::test {
namespace {

// Adds one settle check to the shared backend. The tests script a server handler, load a model
// over a store, then hold chosen answers at gates so that the order in which answers land is
// fixed.
class BodyDietModelScripted : public BodyPagesBackend {
protected:
    // Settled needs both halves: the model reports no load, and the client has nothing out. The
    // client's count also includes writes, so a held write keeps this false.
    bool idle(const BodyDietModel& model) const { return !model.loading() && client.requestsInFlight() == 0; }
};

// Returns a copy, so the row outlives the list it came from. An id that is not listed gives
// nullopt, which the predicates below read as "row absent".
std::optional<DietEntry> rowOf(const std::vector<DietEntry>& entries, std::int64_t id)
{
    for (const DietEntry& e : entries)
        if (e.id == id)
            return e;
    return std::nullopt;
}

TEST_F(BodyDietModelScripted, AWriteHeldAtTheServerStaysThroughThePagesReloads)
{
    const Json before = Json::array({dietRow(97, "米饭", 300), dietRow(98, "汤", 100)});
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path;
        std::function<void(BodyDietModel&, BodyStore&)> write;
        Json after;        //!< the day once the server has taken the write
        QByteArray answer; //!< the write's answer
        std::function<bool(const std::vector<DietEntry>&)> shows;
    };
    // Each predicate must hold for the row shown before the server answers as well as for the row
    // it sends back. The add case therefore looks for the new meal by position and name, because
    // id 99 comes only with the answer. Add and edit write through the store, delete goes through
    // the model.
    const std::vector<Case> cases = {
        {"add", "POST", "/body/diet",
         [](BodyDietModel&, BodyStore& s) {
             s.addDiet({kToday, QStringLiteral("dinner"), QStringLiteral("面"), std::nullopt, 450});
         },
         Json::array({dietRow(97, "米饭", 300), dietRow(98, "汤", 100), dietRow(99, "面", 450, "dinner")}),
         text(dietRow(99, "面", 450, "dinner")),
         [](const std::vector<DietEntry>& e) {
             return e.size() == 3 && rowOf(e, 97) && rowOf(e, 98) && e[2].food_name == QStringLiteral("面");
         }},
        {"edit", "PATCH", "/body/diet/97",
         [](BodyDietModel&, BodyStore& s) {
             UpdateDietRequest rename;
             rename.food_name = QStringLiteral("牛肉面");
             s.updateDiet(97, rename, kToday);
         },
         Json::array({dietRow(97, "牛肉面", 300), dietRow(98, "汤", 100)}), text(dietRow(97, "牛肉面", 300)),
         [](const std::vector<DietEntry>& e) {
             return e.size() == 2 && rowOf(e, 97) && rowOf(e, 97)->food_name == QStringLiteral("牛肉面");
         }},
        {"delete", "DELETE", "/body/diet/97",
         [](BodyDietModel& m, BodyStore&) { m.remove(*rowOf(m.viewedDay()->entries, 97)); },
         Json::array({dietRow(98, "汤", 100)}), R"({"ok":true})",
         [](const std::vector<DietEntry>& e) { return e.size() == 1 && rowOf(e, 98); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The waits below count day requests from zero: one for appear, a second for the reload
        // the write sets off, a third after the write is answered. Requests left from the previous
        // case would satisfy them too early.
        server.clearRequests();
        // The day lists the write once the server has taken it.
        auto taken = std::make_shared<std::atomic<bool>>(false);
        // The flag is read when a request is answered, not when the handler is set, so a reload
        // during the held write gets the day without it and a later one gets the day with it.
        server.on("GET", "/body/diet", [taken, before, after = c.after](const ReceivedRequest&) {
            return FakeReply::json(dietDay(*taken ? after : before));
        });
        Gate gate;
        // The flag is set after the gate lets go and before the reply leaves. Set any earlier, the
        // reload during the hold would already list the write and the case would prove nothing;
        // set any later, the reload after the answer could still get the old day.
        server.on(c.method, c.path, [taken, held = gate.hold(FakeReply::json(c.answer))](const ReceivedRequest& r) {
            FakeReply reply = held(r);
            *taken = true;
            return reply;
        });
        BodyStore fresh(context());
        BodyDietModel model(fresh, screen());
        model.appear();
        // The day must be in before the write: the delete case dereferences row 97 of it.
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.viewedDay(); }));
        std::vector<std::vector<DietEntry>> seen;
        // Connected after the first load, so the state before the write is not recorded. Entries
        // are copied at each change because a later reload may replace the day.
        QObject::connect(&model, &BodyDietModel::changed, &model, [&] {
            if (const DietDay* day = model.viewedDay())
                seen.push_back(day->entries);
        });

        c.write(model, fresh);
        // The page reloads on the change at once; its reload is answered while the write is out.
        ASSERT_TRUE(waitUntil([&] { return count("GET", "/body/diet") >= 2 && client.requestsInFlight() == 1; }));
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return count("GET", "/body/diet") >= 3 && idle(model); }));

        // With no change recorded, the loop below would pass without checking anything.
        ASSERT_FALSE(seen.empty());
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_TRUE(c.shows(seen[i])) << "the page showed the write undone at its change " << i;
        ASSERT_TRUE(model.viewedDay());
        EXPECT_TRUE(c.shows(model.viewedDay()->entries));
        EXPECT_FALSE(model.errorText());
    }
}

TEST_F(BodyDietModelScripted, ARefusedWriteOfADayTheStoreDoesNotHoldIsShownHere)
{
    // The day does not load: the page offers its first meal while the store holds no day.
    server.on("GET", "/body/diet", FakeReply::json(R"({"detail":"not here"})", 404));
    BodyDietModel model(store, screen());
    model.appear();
    ASSERT_TRUE(waitUntil([&] { return idle(model) && model.errorText(); }));
    ASSERT_FALSE(model.holdsViewedDay());

    // The day's 404 stays in place, so the refusal has to reach the page with no loaded day in the
    // store.
    server.on("POST", "/body/diet", FakeReply::json(R"({"detail":"餐次无效"})", 422));
    model.userActed();
    store.addDiet({kToday, QStringLiteral("lunch"), QStringLiteral("面"), std::nullopt, 450});
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/body/diet") && idle(model); }));
    ASSERT_TRUE(model.errorText());
    // The failed load had already set an error, so the text is compared: an error being present
    // would not show that the refusal arrived.
    EXPECT_TRUE(model.errorText()->contains(QStringLiteral("餐次无效"))) << model.errorText()->toStdString();

    // The next user action drops the refusal. Another message, such as the one from the failed
    // load, may remain, so only this text is ruled out.
    model.userActed();
    EXPECT_FALSE(model.errorText() && model.errorText()->contains(QStringLiteral("餐次无效")));
}

TEST_F(BodyDietModelScripted, TheNewerReloadsDashboardStaysInEveryOrderOfTheirAnswers)
{
    // Two reloads of today: the first was asked before a meal was deleted and its dashboard still
    // counts it; the second was asked after.
    std::array<QByteArray, 2> boards;
    // The two boards differ only in the name of their first food item, which tells which answer is
    // showing.
    for (std::size_t i = 0; i < boards.size(); ++i) {
        DietDashboardV2 board = DietV1Seed::dashboard(kToday);
        board.food_items.front().name = i == 0 ? QStringLiteral("删前") : QStringLiteral("删后");
        boards[i] = kovalt::encode(board);
    }
    const auto shownName = [](const BodyDietModel& m) { return m.dashboard().food_items.front().name; };
    for (const bool newerFirst : {false, true}) {
        SCOPED_TRACE(newerFirst ? "the newer answer first" : "the answers in the order asked");
        server.on("GET", "/body/diet", FakeReply::json(dietDay(Json::array())));
        // The first load gets no dashboard, so neither marked name can be on show before a gate
        // opens.
        server.on("GET", "/body/diet/dashboard", FakeReply::json(R"({"detail":"not here"})", 404));
        BodyStore fresh(context());
        BodyDietModel model(fresh, screen());
        model.appear();
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.viewedDay(); }));

        std::array<Gate, 2> gates;
        auto asked = std::make_shared<std::atomic<int>>(0);
        server.on("GET", "/body/diet/dashboard",
                  [asked, boards, g0 = gates[0].waiter(), g1 = gates[1].waiter()](const ReceivedRequest&) {
                      // The counter's old value is the index: the first request takes board 0, the
                      // second board 1, and any further one is clamped to 1, the newer board.
                      const int i = std::min((*asked)++, 1);
                      (i == 0 ? g0 : g1)();
                      return FakeReply::json(boards[std::size_t(i)]);
                  });
        model.retry();
        // The second reload starts only once the first has reached the server; otherwise arrival
        // order might not match the order asked.
        ASSERT_TRUE(waitUntil([&] { return *asked == 1; }));
        model.retry();
        ASSERT_TRUE(waitUntil([&] { return *asked == 2 && client.requestsInFlight() == 2; }));

        const std::size_t first = newerFirst ? 1 : 0;
        const QString firstName = first ? QStringLiteral("删后") : QStringLiteral("删前");
        gates[first].open();
        // Asked in order, the older board may show for now, as nothing newer has come in. With the
        // newer first, its board shows at once.
        ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 1 && shownName(model) == firstName; }));
        EXPECT_TRUE(model.loading()) << "the other reload is still out";
        gates[1 - first].open();
        ASSERT_TRUE(waitUntil([&] { return idle(model); }));
        // In the newer-first pass the older answer lands last, and must be dropped instead of
        // replacing the newer board.
        EXPECT_EQ(shownName(model).toStdString(), "删后");
    }
}

TEST_F(BodyDietModelScripted, TwoStepsBackStayBusyUntilTheDayViewedIsIn)
{
    const QString dayBefore = QStringLiteral("2026-03-08");
    const QString twoBefore = QStringLiteral("2026-03-07");
    for (const bool newerFirst : {false, true}) {
        SCOPED_TRACE(newerFirst ? "the newer day first" : "the days in the order asked");
        // Replaces the handler of the previous pass, whose gates no longer exist.
        server.on("GET", "/body/diet", FakeReply::json(dietDay(Json::array())));
        BodyStore fresh(context());
        BodyDietModel model(fresh, screen());
        model.appear();
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.viewedDay(); }));

        // Each earlier day waits at its own gate; its answer is a day of that date.
        std::array<Gate, 2> gates;
        auto asked = std::make_shared<std::atomic<int>>(0);
        // The gate is picked by the requested date, not by arrival, since the two requests may
        // reach the server in either order.
        server.on("GET", "/body/diet",
                  [asked, dayBefore, g0 = gates[0].waiter(), g1 = gates[1].waiter()](const ReceivedRequest& r) {
                      // Counted before the wait at the gate, so the test can see that both
                      // requests have arrived while they are held.
                      ++*asked;
                      const QString date = queryItem(r, "date");
                      (date == dayBefore ? g0 : g1)();
                      Json day = Json::parse(dietDay(Json::array()).toStdString());
                      day["date"] = date.toStdString();
                      return FakeReply::json(text(day));
                  });
        model.previousDay();
        model.previousDay();
        ASSERT_EQ(model.viewingDateString(), twoBefore);
        ASSERT_TRUE(waitUntil([&] { return *asked == 2 && client.requestsInFlight() == 2; }));
        EXPECT_TRUE(model.isBusy());

        // Gate 0 holds 2026-03-08, the day stepped past; gate 1 holds 2026-03-07, the day viewed.
        const std::size_t first = newerFirst ? 1 : 0;
        gates[first].open();
        ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 1 && fresh.diet(); }));
        // Busy follows the day viewed, not the number of requests out: it ends when 2026-03-07 is
        // in, and an answer for 2026-03-08 alone does not end it.
        if (newerFirst) {
            EXPECT_FALSE(model.isBusy()) << "the day viewed is in";
        } else {
            EXPECT_EQ(fresh.diet()->date, dayBefore);
            EXPECT_TRUE(model.isBusy()) << "the day viewed is still out";
        }
        gates[1 - first].open();
        ASSERT_TRUE(waitUntil([&] { return idle(model); }));
        EXPECT_FALSE(model.isBusy());
        ASSERT_TRUE(model.viewedDay());
        // With the newer day first, the answer for 2026-03-08 comes last and must not take the
        // viewed day's place.
        EXPECT_EQ(model.viewedDay()->date, twoBefore);
    }
}


using BodyDietModelDayRace = BodyDietModelScripted;

TEST_F(BodyDietModelDayRace, AnAnswerForADaySteppedAwayFromLeavesTheViewedDaysDashboard)
{
    const QString dayBefore = QStringLiteral("2026-03-08");
    const auto board = [](const QString& date, const char* name) {
        DietDashboardV2 b = DietV1Seed::dashboard(date);
        b.food_items.front().name = QString::fromUtf8(name);
        return kovalt::encode(b);
    };
    const auto shownName = [](const BodyDietModel& m) { return m.dashboard().food_items.front().name.toStdString(); };
    struct Case {
        const char* name;
        FakeReply dayBeforeAnswer;
    };
    // Whether the day stepped away from answers or fails, the dashboard on show must stay the
    // same.
    const std::vector<Case> cases = {
        {"the day before answers", FakeReply::json(board(dayBefore, "昨天"))},
        {"the day before fails", FakeReply::json(R"({"detail":"down"})", 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/body/diet", [](const ReceivedRequest& r) {
            Json day = Json::parse(dietDay(Json::array()).toStdString());
            day["date"] = queryItem(r, "date").toStdString();
            return FakeReply::json(text(day));
        });
        server.on("GET", "/body/diet/dashboard", FakeReply::json(board(kToday, "今天")));
        BodyStore fresh(context());
        BodyDietModel model(fresh, screen());
        model.appear();
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.loadedDashboardDate() == kToday; }));
        ASSERT_EQ(shownName(model), "今天");

        // ‹ then › at once: the day before answers while today's second answer is held.
        Gate gate;
        auto todayAsked = std::make_shared<std::atomic<int>>(0);
        // Requests for another date are answered at once and only today's wait. The held board has
        // its own name, so today's second answer can be told from the first.
        server.on("GET", "/body/diet/dashboard",
                  [todayAsked, other = c.dayBeforeAnswer, held = gate.hold(FakeReply::json(board(kToday, "今天二")))](
                      const ReceivedRequest& r) {
                      if (queryItem(r, "date") != kToday)
                          return other;
                      ++*todayAsked;
                      return held(r);
                  });
        server.clearRequests();
        // No wait between the steps, so the day before is already left when its answer is handled.
        model.previousDay();
        model.nextDay();
        ASSERT_EQ(model.viewingDateString(), kToday);
        // Two dashboards asked and one request out means the day before has been answered, and
        // only today's is still held.
        ASSERT_TRUE(waitUntil([&] {
            return *todayAsked == 1 && count("GET", "/body/diet/dashboard") >= 2 && client.requestsInFlight() == 1;
        }));
        EXPECT_EQ(model.loadedDashboardDate(), kToday);
        EXPECT_EQ(shownName(model), "今天") << "the day viewed keeps its own dashboard, not the seed";

        gate.open();
        ASSERT_TRUE(waitUntil([&] { return idle(model); }));
        // The name changes only now, which shows that today's held answer is still accepted after
        // the steps away and back.
        EXPECT_EQ(shownName(model), "今天二");
        EXPECT_EQ(model.loadedDashboardDate(), kToday);
    }
}

} // namespace
} // namespace kovalt::test
