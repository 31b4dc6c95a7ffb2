// SPDX-License-Identifier: MIT
// The overview kept for the next start: written on the cache's thread after a refresh, and read
// back whole by a store made at once after it; an unavailable overview does not replace it.
#include "core/servers/ServersStore.h"
#include "tests/core/store/StoreFixture.h"

namespace kovalt::test {
namespace {

class ServersStoreSnapshot : public StoreTest {};

TEST_F(ServersStoreSnapshot, TheNextStoreShowsTheLastAvailableOverview)
{
    ServersStore store{context()};
    struct Case {
        const char* name;
        QByteArray reply;
        const char* kept; // "updated_at" of the overview a new store shows
    };
    const Case cases[] = {
        {"first", R"({"available":true,"updated_at":"u1","hosts":[]})", "u1"},
        {"newer", R"({"available":true,"updated_at":"u2","hosts":[]})", "u2"},
        {"unavailable", R"({"available":false,"reason":"-","updated_at":"u3"})", "u2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/servers/overview", FakeReply::json(c.reply));
        await(store.refresh());
        ServersStore next{context()};
        ASSERT_TRUE(next.overview());
        EXPECT_EQ(next.overview()->updated_at, QString::fromLatin1(c.kept));
        EXPECT_TRUE(next.overview()->available);
    }
}

} // namespace
} // namespace kovalt::test
