// SPDX-License-Identifier: MIT
// The fitness page's model over a scripted server: a write held at the server while the page's
// own reloads are answered, and two reloads whose streak and summary answers land in every order.
#include "app/body/fitness/BodyFitnessModel.h"
#include "tests/app/body/BodyPagesBackend.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace kovalt::test {
namespace {

// Runs BodyFitnessModel against a server whose answers wait at gates, to pin down what the page
// may show while answers overlap. One test holds a write, lets the reload it sets off finish, and
// keeps a copy of the store's workouts at each `changed` signal, so that even a brief return to
// the old list is caught. The other starts two reloads and lets their streak and summary answers
// go one by one in four orders. Both move forward on counts of requests asked and in flight, which
// the server's handlers share with the test through atomics.
class BodyFitnessModelScripted : public BodyPagesBackend {
protected:
    // Both halves are needed: a write held at the server counts as a request in flight, whatever
    // the model's own loading flag says.
    bool idle(const BodyFitnessModel& model) const { return !model.loading() && client.requestsInFlight() == 0; }
    // The week's list and the streak's list are asked at the same path, so the "from" date is what
    // tells them apart.
    static bool isStreak(const ReceivedRequest& r) { return queryItem(r, "from") == kStreakFrom; }
};

// Gives back a copy, which stays valid when the store replaces its list, and nullopt when no row
// has the id.
std::optional<FitnessEntry> rowOf(const std::vector<FitnessEntry>& list, std::int64_t id)
{
    for (const FitnessEntry& e : list)
        if (e.id == id)
            return e;
    return std::nullopt;
}

TEST_F(BodyFitnessModelScripted, AWriteHeldAtTheServerStaysThroughThePagesReloads)
{
    const Json before = Json::array({workout(11, "跑步", 30), workout(12, "游泳", 20)});
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path;
        std::function<void(BodyFitnessModel&)> write;
        Json after;        //!< the week once the server has taken the write
        QByteArray answer; //!< the write's answer
        // Has to hold for the list changed locally as well as for the reloaded one. The add case
        // therefore looks for the type in the first row and not for id 13, which comes with the
        // server's answer.
        std::function<bool(const std::vector<FitnessEntry>&)> shows;
    };
    const std::vector<Case> cases = {
        {"add", "POST", "/body/fitness",
         [](BodyFitnessModel& m) {
             m.save(FitnessEntryEditorModel(QDate(2026, 3, 9)), {kToday, QStringLiteral("拳击"), 25});
         },
         Json::array({workout(13, "拳击", 25), workout(11, "跑步", 30), workout(12, "游泳", 20)}),
         text(workout(13, "拳击", 25)),
         [](const std::vector<FitnessEntry>& list) {
             return list.size() == 3 && rowOf(list, 11) && rowOf(list, 12) && list[0].workout_type == QStringLiteral("拳击");
         }},
        {"edit", "PATCH", "/body/fitness/11",
         [](BodyFitnessModel& m) {
             // The row is looked up when the write runs, after the first load, and passing it to
             // the form is what makes this save an edit instead of an add.
             const FitnessEntryEditorModel form(QDate(2026, 3, 9), rowOf(m.store().fitness(), 11));
             m.save(form, {kToday, QStringLiteral("跑步"), 45});
         },
         Json::array({workout(11, "跑步", 45), workout(12, "游泳", 20)}), text(workout(11, "跑步", 45)),
         [](const std::vector<FitnessEntry>& list) {
             return list.size() == 2 && rowOf(list, 11) && rowOf(list, 11)->duration_min == 45;
         }},
        {"delete", "DELETE", "/body/fitness/12", [](BodyFitnessModel& m) { m.remove(*rowOf(m.store().fitness(), 12)); },
         Json::array({workout(11, "跑步", 30)}), R"({"ok":true})",
         [](const std::vector<FitnessEntry>& list) { return list.size() == 1 && rowOf(list, 11); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The summary counts below start here: one for the first load, a second for the reload
        // during the write, a third for the reload after it.
        server.clearRequests();
        // The week and the streak list the write once the server has taken it.
        auto taken = std::make_shared<std::atomic<bool>>(false);
        // The server keeps this handler until the next case replaces it, so it owns copies of both
        // lists and a share of the flag.
        server.on("GET", "/body/fitness", [taken, before, after = c.after](const ReceivedRequest&) {
            return FakeReply::json(text(*taken ? after : before));
        });
        Gate gate;
        server.on(c.method, c.path, [taken, held = gate.hold(FakeReply::json(c.answer))](const ReceivedRequest& r) {
            // This returns once the gate opens, and the flag is set after it. While the delete is
            // held, for example, reloads still list 11 and 12 although the page must show 11
            // alone.
            FakeReply reply = held(r);
            *taken = true;
            return reply;
        });
        // A store of its own for each case, so that no case starts from the workouts another one
        // changed.
        BodyStore fresh(context());
        BodyFitnessModel model(fresh, screen());
        model.reload();
        ASSERT_TRUE(waitUntil([&] { return idle(model); }));
        std::vector<std::vector<FitnessEntry>> seen;
        // Connected after the first load, so the lists recorded are those from the write onwards.
        QObject::connect(&model, &BodyFitnessModel::changed, &model, [&] { seen.push_back(model.store().fitness()); });

        // The wait that follows expects one request in flight, the held write, with the reload's
        // own requests already answered.
        c.write(model);
        // The page reloads on the change at once; its reload is answered while the write is out.
        ASSERT_TRUE(waitUntil([&] { return count("GET", "/body/fitness/summary") >= 2 && client.requestsInFlight() == 1; }));
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return count("GET", "/body/fitness/summary") >= 3 && idle(model); }));

        // Without a recorded change the loop below would pass without checking a list.
        ASSERT_FALSE(seen.empty());
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_TRUE(c.shows(seen[i])) << "the page showed the write undone at its change " << i;
        EXPECT_TRUE(c.shows(model.store().fitness()));
        EXPECT_FALSE(model.errorText());
    }
}

// The streak and the summary are separate requests and can overtake each other separately, hence a
// flag for each and four combinations.
TEST_F(BodyFitnessModelScripted, TheNewerReloadsStreakAndSummaryStayInEveryOrderOfTheirAnswers)
{
    // Two reloads of this week: the first was asked before today's workout was stored, the
    // second after it.
    struct Order {
        const char* name;
        bool streakNewerFirst;
        bool summaryNewerFirst;
    };
    const Order orders[] = {
        {"both in the order asked", false, false},
        {"the newer streak first", true, false},
        {"the newer summary first", false, true},
        {"both newer first", true, true},
    };
    // Index 0 answers the older reload and index 1 the newer, so a result of 0 at the end would
    // mean that the older answer had replaced the newer.
    const std::array<QByteArray, 2> streaks{text(Json::array()), text(Json::array({workout(21, "跑步", 30)}))};
    const std::array<QByteArray, 2> summaries{summary(0), summary(1)};
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        // Replaces the gated handler of the previous pass, so that the first load is answered at
        // once and the model starts from a streak of 0.
        server.on("GET", "/body/fitness", FakeReply::json(text(Json::array())));
        BodyStore fresh(context());
        BodyFitnessModel model(fresh, screen());
        model.reload();
        ASSERT_TRUE(waitUntil([&] { return idle(model); }));
        ASSERT_EQ(model.streakCount(), 0);

        // Each answer of the two reloads waits at its own gate, the older reload's first.
        std::array<Gate, 2> streakGates;
        std::array<Gate, 2> summaryGates;
        auto streaksAsked = std::make_shared<std::atomic<int>>(0);
        auto summariesAsked = std::make_shared<std::atomic<int>>(0);
        server.on("GET", "/body/fitness",
                  [streaksAsked, streaks, g0 = streakGates[0].hold({}), g1 = streakGates[1].hold({})](const ReceivedRequest& r) {
                      // The week's list passes without a gate, which leaves just the streak and
                      // summary answers of both reloads waiting.
                      if (!isStreak(r))
                          return FakeReply::json(text(Json::array({workout(21, "跑步", 30)})));
                      const int i = (*streaksAsked)++;
                      (i == 0 ? g0 : g1)(r);
                      return FakeReply::json(streaks[std::size_t(std::min(i, 1))]);
                  });
        server.on("GET", "/body/fitness/summary",
                  [summariesAsked, summaries, g0 = summaryGates[0].hold({}), g1 = summaryGates[1].hold({})](const ReceivedRequest& r) {
                      const int i = (*summariesAsked)++;
                      (i == 0 ? g0 : g1)(r);
                      // The next pass makes its first load while this handler is still in place,
                      // so a third call comes with i = 2; the bound keeps it on the second answer.
                      return FakeReply::json(summaries[std::size_t(std::min(i, 1))]);
                  });
        model.reload();
        // The second reload must not start earlier: the handlers number requests by arrival, and
        // number 0 has to belong to the older reload.
        ASSERT_TRUE(waitUntil([&] { return *streaksAsked == 1 && *summariesAsked == 1; }));
        model.reload();
        // Only the four held answers are out.
        ASSERT_TRUE(waitUntil([&] { return *streaksAsked == 2 && *summariesAsked == 2 && client.requestsInFlight() == 4; }));

        // Waits for the count in flight to drop by one before returning, so the answers land one
        // at a time. Opening the next gate sooner would leave their order to chance. A failed
        // ASSERT in here leaves the lambda, not the test.
        const auto release = [&](std::array<Gate, 2>& gates, bool newerFirst) {
            const std::size_t inFlight = client.requestsInFlight();
            gates[newerFirst ? 1 : 0].open();
            ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == inFlight - 1; }));
        };
        // The second pair of calls opens the gates the first pair left shut. With "the newer
        // streak first" the order is streak 1, summary 0, streak 0, summary 1.
        release(streakGates, o.streakNewerFirst);
        release(summaryGates, o.summaryNewerFirst);
        release(streakGates, !o.streakNewerFirst);
        release(summaryGates, !o.summaryNewerFirst);
        ASSERT_TRUE(waitUntil([&] { return idle(model); }));

        EXPECT_EQ(model.streakCount(), 1) << "today's workout is in the newer streak";
        ASSERT_TRUE(model.summary());
        EXPECT_EQ(model.summary()->total_count, 1);
    }
}

} // namespace
} // namespace kovalt::test
