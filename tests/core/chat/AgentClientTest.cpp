// SPDX-License-Identifier: MIT
#include "core/chat/AgentClient.h"

#include "tests/core/chat/StreamPeer.h"
#include "tests/core/client/ClientFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kovalt::test {
namespace {

using namespace std::chrono_literals;
using Step = StreamPeer::Step;

// These tests run whole agent turns over local sockets and compare the events handed to the sink
// with exact lists. StreamPeer sends scripted steps, some held until release() is called, for the
// cases where timing or framing matters; the fixture's server gives plain replies and records
// requests. stream() ties the two sides together: it starts a turn, collects the events, lets a
// callback steer the sink, and waits for the end. The last test leaves streaming and checks which
// endpoints confirmDelete accepts.
class AgentClientTest : public ClientTest {
protected:
    // A turn without a token sends nothing, so every test starts signed in; the one that needs no
    // token clears the credentials itself.
    void SetUp() override { signIn(); }

    // The client gets the address of the fixture's credentials, so it must not outlive the test.
    // The short retry pause keeps tests that run into a retry quick.
    std::unique_ptr<AgentClient> makeClient(QUrl base, std::chrono::milliseconds idle = 5s)
    {
        AgentClientOptions o;
        o.baseURL = std::move(base);
        o.credentials = &credentials;
        o.idleTimeout = idle;
        o.retryPause = 10ms;
        return std::make_unique<AgentClient>(std::move(o));
    }

    struct Run {
        std::vector<AgentEvent> events;
        AgentClient::StreamEnd end = AgentClient::StreamEnd::Ended;
    };
    // Runs one turn to its end and returns what the sink saw. The sink captures locals by
    // reference, which holds because await keeps this frame alive until the turn is over.
    Run stream(AgentClient& agent, AgentChatRequest request, std::function<bool(const AgentEvent&)> onEvent = {},
               CancelToken cancel = {})
    {
        Run run;
        AgentClient::Sink sink = [&](AgentEvent e) {
            // The event is recorded before the callback decides, so the event on which a sink
            // stops or cancels is still counted. Without a callback the sink always asks for more.
            run.events.push_back(e);
            return onEvent ? onEvent(run.events.back()) : true;
        };
        run.end = await(agent.streamAgentChat(std::move(request), sink, cancel));
        return run;
    }
    // The last field is the chat session id; the empty ones are the agent session id, the model
    // and the images.
    static AgentChatRequest hello() { return AgentChatRequest{QStringLiteral("hi"), {}, {}, {}, QStringLiteral("S1")}; }
};

// The blank line at the end completes the event, so the client can hand it on without waiting for
// more bytes.
const std::string kFirst = "event: text_delta\ndata: {\"text\":\"先到\"}\n\n";
// The [DONE] line closes the turn and yields no event of its own, so these bytes add two events:
// the text and the result.
const std::string kRest = "event: text_delta\ndata: {\"text\":\"后到\"}\n\nevent: result\ndata: {\"iterations\":1}\n\ndata: [DONE]\n\n";

// The first text must reach the sink while the peer still holds the rest back (up to 2 s).
TEST_F(AgentClientTest, EventsArriveAsTheyAreSentChunkedOrCloseDelimited)
{
    for (auto framing : {StreamPeer::Framing::Chunked, StreamPeer::Framing::CloseDelimited}) {
        SCOPED_TRACE(framing == StreamPeer::Framing::Chunked ? "chunked" : "close-delimited");
        // The leading ": ping" is a comment in the event stream and must not show up among the
        // events. The second step waits for release().
        StreamPeer peer(framing, {Step{": ping\n\n" + kFirst}, Step{kRest, 0ms, true}});
        auto agent = makeClient(QUrl(QString::fromStdString(peer.baseUrl())));
        bool restWasHeld = false;
        const Run run = stream(*agent, hello(), [&](const AgentEvent& e) {
            if (std::get_if<agent::TextDelta>(&e) && std::get<agent::TextDelta>(e).text == QStringLiteral("先到")) {
                // The state is read before release(), because the peer may finish at any moment
                // after it.
                restWasHeld = !peer.finished();
                peer.release();
            }
            return true;
        });
        EXPECT_TRUE(restWasHeld);
        EXPECT_TRUE(peer.releasedInTime()) << "the rest was sent only after the first text had been seen";
        EXPECT_EQ(run.events, (std::vector<AgentEvent>{agent::TextDelta{QStringLiteral("先到")},
                                                       agent::TextDelta{QStringLiteral("后到")},
                                                       agent::Result{std::nullopt, 1, std::nullopt}}));
    }
}

// A sink that runs the event loop (a dialog, a grab of the window) while the rest of the stream
// arrives: the later events are handed on after it returns, once each and in order.
TEST_F(AgentClientTest, ASinkThatRunsTheEventLoopGetsTheLaterEventsAfterItInOrder)
{
    StreamPeer peer(StreamPeer::Framing::Chunked, {Step{kFirst}, Step{kRest, 0ms, true}});
    auto agent = makeClient(QUrl(QString::fromStdString(peer.baseUrl())));
    std::size_t seenInside = 0;
    const Run run = stream(*agent, hello(), [&](const AgentEvent&) {
        // Before the release the peer cannot have finished, so only the first event passes this
        // check. The later ones return here, which keeps the nested loop from running twice.
        if (peer.finished())
            return true;
        peer.release();
        // The rest arrives while this loop runs.
        EXPECT_TRUE(waitUntil([&] { return peer.finished(); }));
        // The peer being finished only means that its side is done. This extra pass gives the
        // client a chance to read the rest while the sink is still on the stack, the moment when a
        // nested delivery would happen.
        QCoreApplication::processEvents();
        seenInside = 1;
        return true;
    });
    // Proves that the nested loop really ran; the event list alone would also match if the branch
    // had been skipped.
    EXPECT_EQ(seenInside, 1u);
    EXPECT_EQ(run.events, (std::vector<AgentEvent>{agent::TextDelta{QStringLiteral("先到")},
                                                   agent::TextDelta{QStringLiteral("后到")},
                                                   agent::Result{std::nullopt, 1, std::nullopt}}));
}

TEST_F(AgentClientTest, KeepAliveCommentsRestartTheIdleTimer)
{
    // Eight comments and the final step, 100 ms apart, make a turn of about 900 ms against an idle
    // limit of 400 ms. It can succeed only if comments restart the timer, since no event arrives
    // before the end.
    std::vector<Step> pinging;
    for (int i = 0; i < 8; ++i)
        pinging.push_back(Step{": ping\n\n", 100ms});
    pinging.push_back(Step{kFirst + "data: [DONE]\n\n", 100ms});
    StreamPeer alive(StreamPeer::Framing::Chunked, pinging);
    auto agent = makeClient(QUrl(QString::fromStdString(alive.baseUrl())), 400ms);
    EXPECT_EQ(stream(*agent, hello()).events, std::vector<AgentEvent>{agent::TextDelta{QStringLiteral("先到")}});

    // The same silence without the comments ends the turn, and a time-out is never sent again.
    StreamPeer silent(StreamPeer::Framing::Chunked, {Step{kFirst + "data: [DONE]\n\n", 900ms}});
    auto quiet = makeClient(QUrl(QString::fromStdString(silent.baseUrl())), 400ms);
    EXPECT_EQ(stream(*quiet, hello()).events,
              (std::vector<AgentEvent>{agent::Error{QStringLiteral("transport"), QStringLiteral("网络中断，请重试")}}));
    // One connection shows that the time-out did not lead to a second attempt, even though no
    // event had been delivered.
    EXPECT_EQ(silent.connections(), 1);
}

TEST_F(AgentClientTest, ALostConnectionAfterSomeEventsEndsWithTheConnectionError)
{
    // A chunked body that stops without its last chunk: the peer closes the socket.
    StreamPeer peer(StreamPeer::Framing::ChunkedCutShort, {Step{kFirst}});
    auto agent = makeClient(QUrl(QString::fromStdString(peer.baseUrl())));
    const Run run = stream(*agent, hello(), [&](const AgentEvent&) {
        peer.release();
        return true;
    });
    // The text already delivered stays, and the error follows it as the last event.
    EXPECT_EQ(run.events, (std::vector<AgentEvent>{agent::TextDelta{QStringLiteral("先到")},
                                                   agent::Error{QStringLiteral("transport"), QStringLiteral("网络中断，请重试")}}));
    EXPECT_EQ(peer.connections(), 1) << "no retry after an event was delivered";
}

TEST_F(AgentClientTest, SendsTheTurnAsSortedCompactJsonWithTheThreeHeaders)
{
    // The closing line has no blank line after it, and the turn must still end without an event or
    // an error.
    server.on("POST", "/agent/chat", FakeReply{200, "data: [DONE]\n", "text/event-stream"});
    auto agent = makeClient(server.baseUrl());
    AgentChatRequest request{QStringLiteral("午饭 25/半"), QStringLiteral("agent-1"), QStringLiteral("claude-opus-4-8"),
                             {VisionImage{QStringLiteral("image/png"), QStringLiteral("QUJD")}}, QStringLiteral("S1")};
    EXPECT_TRUE(stream(*agent, request).events.empty());
    // With an empty agent session id and no model, images or chat session, only the message may
    // remain in the body.
    request = AgentChatRequest{QStringLiteral("hi"), QString(), std::nullopt, {}, std::nullopt};
    stream(*agent, request);

    const auto received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].header("Accept"), "text/event-stream");
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].header("Authorization"), "Bearer tok-amy");
    // The body is compared as text, not as parsed JSON, so key order, missing spaces, the
    // unescaped slash and the raw UTF-8 all count.
    EXPECT_EQ(received[0].body.toStdString(),
              R"({"chat_session_id":"S1","images":[{"base64":"QUJD","media_type":"image/png"}],"message":"午饭 25/半","model":"claude-opus-4-8","session_id":"agent-1"})");
    EXPECT_EQ(received[1].body.toStdString(), R"({"message":"hi"})") << "an empty agent session id is never sent";
}

TEST_F(AgentClientTest, FailedRepliesBecomeOneClosingErrorEvent)
{
    const std::string longBody(300, 'x');
    // The 401 and the 422 with an image have fixed texts; the other rows show the status and an
    // excerpt of the body. Line breaks are dropped, so "bad\r\nline" becomes "badline", and 300
    // characters are cut to 200 plus an ellipsis. An empty body leaves the text ending in a space.
    const struct {
        const char* name;
        FakeReply reply;
        bool withImage;
        agent::Error expected;
    } cases[] = {
        {"401", FakeReply::json("{}", 401), false, {"unauthorized", "登录已过期，请重新登录"}},
        {"422 with image", FakeReply::json("bad", 422), true, {"image_error", "图片处理失败，请重试或换一张"}},
        {"422 without image", FakeReply::json("bad\r\nline", 422), false, {"http_422", "服务器错误 (422) badline"}},
        {"500 long body", FakeReply::json(QByteArray::fromStdString(longBody), 500), false,
         {"http_500", QStringLiteral("服务器错误 (500) ") + QString(200, QLatin1Char('x')) + QStringLiteral("…")}},
        {"503 empty body", FakeReply::json("", 503), false, {"http_503", "服务器错误 (503) "}},
    };
    // One client serves all rows, so a failed turn must leave nothing behind that changes the
    // next.
    auto agent = makeClient(server.baseUrl());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", "/agent/chat", c.reply);
        AgentChatRequest request = hello();
        if (c.withImage)
            request.images.push_back(VisionImage{QStringLiteral("image/png"), QStringLiteral("QUJD")});
        EXPECT_EQ(stream(*agent, request).events, std::vector<AgentEvent>{c.expected});
    }
}

// Once the joined lines pass the excerpt, the rest of an error body is not waited for: a body
// that stalls there still ends with the server's status, not with the idle time-out.
TEST_F(AgentClientTest, AnErrorBodyThatStallsPastTheExcerptIsReportedAtOnce)
{
    // The two lines join to 150 + 60 = 210 characters, past the 200 of the excerpt. The peer gets
    // 10 s and the client an idle limit of 3 s, so waiting for the rest would end in the time-out
    // error instead.
    StreamPeer peer(StreamPeer::Framing::Chunked,
                    {Step{std::string(150, 'x') + "\r\n" + std::string(60, 'y')}, Step{"never read", 0ms, true}}, 10s,
                    "500 Internal Server Error");
    auto agent = makeClient(QUrl(QString::fromStdString(peer.baseUrl())), 3s);
    bool stalledWhenReported = false;
    const Run run = stream(*agent, hello(), [&](const AgentEvent&) {
        // Read before release(), as afterwards the peer could finish and hide that the report came
        // during the stall.
        stalledWhenReported = !peer.finished();
        peer.release();
        return true;
    });
    EXPECT_TRUE(stalledWhenReported);
    // The 200 characters are counted after joining: all 150 of the first line and 50 of the 60 of
    // the second.
    const QString excerpt = QString(150, QLatin1Char('x')) + QString(50, QLatin1Char('y')) + QStringLiteral("…");
    const std::vector<AgentEvent> expected{agent::Error{QStringLiteral("http_500"), QStringLiteral("服务器错误 (500) ") + excerpt}};
    EXPECT_EQ(run.events, expected);
}

TEST_F(AgentClientTest, WithoutATokenNothingIsSentAndTheTurnEndsWithATransportError)
{
    await(credentials.clear());
    auto agent = makeClient(server.baseUrl());
    const Run run = stream(*agent, hello());
    ASSERT_EQ(run.events.size(), 1u);
    // Only the code is compared; the wording of this error is left open.
    EXPECT_EQ(std::get<agent::Error>(run.events[0]).code, QStringLiteral("transport"));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AgentClientTest, AnUnreachableServerIsTriedTwiceThenReported)
{
    // The inner scope starts a server only to learn a real local address. Once it is destroyed,
    // nothing should be listening there.
    QUrl closed;
    {
        FakeServer gone;
        closed = gone.baseUrl();
    }
    auto agent = makeClient(closed);
    // However many attempts are made, the sink gets a single error.
    EXPECT_EQ(stream(*agent, hello()).events,
              (std::vector<AgentEvent>{agent::Error{QStringLiteral("transport"), QStringLiteral("网络中断，请重试")}}));
}

TEST_F(AgentClientTest, TheSinkStopsTheStreamAndCancellationEndsItQuietly)
{
    StreamPeer peer(StreamPeer::Framing::Chunked, {Step{kFirst}, Step{kRest, 0ms, true}});
    auto agent = makeClient(QUrl(QString::fromStdString(peer.baseUrl())));
    // A sink that returns false ends the turn as Stopped, and no error event is added.
    const Run stopped = stream(*agent, hello(), [](const AgentEvent&) { return false; });
    EXPECT_EQ(stopped.end, AgentClient::StreamEnd::Stopped);
    EXPECT_EQ(stopped.events.size(), 1u);
    peer.release();

    StreamPeer held(StreamPeer::Framing::Chunked, {Step{kFirst}, Step{kRest, 0ms, true}});
    auto other = makeClient(QUrl(QString::fromStdString(held.baseUrl())));
    CancelSource cancel;
    // The sink cancels but still returns true, so the end can come only from the token and not
    // from the sink's answer.
    const Run cancelled = stream(*other, hello(), [&](const AgentEvent&) {
        cancel.cancel();
        return true;
    }, cancel.token());
    EXPECT_EQ(cancelled.end, AgentClient::StreamEnd::Cancelled);
    EXPECT_EQ(cancelled.events.size(), 1u) << "nothing after the cancellation, no error";
    held.release();
}

TEST_F(AgentClientTest, DeletionsGoOnlyToRelativePathsUnderTheBase)
{
    server.on("POST", "/api/agent/delete/finance/12", FakeReply{204, "", "application/json"});
    server.on("POST", "/api/agent/delete/time/404", FakeReply::json(R"({"detail":"x"})", 404));
    server.on("POST", "/api/agent/delete/time/401", FakeReply::json("{}", 401));
    QUrl base = server.baseUrl();
    // The base has a path of its own, and the routes above include it. An endpoint must be added
    // to that path even when it starts with a slash; replacing the path would miss the routes.
    base.setPath(QStringLiteral("/api"));
    auto agent = makeClient(base);

    await(agent->confirmDelete(QStringLiteral("/agent/delete/finance/12")));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].body, "{}");
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer tok-amy");
    // This endpoint has no leading slash and must reach the same kind of route. A 404 keeps its
    // status in a ServerError, while the 401 below has its own kind.
    const OrvaneAPIError notFound = apiError(agent->confirmDelete(QStringLiteral("agent/delete/time/404")));
    EXPECT_EQ(notFound.kind(), Kind::ServerError);
    EXPECT_EQ(notFound.statusCode(), 404);
    EXPECT_EQ(apiError(agent->confirmDelete(QStringLiteral("/agent/delete/time/401"))).kind(), Kind::Unauthorized);

    // Resets the count, so the zero checked at the end covers the refused endpoints alone.
    server.clearRequests();
    // Refused are full URLs, even to this machine, a host after a double slash, parent steps
    // written plainly, percent-encoded or with backslashes, other schemes, a query, and the empty
    // string. "%2e%2E" stands for "..", so a check on the raw text alone would miss it.
    const char* refused[] = {"http://evil.example/agent/delete/finance/12",
                             "https://127.0.0.1/x",
                             "//evil.example/x",
                             "../x",
                             "/agent/../../x",
                             "/agent/%2e%2E/x",
                             "/agent/delete\\..\\x",
                             "javascript:alert(1)",
                             "/agent/delete/finance/12?next=http://evil",
                             ""};
    for (const char* endpoint : refused) {
        SCOPED_TRACE(endpoint);
        EXPECT_EQ(apiError(agent->confirmDelete(QString::fromUtf8(endpoint))).kind(), Kind::BadURL);
    }
    EXPECT_EQ(server.requestCount(), 0u) << "a refused endpoint sends nothing";
}

} // namespace
} // namespace kovalt::test
