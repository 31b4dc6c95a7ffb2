// SPDX-License-Identifier: MIT
// The time store's batches of captured segments: their waves, their failures, the user they run
// for, the change version they raise and the lists of unconfirmed entries they leave behind.
#include "core/time/TimeStore.h"
#include "tests/core/store/StoreFixture.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <set>

namespace kovalt::test {
namespace {

// Drives the store's batches against a fake server whose answers the test can hold back. A test
// usually calls hold() first, starts a batch, waits until the expected requests have arrived,
// releases ids in the order it wants and then reads the batch's reply. The reply carries the ids
// that went through and the first error side by side, so both are checked. Handlers block while
// the test goes on, which is why the state they share is kept behind a mutex. Tests that don't
// care about timing skip holding and simply await the batch.
const QByteArray kBatchOk = R"({"ok":true})";

//! Answers PATCH and DELETE /time/<id> for ids 1…20, holding each answer while holding is on until
//! the test lets its id go (or lets everything go). Lets everything go when dropped, before the
//! server that waits on it.
class HeldSegmentReplies {
public:
    // The handlers keep a pointer to this object, so it must not be moved and must outlive the
    // requests that reach them. Other ids than 1 to 20 get no handler here; a test with larger ids
    // has to raise the bound.
    explicit HeldSegmentReplies(FakeServer& server)
    {
        for (int id = 1; id <= 20; ++id) {
            const QByteArray path = "/time/" + QByteArray::number(id);
            server.on("PATCH", path, [this, id](const ReceivedRequest&) { return answer(id); });
            server.on("DELETE", path, [this, id](const ReceivedRequest&) { return answer(id); });
        }
    }
    ~HeldSegmentReplies() { releaseAll(); }

    // Has to come before the batch is started, otherwise the first answers may already be out. An
    // id that was released earlier is not held again.
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    //! The answer for this id is a 422 with the detail "bad <id>", or a 401 with `rejected`.
    void fail(int id, bool rejected = false)
    {
        std::lock_guard lock(m_mutex);
        (rejected ? m_rejected : m_failing).insert(id);
    }
    //! Forgets the failures and the requests that arrived.
    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_failing.clear();
        m_rejected.clear();
        m_arrived.clear();
    }
    void release(int id)
    {
        {
            std::lock_guard lock(m_mutex);
            m_released.insert(id);
        }
        // Told to all, since each waiting handler looks for its own id: waking a single one might
        // pick a handler that has to go back to sleep while the released one stays asleep. The
        // lock is gone by now, so a woken handler can take it at once.
        m_changed.notify_all();
    }
    void releaseAll()
    {
        {
            std::lock_guard lock(m_mutex);
            // Turning holding off frees the waiting requests and also those still to come, so the
            // later waves of a batch run through without further help.
            m_holding = false;
        }
        m_changed.notify_all();
    }
    // A copy taken under the lock, in order of arrival and with repeated ids kept, so the caller
    // can look at it while more requests come in.
    std::vector<int> arrived() const
    {
        std::lock_guard lock(m_mutex);
        return m_arrived;
    }

private:
    // Notes the arrival before it waits. That is what lets a test see that a request is out while
    // its answer is still held.
    FakeReply answer(int id)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.push_back(id);
        // The wait gives up the lock, so other requests can arrive meanwhile. After 20 seconds the
        // answer goes out anyway: a forgotten release makes a test slow or wrong but does not
        // block the server for good.
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return !m_holding || m_released.count(id) > 0; });
        if (m_rejected.count(id) > 0)
            return FakeReply::json(R"({"detail":"expired"})", 401);
        // The id is put into the message, for example "bad 3", so a test can tell which of several
        // failures was reported.
        if (m_failing.count(id) > 0)
            return FakeReply::json(R"({"detail":"bad )" + QByteArray::number(id) + R"("})", 422);
        return FakeReply::json(kBatchOk);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    // Ids stay here once released; neither reset() nor releaseAll() empties it.
    std::set<int> m_released;
    std::set<int> m_failing;
    std::set<int> m_rejected;
    std::vector<int> m_arrived;
};

// Both ends are included: 1 and 13 give thirteen requests, one more than two waves of six can
// take. All carry the same category and activity, as these tests look at ids.
std::vector<TimeBatchConfirmRequest> confirmationsOf(int first, int last)
{
    std::vector<TimeBatchConfirmRequest> requests;
    for (int id = first; id <= last; ++id)
        requests.push_back({id, 3, QStringLiteral("吃饭")});
    return requests;
}

// Requests of one wave are out at the same time, so their order of arrival is not fixed and has to
// be taken out before comparing.
std::vector<int> sortedIDs(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

//! A batch started now; its answer once it has ended.
struct RunningBatch {
    // Empty while the batch runs; finish() waits for it to be filled.
    std::optional<StoreReply<TimeEntryIDSet>> reply;
    // Keeps the wrapping coroutine. It writes through a pointer to this struct, so the struct must
    // stay where it is until the reply is there.
    QCoro::Task<void> task;
};

class TimeStoreBatch : public StoreTest {
protected:
    // Counts the calls that ask for a sign-out, so a test can tell a sign-out from an error that
    // is merely shown.
    TimeStoreBatch() { store.setOnAuthFailure([this](const AuthFailure&) { ++authFailures; }); }

    // Every batch has ended before the server and the client go.
    void TearDown() override
    {
        // Released before waiting, since a held answer would keep its write in flight. The wait is
        // an EXPECT, so the base class still cleans up if it fails.
        replies.releaseAll();
        EXPECT_TRUE(waitUntil([&] { return store.writesInFlight() == 0; }));
        StoreTest::TearDown();
    }

    void start(RunningBatch& batch, QCoro::Task<StoreReply<TimeEntryIDSet>> running)
    {
        // The lambda captures nothing and gets both values as parameters. Parameters are kept in
        // the coroutine's frame, while captures would live in the lambda object, which is gone
        // when start() returns and the batch is still running.
        auto body = [](RunningBatch* out, QCoro::Task<StoreReply<TimeEntryIDSet>> task) -> QCoro::Task<void> {
            StoreReply<TimeEntryIDSet> reply = co_await std::move(task);
            out->reply = std::move(reply);
        };
        batch.task = body(&batch, std::move(running));
    }
    StoreReply<TimeEntryIDSet> finish(RunningBatch& batch)
    {
        EXPECT_TRUE(waitUntil([&] { return batch.reply.has_value(); }));
        // If the wait timed out the failure is already recorded, and an empty reply is returned
        // instead of reading one that never came.
        return batch.reply.value_or(StoreReply<TimeEntryIDSet>{});
    }
    //! A request through the same client that answers at once: once it is back, the client has
    //! taken every answer the server gave before it.
    void roundTrip()
    {
        // This route does not go through the held replies, so it is answered even while the
        // batch's requests are waiting.
        server.on("GET", "/time/categories", FakeReply::json("[]"));
        await(store.askCategories());
    }

    // Declared before the store, so the store is destroyed first, then this object, and the base
    // class's server last.
    HeldSegmentReplies replies{server};
    TimeStore store{context()};
    int authFailures = 0;
};

TEST_F(TimeStoreBatch, ThirteenConfirmationsRunInWavesOfSixSixAndOneAndTheSeventhWaitsForTheWholeFirstWave)
{
    replies.hold();
    RunningBatch batch;
    start(batch, store.confirmBatch(confirmationsOf(1, 13), OnAuthFailure::SignOut));
    ASSERT_TRUE(waitUntil([&] { return replies.arrived().size() == 6; }));
    for (int id = 1; id <= 5; ++id)
        replies.release(id);
    // Ensures the store has really seen the five answers. Without it the count below could still
    // be 6 just because they were on their way.
    roundTrip();
    // A window that slides would have sent the seventh as soon as the first was back.
    EXPECT_EQ(replies.arrived().size(), 6u);
    replies.release(6);
    ASSERT_TRUE(waitUntil([&] { return replies.arrived().size() == 12; }));
    const std::vector<int> sent = replies.arrived();
    // The first six arrivals belong to the first wave and are skipped. Ids 7 to 12 are still held
    // here, so the thirteenth cannot have been sent.
    EXPECT_EQ(sortedIDs(std::vector<int>(sent.begin() + 6, sent.end())), (std::vector<int>{7, 8, 9, 10, 11, 12}));
    replies.releaseAll();
    const StoreReply<TimeEntryIDSet> reply = finish(batch);

    ASSERT_TRUE(reply.value);
    EXPECT_EQ(reply.value->size(), 13u);
    EXPECT_FALSE(reply.error);
    EXPECT_EQ(replies.arrived().size(), 13u);
    EXPECT_EQ(store.directTimeChangeVersion(), 1) << "once, at the end";
}

TEST_F(TimeStoreBatch, AFailureLetsItsWaveFinishAndSendsNothingAfterIt)
{
    replies.fail(3);
    const StoreReply<TimeEntryIDSet> reply = await(store.confirmBatch(confirmationsOf(1, 13), OnAuthFailure::SignOut));

    // Value and error come together: ids 1, 2, 4, 5 and 6 did change on the server and the caller
    // has to know. Ids 7 to 13 were never sent. The change version still rises, because something
    // changed.
    EXPECT_EQ(reply.value, (TimeEntryIDSet{1, 2, 4, 5, 6}));
    EXPECT_EQ(reply.error, QStringLiteral("bad 3"));
    EXPECT_EQ(sortedIDs(replies.arrived()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(store.directTimeChangeVersion(), 1);
    EXPECT_FALSE(store.state().errorMessage) << "the caller shows it";
}

TEST_F(TimeStoreBatch, OfTwoFailuresInOneWaveTheFirstToComeBackIsReported)
{
    replies.fail(2);
    replies.fail(5);
    replies.hold();
    RunningBatch batch;
    start(batch, store.confirmBatch(confirmationsOf(1, 6), OnAuthFailure::SignOut));
    ASSERT_TRUE(waitUntil([&] { return replies.arrived().size() == 6; }));
    // Item 5 fails first, although item 2 comes first in the list.
    replies.release(5);
    // The store has to take the failure of 5 before 2 is let go, otherwise the order of the two
    // answers would be left to chance.
    roundTrip();
    replies.releaseAll();
    const StoreReply<TimeEntryIDSet> reply = finish(batch);

    EXPECT_EQ(reply.error, QStringLiteral("bad 5"));
    EXPECT_EQ(reply.value, (TimeEntryIDSet{1, 3, 4, 6}));
}

TEST_F(TimeStoreBatch, DeletionsOneByOneStopAtTheFirstFailure)
{
    replies.fail(12);
    const StoreReply<TimeEntryIDSet> reply = await(store.removeOneByOne({11, 12, 13}, OnAuthFailure::SignOut));

    // Compared unsorted, since one deletion is sent after the other. 13 is missing because 12
    // failed, whereas in a wave the requests beside a failed one still go out.
    EXPECT_EQ(replies.arrived(), (std::vector<int>{11, 12}));
    EXPECT_EQ(reply.value, TimeEntryIDSet{11});
    EXPECT_EQ(reply.error, QStringLiteral("bad 12"));
}

TEST_F(TimeStoreBatch, ARepeatedIdIsSentTwiceAndReportedOnce)
{
    const StoreReply<TimeEntryIDSet> reply = await(store.removeOneByOne({4, 4, 9}, OnAuthFailure::SignOut));

    // The reply is a set, so 4 appears once although two requests went out for it.
    EXPECT_EQ(reply.value, (TimeEntryIDSet{4, 9}));
    EXPECT_EQ(requestsTo("DELETE", "/time/4").size(), 2u);
    EXPECT_EQ(requestsTo("DELETE", "/time/9").size(), 1u);
}

TEST_F(TimeStoreBatch, AnEmptyBatchSendsNothingAndChangesNothing)
{
    const StoreReply<TimeEntryIDSet> replies[] = {
        await(store.confirmBatch({}, OnAuthFailure::SignOut)),
        await(store.updateBatch({}, OnAuthFailure::SignOut)),
        await(store.removeOneByOne({}, OnAuthFailure::SignOut)),
        await(store.confirmThenRemove({}, {}, OnAuthFailure::SignOut)),
    };
    for (const StoreReply<TimeEntryIDSet>& reply : replies) {
        // An empty set, not a missing value: the batch did end, with nothing to do. A missing
        // value is what a batch cut off by a change of user returns.
        EXPECT_EQ(reply.value, TimeEntryIDSet{});
        EXPECT_FALSE(reply.error);
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(store.directTimeChangeVersion(), 0);
}

TEST_F(TimeStoreBatch, EachKindSendsItsOwnBody)
{
    TimeEntryUpdateRequest rewrite;
    rewrite.activity = QStringLiteral("抖音（主动休息）");
    rewrite.category_id = 7;
    rewrite.confirmed = 1;

    await(store.confirmBatch({{1, std::nullopt, std::nullopt}}, OnAuthFailure::SignOut));
    await(store.updateBatch({{2, rewrite}}, OnAuthFailure::SignOut));
    await(store.removeOneByOne({3}, OnAuthFailure::SignOut));

    // Compared as parsed JSON, so the order of the keys does not matter, while an extra or missing
    // field still fails.
    const auto bodyOf = [](const ReceivedRequest& r) { return nlohmann::json::parse(r.body.begin(), r.body.end()); };
    // No category and no activity still confirm.
    EXPECT_EQ(bodyOf(firstRequestTo("PATCH", "/time/1")), (nlohmann::json{{"confirmed", 1}}));
    EXPECT_EQ(bodyOf(firstRequestTo("PATCH", "/time/2")),
              (nlohmann::json{{"activity", "抖音（主动休息）"}, {"category_id", 7}, {"confirmed", 1}}));
    EXPECT_TRUE(firstRequestTo("DELETE", "/time/3").body.isEmpty());
    // One step for each of the three batches, as each changed an entry.
    EXPECT_EQ(store.directTimeChangeVersion(), 3);
}

// Confirmations go first, and one failure among them keeps the deletions from being sent. In the
// second case 2 fails, so 11 and 12 are never asked for and just 1 is reported.
TEST_F(TimeStoreBatch, TheRecommendedRunDeletesOnlyOnceEveryConfirmationWentThrough)
{
    struct Case {
        const char* name;
        int failing; // 0: none
        std::vector<int> sent;
        TimeEntryIDSet taken;
    };
    // In the last case 11 fails but 12 is sent and taken, so these deletions go out as a wave,
    // unlike those of removeOneByOne(), which stop at once.
    const Case cases[] = {
        {"all through", 0, {1, 2, 11, 12}, {1, 2, 11, 12}},
        {"a confirmation fails", 2, {1, 2}, {1}},
        {"a deletion fails", 11, {1, 2, 11, 12}, {1, 2, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Store and server are shared by the cases; without this the arrivals and failures of one
        // case would count in the next.
        replies.reset();
        if (c.failing)
            replies.fail(c.failing);
        const StoreReply<TimeEntryIDSet> reply =
            await(store.confirmThenRemove(confirmationsOf(1, 2), {11, 12}, OnAuthFailure::SignOut));
        EXPECT_EQ(sortedIDs(replies.arrived()), c.sent);
        EXPECT_EQ(reply.value, c.taken);
        EXPECT_EQ(reply.error.has_value(), c.failing != 0);
    }
}

TEST_F(TimeStoreBatch, ARejectedTokenSignsOutOnlyWhenTheCallerSaysSo)
{
    for (const OnAuthFailure onAuth : {OnAuthFailure::SignOut, OnAuthFailure::ShowOnly}) {
        authFailures = 0;
        replies.reset();
        // The 401 comes on the second of three deletions. The batch stops there under both
        // settings, and the setting decides just whether the callback is called.
        replies.fail(2, true);
        const StoreReply<TimeEntryIDSet> reply = await(store.removeOneByOne({1, 2, 3}, onAuth));
        EXPECT_EQ(reply.value, TimeEntryIDSet{1});
        EXPECT_TRUE(reply.error.has_value()) << "both show the message";
        EXPECT_EQ(authFailures, onAuth == OnAuthFailure::SignOut ? 1 : 0);
        EXPECT_EQ(replies.arrived(), (std::vector<int>{1, 2}));
    }
}

TEST_F(TimeStoreBatch, AChangeOfUserStopsTheWavesStillToCome)
{
    replies.hold();
    RunningBatch batch;
    start(batch, store.confirmBatch(confirmationsOf(1, 13), OnAuthFailure::SignOut));
    ASSERT_TRUE(waitUntil([&] { return replies.arrived().size() == 6; }));
    // Done while six answers are held, so they come back when the store already belongs to another
    // user.
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    replies.releaseAll();
    const StoreReply<TimeEntryIDSet> reply = finish(batch);

    EXPECT_FALSE(reply.value) << "the answer belongs to nobody now";
    EXPECT_FALSE(reply.error);
    // Gives a second wave, had one been sent after the switch, time to reach the server before the
    // arrivals are counted.
    roundTrip();
    EXPECT_EQ(replies.arrived().size(), 6u) << "the old account's ids never go out under the new token";
    EXPECT_EQ(store.directTimeChangeVersion(), 0);
}

// A list the backend answered before a confirmation or deletion went through still holds it.
TEST_F(TimeStoreBatch, AListAskedBeforeARunSettledLeavesOutWhatTheRunSettled)
{
    // Served unchanged from start to end, so an entry missing from a list was left out by the
    // store and not by the server.
    const QByteArray pending =
        R"([{"id":1,"date":"2026-03-10","start_time":"08:00","end_time":"08:30","activity":"微信","source":"tarnix","confirmed":0},)"
        R"({"id":2,"date":"2026-03-10","start_time":"09:00","end_time":"09:30","activity":"Xcode","source":"tarnix","confirmed":0},)"
        R"({"id":3,"date":"2026-03-10","start_time":"10:00","end_time":"10:30","activity":"Notes","source":"tarnix","confirmed":0}])";
    Gate held;
    server.on("GET", "/time/list", held.hold(FakeReply::json(pending)));
    std::optional<StoreReply<std::vector<TimeEntry>>> asked;
    std::optional<StoreReply<std::vector<TimeEntry>>> polled;
    // Named lambdas that stay in scope for the whole test: the coroutines use the captured
    // references after they resume, and a lambda called as a temporary would be gone by then.
    auto ask = [&]() -> QCoro::Task<void> {
        auto asking = store.askUnconfirmed();
        StoreReply<std::vector<TimeEntry>> reply = co_await asking;
        asked = std::move(reply);
    };
    auto poll = [&]() -> QCoro::Task<void> {
        auto listing = store.askUnconfirmed({}, OnAuthFailure::ShowOnly);
        StoreReply<std::vector<TimeEntry>> list = co_await listing;
        polled = std::move(list);
    };
    auto asking = ask();
    auto polling = poll();
    // Both questions must have reached the server before the run starts, as that is what makes
    // their answers out of date.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/time/list").size() == 2; }));
    // Confirms 1 and deletes 2 while both lists are held, so 3 is the entry that should be left in
    // each of them.
    await(store.confirmThenRemove({{1, 2, std::nullopt}}, {2}, OnAuthFailure::SignOut));
    held.open();
    ASSERT_TRUE(waitUntil([&] { return asked.has_value() && polled.has_value(); }));

    ASSERT_TRUE(asked->value) << asked->error.value_or(QString()).toStdString();
    std::vector<std::int64_t> ids;
    for (const TimeEntry& e : *asked->value)
        ids.push_back(e.id);
    EXPECT_EQ(ids, std::vector<std::int64_t>{3});
    ASSERT_TRUE(polled->value);
    EXPECT_EQ(polled->value->size(), 1u);

    // A list asked for after the run is the backend's word.
    const StoreReply<std::vector<TimeEntry>> later = await(store.askUnconfirmed());
    ASSERT_TRUE(later.value);
    // The fake still answers all three, so this shows that the settled ids are not filtered out of
    // lists asked for later.
    EXPECT_EQ(later.value->size(), 3u);
}

} // namespace
} // namespace kovalt::test
