// SPDX-License-Identifier: MIT
// The body store against a fake server: loads, queries, and edits that show at once and undo
// only themselves when the backend refuses them.
#include "core/body/BodyStore.h"
#include "core/records/DietV1Seed.h"
#include "core/store/RowEdits.h"
#include "tests/core/store/CreatesListed.h"
#include "tests/core/store/StoreFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <functional>
#include <memory>

namespace kovalt::test {
namespace {

using std::chrono::milliseconds;

// Today where the device is (UTC in tests) for the fixture's clock.
const QString kToday = QStringLiteral("2026-03-09");
// The day before kToday. Edits dated here leave the overview alone, so tests use it when a
// background refresh would get in the way.
const QString kYesterday = QStringLiteral("2026-03-08");

// Joins text into JSON without escaping, so `food` must not hold quotes or backslashes. Each entry
// carries 10 g of protein, which the totals checked below count on.
QByteArray dietEntry(int id, const char* day, double kcal, const char* food = "米饭")
{
    return R"({"id":)" + QByteArray::number(id) + R"(,"date":")" + day + R"(","meal":"lunch","food_name":")" + food +
           R"(","calories_kcal":)" + QByteArray::number(kcal) +
           R"(,"protein_g":10,"source":"manual","created_at":"2026-03-09T01:00:00Z"})";
}

// The totals are sent as zeros whatever the entries hold. A test that sees 750 kcal after an add
// therefore knows the store summed the rows itself.
QByteArray dietDay(const char* day, std::initializer_list<QByteArray> entries)
{
    QByteArray list;
    // The list is empty only before the first entry, so the comma goes between entries and an
    // empty list gives a valid `[]`.
    for (const QByteArray& e : entries)
        list += (list.isEmpty() ? "" : ",") + e;
    return R"({"date":")" + QByteArray(day) + R"(","entries":[)" + list +
           R"(],"totals":{"calories_kcal":0,"protein_g":0,"carb_g":0,"fat_g":0,"fiber_g":0,"sodium_mg":0}})";
}

// The date is fixed to kYesterday's day, and "x" as created_at shows that the store takes the
// stamp as plain text, not as a time it has to parse.
QByteArray workout(int id, const char* type, double minutes)
{
    return R"({"id":)" + QByteArray::number(id) + R"(,"date":"2026-03-08","workout_type":")" + type +
           R"(","duration_min":)" + QByteArray::number(minutes) + R"(,"source":"manual","created_at":"x"})";
}

// The day is a parameter because the store decides by date which sample of a type counts as the
// latest.
QByteArray metric(int id, const char* type, const char* day, double value)
{
    return R"({"id":)" + QByteArray::number(id) + R"(,"date":")" + day + R"(","metric_type":")" + type +
           R"(","value":)" + QByteArray::number(value) + R"(,"unit":"u","source":"manual","recorded_at":"r"})";
}

// An overview with no workouts of today. AnEditOfTodayRefreshesTheOverview still expects its new
// workout in fitness() after this reply, so the empty list here must not replace the workouts on
// show.
const QByteArray kOverview =
    R"({"date":"2026-03-09",)"
    R"("diet_totals":{"calories_kcal":0,"protein_g":0,"carb_g":0,"fat_g":0,"fiber_g":0,"sodium_mg":0},)"
    R"("targets":{"calorie_target_kcal":2000,"protein_target_g":130,"carb_target_g":220,"fat_target_g":65,)"
    R"("step_target":8000,"exercise_target_min":30},)"
    R"("today_metrics":{},"today_fitness":[],"weight_series":[],)"
    R"("energy_balance":{"in_kcal":0,"out_kcal":0,"net_kcal":0}})";
// Each number differs from the targets inside kOverview, so the two sources can be told apart, and
// there is no updated_at.
const QByteArray kTargets = R"({"calorie_target_kcal":1800,"protein_target_g":120,"carb_target_g":200,)"
                            R"("fat_target_g":60,"step_target":9000,"exercise_target_min":40})";

// Keeps the order of the rows, so comparing the result checks their places as well as which rows
// are there.
std::vector<std::int64_t> ids(const std::vector<DietEntry>& list)
{
    std::vector<std::int64_t> out;
    for (const auto& e : list)
        out.push_back(e.id);
    return out;
}
// The same for workouts and metrics: it needs only an `id` member on the row type.
template <class T>
std::vector<std::int64_t> idsOf(const std::vector<T>& list)
{
    std::vector<std::int64_t> out;
    for (const auto& e : list)
        out.push_back(e.id);
    return out;
}

// The common ground of the tests: a store on the fixture's context and a server that already
// answers the overview, the latest metrics and the targets. A test changes a route by registering
// it again, as the later registration replaces the earlier one. Edits return before the server has
// answered, so tests check the immediate state first and then use waitUntil for the outcome, while
// loads and queries are awaited directly. Where the order of answers matters, a Gate holds one
// back until the test opens it.
class BodyStoreTest : public StoreTest {
protected:
    BodyStoreTest()
    {
        server.on("GET", "/body/overview", FakeReply::json(kOverview));
        // The starting samples are weight 72 (id 7) and steps 5000 (id 8), both of 2026-03-05. The
        // metric tests choose ids and dates relative to these two.
        server.on("GET", "/body/metrics/latest",
                  FakeReply::json(R"({"metrics":[)" + metric(7, "weight_kg", "2026-03-05", 72) + "," +
                                  metric(8, "steps", "2026-03-05", 5000) + R"(],"as_of":"x"})"));
        server.on("GET", "/body/targets", FakeReply::json(kTargets));
        // Counts sign-outs. A 401 on a load or a summary raises it, while estimates, the dashboard
        // peek, parse and commit must leave it as it was.
        store.setOnAuthFailure([this](const AuthFailure&) { ++authFailures; });
    }

    //! Loads `day` with the given entries into the store.
    void loadDay(const char* day, std::initializer_list<QByteArray> entries)
    {
        // The route stays in place after the helper returns, so later loads in the same test get
        // this day again until the test registers another answer.
        server.on("GET", "/body/diet", FakeReply::json(dietDay(day, entries)));
        // The assertion after this ends only the helper when it fails, not the test that called
        // it. Tests that go on to read diet() rely on the load having worked.
        await(store.loadDiet(QString::fromLatin1(day)));
        ASSERT_TRUE(store.diet());
    }
    // Counts what reached the server, so retries are included. The number keeps growing until
    // server.clearRequests().
    std::size_t count(const QByteArray& method, const QByteArray& path) const { return requestsTo(method, path).size(); }

    BodyStore store{context()};
    int authFailures = 0;
};

TEST_F(BodyStoreTest, LoadsKeepTheirFieldsAndClearOnlyTheMessage)
{
    // A list of replies is handed out one per request: the first load gets the 401, the second the
    // day.
    server.on("GET", "/body/diet", {status(401), FakeReply::json(dietDay("2026-03-08", {dietEntry(1, "2026-03-08", 300)}))});
    await(store.loadDiet(kYesterday));
    EXPECT_FALSE(store.diet());
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("Bearer token 失效，请重新输入"));
    // The load reports the refused token twice over, as the store's message and through the
    // handler.
    EXPECT_EQ(authFailures, 1);
    EXPECT_EQ(count("GET", "/body/diet"), 1u); // not retried

    await(store.loadDiet(kYesterday));
    ASSERT_TRUE(store.diet());
    EXPECT_EQ(store.diet()->date, kYesterday);
    // A load that works clears the message the failed one left. Other tests use this to get back
    // to a clean state between cases.
    EXPECT_FALSE(store.state().errorMessage);
    EXPECT_FALSE(store.state().lastRefreshedAt); // only a full refresh stamps it
    EXPECT_FALSE(store.state().isLoading);

    // The ids come as 3 then 2, so a store that sorted them in ascending order would be noticed.
    server.on("GET", "/body/fitness", FakeReply::json("[" + workout(3, "跑步", 30) + "," + workout(2, "游泳", 20) + "]"));
    await(store.loadFitness(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-09")));
    EXPECT_EQ(idsOf(store.fitness()), (std::vector<std::int64_t>{3, 2})); // the backend's order
    // The caller gives only the two days; limit=500 is added by the store. The recorded query has
    // its parameters in alphabetical order.
    EXPECT_EQ(requestsTo("GET", "/body/fitness")[0].query, "from=2026-03-01&limit=500&to=2026-03-09");
}

TEST_F(BodyStoreTest, QueriesAnswerWithTheReplyOrTheMessageAndTouchNoState)
{
    // The 503 is answered by another attempt, so the caller sees only the second reply: a value
    // and no error.
    server.on("GET", "/body/metrics/series",
              {status(503), FakeReply::json(R"({"metric_type":"weight_kg","unit":"kg","points":[{"date":"2026-03-01","value":72.5}]})")});
    const StoreReply<std::vector<SeriesPoint>> points =
        await(store.series(MetricType::weight(), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-09")));
    ASSERT_TRUE(points.value);
    ASSERT_EQ(points.value->size(), 1u);
    EXPECT_EQ((*points.value)[0].value, 72.5);
    EXPECT_FALSE(points.error);
    // back() is the attempt that succeeded. The call names no bucket, so bucket=day is the store's
    // own default.
    EXPECT_EQ(requestsTo("GET", "/body/metrics/series").back().query,
              "bucket=day&from=2026-03-01&metric_type=weight_kg&to=2026-03-09");

    // One 500 for each attempt. After the third the query gives up and returns the message, which
    // the count of 3 below confirms.
    server.on("GET", "/body/fitness/summary", {status(500), status(500), status(500)});
    const StoreReply<FitnessSummary> failed = await(store.fitnessSummary(kYesterday, kToday));
    EXPECT_FALSE(failed.value);
    EXPECT_EQ(failed.error, OrvaneAPIError::serverError(500, std::nullopt).userMessage());
    EXPECT_EQ(count("GET", "/body/fitness/summary"), 3u);

    // A refused token is the message and a sign-out; the store's own message stays empty.
    server.on("GET", "/body/diet/summary", status(401));
    const StoreReply<DietSummary> refused = await(store.dietSummary(kYesterday, kToday));
    EXPECT_FALSE(refused.value);
    EXPECT_EQ(refused.error, QStringLiteral("Bearer token 失效，请重新输入"));
    EXPECT_FALSE(store.state().errorMessage);
    // Goes from 0 to 1 with the summary's 401. The estimate further down is refused as well and
    // must leave it at 1.
    EXPECT_EQ(authFailures, 1);

    // An estimate that fails is absent with its message, and a refused one signs nobody out.
    server.on("POST", "/body/diet/estimate", status(401));
    const StoreReply<DietEstimate> estimate = await(store.estimateDiet(QStringLiteral("米饭"), std::nullopt));
    EXPECT_FALSE(estimate.value);
    EXPECT_EQ(estimate.error, QStringLiteral("Bearer token 失效，请重新输入"));
    // The second argument was nullopt, and its key is left out of the body instead of being sent
    // as null.
    EXPECT_EQ(requestsTo("POST", "/body/diet/estimate")[0].body, R"({"food_name":"米饭"})");
    EXPECT_EQ(authFailures, 1);
    EXPECT_FALSE(store.state().errorMessage);
}

// The editor fills its numbers from an estimate: one answered after the user changed is none.
TEST_F(BodyStoreTest, AnEstimateAnsweredAfterAChangeOfUserIsNoAnswer)
{
    // A Gate keeps the server's answer back until open(), which fixes the order of request, change
    // of user and answer.
    Gate gate;
    server.on("POST", "/body/diet/estimate", gate.hold(FakeReply::json(R"({"calories_kcal":210})")));
    // The coroutine starts running when it is called, so the request goes out although the task is
    // awaited only later.
    auto asking = store.estimateDiet(QStringLiteral("米饭"), std::nullopt);
    // The reset must come after the request has arrived; otherwise the test would not cover an
    // answer that is already on its way.
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/body/diet/estimate"); }));
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    gate.open();
    const StoreReply<DietEstimate> late = await(std::move(asking));
    // Neither a value nor an error tells the caller that there is nothing to show, unlike a
    // failure, which brings a message.
    EXPECT_FALSE(late.value);
    EXPECT_FALSE(late.error);
}

TEST_F(BodyStoreTest, ADietDashboardPeekIsTheAnswerOrOnlyTheReplysMessage)
{
    // The seed is encoded for the reply and compared whole after decoding, so a field lost on the
    // way in either direction makes the test fail.
    const DietDashboardV2 seed = DietV1Seed::dashboard(kYesterday);
    // The 502 comes first, so a peek that did not retry would return an error instead of the seed.
    server.on("GET", "/body/diet/dashboard", {status(502), FakeReply::json(kovalt::encode(seed))});
    const StoreReply<DietDashboardV2> got = await(store.peekDietDashboard(kYesterday));
    ASSERT_TRUE(got.value);
    EXPECT_EQ(*got.value, seed);
    EXPECT_EQ(requestsTo("GET", "/body/diet/dashboard").back().query, "date=2026-03-08");

    // What one failing reply, or series of replies, must lead to: how many requests are sent and
    // which pauses are recorded between them and after the last.
    struct Case {
        const char* name;
        std::vector<FakeReply> replies;
        std::size_t attempts;
        std::vector<milliseconds> pauses;
    };
    // Three server errors give three pauses, so 2000 ms is recorded even after the last attempt. A
    // reply that arrives but cannot be decoded is not asked for again. In the last case the
    // replacement turns `"calories_kcal":300` into `"calories_kcal":"x","ignored":300`, which is
    // still valid JSON, so it is the type of the field that fails and not the parsing.
    const std::vector<Case> cases = {
        {"a refused token, once", {status(401)}, 1, {}},
        {"not found, once", {status(404)}, 1, {}},
        {"three server errors, each followed by its pause",
         {status(500), status(503), status(500)},
         3,
         {milliseconds(200), milliseconds(800), milliseconds(2000)}},
        {"a missing required list", {FakeReply::json(R"({"habit_profile":{},"food_items":[]})")}, 1, {}},
        {"a text where a number belongs",
         {FakeReply::json(QByteArray(kovalt::encode(seed)).replace(R"("calories_kcal":)", R"("calories_kcal":"x","ignored":)"))},
         1,
         {}},
    };
    for (const Case& c : cases) {
        // Requests and pauses add up over the whole test, including the 502 above, so both are
        // emptied before each case is counted.
        server.clearRequests();
        pauses.clear();
        server.on("GET", "/body/diet/dashboard", c.replies);
        const StoreReply<DietDashboardV2> failed = await(store.peekDietDashboard(kToday));
        EXPECT_FALSE(failed.value) << c.name;
        EXPECT_TRUE(failed.error) << c.name;
        EXPECT_EQ(count("GET", "/body/diet/dashboard"), c.attempts) << c.name;
        EXPECT_EQ(pauses, c.pauses) << c.name;
    }
    // Holds after the 401 case as well: a peek hands the refusal to its caller and does not call
    // the handler.
    EXPECT_EQ(authFailures, 0) << "nobody is signed out on this road";
    EXPECT_FALSE(store.state().errorMessage);
    // The peek succeeded once above, and even then it left the loaded day empty.
    EXPECT_FALSE(store.diet());

    // An answer that arrives after a change of user is dropped.
    Gate gate;
    server.on("GET", "/body/diet/dashboard", gate.hold(FakeReply::json(kovalt::encode(seed))));
    // Without this, received() below would be true at once because of the earlier peeks, and the
    // reset could come before this request.
    server.clearRequests();
    QCoro::Task<StoreReply<DietDashboardV2>> running = store.peekDietDashboard(kToday);
    ASSERT_TRUE(waitUntil([&] { return received("GET", "/body/diet/dashboard"); }));
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    gate.open();
    const StoreReply<DietDashboardV2> late = await(std::move(running));
    // The held reply is a valid dashboard, so only the change of user can be why no value comes
    // back.
    EXPECT_FALSE(late.value);
    EXPECT_FALSE(late.error);
}

// The dates of these tests follow a device in UTC, yet the request names Melbourne: the zone is
// not taken from the device.
TEST_F(BodyStoreTest, AParsedRecordAlwaysNamesMelbourne)
{
    server.on("POST", "/body/diet/parse", status(422, "没有识别出食物"));
    const StoreReply<DietPendingCard> reply = await(store.parseDietRecord(QStringLiteral("一碗饭"), kToday));
    EXPECT_FALSE(reply.value);
    // The server's own detail is part of the message, so the user reads why the text was refused.
    EXPECT_EQ(reply.error, OrvaneAPIError::clientError(422, QStringLiteral("没有识别出食物")).userMessage());
    EXPECT_EQ(count("POST", "/body/diet/parse"), 1u);
    // The body is parsed before it is checked, so the order of its keys does not matter.
    const QJsonObject body = QJsonDocument::fromJson(requestsTo("POST", "/body/diet/parse")[0].body).object();
    EXPECT_EQ(body.value("timezone").toString(), QStringLiteral("Australia/Melbourne"));
    EXPECT_EQ(body.value("date").toString(), kToday);
    EXPECT_EQ(body.value("raw_text").toString(), QStringLiteral("一碗饭"));
}

TEST_F(BodyStoreTest, ADietCommitIsSentOnceEvenWhenTheServerFails)
{
    // The slash in the id `card/1` has to be sent as %2F. Left as it is, it would split the id
    // into two path segments and miss this route.
    const QByteArray path = "/body/diet/pending/card%2F1/commit";
    server.on("POST", path, status(503));
    DietPendingCard card;
    card.id = QStringLiteral("card/1");
    card.date = kYesterday;
    card.meal = QStringLiteral("lunch");

    const StoreReply<DietEntry> failed = await(store.commitDietPending(card));
    EXPECT_EQ(failed.error, OrvaneAPIError::serverError(503, std::nullopt).userMessage());
    // Unlike the reads, which try up to three times on a server error, a commit goes out once. A
    // server may have stored the meal before it failed, and sending it again could store it twice.
    EXPECT_EQ(count("POST", path), 1u);
    EXPECT_TRUE(pauses.empty());
    // A failed commit leaves no trace: the counter stays at 0 and no day is loaded.
    EXPECT_EQ(store.directBodyChangeVersion(), 0);
    EXPECT_FALSE(received("GET", "/body/diet"));

    // Committed: that day's diet and overview are loaded, then the counter rises once.
    server.on("POST", path, FakeReply::json(dietEntry(40, "2026-03-08", 500)));
    server.on("GET", "/body/diet", FakeReply::json(dietDay("2026-03-08", {dietEntry(40, "2026-03-08", 500)})));
    const StoreReply<DietEntry> entry = await(store.commitDietPending(card));
    ASSERT_TRUE(entry.value);
    EXPECT_EQ(entry.value->id, 40);
    // No day was loaded before, so this one comes from the reload that follows the commit. It
    // takes the card's day, not today.
    EXPECT_EQ(store.diet()->date, kYesterday);
    EXPECT_EQ(requestsTo("GET", "/body/overview").back().query, "date=2026-03-08");
    EXPECT_EQ(store.directBodyChangeVersion(), 1);

    // Answered after another user signed in: nothing comes back and nothing is loaded.
    const std::size_t dietLoads = count("GET", "/body/diet");
    // Taken before the late commit, because the counter already stands at 1 from the one that
    // worked.
    const std::int64_t version = store.directBodyChangeVersion();
    // No Gate is needed here. The test does not go back to the event loop between this call and
    // the reset, so the answer cannot be handled in between.
    auto late = store.commitDietPending(card);
    store.resetForUser(UserScope{QStringLiteral("bob"), 7});
    const StoreReply<DietEntry> dropped = await(std::move(late));
    // The route still answers with a stored entry, so a commit that ignored the change of user
    // would return it and load the day.
    EXPECT_FALSE(dropped.value);
    EXPECT_FALSE(dropped.error);
    EXPECT_EQ(count("GET", "/body/diet"), dietLoads);
    EXPECT_EQ(store.directBodyChangeVersion(), version);
}

// Both calls hand the refusal to their caller and leave the store's message and the sign-out
// handler alone, where a load with the same 401 uses both.
TEST_F(BodyStoreTest, ARefusedTokenOnParseOrCommitIsOnlyTheRepliesMessage)
{
    const QByteArray path = "/body/diet/pending/card-1/commit";
    server.on("POST", "/body/diet/parse", status(401));
    server.on("POST", path, status(401));
    DietPendingCard card;
    card.id = QStringLiteral("card-1");
    card.date = kToday;

    const StoreReply<DietPendingCard> parsed = await(store.parseDietRecord(QStringLiteral("一碗饭"), kToday));
    const StoreReply<DietEntry> committed = await(store.commitDietPending(card));
    const QString refused = OrvaneAPIError::unauthorized(std::nullopt).userMessage();
    EXPECT_EQ(parsed.error, refused);
    EXPECT_EQ(committed.error, refused);
    EXPECT_EQ(authFailures, 0) << "nobody is signed out by the quick record";
    EXPECT_FALSE(store.state().errorMessage);
    EXPECT_EQ(count("POST", path), 1u);
}

TEST_F(BodyStoreTest, AChatCommitRaisesTheCounterEvenWhenBothLoadsFail)
{
    // A 404 is not retried, so each of the two loads ends after one request.
    server.on("GET", "/body/diet", status(404));
    server.on("GET", "/body/overview", status(404));
    // With no day given, today is loaded, as the query below shows.
    await(store.refreshDietAfterChatCommit(std::nullopt));
    EXPECT_EQ(requestsTo("GET", "/body/diet")[0].query, "date=2026-03-09");
    // The entry is already stored by the time this is called, so whoever watches the counter must
    // hear of it even though the reload failed.
    EXPECT_EQ(store.directBodyChangeVersion(), 1);
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("endpoint 不存在"));
}

// The added meal is of the day on show, which is the condition for showing it before the server
// answers.
TEST_F(BodyStoreTest, ADietAddOnTheLoadedDayShowsAPlaceholderThenTheStoredEntry)
{
    loadDay("2026-03-08", {dietEntry(1, "2026-03-08", 300)});
    Gate gate;
    // Held back so that the placeholder can be looked at for as long as the checks need.
    server.on("POST", "/body/diet", gate.hold(FakeReply::json(dietEntry(55, "2026-03-08", 450, "面"))));

    CreateDietRequest add{kYesterday, QStringLiteral("dinner"), QStringLiteral("面"), std::nullopt, 450, 20};
    store.addDiet(add);

    ASSERT_EQ(store.diet()->entries.size(), 2u);
    // The reference points into the list on show and is used only before the gate opens, because
    // the answer changes that list.
    const DietEntry& placeholder = store.diet()->entries[1];
    // Rows the server has not confirmed get negative ids, so they cannot clash with the positive
    // ids it gives out.
    EXPECT_LT(placeholder.id, 0);
    EXPECT_EQ(placeholder.source, QStringLiteral("manual"));
    EXPECT_EQ(placeholder.created_at, QStringLiteral("2026-03-09T22:30:00Z"));
    // 300 from the loaded entry plus 450 from the new one. The protein is 10 + 20 in the same way.
    EXPECT_EQ(store.diet()->totals.calories_kcal, 750);
    EXPECT_EQ(store.diet()->totals.protein_g, 30);
    // The counter rises once when the placeholder appears and once more when the server has taken
    // the entry, hence the wait for 2 below.
    EXPECT_EQ(store.directBodyChangeVersion(), 1);

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return store.directBodyChangeVersion() == 2; }));
    // The stored entry takes the place of the placeholder, so the row is neither moved nor listed
    // twice.
    EXPECT_EQ(ids(store.diet()->entries), (std::vector<std::int64_t>{1, 55}));
    EXPECT_FALSE(received("GET", "/body/overview")); // not today: no refresh
}

TEST_F(BodyStoreTest, ARefusedDietEditUndoesOnlyItself)
{
    loadDay("2026-03-09", {dietEntry(1, "2026-03-09", 300), dietEntry(2, "2026-03-09", 200), dietEntry(3, "2026-03-09", 100)});
    Gate gate;
    // The refusal of the patch is held until the delete has gone through. This gives the undo
    // something newer that it must not overwrite.
    server.on("PATCH", "/body/diet/1", gate.hold(status(500)));
    server.on("DELETE", "/body/diet/3", FakeReply::json(R"({"ok":true})"));

    UpdateDietRequest patch;
    // Only the note is set. The fields left unset in the patch must keep what the row had.
    patch.notes = QStringLiteral("少油");
    store.updateDiet(1, patch, kToday);
    store.deleteDiet(3, kToday);
    // The delete worked and, being of today, refreshed the overview; only then the patch fails.
    ASSERT_TRUE(waitUntil([&] { return store.state().lastRefreshedAt.has_value(); }));
    EXPECT_EQ(store.diet()->entries[0].notes, QStringLiteral("少油"));
    EXPECT_EQ(store.diet()->entries[0].food_name, QStringLiteral("米饭")); // a patch changes only what it carries

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    // The note is gone again; the delete that worked meanwhile stays.
    EXPECT_EQ(ids(store.diet()->entries), (std::vector<std::int64_t>{1, 2}));
    // The loaded entry had no note, so undoing the patch means no note at all, not an empty one.
    EXPECT_FALSE(store.diet()->entries[0].notes);
    // 300 + 200: the total follows the rows left after the delete of the 100 kcal entry.
    EXPECT_EQ(store.diet()->totals.calories_kcal, 500);
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("服务端错误（500）— 稍后重试"));
    EXPECT_EQ(count("PATCH", "/body/diet/1"), 1u); // edits are never retried
}

TEST_F(BodyStoreTest, ADietEditOfAnotherDayGoesToTheServerFirst)
{
    // Today is on show while the meal belongs to yesterday, so there is no list in which a
    // placeholder would fit.
    loadDay("2026-03-09", {dietEntry(1, "2026-03-09", 300)});
    // The first add gets the 500, the second the stored entry.
    server.on("POST", "/body/diet", {status(500), FakeReply::json(dietEntry(9, "2026-03-08", 100))});
    CreateDietRequest add{kYesterday, QStringLiteral("lunch"), QStringLiteral("汤"), std::nullopt, 100};

    store.addDiet(add);
    EXPECT_EQ(store.diet()->date, kToday); // nothing at once
    EXPECT_EQ(store.directBodyChangeVersion(), 0);
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    EXPECT_EQ(store.diet()->date, kToday);
    // Nothing was shown and nothing undone, so the counter has not moved.
    EXPECT_EQ(store.directBodyChangeVersion(), 0);

    // Registered only now. Until here the route would have answered with today's entries, and the
    // refused add must not ask for a day at all.
    server.on("GET", "/body/diet", FakeReply::json(dietDay("2026-03-08", {dietEntry(9, "2026-03-08", 100)})));
    store.addDiet(add);
    // Only 1, because this path has no placeholder step that would raise the counter before the
    // answer.
    ASSERT_TRUE(waitUntil([&] { return store.directBodyChangeVersion() == 1; }));
    EXPECT_EQ(store.diet()->date, kYesterday); // the request's day is loaded afterwards
    EXPECT_EQ(ids(store.diet()->entries), std::vector<std::int64_t>{9});
}

TEST_F(BodyStoreTest, AnEditOfTodayRefreshesTheOverview)
{
    server.on("POST", "/body/fitness", FakeReply::json(workout(70, "跑步", 30)));
    CreateFitnessRequest run{kToday, QStringLiteral("跑步"), 30};
    // No workouts were loaded before this. Unlike a meal, a workout is shown at once even then.
    store.addFitness(run);
    ASSERT_EQ(store.fitness().size(), 1u);
    EXPECT_LT(store.fitness()[0].id, 0);
    // The stamp is set by the overview refresh, which follows the stored workout. Waiting for it
    // therefore covers both steps.
    ASSERT_TRUE(waitUntil([&] { return store.state().lastRefreshedAt.has_value(); }));
    EXPECT_EQ(idsOf(store.fitness()), std::vector<std::int64_t>{70});
    EXPECT_EQ(store.directBodyChangeVersion(), 2);
    EXPECT_EQ(requestsTo("GET", "/body/overview")[0].query, "date=2026-03-09");
}

TEST_F(BodyStoreTest, ARefusedWorkoutEditUndoesOnlyThatWorkout)
{
    server.on("GET", "/body/fitness",
              FakeReply::json("[" + workout(1, "跑步", 30) + "," + workout(2, "游泳", 20) + "," + workout(3, "骑行", 40) + "]"));
    await(store.loadFitness(kYesterday, kYesterday));
    Gate gate;
    // A 404 on a delete counts as a refusal like the others: the row comes back.
    server.on("DELETE", "/body/fitness/2", gate.hold(status(404)));
    server.on("PATCH", "/body/fitness/3", FakeReply::json(workout(3, "骑行", 45)));

    store.deleteFitness(2, kYesterday);
    UpdateFitnessRequest longer;
    longer.duration_min = 45;
    store.updateFitness(3, longer, kYesterday);
    EXPECT_EQ(idsOf(store.fitness()), (std::vector<std::int64_t>{1, 3}));
    // The patch must have reached the server before the delete is refused, so that the undo meets
    // a list that has changed since.
    ASSERT_TRUE(waitUntil([&] { return received("PATCH", "/body/fitness/3"); }));

    gate.open();
    // Two edits at once, the success of one, the undoing of the other.
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage && store.directBodyChangeVersion() == 4; }));
    EXPECT_EQ(idsOf(store.fitness()), (std::vector<std::int64_t>{1, 2, 3})); // back at its place
    EXPECT_EQ(store.fitness()[2].duration_min, 45);                           // the other edit stays
}

TEST_F(BodyStoreTest, ARefusedEditLeavesANewerEditOfTheSameRow)
{
    // The same sequence is played for the three kinds of row, each with its own way to load, edit
    // and read the note.
    struct Case {
        const char* name;
        QByteArray path;
        FakeReply stored;                                  // the answer to the second edit
        std::function<void()> load;                        // shows the row
        std::function<void(BodyStore&, QString)> editNote; // changes its note
        std::function<std::optional<QString>(const BodyStore&)> note;
    };
    // The answers in `stored` carry no note. The note read at the end can therefore come only from
    // the second edit itself, not from the server's reply.
    const std::vector<Case> cases = {
        {"diet entry", "/body/diet/1", FakeReply::json(dietEntry(1, "2026-03-08", 300)),
         [this] { loadDay("2026-03-08", {dietEntry(1, "2026-03-08", 300)}); },
         [](BodyStore& s, QString note) {
             UpdateDietRequest patch;
             patch.notes = note;
             s.updateDiet(1, patch, kYesterday);
         },
         [](const BodyStore& s) { return s.diet()->entries[0].notes; }},
        {"workout", "/body/fitness/1", FakeReply::json(workout(1, "跑步", 30)),
         [this] {
             server.on("GET", "/body/fitness", FakeReply::json("[" + workout(1, "跑步", 30) + "]"));
             await(store.loadFitness(kYesterday, kYesterday));
         },
         [](BodyStore& s, QString note) {
             UpdateFitnessRequest patch;
             patch.notes = note;
             s.updateFitness(1, patch, kYesterday);
         },
         [](const BodyStore& s) { return s.fitness()[0].notes; }},
        {"metric", "/body/metrics/7", FakeReply::json(metric(7, "weight_kg", "2026-03-05", 72)),
         [this] { await(store.refresh(std::nullopt)); },
         [](BodyStore& s, QString note) {
             UpdateMetricRequest patch;
             patch.notes = note;
             s.updateMetric(7, patch);
         },
         [](const BodyStore& s) { return s.latest(MetricType::weight())->notes; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.load();
        Gate gate;
        std::atomic<int> patches{0};
        // Tells the two edits apart by their order of arrival: the first is held and then refused,
        // later ones get the stored row. It refers to variables of this round of the loop, so no
        // PATCH to this path may follow after the round ends.
        server.on("PATCH", c.path, [&, held = gate.hold(status(500))](const ReceivedRequest& r) {
            return ++patches == 1 ? held(r) : c.stored;
        });
        c.editNote(store, QStringLiteral("第一次"));
        // The second edit waits until the first has arrived; otherwise the two could change places
        // and the wrong one would be refused.
        ASSERT_TRUE(waitUntil([&] { return received("PATCH", c.path); }));
        c.editNote(store, QStringLiteral("第二次"));
        ASSERT_TRUE(waitUntil([&] { return requestsTo("PATCH", c.path).size() == 2; }));
        // From here the older edit fails while the newer one is already on show.
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
        // The first edit's refusal does not take the row back over the second edit.
        EXPECT_EQ(c.note(store), QStringLiteral("第二次"));
        // Waits until both edits have ended, as an answer still on its way could change the store
        // or its message during the next case.
        ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
        server.clearRequests();
        // A message left over would end the next round's wait for one at once. The route for this
        // load comes from the diet case, which therefore has to be first in the list.
        await(store.loadDiet(kYesterday)); // ends with no message for the next case
    }
}

TEST_F(BodyStoreTest, TheLatestMetricOfATypeIsReplacedOnlyByOneAsNew)
{
    // What is posted and what must be on show afterwards. The posted value is 1 each time, so a
    // latest weight of 1 means the new sample won and 72 means the old one stayed.
    struct Case {
        const char* name;
        std::int64_t id;
        const char* type;
        const char* date;
        std::vector<std::int64_t> ids; // of the list afterwards
        double weight;                 // the latest weight afterwards
    };
    // None of the days is today, so no refresh of the overview overwrites the list.
    const std::vector<Case> cases = {
        {"new type appended", 20, "sleep_min", "2026-03-01", {7, 8, 20}, 72},
        {"later replaces", 21, "weight_kg", "2026-03-06", {21, 8}, 1},
        {"equal date replaces", 22, "steps", "2026-03-05", {7, 22}, 72},
        {"earlier other record kept out", 23, "weight_kg", "2026-03-01", {7, 8}, 72},
        {"same record earlier replaces", 7, "weight_kg", "2026-03-01", {7, 8}, 1},
    };
    // The posts are not cleared between cases, so the wait below has to know how many there should
    // be by now.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A metric the backend took is kept in the snapshot: each case starts from the refresh's.
        await(store.refresh(std::nullopt));
        BodyStore fresh(context()); // seeded from the refresh's snapshot: 7 and 8
        const QByteArray path = "/body/metrics";
        server.on("POST", path, FakeReply::json(metric(int(c.id), c.type, c.date, 1)));
        CreateMetricRequest add{QString::fromLatin1(c.date), QString::fromLatin1(c.type), 1, QStringLiteral("u")};
        fresh.addMetric(add);
        ++n;
        // Each fresh store counts from 0: one rise when the sample is entered and one when it is
        // stored. The sample that is kept out of the list makes both as well.
        ASSERT_TRUE(waitUntil([&] { return requestsTo("POST", path).size() == std::size_t(n) && fresh.directBodyChangeVersion() == 2; }));
        EXPECT_EQ(idsOf(fresh.metricsLatest()), c.ids);
        EXPECT_EQ(fresh.latest(MetricType::weight())->value, c.weight);
    }
}

TEST_F(BodyStoreTest, ARefusedMetricPutsBackTheSampleItReplaced)
{
    await(store.refresh(std::nullopt));
    server.on("POST", "/body/metrics", status(400, "bad"));
    // Dated today and so later than the loaded weight of 03-05, which makes the placeholder
    // replace it in the list.
    CreateMetricRequest add{kToday, QStringLiteral("weight_kg"), 71, QStringLiteral("kg"), std::nullopt,
                            QStringLiteral("2026-03-09T06:00:00Z")};
    store.addMetric(add);
    ASSERT_TRUE(store.latest(QStringLiteral("weight_kg")));
    EXPECT_LT(store.latest(MetricType::weight())->id, 0);
    // A time given in the request is kept; the placeholder does not put the clock's time over it.
    EXPECT_EQ(store.latest(MetricType::weight())->recorded_at, QStringLiteral("2026-03-09T06:00:00Z"));
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    // The old weight is back in first place. Had it been appended, the list would read 8, 7.
    EXPECT_EQ(idsOf(store.metricsLatest()), (std::vector<std::int64_t>{7, 8}));
    EXPECT_EQ(store.latest(MetricType::weight())->value, 72);
}

TEST_F(BodyStoreTest, SavedTargetsAreTheServersAndARefusalRestoresThem)
{
    // Starts from the defaults and changes one number, so the first save differs from them only in
    // the calories.
    BodyTargets wanted = BodyTargets::defaults();
    wanted.calorie_target_kcal = 2100;
    server.on("PUT", "/body/targets",
              {FakeReply::json(R"({"calorie_target_kcal":2100,"protein_target_g":130,"carb_target_g":220,)"
                               R"("fat_target_g":65,"step_target":8000,"exercise_target_min":30,"updated_at":"u1"})"),
               status(403)});
    store.saveTargets(wanted);
    // Shown before the server has answered.
    EXPECT_EQ(store.targets().calorie_target_kcal, 2100);
    // Only the server's reply brings an updated_at, so its presence shows that the reply has
    // replaced the local values.
    ASSERT_TRUE(waitUntil([&] { return store.targets().updated_at.has_value(); }));
    // One rise for the whole save, where a row shown at once and then stored makes two.
    EXPECT_EQ(store.directBodyChangeVersion(), 1);
    EXPECT_FALSE(requestsTo("PUT", "/body/targets")[0].body.contains("updated_at"));
    EXPECT_FALSE(received("GET", "/body/overview"));

    // Holds the server's version with its stamp. Since `wanted` has no such stamp, comparing
    // everything below also shows that the stamp came back.
    const BodyTargets saved = store.targets();
    wanted.calorie_target_kcal = 2500;
    store.saveTargets(wanted);
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    EXPECT_EQ(store.targets(), saved);
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("无权限"));
    // A 403 means a missing permission and not a refused token, so it leaves the user signed in.
    EXPECT_EQ(authFailures, 0);
}

TEST_F(BodyStoreTest, AnEditEndingAfterAChangeOfUserChangesNothing)
{
    loadDay("2026-03-08", {dietEntry(1, "2026-03-08", 300)});
    Gate gate;
    server.on("DELETE", "/body/diet/1", gate.hold(status(500)));
    store.deleteDiet(1, kYesterday);
    ASSERT_TRUE(waitUntil([&] { return received("DELETE", "/body/diet/1"); }));
    // The reset empties the loaded day. The undo of the held delete must not bring entry 1 back
    // into the new user's store.
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    gate.open();
    // Bounded wait for a change that must not come.
    EXPECT_FALSE(waitUntil([&] { return store.diet() || store.state().errorMessage; }, milliseconds(300)));
}

TEST_F(BodyStoreTest, ALoadAnsweredBeforeAWriteKeepsTheWriteAndARefusalShowsTheLoadedRows)
{
    // What the server lists while the write is out: the rows shown before, and one added elsewhere.
    const QByteArray day = dietDay("2026-03-08", {dietEntry(1, "2026-03-08", 300), dietEntry(2, "2026-03-08", 100, "汤"),
                                                  dietEntry(3, "2026-03-08", 50, "苹果")});
    // The workouts as the server lists them later. Workout 3 is the one that was not on show
    // before.
    const QByteArray week = "[" + workout(1, "跑步", 30) + "," + workout(2, "游泳", 20) + "," + workout(3, "骑行", 40) + "]";
    const auto loadDiet = [this] { await(store.loadDiet(kYesterday)); };
    const auto loadWeek = [this] { await(store.loadFitness(QStringLiteral("2026-03-02"), kYesterday)); };
    const auto dietRows = [this] { return ids(store.diet()->entries); };
    const auto weekRows = [this] { return idsOf(store.fitness()); };
    const auto dietFood = [this](std::int64_t id) {
        // A row that is missing gives an empty name, or -1 for the minutes below, so the
        // comparison fails instead of reading past the list.
        const auto at = rowIndex(store.diet()->entries, id);
        return at ? store.diet()->entries[*at].food_name : QString();
    };
    const auto minutes = [this](std::int64_t id) {
        const auto at = rowIndex(store.fitness(), id);
        return at ? store.fitness()[*at].duration_min : -1.0;
    };
    // One write, the reload that overtakes it, and the two states to check: the first while the
    // write is out, the second after its refusal.
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path;
        std::function<void()> write;
        std::function<void()> reload;
        std::function<bool()> showsWrite;
        std::function<bool()> showsServer;
    };
    // In both states the reload has to show through. With a diet delete under way the list reads
    // {1, 3}, and after the refusal {1, 2, 3}; the 3 comes only from the reload. The added meal
    // makes 300 + 100 + 50 + 450 = 900 kcal. A new meal goes to the end of its list, a new workout
    // to the front.
    const std::vector<Case> cases = {
        {"diet add", "POST", "/body/diet",
         [this] { store.addDiet({kYesterday, QStringLiteral("dinner"), QStringLiteral("面"), std::nullopt, 450}); }, loadDiet,
         [&] {
             const auto& e = store.diet()->entries;
             return e.size() == 4 && e[3].id < 0 && e[3].food_name == QStringLiteral("面") &&
                    store.diet()->totals.calories_kcal == 900;
         },
         [&] { return dietRows() == std::vector<std::int64_t>{1, 2, 3}; }},
        {"diet edit", "PATCH", "/body/diet/1",
         [this] {
             UpdateDietRequest patch;
             patch.food_name = QStringLiteral("牛肉面");
             store.updateDiet(1, patch, kYesterday);
         },
         loadDiet, [&] { return dietRows() == std::vector<std::int64_t>{1, 2, 3} && dietFood(1) == QStringLiteral("牛肉面"); },
         [&] { return dietFood(1) == QStringLiteral("米饭"); }},
        {"diet delete", "DELETE", "/body/diet/2", [this] { store.deleteDiet(2, kYesterday); }, loadDiet,
         [&] { return dietRows() == std::vector<std::int64_t>{1, 3}; },
         [&] { return dietRows() == std::vector<std::int64_t>{1, 2, 3}; }},
        {"workout add", "POST", "/body/fitness",
         [this] { store.addFitness({kYesterday, QStringLiteral("拳击"), 25}); }, loadWeek,
         [&] {
             const auto& list = store.fitness();
             return list.size() == 4 && list[0].id < 0 && list[0].workout_type == QStringLiteral("拳击");
         },
         [&] { return weekRows() == std::vector<std::int64_t>{1, 2, 3}; }},
        {"workout edit", "PATCH", "/body/fitness/1",
         [this] {
             UpdateFitnessRequest longer;
             longer.duration_min = 45;
             store.updateFitness(1, longer, kYesterday);
         },
         loadWeek, [&] { return weekRows() == std::vector<std::int64_t>{1, 2, 3} && minutes(1) == 45; },
         [&] { return minutes(1) == 30; }},
        {"workout delete", "DELETE", "/body/fitness/2", [this] { store.deleteFitness(2, kYesterday); }, loadWeek,
         [&] { return weekRows() == std::vector<std::int64_t>{1, 3}; },
         [&] { return weekRows() == std::vector<std::int64_t>{1, 2, 3}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round begins with two rows, so that the third can only come from the reload further
        // down.
        server.on("GET", "/body/diet",
                  FakeReply::json(dietDay("2026-03-08", {dietEntry(1, "2026-03-08", 300), dietEntry(2, "2026-03-08", 100, "汤")})));
        server.on("GET", "/body/fitness", FakeReply::json("[" + workout(1, "跑步", 30) + "," + workout(2, "游泳", 20) + "]"));
        // These loads also clear the message of the round before, without which the wait for a
        // message below would end too early.
        await(store.loadDiet(kYesterday));
        await(store.loadFitness(QStringLiteral("2026-03-02"), kYesterday));
        // Exchanged only after the first loads, so the server's list changes while the rows on
        // show do not.
        server.on("GET", "/body/diet", FakeReply::json(day));
        server.on("GET", "/body/fitness", FakeReply::json(week));
        Gate gate;
        server.on(c.method, c.path, gate.hold(status(500)));

        c.write();
        // The write must be at the server before the reload is asked for, as the case is about a
        // list read while the write is undecided.
        ASSERT_TRUE(waitUntil([&] { return received(c.method, c.path); }));
        c.reload();
        EXPECT_TRUE(c.showsWrite()) << "the reload answered first keeps the write under way";

        gate.open();
        ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
        // Undoing must not go back to the rows from before the write: that would lose row 3, which
        // the reload brought.
        EXPECT_TRUE(c.showsServer()) << "the refusal leaves the rows as the server listed them";
        // Lets the round come to its end, so that no late answer falls into the next case.
        ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
        server.clearRequests();
    }
}

TEST_F(BodyStoreTest, ALoadAnsweredAfterANewerOneOrAfterAWriteWasTakenKeepsTheNewer)
{
    // The two states of the server's day: `before` lacks entry 5, `after` has it.
    const QByteArray before = dietDay("2026-03-08", {dietEntry(1, "2026-03-08", 300)});
    const QByteArray after = dietDay("2026-03-08", {dietEntry(1, "2026-03-08", 300), dietEntry(5, "2026-03-08", 80, "蛋")});
    loadDay("2026-03-08", {dietEntry(1, "2026-03-08", 300)});

    // Two loads of the day; the older one is answered last with what the server held before.
    {
        Gate older;
        std::atomic<int> asked{0};
        // The first request gets the old list and is held, while later ones get the new list at
        // once. The answers thus come in the reverse order of the questions.
        server.on("GET", "/body/diet", [&, held = older.hold(FakeReply::json(before))](const ReceivedRequest& r) {
            return ++asked == 1 ? held(r) : FakeReply::json(after);
        });
        auto first = store.loadDiet(kYesterday);
        // Makes sure the request that is held belongs to the older load.
        ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
        await(store.loadDiet(kYesterday));
        EXPECT_EQ(ids(store.diet()->entries), (std::vector<std::int64_t>{1, 5}));
        older.open();
        await(std::move(first));
        EXPECT_EQ(ids(store.diet()->entries), (std::vector<std::int64_t>{1, 5})) << "the older answer is dropped";
    }

    // A load asked before an add was taken and answered after it still shows the stored entry.
    {
        Gate load;
        std::atomic<bool> arrived{false};
        // This held list was made before the add and lacks entry 55. Taken as it is, it would
        // remove a meal the server has already stored.
        server.on("GET", "/body/diet", [&, held = load.hold(FakeReply::json(after))](const ReceivedRequest& r) {
            arrived = true;
            return held(r);
        });
        server.on("POST", "/body/diet", FakeReply::json(dietEntry(55, "2026-03-08", 450, "面")));
        auto asked = store.loadDiet(kYesterday);
        ASSERT_TRUE(waitUntil([&] { return arrived.load(); }));
        store.addDiet({kYesterday, QStringLiteral("dinner"), QStringLiteral("面"), std::nullopt, 450});
        // The loads above did not raise the counter, so 2 stands for the placeholder and the
        // stored entry of this add.
        ASSERT_TRUE(waitUntil([&] { return store.directBodyChangeVersion() == 2; }));
        EXPECT_EQ(ids(store.diet()->entries), (std::vector<std::int64_t>{1, 5, 55}));
        load.open();
        await(std::move(asked));
        EXPECT_EQ(ids(store.diet()->entries), (std::vector<std::int64_t>{1, 5, 55}));
        // 300 + 80 + 450: the total is formed from the loaded rows and the kept one together.
        EXPECT_EQ(store.diet()->totals.calories_kcal, 830);
    }

    // A load answered after the server took an add but before its answer lists the entry once.
    {
        Gate post;
        // The list already contains 56, while the store still shows a placeholder for the same
        // meal. This registration also replaces the handler that refers to the block above.
        server.on("GET", "/body/diet",
                  FakeReply::json(dietDay("2026-03-08", {dietEntry(1, "2026-03-08", 300), dietEntry(5, "2026-03-08", 80, "蛋"),
                                                         dietEntry(55, "2026-03-08", 450, "面"),
                                                         dietEntry(56, "2026-03-08", 120, "粥")})));
        server.on("POST", "/body/diet", post.hold(FakeReply::json(dietEntry(56, "2026-03-08", 120, "粥"))));
        store.addDiet({kYesterday, QStringLiteral("dinner"), QStringLiteral("粥"), std::nullopt, 120});
        // The first POST was the add in the block above, and the requests have not been cleared
        // since.
        ASSERT_TRUE(waitUntil([&] { return count("POST", "/body/diet") == 2; }));
        await(store.loadDiet(kYesterday));
        post.open();
        // The counter stood at 2, and this add brings its two rises. By then the placeholder must
        // be gone and 56 be there once.
        ASSERT_TRUE(waitUntil([&] { return store.directBodyChangeVersion() == 4; }));
        EXPECT_EQ(ids(store.diet()->entries), (std::vector<std::int64_t>{1, 5, 55, 56}));
    }
}

TEST_F(BodyStoreTest, ARefusalWaitsForOnePageOfItsKindAndNotForAnotherUser)
{
    using WriteOf = BodyStore::WriteOf;
    loadDay("2026-03-08", {dietEntry(1, "2026-03-08", 300)});
    server.on("GET", "/body/fitness", FakeReply::json("[" + workout(11, "跑步", 30) + "]"));
    await(store.loadFitness(QStringLiteral("2026-03-02"), kYesterday));
    // A delete refused with `detail`; the row comes back, so it can be deleted again.
    const auto refuse = [this](const QByteArray& path, const char* detail, const std::function<void()>& write) {
        // Earlier deletes of the same path are still counted, so only a rise above this number
        // shows the new one.
        const std::size_t sent = count("DELETE", path);
        server.on("DELETE", path, FakeReply::json(QByteArray(R"({"detail":")") + detail + R"("})", 500));
        write();
        ASSERT_TRUE(waitUntil([&] { return count("DELETE", path) > sent && client.requestsInFlight() == 0; }));
    };
    const auto deleteMeal = [this] { store.deleteDiet(1, kYesterday); };
    const auto deleteWorkout = [this] { store.deleteFitness(11, kYesterday); };
    // Pages of a kind, each with what it was given.
    std::vector<std::unique_ptr<QObject>> pages;
    // Registers a plain QObject as the page and collects its messages in a shared list. The
    // callback and the caller both own that list, so it can still be read after the page has been
    // destroyed.
    const auto open = [&](WriteOf kind) {
        auto shown = std::make_shared<std::vector<QString>>();
        pages.push_back(std::make_unique<QObject>());
        store.showRefusals(kind, pages.back().get(), [shown](const QString& message) { shown->push_back(message); });
        return shown;
    };

    // No page is open for these three refusals. The second diet message takes the place of the
    // first, while the workout's is kept separately.
    refuse("/body/diet/1", "先前", deleteMeal);
    refuse("/body/diet/1", "记录已锁定", deleteMeal);
    refuse("/body/fitness/11", "服务器忙", deleteWorkout);
    // The waiting message is handed over during registration, so it is there without any further
    // wait.
    const auto diet = open(WriteOf::Diet);
    ASSERT_EQ(diet->size(), 1u);
    EXPECT_TRUE(diet->front().contains(QStringLiteral("记录已锁定"))) << "the last of its kind";
    EXPECT_TRUE(open(WriteOf::Diet)->empty()) << "given to one page";
    // A page of another kind gets nothing, although the workout's message is still waiting at this
    // point.
    EXPECT_TRUE(open(WriteOf::Metric)->empty());
    const auto fitness = open(WriteOf::Fitness);
    ASSERT_EQ(fitness->size(), 1u);
    EXPECT_TRUE(fitness->front().contains(QStringLiteral("服务器忙")));

    // A page that is there is given the next one as it comes; with the pages gone, it waits.
    refuse("/body/diet/1", "又锁定", deleteMeal);
    ASSERT_EQ(diet->size(), 2u);
    EXPECT_TRUE(diet->back().contains(QStringLiteral("又锁定")));
    // Destroying the objects ends their registration. The next refusal must not call a page that
    // is gone, so the first list stays at two messages.
    pages.clear();
    refuse("/body/diet/1", "仍锁定", deleteMeal);
    EXPECT_EQ(diet->size(), 2u);

    // Another user is not shown it.
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    EXPECT_TRUE(open(WriteOf::Diet)->empty());
}

TEST(BodyStorePure, TotalsAndPatches)
{
    // The two entries leave out different nutrients. A missing one counts as nothing, so the carbs
    // are 5 from `b` alone and the sodium 300 from `a` alone. The calories, 100.5 + 0.25, are
    // exact in binary and can be compared directly.
    DietEntry a{1, "d", "lunch", "a", std::nullopt, 100.5, 10, std::nullopt, 2, std::nullopt, 300};
    DietEntry b{2, "d", "lunch", "b", std::nullopt, 0.25, std::nullopt, 5, std::nullopt, 1, std::nullopt};
    const NutritionTotals sum = BodyStore::totals({a, b});
    EXPECT_EQ(sum, (NutritionTotals{100.75, 10, 5, 2, 1, 300}));
    EXPECT_EQ(BodyStore::totals({}), NutritionTotals::zero());

    // A patch with nothing set gives the entry back unchanged.
    EXPECT_EQ(BodyStore::applyDietPatch(a, UpdateDietRequest{}), a);
    UpdateDietRequest patch;
    patch.calories_kcal = 50;
    patch.sodium_mg = 10;
    DietEntry patched = BodyStore::applyDietPatch(a, patch);
    EXPECT_EQ(patched.calories_kcal, 50);
    EXPECT_EQ(patched.sodium_mg, 10);
    // The patch does not name protein, so the value of `a` stays.
    EXPECT_EQ(patched.protein_g, 10);

    FitnessEntry run{1, "d", "跑步", 30, 200, QStringLiteral("high")};
    UpdateFitnessRequest change;
    change.workout_type = QStringLiteral("快走");
    const FitnessEntry walked = BodyStore::applyFitnessPatch(run, change);
    EXPECT_EQ(walked.workout_type, QStringLiteral("快走"));
    EXPECT_EQ(walked.intensity, QStringLiteral("high"));
    EXPECT_EQ(walked.calories_kcal, 200);
}

// A meal or workout whose answer the backend holds while the day or the week is listed again.
class BodyStoreCreatesListed : public BodyStoreTest {
protected:
    // Gives an empty object for text that is not a JSON object, as QJsonDocument does, so a
    // mistake in a helper shows up as missing fields.
    static QJsonObject object(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }
    //! The part a row plays, by its id: the backend gives the created row 99.
    static QString partOf(std::int64_t id)
    {
        // The names make a failed comparison readable. Negative ids are the store's placeholders,
        // and an id without a part is shown as its number.
        switch (id) {
        case 1: return QStringLiteral("shown");
        case 50: return QStringLiteral("twin");
        case 60: return QStringLiteral("other");
        case 99: return QStringLiteral("created");
        default: return id < 0 ? QStringLiteral("placeholder") : QString::number(id);
        }
    }
    template <class Row>
    static std::vector<QString> parts(const std::vector<Row>& rows)
    {
        std::vector<QString> out;
        for (const Row& row : rows)
            out.push_back(partOf(row.id));
        return out;
    }
    //! What the backend stores for a create: what was sent, under its own id and stamp.
    static QJsonObject stored(QJsonObject posted)
    {
        // `posted` is the function's own copy, so the recorded request stays as it was sent.
        posted[QStringLiteral("id")] = 99;
        posted[QStringLiteral("created_at")] = QStringLiteral("2026-03-09T05:00:00Z");
        // A source that was sent is kept; only a missing one is filled in.
        if (!posted.contains(QStringLiteral("source")))
            posted[QStringLiteral("source")] = QStringLiteral("manual");
        return posted;
    }
    // The store is passed by value, so the coroutine holds its own share and the store lives until
    // the load has ended. A coroutine lambda with captures would not give that, as its captures
    // belong to the lambda object.
    static QCoro::Task<void> loadYesterday(std::shared_ptr<BodyStore> s)
    {
        auto loading = s->loadDiet(kYesterday);
        co_await std::move(loading);
    }
    static QCoro::Task<void> loadWeek(std::shared_ptr<BodyStore> s)
    {
        auto loading = s->loadFitness(QStringLiteral("2026-03-02"), kYesterday);
        co_await std::move(loading);
    }
};

TEST_F(BodyStoreCreatesListed, AMealListedBeforeItsAnswerIsShownOnce)
{
    CreatesListedRoutes routes;
    routes.listPath = "/body/diet";
    routes.createPath = "/body/diet";
    routes.listBody = [](const QJsonArray& rows) {
        // Takes the day with its zero totals as a frame and puts the given rows in as its entries.
        QJsonObject day = object(dietDay("2026-03-08", {}));
        day[QStringLiteral("entries")] = rows;
        return QJsonDocument(day).toJson(QJsonDocument::Compact);
    };
    // The shown row and the twin have the same meal, food, calories and protein as the meal added
    // below. Only the id tells them from the created one, so matching by content would pick the
    // wrong row.
    routes.row = [](RowPart part) {
        const QByteArray p(part);
        return object(p == "other" ? dietEntry(60, "2026-03-08", 80, "蛋")
                                   : dietEntry(p == "twin" ? 50 : 1, "2026-03-08", 120, "粥"));
    };
    routes.stored = stored;
    // Makes a new store each time it is called. The closures share its ownership and so keep it
    // alive for as long as they are used.
    routes.open = [this] {
        auto s = std::make_shared<BodyStore>(context());
        return CreatesListedStore{
            s, [s] { s->addDiet({kYesterday, QStringLiteral("lunch"), QStringLiteral("粥"), std::nullopt, 120, 10}); },
            [s] { return loadYesterday(s); },
            [s] { return s->diet() ? parts(s->diet()->entries) : std::vector<QString>{}; }};
    };
    runCreatesListedCases(server, client, routes);
}

TEST_F(BodyStoreCreatesListed, AWorkoutListedBeforeItsAnswerIsShownOnce)
{
    CreatesListedRoutes routes;
    routes.listPath = "/body/fitness";
    routes.createPath = "/body/fitness";
    // Workouts are listed as a bare array, without the surrounding object the diet day has.
    routes.listBody = [](const QJsonArray& rows) { return QJsonDocument(rows).toJson(QJsonDocument::Compact); };
    routes.row = [](RowPart part) {
        const QByteArray p(part);
        // The shown row and its twin are the same 30 minute run as the one added below, so again
        // only the ids differ.
        return object(p == "other" ? workout(60, "游泳", 20) : workout(p == "twin" ? 50 : 1, "跑步", 30));
    };
    routes.stored = stored;
    routes.open = [this] {
        auto s = std::make_shared<BodyStore>(context());
        return CreatesListedStore{s, [s] { s->addFitness({kYesterday, QStringLiteral("跑步"), 30}); },
                                  [s] { return loadWeek(s); }, [s] { return parts(s->fitness()); }};
    };
    // The same shared cases as for meals. They also cover a list that puts its placeholder at the
    // front instead of the end.
    runCreatesListedCases(server, client, routes);
}

} // namespace
} // namespace kovalt::test
