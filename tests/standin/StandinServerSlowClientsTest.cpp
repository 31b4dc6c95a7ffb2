// SPDX-License-Identifier: MIT
// Clients that open connections and say nothing, or trickle a request in a byte at a time: while
// they wait every other client is answered, and the server closes each one whose head or body
// takes longer than it allows, however steadily it trickles.
#include "tests/standin/RawConnection.h"

#include <memory>
#include <vector>

namespace kovalt::standin::test {
namespace {

//! A stand-in whose connections may wait `idle` ms for a request, and a request's head `head` ms
//! and its body `body` ms to arrive.
template<int idle, int head, int body>
class TimedStandin : public StandinFixture {
protected:
    StandinOptions options() const override
    {
        StandinOptions o = StandinFixture::options();
        o.connections = {std::chrono::milliseconds(idle), std::chrono::milliseconds(head), std::chrono::milliseconds(body)};
        return o;
    }
};

// Far longer than any case takes: no connection is closed on its own while a case looks at it.
using StandinServerWaitingClients = TimedStandin<600'000, 600'000, 30'000>;
// A fraction of a second for a head or a body.
using StandinServerSlowClients = TimedStandin<5'000, 300, 300>;

TEST_F(StandinServerWaitingClients, ConnectionsThatSayNothingLeaveTheServerToEveryoneElse)
{
    const struct {
        const char* name;
        const char* sent;
    } cases[] = {
        {"idle connections", ""},
        {"connections that began a head", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forty: more than a pool of workers sized for the client's own few connections would hold.
        std::vector<std::unique_ptr<RawConnection>> waiting;
        for (int i = 0; i < 40; ++i) {
            waiting.push_back(std::make_unique<RawConnection>(server.port()));
            ASSERT_TRUE(waiting.back()->send(c.sent));
        }
        EXPECT_EQ(get("/health", "").status, 200);
        EXPECT_EQ(get("/finance/summary?month=2025-03", owner).status, 200);
        // Answered while every one of them was still open, not once some were dropped.
        for (const auto& connection : waiting)
            EXPECT_FALSE(connection->closedWithin(std::chrono::milliseconds(0)));
    }
}

TEST_F(StandinServerSlowClients, AHeadOrABodyThatTricklesInIsCutOff)
{
    const struct {
        const char* name;
        const char* start;
        char trickled;
    } cases[] = {
        {"a head", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", 'a'},
        {"a body", "POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n",
         ' '},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.send(c.start));
        // A byte every 50 ms, far within the wait for any one byte: only a limit on the whole
        // head or body ends it. The count bounds the test, it does not time the server.
        bool closed = false;
        for (int sent = 0; sent < 400 && !closed; ++sent)
            closed = !connection.send(std::string(1, c.trickled)) || connection.closedWithin(std::chrono::milliseconds(50));
        EXPECT_TRUE(closed) << "the server still waits for the rest";
        EXPECT_EQ(get("/health", "").status, 200);
    }
}

} // namespace
} // namespace kovalt::standin::test
