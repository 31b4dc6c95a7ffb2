// SPDX-License-Identifier: MIT
#include "platform/Paths.h"
#include "tests/core/client/ClientFixture.h"

#include <cmath>
#include <limits>

namespace kovalt::test {
namespace {

// Checks what the client puts on the wire and the cases in which it must send nothing. Most tests
// script a reply, await a call and compare the target, headers or body that the fake server
// recorded; the refusal tests expect an exception or an error kind and a request count of zero.
// Authenticated calls need signIn first, because the token is looked up for each request. The
// redirect tests cover how far that token may travel.
FakeReply ok()
{
    return FakeReply::json("{}");
}

// ---- URLs in both path modes ---------------------------------------------------------------------

struct PathCase {
    const char* name;
    const char* basePath; //!< appended to the fake server's address
    const char* path;
    // True sends path with PathEncoding::PercentEncoded, which keeps its escapes; false sends it
    // as Plain, which escapes it first.
    bool preEncoded;
    QByteArray target; //!< what the server must see
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

class PipelinePath : public ClientTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PipelinePath, ReachesTheServerAsExpected)
{
    const PathCase& c = GetParam();
    // Answers whatever target arrives, so a wrongly built path shows up in the comparison of
    // targets below and not as an unanswered route.
    server.fallback([](const ReceivedRequest&) { return ok(); });
    QUrl base = server.baseUrl();
    base.setPath(QString::fromUtf8(c.basePath));
    OrvaneAPIClient withBase(options(base));

    const auto encoding = c.preEncoded ? PathEncoding::PercentEncoded : PathEncoding::Plain;
    await(withBase.request<Reply>("GET", QString::fromUtf8(c.path), NoBody{}, {}, Auth::None, encoding));

    // Must be an ASSERT: with an empty log, the index below would be out of range.
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].target, c.target);
}

// The modes differ on a percent sign: Plain escapes it, so "a%2Fb" leaves as "a%252Fb", while a
// pre-encoded "a%2Fb" leaves unchanged. Plain also escapes "?" and "#", which would otherwise
// start the query or the fragment. Base and path meet in a single slash: "/api/" with "/x/a%2Fb"
// gives "/api/x/a%2Fb", and "pending/7" gains the slash it lacks.
INSTANTIATE_TEST_SUITE_P(
    Modes, PipelinePath,
    ::testing::Values(
        PathCase{"PlainLiteral", "", "/finance/transactions", false, "/finance/transactions"},
        PathCase{"PreEncodedLiteral", "", "/finance/transactions", true, "/finance/transactions"},
        PathCase{"PlainEscapesWhatPathsCannotHold", "", "/a b/\xC3\xBC/100%/x?y#z", false,
                 "/a%20b/%C3%BC/100%25/x%3Fy%23z"},
        PathCase{"PlainKeepsPathPunctuation", "", "/a+b&c=d;e,f:g@h!$'()*", false, "/a+b&c=d;e,f:g@h!$'()*"},
        PathCase{"PlainEscapesAnEscapeAgain", "", "/body/diet/foods/a%2Fb", false, "/body/diet/foods/a%252Fb"},
        PathCase{"PreEncodedKeepsEscapes", "", "/body/diet/foods/a%2Fb%20c%25d", true,
                 "/body/diet/foods/a%2Fb%20c%25d"},
        PathCase{"PreEncodedGainsALeadingSlash", "", "pending/7", true, "/pending/7"},
        PathCase{"PreEncodedUnderABasePath", "/api/", "/x/a%2Fb", true, "/api/x/a%2Fb"},
        PathCase{"PlainUnderABasePath", "/api", "/x y", false, "/api/x%20y"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- query, headers and body ---------------------------------------------------------------------

TEST_F(ClientTest, QueryEscapesEveryReservedCharacterAndIsLeftOutWhenEmpty)
{
    server.fallback([](const ReceivedRequest&) { return ok(); });
    // The items arrive sorted by name, not in the order given here: empty, q, then ü as %C3%BC. An
    // empty value keeps its "=", and "+" must become %2B because form decoding reads a bare plus
    // as a space.
    const QueryItems query{{QStringLiteral("q"), QStringLiteral("a+b&c=d#e f")},
                           {QStringLiteral("empty"), QString()},
                           {QStringLiteral("\u00fc"), QStringLiteral("1/2")}};
    await(client.request<Reply>("GET", QStringLiteral("/search"), NoBody{}, query, Auth::None));
    await(client.request<Reply>("GET", QStringLiteral("/search"), NoBody{}, {}, Auth::None));

    const auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].target, "/search?empty=&q=a%2Bb%26c%3Dd%23e%20f&%C3%BC=1%2F2");
    EXPECT_EQ(log[1].target, "/search"); // no "?" at all
}

TEST_F(ClientTest, EveryRequestIsJsonAndOnlyAuthenticatedOnesCarryTheToken)
{
    signIn();
    server.fallback([](const ReceivedRequest&) { return ok(); });
    await(client.request<Reply>("DELETE", QStringLiteral("/x/1")));
    // Sent while amy is signed in, so the missing Authorization header comes from the call itself
    // and not from a lack of a token.
    await(client.health());

    const auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "DELETE");
    EXPECT_EQ(log[0].header("Content-Type"), "application/json");
    EXPECT_EQ(log[0].header("Authorization"), "Bearer tok-amy");
    EXPECT_TRUE(log[0].body.isEmpty());
    EXPECT_EQ(log[1].target, "/health");
    EXPECT_EQ(log[1].header("Content-Type"), "application/json");
    EXPECT_FALSE(log[1].hasHeader("Authorization"));
}

TEST_F(ClientTest, EachRequestReadsTheCurrentAccountsTokenAfresh)
{
    signIn();
    // Storing ben this way leaves amy current, which is why the first request below still carries
    // her token.
    await(credentials.storeUser(QStringLiteral("ben"), QStringLiteral("tok-ben"), QStringLiteral("Ben"), false));
    server.fallback([](const ReceivedRequest&) { return ok(); });

    await(client.request<Reply>("GET", QStringLiteral("/me")));
    // Nothing tells the client about the switch; a token remembered from the first request would
    // make the second one fail the check.
    await(credentials.setCurrentUsername(QStringLiteral("ben")));
    await(client.request<Reply>("GET", QStringLiteral("/me")));

    const auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].header("Authorization"), "Bearer tok-amy");
    EXPECT_EQ(log[1].header("Authorization"), "Bearer tok-ben");
}

TEST_F(ClientTest, AProfileAskedForAnAccountCarriesThatAccountsTokenWhoeverIsCurrent)
{
    signIn(); // amy is current
    await(credentials.storeUser(QStringLiteral("ben"), QStringLiteral("tok-ben"), QStringLiteral("Ben"), false));
    server.on("GET", "/auth/me", FakeReply::json(R"({"id":2,"username":"ben","display_name":"Ben"})"));

    EXPECT_EQ(await(client.meAs(QStringLiteral("ben"))).username, QStringLiteral("ben"));
    // Amy is still current, so this token can only have been looked up by the name given to meAs.
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok-ben");
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("amy"));

    // The override stands in for every token, this one too.
    home.setEnv("K_AGENT_BEARER", "tok-env");
    await(client.meAs(QStringLiteral("ben")));
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok-env");
    // Must come before the next call: with the override still set, carol's request would have a
    // token and would go out.
    home.unsetEnv("K_AGENT_BEARER");

    // An account with no token sends nothing.
    EXPECT_THROW(await(client.meAs(QStringLiteral("carol"))), KeychainStore::KeychainError);
    // The two requests are those made for ben; the failed lookup for carol adds none.
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ClientTest, BodiesAreEncodedWholeAndEmptyBodiesAsAnObject)
{
    signIn();
    server.fallback([](const ReceivedRequest&) { return ok(); });
    // Covers quotes, a non-ASCII character, an integer and a null value. The sent body is decoded
    // before it is compared, so key order and escaping style do not matter.
    AnyDict body;
    body[QStringLiteral("text")] = QStringLiteral("\"quoted\" \u4e2d");
    body[QStringLiteral("n")] = std::int64_t(3);
    body[QStringLiteral("none")] = AnyCodableValue();
    await(client.request<Reply>("POST", QStringLiteral("/x"), body));
    // EmptyBody is sent as the two bytes "{}", unlike NoBody, which leaves the body of the DELETE
    // request above empty.
    await(client.request<Reply>("POST", QStringLiteral("/y"), EmptyBody{}));

    const auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(decode<AnyDict>(log[0].body), body);
    EXPECT_EQ(log[1].body, "{}");
}

// ---- requests that must never be sent ------------------------------------------------------------

TEST_F(ClientTest, WithoutATokenNothingIsSentAndTheStoreErrorComesThrough)
{
    server.fallback([](const ReceivedRequest&) { return ok(); });
    // A try block and not EXPECT_THROW, because the kind of the error is checked as well.
    try {
        await(client.request<Reply>("GET", QStringLiteral("/me")));
        FAIL() << "the request went out without a token";
    } catch (const KeychainStore::KeychainError& e) {
        EXPECT_EQ(e.kind(), KeychainStore::KeychainError::Kind::NotFound);
    }
    EXPECT_EQ(server.requestCount(), 0u);

    await(client.health()); // needs no token
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ClientTest, ATokenWithLineBreaksIsNeverPutIntoAHeader)
{
    signIn();
    // Someone or something wrote a header injection into the mirror file.
    ASSERT_TRUE(paths::writePrivateFile(home.dataHome() + QStringLiteral("/K-Agent/kc/user-token-amy.txt"),
                                        "tok\r\nX-Injected: 1"));
    // Sent as it stands, the line break would end the Authorization header and start X-Injected as
    // a second one. The token is refused as a keychain error before anything is sent.
    EXPECT_THROW(await(client.request<Reply>("GET", QStringLiteral("/me"))), KeychainStore::KeychainError);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ClientTest, ABodyWithoutJsonFormIsNotSent)
{
    signIn();
    // JSON has no form for NaN, so encoding throws before the request goes out.
    const std::map<QString, double> body{{QStringLiteral("x"), std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_THROW(await(client.request<Reply>("POST", QStringLiteral("/x"), body)), EncodeError);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ClientTest, PlainHttpIsRefusedForHostsOtherThanThisMachine)
{
    // The bases fail for different reasons: two are plain HTTP to other hosts, one is a loopback
    // address with the wrong scheme, and the last is no URL. health needs no token, so a missing
    // one cannot be the cause.
    for (const char* base : {"http://example.com", "http://10.0.0.8:8787", "ftp://127.0.0.1", "not a url"}) {
        OrvaneAPIClient remote(options(QUrl(QString::fromLatin1(base))));
        EXPECT_EQ(apiError(remote.health()).kind(), Kind::BadURL) << base;
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ClientTest, APreEncodedPathThatIsNotValidFailsAsBadURL)
{
    // A raw space is not allowed in a path that claims to be encoded. Plain mode would have turned
    // it into %20.
    EXPECT_EQ(apiError(client.request<Reply>("GET", QStringLiteral("/a b"), NoBody{}, {}, Auth::None,
                                             PathEncoding::PercentEncoded))
                  .kind(),
              Kind::BadURL);
    EXPECT_EQ(server.requestCount(), 0u);
}

// ---- redirects -----------------------------------------------------------------------------------

TEST_F(ClientTest, ARedirectToAnotherOriginEndsTheRequestAndTheTokenStaysHome)
{
    signIn();
    // Two servers listening at once cannot share an address and port, so this one counts as
    // another origin.
    FakeServer elsewhere;
    elsewhere.fallback([](const ReceivedRequest&) { return ok(); });
    FakeReply away;
    away.status = 302;
    away.headers = {{"Location", elsewhere.baseUrl().toString().toUtf8() + "/steal"}};
    server.on("GET", "/away", away);

    const OrvaneAPIError e = apiError(client.request<Reply>("GET", QStringLiteral("/away")));
    EXPECT_EQ(e.kind(), Kind::ClientError);
    // The redirect itself becomes the result: the 302 is reported as a client error and its
    // Location is not requested.
    EXPECT_EQ(e.statusCode(), 302);
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

TEST_F(ClientTest, ARedirectWithinTheOriginIsFollowed)
{
    signIn();
    FakeReply moved;
    moved.status = 302;
    // A relative Location resolves against the server that sent it, so the origin stays the same.
    moved.headers = {{"Location", "/there"}};
    server.on("GET", "/here", moved);
    server.on("GET", "/there", FakeReply::json(R"({"at":"there"})"));

    EXPECT_EQ(await(client.request<Reply>("GET", QStringLiteral("/here"))).at(QStringLiteral("at")),
              QStringLiteral("there"));
    // Around a redirect Qt now and then sends the first GET twice to this server, so the log is
    // checked by content rather than by count.
    const auto log = server.requests();
    const auto there = std::find_if(log.begin(), log.end(), [](const auto& r) { return r.target == "/there"; });
    // Must stop the test when nothing was found, since the next line dereferences the iterator.
    ASSERT_NE(there, log.end());
    EXPECT_EQ(there->header("Authorization"), "Bearer tok-amy");
}

} // namespace
} // namespace kovalt::test
