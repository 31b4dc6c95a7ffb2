// SPDX-License-Identifier: MIT
// The ports the stand-in listens on: the same ones again when it is stopped and started at once,
// whatever its last connections are still doing, and never ones another stand-in listens on.
#include "tests/standin/RawConnection.h"

#include <QTemporaryDir>

namespace kovalt::standin::test {
namespace {

class StandinServerPort : public StandinFixture {
protected:
    StandinOptions options() const override
    {
        StandinOptions o = StandinFixture::options();
        o.port = ports.first;
        o.relayPort = ports.second;
        return o;
    }

    const std::pair<int, int> ports = fixedPorts();
};

TEST_F(StandinServerPort, AStandInStoppedAndStartedAgainListensOnTheSamePorts)
{
    // Connections the stop leaves closing: one kept alive after its answer, and one whose long
    // reply the client never reads.
    RawConnection kept(server.port());
    ASSERT_TRUE(kept.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    RawConnection unread(server.port());
    ASSERT_TRUE(unread.send("GET /finance/transactions HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + owner +
                            "\r\n\r\n"));
    ASSERT_FALSE(kept.closedWithin(std::chrono::milliseconds(0)));

    ASSERT_NO_THROW(restart());
    EXPECT_EQ(server.port(), ports.first);
    EXPECT_EQ(server.relayPort(), ports.second);
    EXPECT_EQ(get("/health", "").status, 200);
    EXPECT_EQ(get("/finance/summary?month=2025-03", owner).status, 200) << "the same data, the same sign-in";
    EXPECT_EQ(relay("GET", "/health", std::nullopt).status, 200);
}

TEST_F(StandinServerPort, AStandInCannotListenOnThePortsOfOneThatRuns)
{
    QTemporaryDir otherData;
    for (const bool relayPort : {false, true}) {
        StandinOptions o;
        o.dataDir = otherData.path().toStdString();
        o.port = relayPort ? 0 : server.port();
        o.relayPort = relayPort ? server.relayPort() : 0;
        StandinServer second;
        EXPECT_THROW(second.start(o), std::runtime_error) << (relayPort ? "relay port" : "backend port");
    }
    EXPECT_EQ(get("/health", "").status, 200);
    EXPECT_EQ(relay("GET", "/health", std::nullopt).status, 200);
}

} // namespace
} // namespace kovalt::standin::test
