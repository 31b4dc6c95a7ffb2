// SPDX-License-Identifier: MIT
// The writes of one captured segment whose outcome a confirmation card shows itself.
#include "core/time/TimeStore.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Gate.h"

#include <nlohmann/json.hpp>

namespace kovalt::test {
namespace {

// Drives the writes of one segment against a scripted server and checks what the caller gets back.
// A test sets a reply for a method and path, awaits the store's call, then reads the StoreReply,
// the change version and the store's own message. A success carries a value and raises the version
// by one, a failure carries only a text, and an answer overtaken by a change of user carries
// neither. Bodies are compared as parsed JSON, so the order of keys does not matter.
nlohmann::json segmentBody(const ReceivedRequest& r)
{
    return nlohmann::json::parse(r.body.begin(), r.body.end());
}

class TimeStoreSegmentsTest : public StoreTest {
protected:
    // Counts the calls only, so a test can show that a 401 on these writes never reaches the
    // handler.
    TimeStoreSegmentsTest() { store.setOnAuthFailure([this](const AuthFailure&) { ++authFailures; }); }

    TimeStore store{context()};
    int authFailures = 0;
};

TEST_F(TimeStoreSegmentsTest, AnswersComeBackAndEachSuccessRaisesTheVersion)
{
    server.on("PATCH", "/time/4", FakeReply::json(R"({"ok":true,"habit_learned":true})"));
    server.on("DELETE", "/time/4", FakeReply::json(R"({"ok":true})"));
    const std::int64_t version = store.directTimeChangeVersion();

    const auto confirmed = await(store.confirmSegment(4, 7, QStringLiteral("抖音")));
    ASSERT_TRUE(confirmed.value);
    EXPECT_EQ(store.directTimeChangeVersion(), version + 1);
    EXPECT_EQ(confirmed.value->habit_learned, true);
    EXPECT_EQ(segmentBody(firstRequestTo("PATCH", "/time/4")),
              (nlohmann::json{{"confirmed", 1}, {"category_id", 7}, {"activity", "抖音"}}));
    // The next write is a PATCH to the same path; without this, firstRequestTo would find the
    // confirmation's body again.
    server.clearRequests();
    EXPECT_TRUE(await(store.markRestQuality(4, QStringLiteral("lost"))).value);
    EXPECT_EQ(segmentBody(firstRequestTo("PATCH", "/time/4")), (nlohmann::json{{"rest_quality", "lost"}}));
    TimeEntryUpdateRequest rest;
    rest.rest_quality = QStringLiteral("active");
    EXPECT_TRUE(await(store.reviseSegment(4, rest)).value);
    EXPECT_TRUE(await(store.deleteSegment(4)).value);
    // Four writes have succeeded by now: confirm, rate, revise, delete.
    EXPECT_EQ(store.directTimeChangeVersion(), version + 4) << "whoever asked, and whether or not it is still there";
    EXPECT_FALSE(store.state().errorMessage);
}

TEST_F(TimeStoreSegmentsTest, FailuresAreMessagesOnly)
{
    struct Case {
        const char* name;
        FakeReply reply;
        const char* message; //!< empty: any message
    };
    // The refusal arrives with a good HTTP status: ok being false is enough to make it a failure,
    // with a fixed text of its own.
    const Case cases[] = {
        {"server error", FakeReply::json(R"({"detail":"数据库忙"})", 500), ""},
        {"refusal", FakeReply::json(R"({"ok":false,"habit_learned":false})"), "服务端未完成该操作"},
        {"rejected token", FakeReply::json(R"({"detail":"expired"})", 401), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("PATCH", "/time/4", c.reply);
        for (const auto& reply : {await(store.confirmSegment(4, 1, std::nullopt)),
                                  await(store.markRestQuality(4, QStringLiteral("active")))}) {
            EXPECT_FALSE(reply.value);
            ASSERT_TRUE(reply.error);
            EXPECT_FALSE(reply.error->trimmed().isEmpty());
            if (*c.message) {
                EXPECT_EQ(*reply.error, QString::fromUtf8(c.message));
            }
        }
    }
    EXPECT_EQ(authFailures, 0) << "shown by the card, not reported";
    EXPECT_EQ(store.directTimeChangeVersion(), 0) << "nothing changed";
    EXPECT_FALSE(store.state().errorMessage);
}

TEST_F(TimeStoreSegmentsTest, AnAnswerForAnotherUserIsDropped)
{
    Gate gate;
    server.on("DELETE", "/time/4", gate.hold(FakeReply::json(R"({"ok":true})")));
    bool done = false;
    StoreReply<GenericOK> reply;
    // The coroutine reaches its captures through the closure, so run stays a named local for as
    // long as the task goes on.
    auto run = [&]() -> QCoro::Task<void> {
        auto sending = store.deleteSegment(4);
        reply = co_await sending;
        done = true;
    };
    auto task = run();
    ASSERT_TRUE(waitUntil([&] { return received("DELETE", "/time/4"); }));
    // The delete has reached the server but its answer is still held, so it comes back to a store
    // that now belongs to bob.
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(reply.value);
    EXPECT_FALSE(reply.error);
    EXPECT_EQ(store.directTimeChangeVersion(), 0);
}

} // namespace
} // namespace kovalt::test
