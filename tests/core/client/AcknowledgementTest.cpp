// SPDX-License-Identifier: MIT
// A bare acknowledgement with "ok": false is a failure for every caller; replies that carry more
// than the flag go back as decoded.
#include "tests/core/client/ClientFixture.h"

namespace kovalt::test {
namespace {

// Checks how the client treats a reply whose "ok" is false. The fixture signs in first, then makes
// the fake server give the same refusal to whatever is asked, so the tests need no route for each
// call. Two tests keep that reply and expect an error; the other two put in a fallback with more
// fields and expect a decoded value.
class Acknowledgement : public ClientTest {
protected:
    void SetUp() override
    {
        signIn();
        server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"ok":false,"detail":"locked"})"); });
    }
};

TEST_F(Acknowledgement, OkFalseIsReportedAsARefusal)
{
    // The calls run one after another while the list is built, and apiError turns a success into a
    // test failure. The name beside each error tells which call broke an expectation below.
    const std::vector<std::pair<const char*, OrvaneAPIError>> refusals = {
        {"removeRelation", apiError(client.removeRelation(7))},
        {"timeUpdateEntry", apiError(client.timeUpdateEntry(4, TimeEntryUpdateRequest{}))},
        {"timeDeleteEntry", apiError(client.timeDeleteEntry(4))},
        {"timeDeleteCategory", apiError(client.timeDeleteCategory(4))},
        {"financeDeleteCategory", apiError(client.financeDeleteCategory(4))},
        {"financeSkipPending", apiError(client.financeSkipPending(4))},
        {"financeCreateAccount", apiError(client.financeCreateAccount(CreateAccountRequest{}))},
        {"financeArchiveAccount", apiError(client.financeArchiveAccount(4))},
        {"financeDeleteAssetImage", apiError(client.financeDeleteAssetImage(4, 5))},
        {"bodyDeleteDiet", apiError(client.bodyDeleteDiet(4))},
        {"mailSetAd", apiError(client.mailSetAd(4, true))},
        {"chatDeleteSession", apiError(client.chatDeleteSession(QStringLiteral("default")))},
    };
    for (const auto& [name, e] : refusals) {
        EXPECT_EQ(e.kind(), Kind::Refused) << name;
        EXPECT_EQ(e.userMessage(), QStringLiteral("服务端未完成该操作")) << name;
        EXPECT_FALSE(e.isRetryable()) << name;
        // The refusal comes from the flag in the body, not from an HTTP error, so there is no
        // status to report.
        EXPECT_EQ(e.statusCode(), std::nullopt) << name;
    }
}

TEST_F(Acknowledgement, ARefusalIsNeverRetried)
{
    EXPECT_EQ(apiError(client.withRetry(3, [this] { return client.timeDeleteEntry(4); })).kind(), Kind::Refused);
    // One request and no recorded pause show that the first refusal ended the loop, although 3 was
    // passed to withRetry.
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(pauses.empty());
}

TEST_F(Acknowledgement, RepliesWithMoreThanTheFlagAreLeftToTheirCallers)
{
    server.fallback([](const ReceivedRequest&) {
        return FakeReply::json(R"({"ok":false,"habit_learned":false,"duration_min":0,"id":3})");
    });
    // These calls must return normally; a thrown refusal would fail the test before "ok" is read.
    EXPECT_FALSE(await(client.timeConfirmEntry(4, std::nullopt, std::nullopt)).ok);
    EXPECT_FALSE(await(client.timeManual(TimeManualRequest{})).ok);
    EXPECT_FALSE(await(client.timeCreateCategory(TimeCategoryCreateRequest{})).ok);
    EXPECT_FALSE(await(client.financeSettleAccount(3, SettleRequest{})).ok);
    EXPECT_FALSE(await(client.financeGapToReview(3, GapToReviewRequest{})).ok);
    EXPECT_FALSE(await(client.chatPostMessage(QStringLiteral("default"), ChatMessageCreate{})).ok);
}

TEST_F(Acknowledgement, TheDatabaseSettingsReplyKeepsItsMessageForTheCaller)
{
    // The server's own words must survive here: turned into a refusal, the caller would get the
    // fixed user message instead of "bad token".
    server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"ok":false,"message":"bad token"})"); });
    const TursoConfigResponse reply =
        await(client.financeSetTursoConfig(TursoConfigRequest{QStringLiteral("libsql://x"), QStringLiteral("t")}));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.message, QStringLiteral("bad token"));
}

} // namespace
} // namespace kovalt::test
