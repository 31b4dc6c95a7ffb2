// SPDX-License-Identifier: MIT
#include "core/time/TimeStore.h"
#include "core/time/TimeCache.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Gate.h"

#include <nlohmann/json.hpp>

namespace kovalt::test {
namespace {

// Drives a TimeStore against a scripted server and checks what it shows at once, what it sends,
// and what remains after the answer. The fixture loads two entries and two categories, attaches a
// cache seeded with four days, and each test then replaces the replies it needs. Gates hold a
// reply back so that a test can look at the store, or act on it, while a write is out. Three
// things are followed through most scenarios: the rows, the direct change version and the cached
// days. The second fixture adds a stubbed relay in front, which turns a spoken line into a parsed
// action that the store then carries out.
const QByteArray kOperationEntries = R"([{"id":1,"date":"2026-03-10","start_time":"08:00","end_time":"09:00","activity":"晨读","source":"app","confirmed":1,"raw_note":"n","place":"家"},)"
                            R"({"id":2,"date":"2026-03-10","start_time":"09:00","end_time":"10:00","activity":"写代码","category_id":1,"source":"app","confirmed":1}])";
// Both rows carry id 3 and the second has no end time. Tests that reload this list expect the ids
// to be exactly {3}, so one row must survive, not two and not none.
const QByteArray kReloaded = R"([{"id":3,"date":"2026-03-10","start_time":"12:00","end_time":"13:00","activity":"午饭","source":"voice-backfill","confirmed":1},)"
                             R"({"id":3,"date":"2026-03-10","start_time":"12:00","activity":"重复","source":"app","confirmed":1}])";
// The ids are 1 and 3, not consecutive, so a lookup by position instead of by id would show up:
// category(3) is the second row.
const QByteArray kOperationCategories = R"([{"id":1,"name":"工作","color":"#4F46E5","sort_order":1,"value_dim":"推进"},)"
                               R"({"id":3,"name":"吃饭","color":"#F59E0B","sort_order":3,"value_dim":"维持"}])";
const QByteArray kOK = R"({"ok":true})";

// Keeps the order of the rows, so comparing the result checks positions as well as membership.
// Takes anything iterable whose elements have an id, which covers entries, categories and cached
// lists alike.
std::vector<std::int64_t> idsOf(const auto& rows)
{
    std::vector<std::int64_t> ids;
    for (const auto& r : rows)
        ids.push_back(r.id);
    return ids;
}

// Comparing parsed JSON ignores the order of object keys but not their presence. An unset optional
// sent as an extra key would therefore fail the equality. A body that is not JSON throws and fails
// the test.
nlohmann::json bodyOf(const ReceivedRequest& r)
{
    return nlohmann::json::parse(r.body.begin(), r.body.end());
}

class TimeStoreOperationsTest : public StoreTest {
protected:
    // The order matters: replies are registered before the refresh that needs them, and the
    // requests are cleared after it, so that index 0 in a test is that test's own first request.
    TimeStoreOperationsTest()
    {
        server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
        server.on("GET", "/time/list", FakeReply::json(kOperationEntries));
        server.on("GET", "/time/categories", FakeReply::json(kOperationCategories));
        await(store.refresh());
        store.setCache(&cache);
        store.setOnAuthFailure([this](const AuthFailure&) { ++authFailures; });
        server.clearRequests();
        // The cached lists are empty because the tests look at which days are present. The 9th and
        // 11th are the neighbours of the 10th, where the entries lie; the 20th is far enough away
        // to survive a drop around the 10th. A result of just the 20th thus means a targeted drop,
        // and an empty cache means a full one.
        cache.storeEntries({}, QStringLiteral("2026-03-09"));
        cache.storeEntries({}, QStringLiteral("2026-03-10"));
        cache.storeEntries({}, QStringLiteral("2026-03-11"));
        cache.storeEntries({}, QStringLiteral("2026-03-20"));
    }

    // Every write has ended before the server and the client go.
    void TearDown() override { EXPECT_TRUE(waitUntil([&] { return store.writesInFlight() == 0; })); }

    // Sorted so that expectations do not depend on the container's key order. ISO dates sort by
    // text in calendar order.
    QStringList cachedDays() const
    {
        QStringList days = cache.entriesByDate().keys();
        days.sort();
        return days;
    }

    TimeStore store{context()};
    TimeCache cache{&client, &clock};
    // Counts the calls of the auth failure callback set in the constructor. Tests that loop over
    // cases reset it themselves for each case.
    int authFailures = 0;
};

TEST_F(TimeStoreOperationsTest, ACorrectionShowsAtOnceAndStaysWhenTheServerTakesIt)
{
    server.on("PATCH", "/time/2", FakeReply::json(kOK));
    const std::int64_t version = store.directTimeChangeVersion();
    TimeEntryUpdateRequest patch;
    patch.activity = QStringLiteral("评审代码");
    patch.date = QStringLiteral("2026-03-11");
    // The days passed are the old and the new one, since moving an entry makes both stale. Each
    // takes its neighbours with it: the 10th drops the 9th to the 11th, and the 11th drops the
    // 10th to the 12th, leaving the 20th.
    store.updateEntry(2, patch, {QStringLiteral("2026-03-10"), QStringLiteral("2026-03-11")});

    // Checked without waiting, so the new values come from the local patch and not from an answer.
    // The category was not in the patch and has to stay 1.
    EXPECT_EQ(store.entries()[1].activity, QStringLiteral("评审代码"));
    EXPECT_EQ(store.entries()[1].date, QStringLiteral("2026-03-11"));
    EXPECT_EQ(store.entries()[1].category_id, 1);
    EXPECT_EQ(store.directTimeChangeVersion(), version + 1);
    EXPECT_EQ(cachedDays(), QStringList{QStringLiteral("2026-03-20")});
    ASSERT_TRUE(waitUntil([&] { return received("PATCH", "/time/2"); }));
    // The body holds the two patched fields and nothing else; unset fields must not go out, or the
    // server could take them as changes.
    EXPECT_EQ(bodyOf(requestsTo("PATCH", "/time/2")[0]), (nlohmann::json{{"activity", "评审代码"}, {"date", "2026-03-11"}}));
}

TEST_F(TimeStoreOperationsTest, AFailedCorrectionUndoesOnlyItselfAndRaisesTheVersionAgain)
{
    Gate gate;
    // Holding the failure lets a deletion happen between the correction and its rollback. A
    // rollback that restored a snapshot of the whole list would bring entry 1 back.
    server.on("PATCH", "/time/2", gate.hold(status(500, "down")));
    server.on("DELETE", "/time/1", FakeReply::json(kOK));
    const std::int64_t version = store.directTimeChangeVersion();
    // A copy, not a reference, because the update changes the row in place of which the rollback
    // is later compared.
    const TimeEntry before = store.entries()[1];
    TimeEntryUpdateRequest patch;
    patch.activity = QStringLiteral("评审代码");
    store.updateEntry(2, patch, {});
    EXPECT_TRUE(cache.entriesByDate().isEmpty()); // no dates: everything goes
    store.deleteEntry(1, QStringLiteral("2026-03-10"));
    ASSERT_TRUE(waitUntil([&] { return received("DELETE", "/time/1"); }));
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));

    EXPECT_EQ(*store.state().errorMessage, QStringLiteral("down"));
    // The deletion made meanwhile stays; the corrected entry is back as it was.
    ASSERT_EQ(idsOf(store.entries()), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(store.entries()[0], before);
    // Three steps: the correction, the deletion, and the undoing of the correction. The undo
    // counts as a change too, so that whoever watches the version sees the rows move back.
    EXPECT_EQ(store.directTimeChangeVersion(), version + 3);
    EXPECT_EQ(authFailures, 0);
}

TEST_F(TimeStoreOperationsTest, ACorrectionOfAnUnknownEntryIsStillSent)
{
    server.on("PATCH", "/time/77", FakeReply::json(kOK));
    const auto entries = store.entries();
    // Entry 77 is not loaded, so there is no row to patch, yet the request goes out and the cache
    // is still dropped around the given day. From the 20th that covers the 19th to the 21st, so
    // the other three seeded days stay.
    store.updateEntry(77, TimeEntryUpdateRequest{.confirmed = 1}, {QStringLiteral("2026-03-20")});
    EXPECT_EQ(store.entries(), entries);
    EXPECT_EQ(cachedDays(), (QStringList{QStringLiteral("2026-03-09"), QStringLiteral("2026-03-10"), QStringLiteral("2026-03-11")}));
    ASSERT_TRUE(waitUntil([&] { return received("PATCH", "/time/77"); }));
}

TEST_F(TimeStoreOperationsTest, AFailedDeletionPutsTheEntryBackWhereItWas)
{
    server.on("DELETE", "/time/1", status(401));
    const auto entries = store.entries();
    const std::int64_t version = store.directTimeChangeVersion();
    // No day is given, so the store cannot tell which cached days hold the entry and drops all of
    // them.
    store.deleteEntry(1, std::nullopt);
    EXPECT_EQ(idsOf(store.entries()), (std::vector<std::int64_t>{2}));
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    // Compares the full list, so entry 1 must return to the front with its fields unchanged, not
    // be appended after entry 2.
    EXPECT_EQ(store.entries(), entries);
    // The message may appear before the write has finished its cleanup, so the cache is checked
    // after the count of writes reaches zero.
    ASSERT_TRUE(waitUntil([&] { return store.writesInFlight() == 0; }));
    EXPECT_TRUE(cache.entriesByDate().isEmpty()) << "no day given: everything goes, once the answer is in";
    // One step for the removal and one for putting the entry back.
    EXPECT_EQ(store.directTimeChangeVersion(), version + 2);
    EXPECT_EQ(authFailures, 1);
}

// A day fetched in the background while the deletions run must not stay cached with their rows.
TEST_F(TimeStoreOperationsTest, ABatchDeleteDropsTheDayCacheOnceAfterItsLastAnswer)
{
    // Two gates fix the order of the answers: the failure of entry 1 arrives first while the
    // deletion of entry 2 is still out. That makes it possible to tell work done per answer from
    // work done once at the end.
    Gate first;
    Gate second;
    server.on("DELETE", "/time/1", first.hold(FakeReply::json(R"({"detail":"服务器出错"})", 500)));
    server.on("DELETE", "/time/2", second.hold(FakeReply::json(kOK)));
    const std::int64_t version = store.directTimeChangeVersion();
    const QStringList allDays = cachedDays();
    store.deleteEntries({1, 2}, {QStringLiteral("2026-03-10")});
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(store.directTimeChangeVersion(), version + 1) << "one change for the whole batch";
    EXPECT_EQ(cachedDays(), allDays) << "not when the batch starts";
    // Both requests are out before either is answered, so the batch does not wait for one deletion
    // before sending the next.
    ASSERT_TRUE(waitUntil([&] { return received("DELETE", "/time/1") && received("DELETE", "/time/2"); }));

    first.open();
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    EXPECT_EQ(idsOf(store.entries()), (std::vector<std::int64_t>{1})) << "the failed one is back at once";
    // The batch counted once for its start; the returning entry adds one more.
    EXPECT_EQ(store.directTimeChangeVersion(), version + 2);
    EXPECT_EQ(cachedDays(), allDays) << "not after each answer";
    // The background fetch of the day lands while the second deletion is still out.
    cache.storeEntries(store.entries(), QStringLiteral("2026-03-10"));

    second.open();
    ASSERT_TRUE(waitUntil([&] { return store.writesInFlight() == 0; }));
    EXPECT_EQ(cachedDays(), QStringList{QStringLiteral("2026-03-20")}) << "only the days around the batch's day";
    EXPECT_EQ(idsOf(store.entries()), (std::vector<std::int64_t>{1})) << "the deleted entry stays deleted";
    // One request per entry even though the first was answered with a 500: a failed deletion is
    // not sent again.
    EXPECT_EQ(requestsTo("DELETE", "/time/1").size(), 1u);
    EXPECT_EQ(requestsTo("DELETE", "/time/2").size(), 1u);
}

TEST_F(TimeStoreOperationsTest, ABatchDeleteWithoutKnownDaysDropsTheWholeCacheOnce)
{
    server.on("DELETE", "/time/1", FakeReply::json(kOK));
    server.on("DELETE", "/time/2", FakeReply::json(kOK));
    // The ids are given in the reverse of the list order, and the empty day list means unknown
    // days rather than no days, so the whole cache goes.
    store.deleteEntries({2, 1}, {});
    ASSERT_TRUE(waitUntil([&] { return store.writesInFlight() == 0; }));
    EXPECT_TRUE(cache.entriesByDate().isEmpty());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(store.state().errorMessage);
}

TEST_F(TimeStoreOperationsTest, ADeletionForAnotherUserDropsNothingMore)
{
    Gate gate;
    server.on("DELETE", "/time/1", gate.hold(FakeReply::json(kOK)));
    store.deleteEntries({1}, {QStringLiteral("2026-03-10")});
    ASSERT_TRUE(waitUntil([&] { return received("DELETE", "/time/1"); }));
    // The switch comes after the request has reached the server, so the answer belongs to the
    // former user. The reset itself empties the cache, which is why the seeded days are missing
    // from the final expectation.
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    cache.storeEntries({}, QStringLiteral("2026-03-10")); // the new user's day
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return store.writesInFlight() == 0; }));
    // The late answer was for the 10th, the very day the new user has just cached. If it still
    // dropped days, the list would be empty.
    EXPECT_EQ(cachedDays(), QStringList{QStringLiteral("2026-03-10")});
}

TEST_F(TimeStoreOperationsTest, ADayFetchKeepsItsAnswerInTheCache)
{
    // Both days are fetched from the same path, so the reply is chosen by the date in the query
    // and not by the order of arrival.
    server.on("GET", "/time/list", [](const ReceivedRequest& r) {
        if (r.query.contains("date=2026-03-14"))
            return FakeReply::json(R"([{"id":7,"date":"2026-03-14","start_time":"23:00","end_time":"07:00","activity":"睡觉","source":"app","confirmed":1}])");
        return FakeReply::json(R"([{"id":8,"date":"2026-03-15","start_time":"09:00","end_time":"10:00","activity":"写代码","source":"app","confirmed":1}])");
    });
    server.on("GET", "/time/summary",
              FakeReply::json(R"({"from":"2026-03-15","to":"2026-03-15","days":[],"category_totals":[],"total_min":60,"entry_count":1})"));
    // The first argument is the day wanted and the second the day before it. They come back
    // separately as own and prev, here ids 8 and 7, and each is cached under its own date.
    const StoreReply<TimeDayFetch> reply = await(store.fetchDay(QStringLiteral("2026-03-15"), QStringLiteral("2026-03-14")));
    ASSERT_TRUE(reply.value);
    EXPECT_FALSE(reply.error);
    EXPECT_EQ(idsOf(reply.value->own), (std::vector<std::int64_t>{8}));
    EXPECT_EQ(idsOf(reply.value->prev), (std::vector<std::int64_t>{7}));
    EXPECT_EQ(idsOf(*cache.entries(QStringLiteral("2026-03-15"))), (std::vector<std::int64_t>{8}));
    EXPECT_EQ(idsOf(*cache.entries(QStringLiteral("2026-03-14"))), (std::vector<std::int64_t>{7}));
    // The summary is cached by its range, which for a single day has the same date at both ends.
    // The assertion guards the dereference that follows.
    ASSERT_TRUE(cache.summary(QStringLiteral("2026-03-15"), QStringLiteral("2026-03-15")));
    EXPECT_EQ(cache.summary(QStringLiteral("2026-03-15"), QStringLiteral("2026-03-15"))->total_min, 60);
    for (const ReceivedRequest& r : requestsTo("GET", "/time/list")) {
        EXPECT_TRUE(r.query.contains("limit=100")) << r.query.toStdString();
        EXPECT_TRUE(r.query.contains("confirmed=1")) << r.query.toStdString();
    }
}

TEST_F(TimeStoreOperationsTest, ARejectedDayFetchGivesTheMessageAndSignsOut)
{
    // Every reply of the fetch is a 401, for the lists as well as the summary, and still the
    // callback must run once rather than once per request.
    server.on("GET", "/time/list", status(401));
    server.on("GET", "/time/summary", status(401));
    const StoreReply<TimeDayFetch> reply = await(store.fetchDay(QStringLiteral("2026-03-15"), QStringLiteral("2026-03-14")));
    EXPECT_FALSE(reply.value);
    ASSERT_TRUE(reply.error);
    EXPECT_FALSE(reply.error->trimmed().isEmpty());
    EXPECT_EQ(authFailures, 1);
    // A failed fetch must leave no entry for the day. An empty cached list would read as a day
    // without records.
    EXPECT_FALSE(cache.entries(QStringLiteral("2026-03-15")));
}

TEST_F(TimeStoreOperationsTest, AnAnalysisIsAskedOnceAndAFailureGivesItsMessage)
{
    // Leaves out rest_lost_min on purpose, so the test also covers a missing number, which has to
    // decode as 0.
    const QByteArray analysis =
        R"({"start":"2026-03-15","end":"2026-03-15","label":"3月15日","total_min":90,"awake_min":90,"sleep_min":0,)"
        R"("polaris_pct":66.7,"push_min":60,"by_dim":[{"name":"推进","minutes":60,"pct":66.7}],"by_cat":[],"daily":[],)"
        R"("entries":[{"id":4,"date":"2026-03-15","start":"09:00","duration_min":60,"activity":"写代码","category_name":"工作",)"
        R"("value_dim":"推进","color":"#4F46E5"}],"count":1,"rest_active_min":20})";
    // The expected number of auth failures is kept per case because the two failures differ there:
    // a 500 gives a message alone, a 401 gives a message and calls the callback.
    struct Case {
        const char* name;
        FakeReply reply;
        bool answered;
        int authFailures;
    };
    const Case cases[] = {
        {"answered", FakeReply::json(analysis), true, 0},
        {"server error", status(500, "服务器出错"), false, 0},
        {"rejected token", status(401), false, 1},
    };
    for (const Case& c : cases) {
        // All cases share one fixture. Without this reset and the next one, the second case would
        // already count two requests.
        server.clearRequests();
        authFailures = 0;
        server.on("GET", "/analysis/time", c.reply);
        const StoreReply<TimeAnalysis> reply = await(store.askAnalysis(QStringLiteral("2026-03-15"), QStringLiteral("2026-03-15")));
        EXPECT_EQ(reply.value.has_value(), c.answered) << c.name;
        EXPECT_EQ(reply.error.has_value(), !c.answered) << c.name;
        EXPECT_EQ(authFailures, c.authFailures) << c.name;
        const auto sent = requestsTo("GET", "/analysis/time");
        ASSERT_EQ(sent.size(), 1u) << c.name << ": asked once, never retried";
        EXPECT_TRUE(sent[0].query.contains("start=2026-03-15")) << sent[0].query.toStdString();
        EXPECT_TRUE(sent[0].query.contains("end=2026-03-15")) << sent[0].query.toStdString();
        if (reply.value) {
            EXPECT_EQ(reply.value->push_min, 60);
            EXPECT_EQ(reply.value->rest_active_min, 20);
            EXPECT_EQ(reply.value->rest_lost_min, 0) << "absent from the answer";
            ASSERT_EQ(reply.value->entries.size(), 1u);
            EXPECT_EQ(reply.value->entries[0].activity, QStringLiteral("写代码"));
        }
    }
}

TEST_F(TimeStoreOperationsTest, AnAnalysisCalledOffGivesNeitherAnswerNorMessage)
{
    Gate gate;
    // The held reply is a 500, so if the cancelled call still listened to it, an error would
    // appear.
    server.on("GET", "/analysis/time", gate.hold(status(500, "服务器出错")));
    CancelSource cancel;
    auto asking = store.askAnalysis(QStringLiteral("2026-03-15"), QStringLiteral("2026-03-15"), cancel.token());
    // Waits until the request is out, so that the cancellation hits a running call and not one
    // that has yet to start.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("GET", "/analysis/time").empty(); }));
    cancel.cancel();
    // Awaited while the gate is still shut: the call has to end through the cancellation, without
    // the server's answer.
    const StoreReply<TimeAnalysis> reply = await(std::move(asking));
    gate.open();
    EXPECT_FALSE(reply.value);
    EXPECT_FALSE(reply.error);
    EXPECT_EQ(authFailures, 0);
}

TEST_F(TimeStoreOperationsTest, AManualEntryIsWrittenThenTheEntriesReload)
{
    server.on("POST", "/time/manual", FakeReply::json(R"({"ok":true,"duration_min":60})"));
    server.on("GET", "/time/list", FakeReply::json(kReloaded));
    const std::int64_t version = store.directTimeChangeVersion();
    store.addManualEntry(TimeManualRequest{QStringLiteral("2026-03-10"), QStringLiteral("12:00"), QStringLiteral("13:00"),
                                           QStringLiteral("午饭"), 3, QStringLiteral("manual"), std::nullopt});
    EXPECT_EQ(idsOf(store.entries()), (std::vector<std::int64_t>{1, 2})); // nothing before the server takes it
    // The version serves as the signal that all is done: it rises after the reload, so the new
    // list can be checked right away.
    ASSERT_TRUE(waitUntil([&] { return store.directTimeChangeVersion() == version + 1; }));
    EXPECT_EQ(idsOf(store.entries()), (std::vector<std::int64_t>{3}));
    // The full reload asks for up to 1000 confirmed entries, whereas the day fetch asks for 100.
    EXPECT_EQ(requestsTo("GET", "/time/list")[0].query, "confirmed=1&limit=1000");
    EXPECT_EQ(cachedDays(), QStringList{QStringLiteral("2026-03-20")});
    EXPECT_EQ(bodyOf(requestsTo("POST", "/time/manual")[0]),
              (nlohmann::json{{"date", "2026-03-10"}, {"start_time", "12:00"}, {"end_time", "13:00"}, {"activity", "午饭"},
                              {"category_id", 3}, {"source", "manual"}}));
}

TEST_F(TimeStoreOperationsTest, AManualEntryWhoseReloadFailsHasStillDroppedTheCachedDays)
{
    server.on("POST", "/time/manual", FakeReply::json(R"({"ok":true,"duration_min":60})"));
    // The write succeeds and the reload after it fails. The server's data has changed by then, so
    // the cached days are stale whether or not the new list arrives.
    server.on("GET", "/time/list", status(404, "gone"));
    const std::int64_t version = store.directTimeChangeVersion();
    store.addManualEntry(TimeManualRequest{QStringLiteral("2026-03-10"), QStringLiteral("12:00"), QStringLiteral("13:00"),
                                           QStringLiteral("午饭"), std::nullopt, QStringLiteral("manual"), std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    EXPECT_EQ(*store.state().errorMessage, QStringLiteral("gone"));
    EXPECT_EQ(cachedDays(), QStringList{QStringLiteral("2026-03-20")});
    EXPECT_EQ(idsOf(store.entries()), (std::vector<std::int64_t>{1, 2}));
    // The shown entries are still the old ones, so the version stays put.
    EXPECT_EQ(store.directTimeChangeVersion(), version);
}

TEST_F(TimeStoreOperationsTest, CategoriesChangeAtOnceAndComeBackOnFailure)
{
    server.on("POST", "/time/categories", FakeReply::json(R"({"ok":true,"id":9})"));
    server.on("GET", "/time/categories", FakeReply::json(R"([{"id":9,"name":"阅读","color":"#112233"}])"));
    store.addCategory(QStringLiteral("阅读"), QStringLiteral("#112233"));
    // Unlike a change or a deletion, a new category is not shown early; the list still has its two
    // rows until the reload replaces them with the server's single one.
    EXPECT_EQ(store.categories().size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return store.categories().size() == 1u; }));
    EXPECT_EQ(bodyOf(requestsTo("POST", "/time/categories")[0]),
              (nlohmann::json{{"name", "阅读"}, {"color", "#112233"}, {"keywords", ""}, {"sort_order", 100}}));

    // Brings back the two known categories, since the part above left one with id 9 and the steps
    // below need id 1.
    server.on("GET", "/time/categories", FakeReply::json(kOperationCategories));
    await(store.refresh());
    server.on("PATCH", "/time/categories/1", status(500));
    TimeCategoryUpdateRequest patch;
    patch.color = QStringLiteral("#000000");
    patch.keywords = QStringLiteral("code");
    store.updateCategory(1, patch);
    EXPECT_EQ(store.categories()[0].color, QStringLiteral("#000000"));
    EXPECT_EQ(store.categories()[0].name, QStringLiteral("工作"));
    EXPECT_EQ(store.categories()[0].sort_order, 1);
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    EXPECT_EQ(store.categories()[0].color, QStringLiteral("#4F46E5"));

    server.on("DELETE", "/time/categories/1", status(500));
    store.deleteCategory(1);
    EXPECT_EQ(idsOf(store.categories()), (std::vector<std::int64_t>{3}));
    // Starting a new operation clears the message of the failed update. The wait below relies on
    // this, as it would otherwise be met by the old message.
    EXPECT_FALSE(store.state().errorMessage);
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    // The restored category returns to its place before id 3.
    EXPECT_EQ(idsOf(store.categories()), (std::vector<std::int64_t>{1, 3}));

    EXPECT_EQ(store.category(3)->name, QStringLiteral("吃饭"));
    // An absent id and an unknown id both give no category instead of an error.
    EXPECT_FALSE(store.category(std::nullopt));
    EXPECT_FALSE(store.category(42));
}

TEST(TimeStorePatch, ThePatchOverridesOnlyWhatItCarries)
{
    TimeEntry e{5, "2026-03-10", "09:00", "10:00", 60.0, "写代码", 1, "tarnix", 0, "{\"Xcode\":90}", "active", "家"};
    TimeEntryUpdateRequest patch;
    patch.confirmed = 1;
    patch.category_id = 2;
    const TimeEntry local = TimeStore::applyPatch(e, patch);
    // Beyond the two patched values, the tenth and twelfth fields come out empty although the
    // patch does not carry them. Comparing the whole struct pins that as well as the fields that
    // are kept.
    EXPECT_EQ(local, (TimeEntry{5, "2026-03-10", "09:00", "10:00", 60.0, "写代码", 2, "tarnix", 1, std::nullopt, "active", std::nullopt}));
}

// ---- time sentences ------------------------------------------------------------------------------

class TimeIntentTest : public TimeStoreOperationsTest {
protected:
    //! A relay that answers every line with `parsed` (none: a reply without it).
    void relayAnswers(std::optional<QByteArray> parsed)
    {
        // The parsed text is captured by value because the relay runs after this method has
        // returned. The coroutine takes its parameters by value too, so they live in its frame and
        // do not depend on the caller's strings.
        store.setRelay([this, parsed](QString text, QString section, std::optional<QString> model) -> QCoro::Task<RelayIntentResponse> {
            sent.push_back({text, section, model});
            RelayIntentResponse reply;
            reply.ok = true;
            // The reply says ok even without a parsed object, so the store has to check for the
            // object itself and cannot rely on the flag.
            if (parsed)
                reply.parsed = decode<AnyDict>(*parsed);
            co_return reply;
        });
    }
    struct Sent {
        QString text, section;
        std::optional<QString> model;
    };
    // Collects the calls in order across all relays set in a test, so an empty list proves that
    // the relay was not asked.
    std::vector<Sent> sent;
};

TEST_F(TimeIntentTest, BlankLinesAreNotSent)
{
    relayAnswers(R"({"action":"stop"})");
    // A space, a tab and a space count as blank. The refusal comes before the relay and before the
    // server, as the two checks at the end show.
    const StoreReply<GenericOK> blank = await(store.submitTimeIntent(QStringLiteral(" \t "), QStringLiteral("haiku")));
    EXPECT_FALSE(blank.value);
    EXPECT_EQ(blank.error, TimeStore::noActionMessage());
    EXPECT_EQ(TimeStore::noActionMessage(), QStringLiteral("brellin 没解析出动作"));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TimeIntentTest, RefusedIntentsSayWhy)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> parsed;
        const char* message;
    } cases[] = {
        {"no parsed object", std::nullopt, "brellin 没返回 parsed"},
        {"error text wins over the action", QByteArray(R"({"action":"start","activity":"跑步","error":"太模糊"})"), "无法识别:太模糊"},
        {"start without activity", QByteArray(R"({"action":"start","activity":""})"), "没解析出活动名"},
        {"manual without end", QByteArray(R"({"action":"manual","activity":"跑步","date":"2026-03-10","start_time":"07:00"})"),
         "manual 字段不全(activity/date/start/end)"},
        {"unknown action", QByteArray(R"({"action":"pause"})"), "未识别动作"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        relayAnswers(c.parsed);
        const StoreReply<GenericOK> refused = await(store.submitTimeIntent(QStringLiteral("\n随便\n"), QStringLiteral("haiku")));
        EXPECT_FALSE(refused.value);
        EXPECT_EQ(refused.error, QString::fromUtf8(c.message));
        // The reason goes both to the caller and into the store's state, so the two must agree.
        EXPECT_EQ(store.state().errorMessage, QString::fromUtf8(c.message));
        EXPECT_EQ(store.currentMutationInFlight(), 0);
    }
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].text, QStringLiteral("\n随便\n")); // line breaks are not trimmed
    EXPECT_EQ(sent[0].section, QStringLiteral("time"));
    EXPECT_EQ(sent[0].model, QStringLiteral("haiku"));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TimeIntentTest, ARelayFailureShowsTheRelaysMessage)
{
    store.setRelay([](QString, QString, std::optional<QString>) -> QCoro::Task<RelayIntentResponse> {
        throw TimeRelayError(QStringLiteral("Mac CC 响应超时 — 可能 MacBook 合盖了"));
        // Not reached, but it makes the lambda a coroutine. Without a co_return the throw would
        // leave the call itself instead of being stored in the task and rethrown when it is
        // awaited.
        co_return RelayIntentResponse{};
    });
    const StoreReply<GenericOK> failed = await(store.submitTimeIntent(QStringLiteral("开始跑步"), QStringLiteral("haiku")));
    EXPECT_FALSE(failed.value);
    EXPECT_EQ(failed.error, QStringLiteral("brellin 失败:Mac CC 响应超时 — 可能 MacBook 合盖了"));
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("brellin 失败:Mac CC 响应超时 — 可能 MacBook 合盖了"));
}

TEST_F(TimeIntentTest, StartStopAndManualUpdateTheStore)
{
    server.on("POST", "/time/start", FakeReply::json(kOK));
    // The start reply carries no timer, so the active state seen below has to come from asking for
    // the current one again.
    server.on("GET", "/time/current", FakeReply::json(R"({"active":true,"activity":"跑步","source":"voice"})"));
    relayAnswers(R"({"action":"start","activity":"跑步"})");
    std::int64_t version = store.directTimeChangeVersion();
    // The device's today (UTC in tests) is 2026-03-09 at 09:30 in Melbourne.
    EXPECT_TRUE(await(store.submitTimeIntent(QStringLiteral("开始跑步"), QStringLiteral("haiku"))).value);
    EXPECT_TRUE(store.current()->active);
    EXPECT_EQ(bodyOf(requestsTo("POST", "/time/start")[0]), (nlohmann::json{{"activity", "跑步"}, {"source", "voice"}}));
    EXPECT_EQ(store.directTimeChangeVersion(), version + 1);
    // A start touches today, the 9th, so the 8th to the 10th are dropped and the 11th and 20th
    // stay.
    EXPECT_EQ(cachedDays(), (QStringList{QStringLiteral("2026-03-11"), QStringLiteral("2026-03-20")}));
    EXPECT_EQ(store.currentMutationInFlight(), 0);

    server.on("POST", "/time/stop", FakeReply::json(kOK));
    server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
    // A stop turns the running timer into an entry, so the store reloads the list as well as the
    // current timer.
    server.on("GET", "/time/list", FakeReply::json(kReloaded));
    relayAnswers(R"({"action":"stop"})");
    EXPECT_TRUE(await(store.submitTimeIntent(QStringLiteral("停"), QStringLiteral("haiku"))).value);
    EXPECT_FALSE(store.current()->active);
    EXPECT_EQ(idsOf(store.entries()), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(bodyOf(requestsTo("POST", "/time/stop")[0]), nlohmann::json::object());
    EXPECT_EQ(store.directTimeChangeVersion(), version + 2);

    server.on("POST", "/time/manual", FakeReply::json(R"({"ok":true,"duration_min":30})"));
    // An empty date differs from a missing one: it passes the check for complete fields and is
    // sent on as it is. The duration is not forwarded, as the body below shows.
    relayAnswers(R"({"action":"manual","activity":"跑步","date":"","start_time":"07:00","end_time":"07:30","duration_min":30})");
    EXPECT_TRUE(await(store.submitTimeIntent(QStringLiteral("早上跑了半小时"), QStringLiteral("haiku"))).value);
    EXPECT_EQ(bodyOf(requestsTo("POST", "/time/manual")[0]),
              (nlohmann::json{{"date", ""}, {"start_time", "07:00"}, {"end_time", "07:30"}, {"activity", "跑步"}, {"source", "voice-backfill"}}));
    // Each of the three sentences raised the version by one.
    EXPECT_EQ(store.directTimeChangeVersion(), version + 3);
    EXPECT_FALSE(store.state().errorMessage);
}

TEST_F(TimeIntentTest, AFailedStopLowersTheMutationCountAndShowsTheBackendsMessage)
{
    server.on("POST", "/time/stop", status(409, "没有在计时"));
    relayAnswers(R"({"action":"stop"})");
    const std::int64_t version = store.directTimeChangeVersion();
    const StoreReply<GenericOK> refused = await(store.submitTimeIntent(QStringLiteral("停"), QStringLiteral("haiku")));
    EXPECT_FALSE(refused.value);
    EXPECT_EQ(refused.error, QStringLiteral("没有在计时"));
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("没有在计时"));
    EXPECT_EQ(store.currentMutationInFlight(), 0);
    EXPECT_EQ(store.directTimeChangeVersion(), version);
    // All four seeded days are still there: a refused stop changed nothing on the server, so
    // nothing is dropped.
    EXPECT_EQ(cachedDays().size(), 4);
}

// A sentence answers for the user who said it: a rejected token is its message and signs out; a
// change of user meanwhile answers nothing, whatever message the new user's store shows.
TEST_F(TimeIntentTest, ASentenceAnsweredForAnotherUserAnswersNothing)
{
    // The last two cases differ in whether the server took the stop. After a change of user,
    // neither the refusal nor the success may reach the caller, so both value and error are empty.
    const struct {
        const char* name;
        FakeReply answer;
        bool switchUser;
        std::optional<QString> error;
        int authFailures;
    } cases[] = {
        {"rejected token", status(401), false, QStringLiteral("Bearer token 失效，请重新输入"), 1},
        {"refused after a change of user", status(409, "没有在计时"), true, std::nullopt, 0},
        {"taken after a change of user", FakeReply::json(kOK), true, std::nullopt, 0},
    };
    relayAnswers(R"({"action":"stop"})");
    server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
    server.on("GET", "/time/list", FakeReply::json(kReloaded));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        authFailures = 0;
        server.clearRequests();
        Gate gate;
        server.on("POST", "/time/stop", gate.hold(c.answer));
        auto submitting = store.submitTimeIntent(QStringLiteral("停"), QStringLiteral("haiku"));
        if (c.switchUser) {
            // The request must have left under the old user before the switch, or there would be
            // no late answer to test.
            ASSERT_TRUE(waitUntil([&] { return received("POST", "/time/stop"); }));
            // Two cases switch to the same name, so the generation is raised from the current one
            // to make each switch a new scope.
            store.resetForUser(UserScope{QStringLiteral("bob"), store.user().generation + 1});
            // The new user's own message is not the sentence's answer.
            server.on("GET", "/time/current", status(500));
            await(store.refresh());
            ASSERT_TRUE(store.state().errorMessage);
            // Puts the working reply back, so that the next case does not start with a failing
            // timer request.
            server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
        }
        gate.open();
        const StoreReply<GenericOK> reply = await(std::move(submitting));
        EXPECT_FALSE(reply.value);
        EXPECT_EQ(reply.error, c.error);
        EXPECT_EQ(authFailures, c.authFailures);
    }
}

TEST_F(TimeIntentTest, ASignOutDropsTheCachedDays)
{
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    // Checked without waiting: the drop happens within the reset, so the next user cannot read the
    // former user's days.
    EXPECT_TRUE(cache.entriesByDate().isEmpty());
}

} // namespace
} // namespace kovalt::test
