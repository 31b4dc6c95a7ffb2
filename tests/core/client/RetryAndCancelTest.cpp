// SPDX-License-Identifier: MIT
#include "tests/core/client/ClientFixture.h"
#include "tests/support/Gate.h"

#include <QTimer>

#include <memory>
#include <optional>

namespace kovalt::test {
namespace {

using std::chrono::milliseconds;

// Checks how withRetry repeats failed attempts and how cancellation ends a request, a retry pause
// or a plain sleep. The Retry tests script replies or attempts and compare the error, the number
// of runs and the recorded pauses. Tests that interrupt a running request first wait until the
// server has seen it, then cancel the token or destroy the client. Server errors are repeated,
// while cancellation and the other failures tried here end the call at once.
FakeReply status(int code, const char* detail)
{
    // detail goes into the JSON unescaped, so it must not contain a quote or a backslash.
    return FakeReply::json(QByteArray(R"({"detail":")") + detail + "\"}", code);
}

class Retry : public ClientTest {
protected:
    // Returns a callable and not a task, because withRetry has to start a new request for each
    // attempt. Auth::None keeps the token store out of these tests.
    auto fetch()
    {
        return [this] { return client.request<Reply>("GET", QStringLiteral("/flaky"), NoBody{}, {}, Auth::None); };
    }
};

TEST_F(Retry, RepeatsServerErrorsWithGrowingPausesAndReportsTheLast)
{
    // The replies are handed out in this order, one for each attempt.
    server.on("GET", "/flaky", {status(500, "one"), status(502, "two"), status(503, "three")});
    const OrvaneAPIError e = apiError(client.withRetry(3, fetch()));
    EXPECT_EQ(e.statusCode(), 503);
    EXPECT_EQ(e.detail(), QStringLiteral("three"));
    EXPECT_EQ(server.requestCount(), 3u);
    // Also after the last attempt.
    EXPECT_EQ(pauses, (std::vector<milliseconds>{milliseconds(200), milliseconds(800), milliseconds(2000)}));
}

TEST_F(Retry, PausesStayAtTheLongestOnceTheyRunOut)
{
    // A single reply answers all five attempts.
    server.on("GET", "/flaky", status(500, "down"));
    apiError(client.withRetry(5, fetch()));
    EXPECT_EQ(server.requestCount(), 5u);
    // The schedule has three steps, 200, 800 and 2000 ms; the fourth and fifth pauses reuse the
    // last one.
    EXPECT_EQ(pauses, (std::vector<milliseconds>{milliseconds(200), milliseconds(800), milliseconds(2000),
                                                milliseconds(2000), milliseconds(2000)}));
}

TEST_F(Retry, ReturnsTheFirstSuccess)
{
    server.on("GET", "/flaky", {status(500, "down"), FakeReply::json(R"({"ok":"yes"})")});
    EXPECT_EQ(await(client.withRetry(3, fetch())).at(QStringLiteral("ok")), QStringLiteral("yes"));
    EXPECT_EQ(server.requestCount(), 2u);
    // One failure means one pause, and the third attempt is never used.
    EXPECT_EQ(pauses, std::vector<milliseconds>{milliseconds(200)});
}

TEST_F(Retry, NeverRepeatsWhatARepeatCannotFix)
{
    // The last row is a decoding failure: "[1]" is valid JSON, but an array where Reply needs an
    // object.
    const std::vector<std::pair<const char*, FakeReply>> table = {
        {"unauthorized", status(401, "expired")},
        {"too many requests", status(429, "slow down")},
        {"not the record", FakeReply::json("[1]")},
    };
    for (const auto& [name, reply] : table) {
        // The rows share one fixture, so requests and pauses left from the previous row would be
        // counted again.
        server.clearRequests();
        pauses.clear();
        server.on("GET", "/flaky", reply);
        apiError(client.withRetry(3, fetch()));
        EXPECT_EQ(server.requestCount(), 1u) << name;
        EXPECT_TRUE(pauses.empty()) << name;
    }
}

TEST_F(Retry, ErrorsOfOtherKindsPassThroughAtOnce)
{
    int runs = 0;
    auto noToken = [&]() -> QCoro::Task<Reply> {
        ++runs;
        QByteArray method = "GET";
        QString path = QStringLiteral("/me");
        co_return co_await client.request<Reply>(std::move(method), std::move(path)); // nobody signed in
    };
    // KeychainError is not an OrvaneAPIError, so withRetry passes it on after the first run.
    EXPECT_THROW(await(client.withRetry(3, noToken)), KeychainStore::KeychainError);
    EXPECT_EQ(runs, 1);
}

TEST_F(Retry, ZeroAttemptsRunNothing)
{
    int runs = 0;
    auto never = [&]() -> QCoro::Task<Reply> {
        ++runs;
        co_return Reply{};
    };
    // With no attempt there is no last error to report, so withRetry supplies its own Transport
    // error.
    const OrvaneAPIError e = apiError(client.withRetry(0, never));
    EXPECT_EQ(e.kind(), Kind::Transport);
    EXPECT_EQ(e.text(), QStringLiteral("retry exhausted"));
    EXPECT_EQ(runs, 0);
}

// ---- cancellation --------------------------------------------------------------------------------

TEST_F(ClientTest, CancellingARunningRequestEndsItAsCancelled)
{
    FakeReply slow = FakeReply::json("{}");
    // Long enough for the cancel to arrive well before the reply.
    slow.delay = milliseconds(1500);
    server.on("GET", "/slow", slow);
    CancelSource source;
    auto task = client.request<Reply>("GET", QStringLiteral("/slow"), NoBody{}, {}, Auth::None, PathEncoding::Plain,
                                      source.token());
    // Without this wait the cancel could come before the request was sent, which is a different
    // case with its own test below.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    source.cancel();
    EXPECT_THROW(await(std::move(task)), Cancelled);
}

TEST_F(ClientTest, ARequestStillOutWhenItsClientGoesEndsAsCancelled)
{
    // The gate holds the reply back, so the request cannot finish before the client is destroyed.
    Gate gate;
    server.on("GET", "/slow", gate.hold(FakeReply::json("{}")));
    auto going = std::make_unique<OrvaneAPIClient>(options());
    // What the awaiting code saw: none while it still waits.
    std::optional<QString> outcome;
    // The request is taken by value and so lives in the coroutine frame. The captured reference
    // lives in the lambda object, so watch must outlive the suspended coroutine.
    const auto watch = [&outcome](QCoro::Task<Reply> request) -> QCoro::Task<void> {
        try {
            co_await std::move(request);
            outcome = QStringLiteral("answered");
        } catch (const Cancelled&) {
            outcome = QStringLiteral("cancelled");
        } catch (...) {
            outcome = QStringLiteral("failed otherwise");
        }
    };
    QCoro::Task<void> watching = watch(going->request<Reply>("GET", QStringLiteral("/slow"), NoBody{}, {}, Auth::None));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    going.reset();
    // Checked straight after reset, with no event loop in between, so the client's destructor
    // itself must have resumed the awaiting code.
    EXPECT_EQ(outcome, QStringLiteral("cancelled")) << "the awaiting code ran on and ended, its frames freed";
}

TEST_F(ClientTest, AnAlreadyCancelledRequestIsNotSent)
{
    CancelSource source;
    source.cancel();
    EXPECT_THROW(await(client.health(source.token())), Cancelled);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ClientTest, ACancelledAttemptIsNeverRetried)
{
    FakeReply slow = FakeReply::json("{}");
    slow.delay = milliseconds(1500);
    server.on("GET", "/slow", slow);
    CancelSource source;
    // The token goes to both the request and withRetry: the first ends the running request, the
    // second lets withRetry notice the cancel.
    auto task = client.withRetry(
        3, [&] { return client.request<Reply>("GET", QStringLiteral("/slow"), NoBody{}, {}, Auth::None,
                                              PathEncoding::Plain, source.token()); },
        source.token());
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    source.cancel();
    EXPECT_THROW(await(std::move(task)), Cancelled);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(pauses.empty());
}

TEST_F(ClientTest, CancellingDuringARetryPauseEndsItWithCancelledNotTheLastError)
{
    OrvaneAPIClientOptions o = options();
    o.pause = sleepFor; // the real, cancellable wait
    OrvaneAPIClient realPauses(o);
    CancelSource source;
    int runs = 0;
    auto attempt = [&]() -> QCoro::Task<Reply> {
        ++runs;
        // Fires from the event loop, that is during the 0.2 s pause that follows this failure.
        QTimer::singleShot(0, [&source] { source.cancel(); });
        // The co_return below is never reached, but it makes the lambda a coroutine. The error is
        // therefore stored in the task and appears when it is awaited, not when attempt is called.
        throw OrvaneAPIError::serverError(503);
        co_return Reply{};
    };
    EXPECT_THROW(await(realPauses.withRetry(3, attempt, source.token())), Cancelled);
    EXPECT_EQ(runs, 1);
}

TEST(SleepFor, EndsAtOnceWhenCancelled)
{
    CancelSource source;
    auto longWait = sleepFor(std::chrono::hours(1), source.token());
    // A zero timer fires only once the event loop runs, that is while await is already waiting on
    // the sleep.
    QTimer::singleShot(0, [&source] { source.cancel(); });
    EXPECT_THROW(await(std::move(longWait)), Cancelled);

    EXPECT_THROW(await(sleepFor(std::chrono::hours(1), source.token())), Cancelled); // already cancelled
    // A default token belongs to no source, so this wait runs its full millisecond.
    EXPECT_NO_THROW(await(sleepFor(milliseconds(1), CancelToken())));
}

} // namespace
} // namespace kovalt::test
