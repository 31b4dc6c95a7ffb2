// SPDX-License-Identifier: MIT
#include "core/time/TimeStore.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Gate.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

namespace kovalt::test {
namespace {

using std::chrono::milliseconds;

// Runs TimeStore against a scripted server and checks the timer, the entry list, the categories
// and the snapshot on disk. Tests set replies by method and path, call the store, and wait either
// for the returned task or, after a start or stop, for the count of changes in flight to fall to
// zero. Where the order of events matters, a Gate holds an answer back while the test refreshes,
// applies a chat effect or changes the user. The checks then cover both what the store shows and
// which requests it sent.
const QByteArray kRunning = R"({"active":true,"activity":"写代码","category_id":7,)"
                            R"("start_time":"2026-03-10T08:00:00+11:00","source":"app","updated_at":"2026-03-10T08:00:00+11:00"})";
const QByteArray kIdle = R"({"active":false})";
// Two entries share id 1: the first one counts.
const QByteArray kEntries = R"([{"id":1,"date":"2026-03-10","start_time":"08:00","activity":"晨读","source":"app","confirmed":1},)"
                            R"({"id":2,"date":"2026-03-10","start_time":"09:00","activity":"写代码","source":"app","confirmed":1},)"
                            R"({"id":1,"date":"2026-03-10","start_time":"10:00","activity":"重复","source":"app","confirmed":1}])";
// Its one id, 5, is not in kEntries, so the ids alone tell which of the two lists the store has
// applied.
const QByteArray kOtherEntries =
    R"([{"id":5,"date":"2026-03-11","start_time":"07:00","activity":"跑步","source":"app","confirmed":1}])";
const QByteArray kCategories = R"([{"id":7,"name":"深度工作","color":"#3366FF"}])";
// What a 500 reads as, be it from a refresh, a start or a stop.
const QString kServerError = QStringLiteral("服务端错误（500）— 稍后重试");

// Keeps order and duplicates, so comparing with a plain list also catches a repeated or misplaced
// entry.
std::vector<std::int64_t> idsOf(const std::vector<TimeEntry>& entries)
{
    std::vector<std::int64_t> ids;
    for (const TimeEntry& e : entries)
        ids.push_back(e.id);
    return ids;
}

class TimeStoreTest : public StoreTest {
protected:
    // Sets the replies for all three parts of a refresh. A later call replaces the earlier
    // replies, which lets a test load good data first and then make the next refresh fail.
    void serve(FakeReply current, FakeReply entries, FakeReply categories)
    {
        server.on("GET", "/time/current", std::move(current));
        server.on("GET", "/time/list", std::move(entries));
        server.on("GET", "/time/categories", std::move(categories));
    }
    void serveGood() { serve(FakeReply::json(kRunning), FakeReply::json(kEntries), FakeReply::json(kCategories)); }

    // The path is spelled out so that tests can plant, compare or remove the file itself, without
    // going through the cache.
    QString snapshotFile() const
    {
        return home.dataHome() + QStringLiteral("/Kovalt/users/amy/widget-cache/time-store.json");
    }
    // Reads through the cache as amy, whichever user the store under test has moved on to.
    std::optional<TimeStore::Snapshot> snapshot() const
    {
        return WidgetCache::loadSync<TimeStore::Snapshot>(QStringLiteral("amy"), QStringLiteral("time-store"));
    }

    //! Waits until every start and stop has ended.
    void settle(TimeStore& store)
    {
        // The count falls to zero after a refusal as well as after a success. A timeout is fatal
        // to this helper alone: the calling test carries on with its next line.
        ASSERT_TRUE(waitUntil([&] { return store.currentMutationInFlight() == 0; }));
    }

    //! A store whose timer runs, without a request.
    std::unique_ptr<TimeStore> runningStore()
    {
        // The chat effect sets the timer locally, so a stop has something to stop while the
        // server's list of requests stays empty. This timer has no category.
        auto store = std::make_unique<TimeStore>(context());
        store->applyChatEffect({TimeActivityEffect::Kind::started, QStringLiteral("写代码"),
                                QStringLiteral("2026-03-10T08:00:00+11:00")});
        return store;
    }

    std::vector<AuthFailure> authFailures;
    AuthFailureHandler recordAuthFailures = [this](const AuthFailure& f) { authFailures.push_back(f); };
};

TEST_F(TimeStoreTest, RefreshLoadsTimerEntriesAndCategoriesAndKeepsThemForTheNextStart)
{
    serveGood();
    TimeStore store(context());
    await(store.refresh());

    ASSERT_EQ(requestsTo("GET", "/time/list").size(), 1u);
    // The store's own list asks for confirmed entries only; the unconfirmed ones have their own
    // call, askUnconfirmed.
    EXPECT_EQ(firstRequestTo("GET", "/time/list").query, "confirmed=1&limit=1000");
    ASSERT_TRUE(store.current());
    EXPECT_TRUE(store.current()->active);
    EXPECT_EQ(store.current()->category_id, 7);
    // The server sends ids 1, 2, 1. The second 1 is dropped, and the activity checked next shows
    // that the earlier of the two was kept.
    EXPECT_EQ(idsOf(store.entries()), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(store.entries()[0].activity, QStringLiteral("晨读"));
    ASSERT_EQ(store.categories().size(), 1u);
    EXPECT_EQ(store.state().lastRefreshedAt, clock.now());
    EXPECT_FALSE(store.state().errorMessage);
    EXPECT_FALSE(store.state().isLoading);

    const auto saved = snapshot();
    ASSERT_TRUE(saved);
    EXPECT_EQ(idsOf(saved->entries), (std::vector<std::int64_t>{1, 2}));

    // The next start shows it before any request; it has not been refreshed yet.
    server.clearRequests();
    // The constructor alone reads the snapshot. Leaving lastRefreshedAt empty keeps cached data
    // apart from data fetched in this run.
    TimeStore next(context());
    EXPECT_EQ(next.entries(), store.entries());
    EXPECT_EQ(next.categories(), store.categories());
    ASSERT_TRUE(next.current());
    EXPECT_EQ(next.current()->activity, QStringLiteral("写代码"));
    EXPECT_FALSE(next.state().lastRefreshedAt);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TimeStoreTest, AFailedPartAppliesNothingAndReportsTheFirstFailureInOrder)
{
    struct Case {
        const char* name;
        FakeReply current, entries, categories;
        QString message;
        // The waits between attempts, in order; empty when the failure must not be retried.
        std::vector<milliseconds> pauses;
        std::size_t authFailures;
    };
    // A 500 is tried again after 200, 800 and 2000 ms before it counts, while the 404 and 401
    // count at once. Only the failure that is reported can reach the auth handler: in the second
    // case the list's 401 loses to the timer's 404, so the handler hears nothing.
    const Case cases[] = {
        {"listAfterItsRetries", FakeReply::json(kIdle), status(500), FakeReply::json(kCategories), kServerError,
         {milliseconds(200), milliseconds(800), milliseconds(2000)}, 0},
        // The timer comes first in order even though the list's 401 may answer first.
        {"timerBeforeList", status(404), status(401), FakeReply::json(kCategories),
         QStringLiteral("endpoint 不存在"), {}, 0},
        {"categoriesRefused", FakeReply::json(kIdle), FakeReply::json(kOtherEntries), status(401),
         QStringLiteral("Bearer token 失效，请重新输入"), {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveGood();
        TimeStore store(context());
        await(store.refresh());
        const QDateTime loadedAt = clock.now();
        // Read straight after the awaited refresh, so the snapshot has to be on disk by the time
        // refresh ends.
        const QByteArray savedBytes = *paths::readFile(snapshotFile());
        // Moves the clock on so that a failed refresh which stamped a new time would be noticed.
        clock.advance(60);
        pauses.clear();
        authFailures.clear();
        store.setOnAuthFailure(recordAuthFailures);

        serve(c.current, c.entries, c.categories);
        await(store.refresh());

        EXPECT_EQ(store.state().errorMessage, c.message);
        EXPECT_EQ(store.state().lastRefreshedAt, loadedAt);
        // In the last case the timer says idle and the list holds id 5, both good answers. The
        // timer still runs and the ids are still 1 and 2, because one failed part holds back the
        // other two.
        EXPECT_TRUE(store.current()->active);
        EXPECT_EQ(idsOf(store.entries()), (std::vector<std::int64_t>{1, 2}));
        EXPECT_EQ(*paths::readFile(snapshotFile()), savedBytes);
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(authFailures.size(), c.authFailures);
    }
}

TEST_F(TimeStoreTest, AFailureCallsOffTheRequestsNotYetTaken)
{
    Gate gate;
    server.on("GET", "/time/current", status(404));
    server.on("GET", "/time/list", FakeReply::json(kEntries));
    // The gate is not opened in this test, so the categories can never be what lets the refresh
    // finish.
    server.on("GET", "/time/categories", gate.hold(FakeReply::json(kCategories)));
    TimeStore store(context());

    // Were the categories still awaited, this would not return before the gate opens.
    await(store.refresh());

    EXPECT_EQ(store.state().errorMessage, QStringLiteral("endpoint 不存在"));
    // The list had a good answer to give, but the timer's failure keeps it from being applied.
    EXPECT_TRUE(store.entries().empty());
}

TEST_F(TimeStoreTest, WhileAStopIsUnderWayTheTimerIsLeftToIt)
{
    Gate gate;
    serveGood();
    server.on("POST", "/time/stop", gate.hold(FakeReply::json("{}")));
    auto store = runningStore();

    store->stop(std::nullopt);
    // stop() returns before its request is answered. Waiting for the request to arrive makes sure
    // the refreshes below fall inside the stop.
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/time/stop"); }));
    await(store->refreshCurrent());
    EXPECT_FALSE(received("GET", "/time/current")); // no request at all

    // A full refresh is not skipped as refreshCurrent is: it takes the entries and leaves only the
    // timer alone.
    await(store->refresh());
    EXPECT_FALSE(store->current()->active); // the server still says running: not applied
    EXPECT_EQ(idsOf(store->entries()), (std::vector<std::int64_t>{1, 2}));
    ASSERT_TRUE(snapshot());
    // The snapshot holds the timer as stopped here, not as the server describes it, so a restart
    // in the middle of a stop would not show it running again.
    EXPECT_FALSE(snapshot()->current->active);

    // The store asks for the timer once the stop is through. With the running reply from serveGood
    // still in place, that answer would set it going again.
    server.on("GET", "/time/current", FakeReply::json(kIdle));
    gate.open();
    settle(*store);
    EXPECT_FALSE(store->current()->active);
}

TEST_F(TimeStoreTest, StartShowsTheTimerAtOnceThenTakesTheServersAnswer)
{
    server.on("POST", "/time/start", FakeReply::json(R"({"ok":true})"));
    server.on("GET", "/time/current", FakeReply::json(kRunning));
    TimeStore store(context());
    QSignalSpy changed(&store, &TimeStore::changed);

    store.start(QStringLiteral("写代码"), 7);

    // Nothing has been waited for since start(), so these checks see the store's own guess and not
    // the server's answer.
    ASSERT_TRUE(store.current());
    const TimeCurrent optimistic = *store.current();
    EXPECT_TRUE(optimistic.active);
    EXPECT_EQ(optimistic.activity, QStringLiteral("写代码"));
    EXPECT_EQ(optimistic.category_id, 7);
    // 22:30 UTC on the 9th is 09:30 on the 10th at +11:00. The server's timer began at 08:00
    // there, so the two start times differ, and the check after settle can tell that the server's
    // value replaced the guess.
    EXPECT_EQ(optimistic.start_time, QStringLiteral("2026-03-09T22:30:00Z")); // now, in UTC
    EXPECT_EQ(optimistic.updated_at, optimistic.start_time);
    EXPECT_EQ(optimistic.source, QStringLiteral("app"));
    EXPECT_EQ(store.currentMutationInFlight(), 1);
    EXPECT_GE(changed.count(), 1);

    settle(store);
    EXPECT_EQ(store.current()->start_time, QStringLiteral("2026-03-10T08:00:00+11:00"));
    const auto posts = requestsTo("POST", "/time/start");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(json::parse(posts[0].body), json::parse(R"({"activity":"写代码","category_id":7,"source":"app"})"));
    // A start leaves this version alone; a stop the server accepts raises it, as StopOutcomes
    // shows.
    EXPECT_EQ(store.directTimeChangeVersion(), 0);
}

TEST_F(TimeStoreTest, StartRollsBackOnlyWhenTheServerRefusedIt)
{
    {
        SCOPED_TRACE("refused");
        server.on("POST", "/time/start", status(500));
        TimeStore store(context());
        store.start(QStringLiteral("写代码"), std::nullopt);
        settle(store);
        EXPECT_FALSE(store.current()); // what was there before: nothing
        EXPECT_EQ(store.state().errorMessage, kServerError);
        EXPECT_EQ(requestsTo("POST", "/time/start").size(), 1u); // never repeated
        // A refused start is simply undone; the timer is asked for only after the server has taken
        // the start.
        EXPECT_FALSE(received("GET", "/time/current"));
    }
    server.clearRequests();
    {
        SCOPED_TRACE("taken, but the reload failed");
        server.on("POST", "/time/start", FakeReply::json("{}"));
        // The replies are used in turn: the reload that belongs to the start gets the 500, the
        // repeated one gets the running timer.
        server.on("GET", "/time/current", {status(500), FakeReply::json(kRunning)});
        TimeStore store(context());
        store.start(QStringLiteral("写代码"), std::nullopt);
        settle(store);
        // The server has the start: it stays on screen, and the timer is asked for again.
        EXPECT_TRUE(store.current()->active);
        EXPECT_EQ(store.state().errorMessage, kServerError);
        // The start was sent without a category, so a 7 can only come from the second reload. That
        // reload may still be under way when settle returns, hence the separate wait.
        ASSERT_TRUE(waitUntil([&] { return store.current()->category_id == 7; }));
        EXPECT_EQ(requestsTo("GET", "/time/current").size(), 2u);
    }
}

TEST_F(TimeStoreTest, StopOutcomes)
{
    // What the timer reload after a half-done stop finds.
    const FakeReply reloaded = FakeReply::json(R"({"active":false,"updated_at":"reloaded"})");
    struct Case {
        const char* name;
        FakeReply stop;
        std::vector<FakeReply> current;
        FakeReply entries;
        bool runningAfter;
        // Two places for two kinds of failure: a stop the server refused is told here, while a
        // failed reload after an accepted stop goes to the store's general message in stateError.
        std::optional<QString> stopError;
        std::optional<QString> stateError;
        // 1 once the server has accepted the stop, even if the reload then fails. A refusal gives
        // 0, and so does the 400 for a timer that was not running.
        std::int64_t versionRaise;
        bool reloadsTimer;
    };
    // For timerReloadFailed the stop is accepted, so the version rises to 1 and the timer stays
    // stopped. The first timer request gets the 500, which is shown as the store's message, and a
    // second request then brings the marked answer while that message remains.
    const Case cases[] = {
        {"success", FakeReply::json("{}"), {FakeReply::json(kIdle)}, FakeReply::json(kOtherEntries), false,
         std::nullopt, std::nullopt, 1, false},
        // Nothing was running on the server: the stopped timer is right and nothing is reported.
        {"alreadyStopped", status(400, "no running timer"), {FakeReply::json(kIdle)}, FakeReply::json(kOtherEntries),
         false, std::nullopt, std::nullopt, 0, false},
        {"refused", status(500), {FakeReply::json(kIdle)}, FakeReply::json(kOtherEntries), true, kServerError,
         std::nullopt, 0, false},
        // The stop is on the server; a 400 of the reload is an error like any other.
        {"reloadRefused", FakeReply::json("{}"), {reloaded}, status(400, "bad query"), false, std::nullopt,
         QStringLiteral("bad query"), 1, true},
        {"timerReloadFailed", FakeReply::json("{}"), {status(500), reloaded}, FakeReply::json(kOtherEntries), false,
         std::nullopt, kServerError, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.on("POST", "/time/stop", c.stop);
        server.on("GET", "/time/current", c.current);
        server.on("GET", "/time/list", c.entries);
        // Each case starts from no snapshot: a stop that went through leaves its own.
        QFile::remove(snapshotFile());
        // A new store for each case, so the version starts at 0 and no message is left over from
        // the case before.
        auto store = runningStore();

        store->stop(QStringLiteral("收工"));
        // The timer shows as stopped before the server has answered, also in the case where the
        // refusal will bring it back.
        EXPECT_FALSE(store->current()->active);
        settle(*store);
        if (c.reloadsTimer) {
            ASSERT_TRUE(waitUntil([&] { return store->current()->updated_at == QStringLiteral("reloaded"); }));
            EXPECT_EQ(requestsTo("GET", "/time/current").size(), 2u);
        } else {
            // An upper bound only: it rules out a repeated request without saying whether the case
            // needs one at all.
            EXPECT_LE(requestsTo("GET", "/time/current").size(), 1u);
        }

        EXPECT_EQ(store->current()->active, c.runningAfter);
        EXPECT_EQ(store->stopErrorMessage(), c.stopError);
        EXPECT_EQ(store->state().errorMessage, c.stateError);
        EXPECT_EQ(store->directTimeChangeVersion(), c.versionRaise);
        EXPECT_EQ(json::parse(firstRequestTo("POST", "/time/stop").body), json::parse(R"({"note":"收工"})"));
        // Only a stop whose reloads all succeed brings in the new list. With timerReloadFailed the
        // list's answer was good, yet the entries stay empty, so the two reloads are applied
        // together or not at all.
        EXPECT_EQ(idsOf(store->entries()),
                  std::string(c.name) == "success" ? std::vector<std::int64_t>{5} : std::vector<std::int64_t>{});
    }
}

TEST_F(TimeStoreTest, ARejectedStopReportsTheAccountWhoseTokenWasRefused)
{
    server.on("POST", "/time/stop", status(401, "expired"));
    auto store = runningStore();
    store->setOnAuthFailure(recordAuthFailures);

    store->stop(std::nullopt);
    settle(*store);

    EXPECT_EQ(store->stopErrorMessage(), QStringLiteral("Bearer token 失效，请重新输入"));
    ASSERT_EQ(authFailures.size(), 1u);
    // The handler is told which account the refused token belongs to, here the one the store was
    // created for.
    EXPECT_EQ(authFailures[0].account, QStringLiteral("amy"));
    // A 401 undoes the stop like any other refusal, so the timer is running again.
    EXPECT_TRUE(store->current()->active);
}

TEST_F(TimeStoreTest, ARefusedStartOrStopLeavesWhatTheChatShowedSince)
{
    struct Case {
        const char* name;
        bool running;        // the timer before the change
        bool start;          // start, else stop
        QByteArray path;
    };
    const Case cases[] = {
        {"start", false, true, "/time/start"},
        {"stop", true, false, "/time/stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        // Holding the refusal fixes the order: the local change first, then the chat's timer, then
        // the refusal.
        server.on("POST", c.path, gate.hold(status(500)));
        std::unique_ptr<TimeStore> store = c.running ? runningStore() : std::make_unique<TimeStore>(context());
        if (c.start)
            store->start(QStringLiteral("写代码"), std::nullopt);
        else
            store->stop(std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return received("POST", c.path); }));
        store->applyChatEffect({TimeActivityEffect::Kind::started, QStringLiteral("阅读"), QStringLiteral("T1")});
        gate.open();
        settle(*store);
        // The start reports in the store's message and the stop in its own, so either one will do
        // here.
        EXPECT_TRUE(store->state().errorMessage || store->stopErrorMessage());
        // The refusal takes back only its own change, which the chat's timer has replaced.
        ASSERT_TRUE(store->current());
        EXPECT_TRUE(store->current()->active);
        // Going back blindly would leave no timer in the start case and 写代码 in the stop case. 阅读
        // shows that the chat's newer timer was kept in both.
        EXPECT_EQ(store->current()->activity, QStringLiteral("阅读"));
        server.clearRequests();
    }
}

TEST_F(TimeStoreTest, ChatEffectsChangeTheTimerWithoutARequest)
{
    server.on("GET", "/time/current", status(500));
    server.on("GET", "/time/list", status(500));
    server.on("GET", "/time/categories", status(500));
    TimeStore store(context());
    await(store.refresh()); // leaves a message the effect clears
    ASSERT_TRUE(store.state().errorMessage);
    server.clearRequests();

    store.applyChatEffect({TimeActivityEffect::Kind::started, QStringLiteral("阅读"), QStringLiteral("T1")});
    EXPECT_TRUE(store.current()->active);
    EXPECT_EQ(store.current()->activity, QStringLiteral("阅读"));
    // No timer was there before, so there is no category to carry over.
    EXPECT_EQ(store.current()->category_id, std::nullopt);
    EXPECT_EQ(store.current()->start_time, QStringLiteral("T1"));
    EXPECT_EQ(store.current()->updated_at, QStringLiteral("T1"));
    // A timer set by the chat has its own source, unlike one begun with start(), which says app.
    EXPECT_EQ(store.current()->source, QStringLiteral("kovalt-chat"));
    EXPECT_FALSE(store.state().errorMessage);

    // The category of the running timer is kept, even for another activity.
    serve(FakeReply::json(kRunning), FakeReply::json(kEntries), FakeReply::json(kCategories));
    await(store.refresh());
    server.clearRequests();
    store.applyChatEffect({TimeActivityEffect::Kind::started, QStringLiteral("开会"), std::nullopt});
    EXPECT_EQ(store.current()->category_id, 7);
    // An effect without a time empties the start time; the previous timer's start is not carried
    // over as its category is.
    EXPECT_EQ(store.current()->start_time, std::nullopt);

    store.applyChatEffect({TimeActivityEffect::Kind::stopped, QStringLiteral("开会"), QStringLiteral("T2")});
    // Stopping leaves an inactive timer in place rather than none, and the activity named in the
    // effect is not shown.
    ASSERT_TRUE(store.current());
    EXPECT_FALSE(store.current()->active);
    EXPECT_EQ(store.current()->activity, std::nullopt);
    EXPECT_EQ(store.current()->start_time, std::nullopt);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(store.directTimeChangeVersion(), 0);
}

TEST_F(TimeStoreTest, SnapshotsAreReadWhenWholeOnly)
{
    // Both entries have id 3, so the expected single 3 shows that duplicates are dropped when a
    // snapshot is read, just as they are in a server's answer.
    const QByteArray entries = R"([{"id":3,"date":"d","start_time":"s","activity":"a","source":"app","confirmed":1},)"
                               R"({"id":3,"date":"d","start_time":"t","activity":"b","source":"app","confirmed":1}])";
    struct Case {
        const char* name;
        QByteArray file;
        std::vector<std::int64_t> ids;
        std::size_t categories;
        bool hasCurrent;
    };
    // Entries and categories must both be there, or nothing is taken: without categories, even
    // readable entries are ignored. Only the timer may be missing or null. The last file breaks
    // off inside its first entry and yields an empty store.
    const Case cases[] = {
        {"whole", R"({"entries":)" + entries + R"(,"categories":)" + kCategories + R"(,"current":)" + kRunning + "}",
         {3}, 1, true},
        {"withoutTimer", R"({"entries":)" + entries + R"(,"categories":)" + kCategories + "}", {3}, 1, false},
        {"nullTimer", R"({"entries":)" + entries + R"(,"categories":[],"current":null})", {3}, 0, false},
        {"withoutCategories", R"({"entries":)" + entries + R"(,"current":)" + kRunning + "}", {}, 0, false},
        {"damaged", R"({"entries":)" + entries.left(20), {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the store is built, since the constructor is what reads it.
        ASSERT_TRUE(paths::writePrivateFile(snapshotFile(), c.file));
        TimeStore store(context());
        EXPECT_EQ(idsOf(store.entries()), c.ids);
        EXPECT_EQ(store.categories().size(), c.categories);
        EXPECT_EQ(store.current().has_value(), c.hasCurrent);
        EXPECT_FALSE(store.state().lastRefreshedAt);
    }
}

// The polled form: a failure is only the reply's message, and the store is left as it was.
TEST_F(TimeStoreTest, UnconfirmedListIsAskedOnceAndAFailureTouchesNothing)
{
    auto store = std::make_unique<TimeStore>(context());
    store->setOnAuthFailure(recordAuthFailures);
    server.on("GET", "/time/list", FakeReply::json(kEntries));
    // ShowOnly keeps a 401 away from the auth handler: the text in the reply is all the caller
    // gets.
    const StoreReply<std::vector<TimeEntry>> listed = await(store->askUnconfirmed({}, OnAuthFailure::ShowOnly));
    ASSERT_TRUE(listed.value);
    EXPECT_FALSE(listed.value->empty());
    EXPECT_EQ(server.requests().back().query, "confirmed=0&limit=200");
    EXPECT_TRUE(store->entries().empty()); // the store's own list is not this one

    struct Case {
        const char* name;
        FakeReply reply;
    };
    // The last case is valid JSON with a good status, but an object where an array is expected,
    // and that counts as a failure too.
    const Case cases[] = {{"server error", FakeReply::json(R"({"detail":"boom"})", 500)},
                          {"rejected token", FakeReply::json(R"({"detail":"expired"})", 401)},
                          {"not a list", FakeReply::json(R"({"items":[]})")}};
    for (const Case& c : cases) {
        server.clearRequests();
        server.on("GET", "/time/list", c.reply);
        const StoreReply<std::vector<TimeEntry>> failed = await(store->askUnconfirmed({}, OnAuthFailure::ShowOnly));
        EXPECT_FALSE(failed.value) << c.name;
        EXPECT_TRUE(failed.error) << c.name;
        EXPECT_EQ(server.requests().size(), 1u) << c.name; // no retry
        EXPECT_FALSE(store->state().errorMessage) << c.name;
        EXPECT_FALSE(store->state().isLoading) << c.name;
    }
    // Checked after the whole loop, so it covers the rejected token as well.
    EXPECT_TRUE(authFailures.empty());

    // An answer that arrives after the user changed belongs to nobody.
    Gate gate;
    server.clearRequests();
    server.on("GET", "/time/list", gate.hold(FakeReply::json(kEntries)));
    // The task is kept and not awaited yet: its request goes out while the test is still free to
    // change the user.
    auto pending = store->askUnconfirmed({}, OnAuthFailure::ShowOnly);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    store->resetForUser(UserScope{QStringLiteral("bob"), 1});
    gate.open();
    const StoreReply<std::vector<TimeEntry>> late = await(std::move(pending));
    // With neither value nor error, the caller can tell a dropped answer from a failed one and has
    // nothing to show.
    EXPECT_FALSE(late.value);
    EXPECT_FALSE(late.error);
}

TEST_F(TimeStoreTest, AnotherUsersStoreDropsTheTimerAndTheAnswersOfThePreviousUser)
{
    serveGood();
    TimeStore store(context());
    await(store.refresh());
    Gate gate;
    // Only the list is held, which is enough to keep the whole second refresh from finishing.
    server.on("GET", "/time/list", gate.hold(FakeReply::json(kOtherEntries)));

    auto late = store.refresh();
    // The first refresh sent one list request, so the second one marks the refresh that is now
    // waiting at the gate.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/time/list").size() == 2; }));
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    EXPECT_FALSE(store.current());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(store.categories().empty());

    gate.open();
    await(std::move(late));
    EXPECT_TRUE(store.entries().empty());
    // The late answer must not be saved under the new user's name either.
    EXPECT_FALSE(WidgetCache::loadSync<TimeStore::Snapshot>(QStringLiteral("bob"), QStringLiteral("time-store")));
    // Had the late answer been saved for amy, her snapshot would hold id 5.
    EXPECT_EQ(idsOf(snapshot()->entries), (std::vector<std::int64_t>{1, 2})); // amy's own stays as it was
}

TEST_F(TimeStoreTest, AStartTakenAfterAChangeOfUserAsksNothingMoreForTheNextUser)
{
    Gate gate;
    server.on("POST", "/time/start", gate.hold(FakeReply::json(R"({"ok":true})")));
    server.on("GET", "/time/current", FakeReply::json(kRunning));
    TimeStore store(context());
    store.start(QStringLiteral("写代码"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/time/start"); }));
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});

    gate.open();
    // The start still counts as in flight after the change of user, and its end brings the count
    // to zero.
    settle(store);
    // The previous user's timer is not read back under the next user's token.
    EXPECT_FALSE(received("GET", "/time/current"));
    // The timer shown by start() went with the change of user, and the late success does not bring
    // it back.
    EXPECT_FALSE(store.current());
    EXPECT_FALSE(store.state().errorMessage);
}

} // namespace
} // namespace kovalt::test
