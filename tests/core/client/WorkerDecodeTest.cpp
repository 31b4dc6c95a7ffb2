// SPDX-License-Identifier: MIT
// A client that goes while a reply of its is decoded on a pool thread: the decode ends, its caller
// gets the answer, and nothing is written into the client that is gone (AddressSanitizer would
// stop the test at the write).
#include "core/records/DietV1Seed.h"
#include "tests/core/client/ClientLogFixture.h"
#include "tests/support/Gate.h"

#include <QThreadPool>

#include <memory>

namespace kovalt::test {
namespace {

class OrvaneAPIClientGoneDuringDecode : public ClientLogTest {
protected:
    void SetUp() override
    {
        signIn();
        ClientLogTest::SetUp();
    }
    //! The client logs a reply's status just before it hands the body to the pool to decode, in
    //! the same turn of the event loop.
    static bool answered(const QString& path)
    {
        return logLines().filter(path + QStringLiteral(" 200")).size() == 1;
    }
};

TEST_F(OrvaneAPIClientGoneDuringDecode, TheDietDashboardIsStillAnsweredAndTheClientIsNotWrittenTo)
{
    const DietDashboardV2 board = DietV1Seed::dashboard(QStringLiteral("2026-03-09"));
    ASSERT_FALSE(board.food_items.empty());
    Gate answer;
    server.on("GET", "/body/diet/dashboard", answer.hold(FakeReply::json(kovalt::encode(board))));
    auto gone = std::make_unique<OrvaneAPIClient>(options());
    auto asked = gone->bodyDietDashboard(QStringLiteral("2026-03-09"));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));

    // Every thread of the pool held: the decode waits until the client is gone.
    Gate pool;
    for (int i = 0; i < QThreadPool::globalInstance()->maxThreadCount(); ++i)
        QThreadPool::globalInstance()->start(pool.waiter());
    answer.open();
    ASSERT_TRUE(waitUntil([] { return answered(QStringLiteral("/body/diet/dashboard")); }));
    gone.reset();
    pool.open();
    const DietDashboardV2 decoded = await(std::move(asked));
    EXPECT_EQ(decoded.food_items.size(), board.food_items.size());
}

} // namespace
} // namespace kovalt::test
