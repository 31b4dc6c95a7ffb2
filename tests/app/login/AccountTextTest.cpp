// SPDX-License-Identifier: MIT
#include "app/login/AccountText.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIError.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace kovalt::login {
namespace {

struct CleanCase {
    const char* name;
    QString typed;
    QString sent;
};

class UsernameCleaning : public ::testing::TestWithParam<CleanCase> {};

TEST_P(UsernameCleaning, TrimsBlanksAndTabsOnlyThenLowerCases)
{
    EXPECT_EQ(cleanUsername(GetParam().typed), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Names, UsernameCleaning,
    ::testing::Values(CleanCase{"BlanksAndCapitals", QStringLiteral("  Demo "), QStringLiteral("demo")},
                      CleanCase{"TabsAtBothEnds", QStringLiteral("\tOwner\t"), QStringLiteral("owner")},
                      CleanCase{"IdeographicAndNoBreakSpaces", QStringLiteral("\u3000SELKA\u00a0"), QStringLiteral("selka")},
                      CleanCase{"LineBreaksStay", QStringLiteral(" arvel\n"), QStringLiteral("arvel\n")},
                      CleanCase{"CarriageReturnStays", QStringLiteral("\rArvel"), QStringLiteral("\rarvel")},
                      CleanCase{"InnerBlankStays", QStringLiteral(" A B "), QStringLiteral("a b")},
                      CleanCase{"OnlyBlanksBecomeEmpty", QStringLiteral(" \t\u2003 "), QString()},
                      CleanCase{"ZeroWidthSpaceIsNoSeparator", QStringLiteral("\u200bx"), QStringLiteral("\u200bx")}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::function<void()> raise;
    QString text;
};

class LoginFailureTexts : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LoginFailureTexts, NameTheFailure)
{
    try {
        GetParam().raise();
        FAIL() << "nothing thrown";
    } catch (...) {
        EXPECT_EQ(loginFailureText(std::current_exception()), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, LoginFailureTexts,
    ::testing::Values(
        FailureCase{"UnauthorizedWithDetail", [] { throw OrvaneAPIError::unauthorized(QStringLiteral("bad password")); },
                    QStringLiteral("用户名或密码错误，请重新输入")},
        FailureCase{"UnauthorizedBare", [] { throw OrvaneAPIError::unauthorized(); },
                    QStringLiteral("用户名或密码错误，请重新输入")},
        FailureCase{"ServerErrorShowsItsDetail", [] { throw OrvaneAPIError::serverError(500, QStringLiteral("数据库忙")); },
                    QStringLiteral("数据库忙")},
        FailureCase{"ServerErrorWithoutDetail", [] { throw OrvaneAPIError::serverError(503); },
                    QStringLiteral("服务端错误（503）— 稍后重试")},
        FailureCase{"Forbidden", [] { throw OrvaneAPIError::forbidden(); }, QStringLiteral("无权限")},
        FailureCase{"Timeout", [] { throw OrvaneAPIError::timeout(); }, QStringLiteral("请求超时")},
        FailureCase{"Transport", [] { throw OrvaneAPIError::transport(QStringLiteral("Connection refused")); },
                    QStringLiteral("网络错误：Connection refused")},
        FailureCase{"RefusedNameIsNotAnApiError",
                    [] { throw KeychainStore::KeychainError::fileWriteFailed(QStringLiteral("invalid username")); },
                    QStringLiteral("登录失败：用户名无效，无法保存登录信息")},
        FailureCase{"SecretStoreStatus", [] { throw KeychainStore::KeychainError::unexpectedStatus(-25300); },
                    QStringLiteral("登录失败：无法访问系统钥匙串（错误 -25300），请稍后重试")},
        FailureCase{"AnyOtherError", [] { throw std::runtime_error("disk full"); }, QStringLiteral("登录失败：disk full")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AvatarInitial, IsTheFirstCharacterUpperCased)
{
    EXPECT_EQ(avatarInitial(QStringLiteral("selka")), QStringLiteral("S"));
    EXPECT_EQ(avatarInitial(QStringLiteral("林知远")), QStringLiteral("林"));
    EXPECT_EQ(avatarInitial(QStringLiteral("👩‍💻dev")), QStringLiteral("👩‍💻"));
    EXPECT_EQ(avatarInitial(QString()), QString());
}

} // namespace
} // namespace kovalt::login
