// SPDX-License-Identifier: MIT
// The server overview builds its own request: same headers, same error reading.
#include "tests/core/client/ClientFixture.h"

namespace kovalt::test {
namespace {

// Checks how serversOverview reports failures, that it sends nothing without a token, and how it
// joins its path to the base URL. Each table row scripts one reply, and the parameterised test
// compares the kind and detail of the error with the row.
struct OverviewFailure {
    const char* name;
    int status;
    QByteArray body;
    OrvaneAPIError::Kind kind;
    // nullopt means the error carries no detail, which is not the same as an empty one.
    std::optional<QString> detail;
};

void PrintTo(const OverviewFailure& c, std::ostream* os)
{
    *os << c.name;
}

class OverviewFailures : public ClientTest, public ::testing::WithParamInterface<OverviewFailure> {};

TEST_P(OverviewFailures, MapLikeEveryOtherRequest)
{
    signIn();
    const OverviewFailure& c = GetParam();
    FakeReply reply;
    reply.status = c.status;
    reply.body = c.body;
    server.on("GET", "/servers/overview", reply);
    const OrvaneAPIError e = apiError(client.serversOverview());
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.detail(), c.detail);
}

// A string in "detail" is used even when empty, so the 422 row expects an empty detail and not the
// raw body. If "detail" is null or missing, or the body is not JSON, the whole body becomes the
// detail. An empty body under 200 or 204 is a decoding failure without detail.
INSTANTIATE_TEST_SUITE_P(
    Statuses, OverviewFailures,
    ::testing::Values(
        OverviewFailure{"NotFoundWithDetail", 404, R"({"detail":"x"})", OrvaneAPIError::Kind::NotFound, QStringLiteral("x")},
        OverviewFailure{"PlainTextServerError", 500, "upstream down", OrvaneAPIError::Kind::ServerError,
                        QStringLiteral("upstream down")},
        OverviewFailure{"NullDetailFallsBackToTheBody", 502, R"({"detail":null})", OrvaneAPIError::Kind::ServerError,
                        QStringLiteral(R"({"detail":null})")},
        OverviewFailure{"MissingDetailFallsBackToTheBody", 502, "{}", OrvaneAPIError::Kind::ServerError, QStringLiteral("{}")},
        OverviewFailure{"EmptyDetailIsKept", 422, R"({"detail":""})", OrvaneAPIError::Kind::ClientError, QString()},
        OverviewFailure{"EmptyTwoHundredFailsToDecode", 200, "", OrvaneAPIError::Kind::DecodeFailed, std::nullopt},
        OverviewFailure{"NoContentFailsToDecode", 204, "", OrvaneAPIError::Kind::DecodeFailed, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientTest, OverviewWithoutATokenSendsNothing)
{
    EXPECT_THROW(await(client.serversOverview()), KeychainStore::KeychainError);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ClientTest, OverviewJoinsTheBaseWithExactlyOneSlash)
{
    signIn();
    // The reply has to decode as an overview, or the await in the loop would throw and end the
    // test.
    server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"available":false,"reason":"-"})"); });
    // The suffixes give a base without a slash, with one, and with a path that ends in one;
    // "/api/" must give "/api/servers/overview" and not a double slash.
    for (const QString& suffix : {QStringLiteral(""), QStringLiteral("/"), QStringLiteral("/api/")}) {
        OrvaneAPIClient based(options(QUrl(server.baseUrl().toString() + suffix)));
        await(based.serversOverview());
    }
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].target, "/servers/overview");
    EXPECT_EQ(log[1].target, "/servers/overview");
    EXPECT_EQ(log[2].target, "/api/servers/overview");
}

} // namespace
} // namespace kovalt::test
