// SPDX-License-Identifier: MIT
// Ids and keys from the server or the agent are escaped once and can never reach another endpoint.
#include "tests/core/client/ClientFixture.h"

#include <functional>

namespace kovalt::test {
namespace {

// Runs client operations with awkward ids against a fake server and compares the request target
// that arrives with the expected one. Each table entry pairs a call with its target, the fixture
// signs in and answers whatever is asked, and one parameterised test makes the call and reads the
// server's log. An asset slug keeps its slashes as separators and is escaped part by part, while
// the other ids and keys fill one segment, so their slashes become %2F. A segment that is empty,
// "." or ".." is refused before a request leaves.
struct IdCase {
    // Becomes the last part of the test's name, so it must be unique within its suite and made of
    // letters and digits.
    const char* name;
    std::function<QCoro::Task<void>(OrvaneAPIClient&)> call;
    QByteArray target; //!< empty: refused with badURL before anything is sent
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const IdCase& c, std::ostream* os)
{
    *os << c.name;
}

// Gives operations with different result types one common signature by awaiting them and dropping
// the result, so that they fit in one table.
template <class F>
std::function<QCoro::Task<void>(OrvaneAPIClient&)> call(F f)
{
    // The coroutine reads f from the closure, not from its own frame, so the std::function must
    // outlive the task. Here the test parameter holds it until the call has been awaited.
    return [f](OrvaneAPIClient& client) -> QCoro::Task<void> { co_await f(client); };
}

class TextIds : public ClientTest, public ::testing::WithParamInterface<IdCase> {
protected:
    void SetUp() override
    {
        signIn();
        // Only the path matters here.
        server.fallback([](const ReceivedRequest&) { return FakeReply::json("null"); });
    }
};

TEST_P(TextIds, AreOneEscapeDeepOrRefused)
{
    const IdCase& c = GetParam();
    // A refused case ends here, because there is no target to compare; the count of zero shows
    // that the error came before sending, not from a reply.
    if (c.target.isEmpty()) {
        EXPECT_EQ(apiError(c.call(client)).kind(), Kind::BadURL);
        EXPECT_EQ(server.requestCount(), 0u);
        return;
    }
    // Either outcome is fine: some operations accept the null reply and others fail to decode it.
    // Any error kind other than DecodeFailed means that the request itself went wrong.
    try {
        await(c.call(client));
    } catch (const OrvaneAPIError& e) {
        EXPECT_EQ(e.kind(), Kind::DecodeFailed) << e.what(); // a JSON reply of null decodes as nothing
    }
    const auto log = server.requests();
    // Must stop the test on a mismatch, since front() on an empty log is undefined.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().target, c.target);
}

// The slug is split at its slashes first and each part is escaped afterwards: "a b/c?d" gives
// "a%20b" and "c%3Fd" with a plain slash between them. "a/" splits into "a" and an empty part,
// which is why it is refused.
INSTANTIATE_TEST_SUITE_P(
    AssetSlugs, TextIds,
    ::testing::Values(
        IdCase{"SafeSlugUnchanged", call([](auto& c) { return c.asset(text("fleet-2_a.b~c")); }),
               "/assets/fleet-2_a.b~c"},
        IdCase{"SlashKeepsSeparatingParts", call([](auto& c) { return c.asset(text("a b/c?d")); }),
               "/assets/a%20b/c%3Fd"},
        IdCase{"PercentAndNonAsciiEscapedOnce", call([](auto& c) { return c.asset(text("50%/é")); }),
               "/assets/50%25/%C3%A9"},
        IdCase{"HashAndSemicolon", call([](auto& c) { return c.asset(text("x#y;z")); }), "/assets/x%23y%3Bz"},
        IdCase{"DotDotPartRefused", call([](auto& c) { return c.asset(text("../finance/accounts")); }), ""},
        IdCase{"DotPartRefused", call([](auto& c) { return c.asset(text("a/./b")); }), ""},
        IdCase{"EmptyPartRefused", call([](auto& c) { return c.asset(text("a//b")); }), ""},
        IdCase{"TrailingSlashRefused", call([](auto& c) { return c.asset(text("a/")); }), ""},
        IdCase{"EmptySlugRefused", call([](auto& c) { return c.asset(QString()); }), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A percent sign in an id is data, not the start of an escape: "50%41" goes out as "50%2541",
// which the server decodes back to "50%41" and not to "50A".
INSTANTIATE_TEST_SUITE_P(
    DeadlineIds, TextIds,
    ::testing::Values(
        IdCase{"SafeIdUnchanged", call([](auto& c) { return c.ddlDelete(text("manual-20260310_a")); }),
               "/ddl/manual-20260310_a"},
        IdCase{"SlashAndBlankEscaped", call([](auto& c) { return c.ddlUpdate(text("inbox-a b/c"), DDLUpdateRequest{}); }),
               "/ddl/inbox-a%20b%2Fc"},
        IdCase{"PercentEscapedOnce", call([](auto& c) { return c.ddlDelete(text("50%41")); }), "/ddl/50%2541"},
        IdCase{"DotDotRefused", call([](auto& c) { return c.ddlDelete(text("..")); }), ""},
        IdCase{"EmptyRefused", call([](auto& c) { return c.ddlUpdate(QString(), DDLUpdateRequest{}); }), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The only plain "?" in the first target is the one before limit=400, as the one in the id has
// become %3F. Likewise "x/messages" names a session to delete and does not turn into the messages
// path.
INSTANTIATE_TEST_SUITE_P(
    ChatSessionIds, TextIds,
    ::testing::Values(
        IdCase{"QuestionMarkNeverStartsAQuery",
               call([](auto& c) { return c.chatMessages(text("a b?c#d"), 400); }),
               "/chat/sessions/a%20b%3Fc%23d/messages?limit=400"},
        IdCase{"SlashStaysInsideTheId", call([](auto& c) { return c.chatDeleteSession(text("x/messages")); }),
               "/chat/sessions/x%2Fmessages"},
        IdCase{"NonAsciiAsUtf8Escapes",
               call([](auto& c) { return c.chatPostMessage(text("é"), ChatMessageCreate{}); }),
               "/chat/sessions/%C3%A9/messages"},
        IdCase{"DotDotRefused", call([](auto& c) { return c.chatClearMessages(text("..")); }), ""},
        IdCase{"DotRefused", call([](auto& c) { return c.chatUpdateSession(text("."), ChatSessionPatch{}); }), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Letters, digits, "-", ".", "_" and "~" pass unchanged; other characters are escaped byte by byte
// in UTF-8, so the two characters of 早餐 give six escapes.
INSTANTIATE_TEST_SUITE_P(
    DietIds, TextIds,
    ::testing::Values(
        IdCase{"UnreservedUnchanged",
               call([](auto& c) { return c.bodyCommitDietPending(text("pending-2024-03-05"), DietPendingCommitRequest{}); }),
               "/body/diet/pending/pending-2024-03-05/commit"},
        IdCase{"NonAsciiAsUtf8Escapes",
               call([](auto& c) { return c.bodyUpdateDietTemplate(text("早餐"), DietMealTemplateRequest{}); }),
               "/body/diet/templates/%E6%97%A9%E9%A4%90"},
        IdCase{"ReservedCharactersEscaped",
               call([](auto& c) { return c.bodyUpdateDietFood(text("a+b=c&d"), DietFoodItemRequest{}); }),
               "/body/diet/foods/a%2Bb%3Dc%26d"},
        IdCase{"EmptyCardIdRefused",
               call([](auto& c) { return c.bodyCommitDietPending(QString(), DietPendingCommitRequest{}); }), ""},
        IdCase{"DotDotRefused", call([](auto& c) { return c.bodyUpdateDietFood(text(".."), DietFoodItemRequest{}); }),
               ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Refusal looks at a whole segment. The key "../../finance/accounts" is accepted because its
// slashes are escaped, leaving one long segment that is not "..", whereas a period of just ".." is
// refused.
INSTANTIATE_TEST_SUITE_P(
    ReportKeys, TextIds,
    ::testing::Values(
        IdCase{"KeyWithSlashStaysOneSegment",
               call([](auto& c) { return c.reportHTML(text("weekly"), text("2026/W11")); }),
               "/reports/weekly/2026%2FW11?no_llm=1"},
        IdCase{"TraversalStaysInsideTheKey",
               call([](auto& c) { return c.regenerateReport(text("daily"), text("../../finance/accounts")); }),
               "/reports/regenerate/daily/..%2F..%2Ffinance%2Faccounts"},
        IdCase{"DotDotPeriodRefused", call([](auto& c) { return c.reportHTML(text(".."), text("x")); }), ""},
        IdCase{"EmptyKeyRefused", call([](auto& c) { return c.regenerateReport(text("daily"), QString()); }), ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
