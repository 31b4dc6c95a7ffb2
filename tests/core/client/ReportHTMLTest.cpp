// SPDX-License-Identifier: MIT
// The report page is text, not JSON: its own headers, its own error detail.
#include "tests/core/client/ClientFixture.h"

namespace kovalt::test {
namespace {

// Checks how the client turns a failed or undecodable report page into an OrvaneAPIError, and that
// without a token no request leaves. Each table row scripts one reply on the fake server, and the
// parameterised test compares the kind and detail of the resulting error with the row. The detail
// comes from the first 512 bytes of the body at most, and there is none when those bytes are not
// valid UTF-8.
struct PageFailure {
    const char* name;
    int status;
    QByteArray body;
    OrvaneAPIError::Kind kind;
    // nullopt demands that the error has no detail at all; an empty QString demands a detail that
    // is present but empty, as in the 502 row.
    std::optional<QString> detail;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name when a case fails.
void PrintTo(const PageFailure& c, std::ostream* os)
{
    *os << c.name;
}

class ReportPageFailures : public ClientTest, public ::testing::WithParamInterface<PageFailure> {};

TEST_P(ReportPageFailures, MapByStatusWithTheLeadingBytesAsDetail)
{
    signIn();
    const PageFailure& c = GetParam();
    FakeReply reply;
    reply.status = c.status;
    reply.body = c.body;
    reply.contentType = "text/html";
    server.on("GET", "/reports/daily/2026-03-10", reply);
    const OrvaneAPIError e = apiError(client.reportHTML(QStringLiteral("daily"), QStringLiteral("2026-03-10")));
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.detail(), c.detail);
}

// 6 + 2000 = 2006 bytes, so the expected detail is "<html>" followed by 506 times x.
const QByteArray kLongPage = "<html>" + QByteArray(2000, 'x');
// 511 ASCII bytes, then a two-byte character that the 512-byte cut splits.
const QByteArray kCutPage = QByteArray(511, 'a') + "\xc3\xa9" + "tail";

INSTANTIATE_TEST_SUITE_P(
    Statuses, ReportPageFailures,
    ::testing::Values(
        PageFailure{"NotFoundKeepsTheFirst512Bytes", 404, kLongPage, OrvaneAPIError::Kind::NotFound,
                    QString::fromLatin1(kLongPage.left(512))},
        PageFailure{"JsonDetailIsNotLookedUp", 403, R"({"detail":"no"})", OrvaneAPIError::Kind::Forbidden,
                    QStringLiteral(R"({"detail":"no"})")},
        PageFailure{"CutInsideACharacterGivesNoDetail", 500, kCutPage, OrvaneAPIError::Kind::ServerError,
                    std::nullopt},
        PageFailure{"ConflictIsAClientError", 409, "busy", OrvaneAPIError::Kind::ClientError, QStringLiteral("busy")},
        PageFailure{"BadGatewayIsAServerError", 502, "", OrvaneAPIError::Kind::ServerError, QString()},
        PageFailure{"UnauthorizedAsEverywhere", 401, "expired", OrvaneAPIError::Kind::Unauthorized,
                    QStringLiteral("expired")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientTest, AReportPageThatIsNotUtf8FailsToDecode)
{
    signIn();
    // The byte 0xff never occurs in valid UTF-8, so decoding the page has to fail.
    server.on("GET", "/reports/daily/2026-03-10", FakeReply::json("<p>\xff</p>"));
    const OrvaneAPIError e = apiError(client.reportHTML(QStringLiteral("daily"), QStringLiteral("2026-03-10")));
    EXPECT_EQ(e.kind(), Kind::DecodeFailed);
    EXPECT_EQ(e.text(), QStringLiteral("report HTML not utf8"));
}

TEST_F(ClientTest, AReportPageWithoutATokenSendsNothing)
{
    // Nobody has signed in here, so the token lookup throws before a request is built.
    EXPECT_THROW(await(client.reportHTML(QStringLiteral("daily"), QStringLiteral("2026-03-10"))),
                 KeychainStore::KeychainError);
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace
} // namespace kovalt::test
