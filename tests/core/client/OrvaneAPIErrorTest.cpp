// SPDX-License-Identifier: MIT
#include "core/client/OrvaneAPIClient.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using Kind = OrvaneAPIError::Kind;

// Pins how an HTTP status becomes an OrvaneAPIError, what each error says to the user and which
// errors may be repeated. The first test goes from a status number through errorForStatus; the
// other two build errors with the factory functions, so texts and retry rules are checked apart
// from the mapping. None of them needs a server or a client object.
TEST(OrvaneAPIError, StatusesMapToTheirCases)
{
    // Only 401, 403 and 404 have a kind of their own, and 500 to 599 is ServerError. The rest
    // falls to ClientError, even 302, 600 and -1.
    const std::vector<std::pair<int, Kind>> table = {
        {401, Kind::Unauthorized}, {403, Kind::Forbidden},   {404, Kind::NotFound},    {400, Kind::ClientError},
        {402, Kind::ClientError},  {409, Kind::ClientError}, {422, Kind::ClientError}, {429, Kind::ClientError},
        {302, Kind::ClientError},  {600, Kind::ClientError}, {-1, Kind::ClientError},  {499, Kind::ClientError},
        {500, Kind::ServerError},  {503, Kind::ServerError}, {599, Kind::ServerError},
    };
    for (const auto& [status, kind] : table) {
        const OrvaneAPIError e = OrvaneAPIClient::errorForStatus(status, QStringLiteral("d"));
        EXPECT_EQ(e.kind(), kind) << status;
        EXPECT_EQ(e.statusCode(), status) << status;
        EXPECT_EQ(e.detail(), QStringLiteral("d")) << status;
    }
}

TEST(OrvaneAPIError, MessagesOfTheCasesWithoutStatus)
{
    // The factories keep the number they are given without checking its range, so -7 and 1234
    // appear unchanged in the messages.
    const std::vector<std::pair<OrvaneAPIError, QString>> table = {
        {OrvaneAPIError::decodeFailed(QStringLiteral("id: missing")), QStringLiteral("JSON 解析失败：id: missing")},
        {OrvaneAPIError::transport(QStringLiteral("no http response")), QStringLiteral("网络错误：no http response")},
        {OrvaneAPIError::badURL(), QStringLiteral("请求 URL 拼装失败")},
        {OrvaneAPIError::timeout(), QStringLiteral("请求超时")},
        {OrvaneAPIError::clientError(-7), QStringLiteral("客户端错误（-7）")},
        {OrvaneAPIError::serverError(1234), QStringLiteral("服务端错误（1234）— 稍后重试")},
    };
    for (const auto& [error, message] : table) {
        EXPECT_EQ(error.userMessage(), message) << error.what();
        // This equivalence holds for the errors in this table only: a 401, 403 or 404 built by
        // errorForStatus carries its status too.
        EXPECT_EQ(error.statusCode().has_value(), error.kind() == Kind::ClientError || error.kind() == Kind::ServerError)
            << error.what();
    }
}

TEST(OrvaneAPIError, OnlyServerTransportAndTimeoutAreWorthRepeating)
{
    EXPECT_TRUE(OrvaneAPIError::serverError(500).isRetryable());
    EXPECT_TRUE(OrvaneAPIError::transport(QStringLiteral("no http response")).isRetryable());
    EXPECT_TRUE(OrvaneAPIError::timeout().isRetryable());
    // 429 is listed on purpose: being told to slow down is still a client error and is not
    // repeated.
    for (const OrvaneAPIError& e :
         {OrvaneAPIError::unauthorized(), OrvaneAPIError::forbidden(), OrvaneAPIError::notFound(),
          OrvaneAPIError::clientError(429), OrvaneAPIError::decodeFailed(QStringLiteral("x")), OrvaneAPIError::badURL()})
        EXPECT_FALSE(e.isRetryable()) << e.what();
}

} // namespace
} // namespace kovalt
