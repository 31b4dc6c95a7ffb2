// SPDX-License-Identifier: MIT
#include "tests/standin/StandinFixture.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>

namespace kovalt::standin::test {
namespace {

using PersistenceTest = StandinFixture;

// Checks what a data folder keeps across a stop and a start, and under parallel writers. The
// fixture's restart() opens the same folder again while the tokens from SetUp stay in use, so the
// requests after it also show that those tokens still work. The first-start test builds its own
// server, since the fixture would hand in the very password and relay token that have to be
// generated there. The last test compares row counts before and after eight threads have written.
TEST_F(PersistenceTest, DataAndTokensSurviveARestartAndSeedingDoesNotDuplicate)
{
    ASSERT_EQ(post("/finance/transactions",
                   {{"date", "2025-03-12"}, {"amount", 7.5}, {"description", "Pie"}, {"description_cn", "派"},
                    {"category", "餐饮"}, {"spender", "Arvel"}, {"note", ""}, {"reviewed", 1}, {"currency", "AUD"}},
                   owner).status,
              200);
    ASSERT_EQ(post("/chat/sessions", {{"id", "KEEP-1"}, {"title", "留着"}}, owner).status, 200);
    // Counted after the two posts, so the figures compared after the restart include the new row.
    const std::size_t transactions = count("/finance/transactions", owner);
    const std::size_t entries = count("/time/list?limit=5000", owner);
    const Json sessionsBefore = get("/chat/sessions", owner).json();

    restart();
    EXPECT_FALSE(server.report().seeded);
    EXPECT_FALSE(server.report().generatedDemoPassword);
    EXPECT_EQ(count("/finance/transactions", owner), transactions);
    EXPECT_EQ(count("/time/list?limit=5000", owner), entries);
    const Json sessions = get("/chat/sessions", owner).json();
    EXPECT_EQ(sessions, sessionsBefore);
    const auto kept = std::find_if(sessions.begin(), sessions.end(), [](const Json& s) { return s["id"] == "KEEP-1"; });
    ASSERT_NE(kept, sessions.end());
    EXPECT_EQ((*kept)["title"], "留着");
}

// Leaves demoPassword and relayToken unset, so the first start has to make both, then uses the
// password on the main port and the token on the relay port. The folder is declared before the
// server and so outlives it.
TEST(PersistenceFirstStartTest, GeneratedSecretsAreReportedOnceAndWork)
{
    QTemporaryDir dir;
    StandinOptions o;
    o.dataDir = dir.path().toStdString();
    o.seedDemo = true;
    o.passwordIterations = 1000;
    o.clock = [] { return pinnedNow(); };
    StandinServer server;
    server.start(o);
    ASSERT_TRUE(server.report().generatedDemoPassword);
    ASSERT_TRUE(server.report().generatedRelayToken);
    // Copied out now, because the report after the second start no longer carries them.
    const std::string password = *server.report().generatedDemoPassword;
    const std::string relayToken = *server.report().generatedRelayToken;
    EXPECT_GE(password.size(), 16u);

    httplib::Client client = standinClient(server.port());
    const auto login = client.Post("/auth/login", Json{{"username", "member"}, {"password", password}}.dump(), "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    httplib::Client relay = standinClient(server.relayPort());
    const auto health = relay.Get("/health", httplib::Headers{{"Authorization", "Bearer " + relayToken}});
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);

    server.stop();
    // The options still name no password or token, so their absence from this report means that a
    // start over an existing folder generates none.
    server.start(o);
    EXPECT_FALSE(server.report().generatedDemoPassword);
    EXPECT_FALSE(server.report().generatedRelayToken);
}

// Eight threads of ten writes make 80 rows, with a read after each write so that the two kinds
// overlap. The member's count covers the owner's rows too, as both see one ledger.
TEST_F(PersistenceTest, ConcurrentWritesAreAllKept)
{
    const std::size_t before = count("/finance/transactions", member);
    constexpr int threads = 8;
    constexpr int each = 10;
    std::vector<std::thread> workers;
    int failures = 0;
    std::mutex firstFailureLock;
    std::string firstFailure;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, because the loop changes it while the workers
        // run.
        workers.emplace_back([&, t] {
            // Eight writers on a loaded machine can wait long for a turn; only a lost write fails.
            httplib::Client client = standinClient(server.port());
            const httplib::Headers headers{{"Authorization", "Bearer " + (t % 2 ? owner : member)}};
            for (int i = 0; i < each; ++i) {
                const Json body{{"date", "2025-03-12"}, {"amount", 1.0 + i}, {"description", "t" + std::to_string(t)},
                                {"description_cn", "并发"}, {"category", "日用"}, {"spender", "split"}, {"note", ""},
                                {"reviewed", 0}, {"currency", "AUD"}};
                const auto w = client.Post("/finance/transactions", headers, body.dump(), "application/json");
                const auto r = client.Get("/finance/net-worth", headers);
                if (!w || w->status != 200 || !r || r->status != 200) {
                    // Guards both the counter and the text, which keeps the first failure. The
                    // check after the join needs no lock.
                    const std::lock_guard lock(firstFailureLock);
                    if (failures++ == 0)
                        firstFailure = !w ? "write: " + httplib::to_string(w.error())
                                       : w->status != 200 ? "write " + std::to_string(w->status) + " " + w->body
                                       : !r               ? "read: " + httplib::to_string(r.error())
                                                          : "read " + std::to_string(r->status) + " " + r->body;
                }
            }
        });
    }
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(failures, 0) << firstFailure;
    EXPECT_EQ(count("/finance/transactions", member), before + threads * each);
}

} // namespace
} // namespace kovalt::standin::test
