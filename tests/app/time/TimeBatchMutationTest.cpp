// SPDX-License-Identifier: MIT
#include "app/time/review/TimeBatchMutation.h"
#include "tests/core/store/StoreFixture.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <set>

namespace kovalt::test {
namespace {

//! Answers PATCH and DELETE /time/<id> for ids 1…20, holding each answer until the test lets its id
//! go (or lets everything go). Lets everything go when dropped, before the server that waits on it.
class HeldEntryReplies {
public:
    // Each handler captures its id by value because it runs long after the loop has moved on. It
    // also keeps a pointer to this object, which is why the destructor lets waiting answers go.
    explicit HeldEntryReplies(FakeServer& server)
    {
        for (int id = 1; id <= 20; ++id) {
            const QByteArray path = "/time/" + QByteArray::number(id);
            server.on("PATCH", path, [this, id](const ReceivedRequest&) { return answer(id); });
            server.on("DELETE", path, [this, id](const ReceivedRequest&) { return answer(id); });
        }
    }
    ~HeldEntryReplies() { releaseAll(); }

    // Wakes nobody: hold(false) affects answers already waiting only when something else notifies
    // them, so use releaseAll() to let them go.
    void hold(bool holding)
    {
        std::lock_guard lock(m_mutex);
        m_holding = holding;
    }
    //! The answer for this id is a 422 with the detail "bad <id>".
    void fail(int id)
    {
        std::lock_guard lock(m_mutex);
        m_failing.insert(id);
    }
    void release(int id)
    {
        {
            std::lock_guard lock(m_mutex);
            // The id stays released, so a later request for it is answered at once even while
            // others are held.
            m_released.insert(id);
        }
        // Wakes all waiters because each waits for a different id, and a single wake-up could
        // reach the wrong one. The lock is already dropped, so a woken thread does not run
        // straight into it.
        m_changed.notify_all();
    }
    void releaseAll()
    {
        {
            std::lock_guard lock(m_mutex);
            // Ends holding altogether instead of listing ids, so requests that arrive later pass
            // as well.
            m_holding = false;
        }
        m_changed.notify_all();
    }
    std::size_t arrived() const
    {
        std::lock_guard lock(m_mutex);
        return m_arrived.size();
    }
    std::vector<int> arrivedIDs() const
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy, as the list may grow as soon as the lock is gone.
        return m_arrived;
    }

private:
    FakeReply answer(int id)
    {
        std::unique_lock lock(m_mutex);
        // Noted before the wait, so arrived() counts requests whose answers are still held.
        m_arrived.push_back(id);
        // The wait gives up the mutex, so other answers and the test can get in. After 20 s the
        // answer is sent anyway, so a forgotten release cannot block forever.
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return !m_holding || m_released.count(id) > 0; });
        // Looked up after the wait, so fail() still works for a request that is already held.
        if (m_failing.count(id) > 0)
            return FakeReply::json(R"({"detail":"bad )" + QByteArray::number(id) + R"("})", 422);
        return FakeReply::json(kOk);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    std::set<int> m_released;
    std::set<int> m_failing;
    std::vector<int> m_arrived;
};

//! The REST writes, with a log of when each request started and ended on the client's side.
class WatchedWrites final : public TimeEntryWrites {
public:
    // Carries no time: the position in the list is what counts. An event that is not a start is an
    // end, whether the request succeeded or failed.
    struct Event {
        bool started = false;
        std::int64_t id = 0;
    };

    explicit WatchedWrites(OrvaneAPIClient& client) : m_rest(&client) {}

    QCoro::Task<void> confirm(std::int64_t id, std::optional<std::int64_t> categoryId,
                              std::optional<QString> activity) override
    {
        // A QCoro task starts running when it is created, so the request is begun here, just
        // before watch() logs its start. Moving the task into watch() keeps it alive until it
        // ends.
        auto sending = m_rest.confirm(id, categoryId, std::move(activity));
        co_await watch(id, std::move(sending));
    }
    QCoro::Task<void> update(std::int64_t id, TimeEntryUpdateRequest request) override
    {
        auto sending = m_rest.update(id, std::move(request));
        co_await watch(id, std::move(sending));
    }
    QCoro::Task<void> remove(std::int64_t id) override
    {
        auto sending = m_rest.remove(id);
        co_await watch(id, std::move(sending));
    }

    const std::vector<Event>& events() const { return m_events; }
    std::size_t count(bool started) const
    {
        return std::size_t(std::count_if(m_events.begin(), m_events.end(),
                                         [&](const Event& e) { return e.started == started; }));
    }
    //! The largest number of requests in flight at one moment.
    int mostInFlight() const
    {
        int inFlight = 0;
        int most = 0;
        for (const Event& e : m_events) {
            // Start, start, end, start gives 1, 2, 1, 2, so the peak is 2.
            inFlight += e.started ? 1 : -1;
            most = std::max(most, inFlight);
        }
        return most;
    }
    //! The sizes of the runs of starts between ends: the waves as the server saw them begin.
    std::vector<int> waveSizes() const
    {
        std::vector<int> sizes;
        bool inWave = false;
        for (const Event& e : m_events) {
            // A start opens a new wave only if the previous event was an end: start, start, end,
            // start gives {2, 1}. A sliding window of six over 13 items would show up as a six
            // followed by seven ones.
            if (e.started && !inWave)
                sizes.push_back(0);
            if (e.started)
                ++sizes.back();
            inWave = e.started;
        }
        return sizes;
    }

private:
    // Logs the end on both paths and passes the exception on, so the batch sees the same failure
    // as without the log.
    QCoro::Task<void> watch(std::int64_t id, QCoro::Task<void> sending)
    {
        m_events.push_back({true, id});
        try {
            co_await sending;
        } catch (...) {
            m_events.push_back({false, id});
            throw;
        }
        m_events.push_back({false, id});
    }

    OrvaneTimeEntryWrites m_rest;
    std::vector<Event> m_events;
};

// Both ends are included, so (1, 13) gives 13 requests in ascending order.
std::vector<TimeBatchConfirmRequest> confirmations(int first, int last)
{
    std::vector<TimeBatchConfirmRequest> requests;
    for (int id = first; id <= last; ++id)
        requests.push_back({id, 3, QStringLiteral("吃饭")});
    return requests;
}

// Lets a test write a set inside EXPECT_EQ: the commas of a bare braced list would split the
// macro's arguments, while those inside a call's parentheses do not.
TimeEntryIDSet idSet(std::initializer_list<std::int64_t> ids)
{
    return TimeEntryIDSet(ids);
}

//! The detail of the OrvaneAPIError in `error`, or "(other)".
QString failureDetail(const std::exception_ptr& error)
{
    // An exception_ptr can only be inspected by rethrowing it. It must not be null, as rethrowing
    // a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const OrvaneAPIError& e) {
        return e.detail().value_or(QStringLiteral("(none)"));
    } catch (...) {
        return QStringLiteral("(other)");
    }
}

class TimeBatchMutationTest : public StoreTest {
protected:
    HeldEntryReplies replies{server};
    WatchedWrites writes{client};
};

TEST_F(TimeBatchMutationTest, ThirteenItemsRunInWavesOfSixSixAndOneAndTheSeventhWaitsForTheWholeFirstWave)
{
    replies.hold(true);
    auto running = TimeBatchMutation::confirm(writes, confirmations(1, 13), 6);
    ASSERT_TRUE(waitUntil([&] { return replies.arrived() == 6; }));
    // Item 6 stays held, which keeps the first wave open.
    for (int id = 1; id <= 5; ++id)
        replies.release(id);
    // Waits for the ends on the client's side, because a released answer has not necessarily
    // reached the batch yet.
    ASSERT_TRUE(waitUntil([&] { return writes.count(false) == 5; }));
    // A window that slides would have started the seventh as soon as the first ended.
    EXPECT_EQ(writes.count(true), 6u);
    replies.releaseAll();
    const TimeBatchMutationResult result = await(std::move(running));

    EXPECT_FALSE(result.firstError);
    EXPECT_EQ(result.completedIDs.size(), 13u);
    // 13 items at a limit of 6 split into 6 + 6 + 1.
    EXPECT_EQ(writes.waveSizes(), (std::vector<int>{6, 6, 1}));
    EXPECT_EQ(writes.mostInFlight(), 6);
    EXPECT_EQ(replies.arrived(), 13u);
}

TEST_F(TimeBatchMutationTest, AFailureLetsItsWaveFinishAndSendsNothingAfterIt)
{
    // Item 3 sits in the middle of the first wave, so the test covers both its neighbours, which
    // still complete, and items 7 to 13, which must never be sent.
    replies.fail(3);
    const TimeBatchMutationResult result = await(TimeBatchMutation::confirm(writes, confirmations(1, 13), 6));

    EXPECT_EQ(result.completedIDs, idSet({1, 2, 4, 5, 6}));
    ASSERT_TRUE(result.firstError);
    EXPECT_EQ(failureDetail(result.firstError), QStringLiteral("bad 3"));
    std::vector<int> sent = replies.arrivedIDs();
    // Requests of one wave run side by side, so their order of arrival is not fixed.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(TimeBatchMutationTest, OfTwoFailuresInOneWaveTheFirstToFinishIsReported)
{
    replies.fail(2);
    replies.fail(5);
    replies.hold(true);
    auto running = TimeBatchMutation::confirm(writes, confirmations(1, 6), 6);
    ASSERT_TRUE(waitUntil([&] { return replies.arrived() == 6; }));
    // Item 5 fails first, although item 2 comes first in the list.
    replies.release(5);
    // The other answers may go only after the client has seen item 5 fail; otherwise item 2 could
    // overtake it.
    ASSERT_TRUE(waitUntil([&] { return writes.count(false) == 1; }));
    replies.releaseAll();
    const TimeBatchMutationResult result = await(std::move(running));

    EXPECT_EQ(failureDetail(result.firstError), QStringLiteral("bad 5"));
    EXPECT_EQ(result.completedIDs, idSet({1, 3, 4, 6}));
}

TEST_F(TimeBatchMutationTest, LimitsBelowTwoSendOneRequestAtATime)
{
    for (const int limit : {1, 0, -3}) {
        SCOPED_TRACE(limit);
        // A fresh log for each limit, so the counts of one round do not run into the next.
        WatchedWrites watched{client};
        const TimeBatchMutationResult result = await(TimeBatchMutation::confirm(watched, confirmations(1, 4), limit));
        EXPECT_EQ(result.completedIDs, idSet({1, 2, 3, 4}));
        EXPECT_EQ(watched.mostInFlight(), 1);
        EXPECT_EQ(watched.waveSizes(), (std::vector<int>{1, 1, 1, 1}));
    }
}

TEST_F(TimeBatchMutationTest, ARepeatedIdIsSentTwiceAndReportedOnce)
{
    std::vector<TimeEntry> entries(3);
    entries[0].id = 4;
    entries[1].id = 4;
    entries[2].id = 9;
    const TimeBatchMutationResult result = await(TimeBatchMutation::remove(writes, entries, 6));

    // The result is a set, so the two deletions of id 4 leave one entry, while the request counts
    // below still show both.
    EXPECT_EQ(result.completedIDs, idSet({4, 9}));
    EXPECT_EQ(requestsTo("DELETE", "/time/4").size(), 2u);
    EXPECT_EQ(requestsTo("DELETE", "/time/9").size(), 1u);
}

TEST_F(TimeBatchMutationTest, AnEmptyBatchSendsNothing)
{
    const TimeBatchMutationResult confirmed = await(TimeBatchMutation::confirm(writes, {}, 6));
    const TimeBatchMutationResult updated = await(TimeBatchMutation::update(writes, {}, 6));
    const TimeBatchMutationResult removed = await(TimeBatchMutation::remove(writes, {}, 6));

    for (const TimeBatchMutationResult* result : {&confirmed, &updated, &removed}) {
        EXPECT_TRUE(result->completedIDs.empty());
        EXPECT_FALSE(result->firstError);
    }
    // Covers all three calls together, so a request from any of them would show here.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TimeBatchMutationTest, EachKindSendsItsOwnBody)
{
    TimeEntryUpdateRequest rewrite;
    rewrite.activity = QStringLiteral("抖音（主动休息）");
    rewrite.category_id = 7;
    rewrite.confirmed = 1;
    // Only the id is filled in, as it is all the deletion needs to build its path.
    std::vector<TimeEntry> doomed(1);
    doomed[0].id = 3;

    await(TimeBatchMutation::confirm(writes, {{1, std::nullopt, std::nullopt}}, 6));
    await(TimeBatchMutation::update(writes, {{2, rewrite}}, 6));
    await(TimeBatchMutation::remove(writes, doomed, 6));

    // Compares parsed JSON, so the order of keys and the spacing of the body do not matter.
    const auto bodyOf = [](const ReceivedRequest& r) { return nlohmann::json::parse(r.body.begin(), r.body.end()); };
    // No category and no activity still confirm.
    EXPECT_EQ(bodyOf(firstRequestTo("PATCH", "/time/1")), (nlohmann::json{{"confirmed", 1}}));
    EXPECT_EQ(bodyOf(firstRequestTo("PATCH", "/time/2")),
              (nlohmann::json{{"activity", "抖音（主动休息）"}, {"category_id", 7}, {"confirmed", 1}}));
    EXPECT_TRUE(firstRequestTo("DELETE", "/time/3").body.isEmpty());
}

} // namespace
} // namespace kovalt::test
