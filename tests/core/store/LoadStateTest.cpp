// SPDX-License-Identifier: MIT
#include "core/client/CancelToken.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIError.h"
#include "core/store/LoadState.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kovalt {
namespace {

// Checks when a LoadState counts as stale, against a clock moved by hand, and how formatLoadError
// turns a caught exception into a message and two flags, one for an authentication failure and one
// for a cancellation. The two tests share nothing; the second runs a table of errors through one
// call.
TEST(LoadState, StaleOnlyStrictlyAfterTheLimit)
{
    test::TestClock clock;
    LoadState state;
    EXPECT_FALSE(state.isStale(0, clock)); // never loaded
    EXPECT_FALSE(state.isStale(-1, clock));

    state.lastRefreshedAt = clock.now();
    // The age is now exactly 60 s: not past a limit of 60, but past 59.5. One millisecond more
    // makes it 60.001 s, which is stale for 60 as well.
    clock.advance(60);
    EXPECT_FALSE(state.isStale(60, clock));
    EXPECT_TRUE(state.isStale(59.5, clock));
    clock.set(clock.now().addMSecs(1));
    EXPECT_TRUE(state.isStale(60, clock));

    // A clock set back makes the age negative: not stale for any limit of zero or more.
    state.lastRefreshedAt = clock.now().addSecs(3600);
    EXPECT_FALSE(state.isStale(0, clock));
}

struct FormatCase {
    const char* name;
    // An exception_ptr holds whatever was thrown, so the table can put a plain int beside the
    // exception classes.
    std::exception_ptr error;
    QString message;
    bool isAuthFailure;
    bool isCancellation;
};

TEST(FormatLoadError, MapsEveryKindOfError)
{
    const QString signIn = QStringLiteral("Bearer token 失效，请重新输入");
    // A detail is shown as it came for a forbidden request, but a blank one (" ") counts as none
    // and gives the general text with the code 502. An unauthorized request drops its detail
    // "expired" and shares the sign-in text with a missing token.
    const std::vector<FormatCase> table = {
        {"unauthorized with detail", std::make_exception_ptr(OrvaneAPIError::unauthorized(QStringLiteral("expired"))),
         signIn, true, false},
        {"forbidden stays signed in", std::make_exception_ptr(OrvaneAPIError::forbidden(QStringLiteral("只读"))),
         QStringLiteral("只读"), false, false},
        {"server error with a blank detail", std::make_exception_ptr(OrvaneAPIError::serverError(502, QStringLiteral(" "))),
         QStringLiteral("服务端错误（502）— 稍后重试"), false, false},
        {"timeout", std::make_exception_ptr(OrvaneAPIError::timeout()), QStringLiteral("请求超时"), false, false},
        {"no token to send", std::make_exception_ptr(KeychainStore::KeychainError::notFound()), signIn, true, false},
        {"secret store failure", std::make_exception_ptr(KeychainStore::KeychainError::unexpectedStatus(5)),
         QStringLiteral("无法访问系统钥匙串（错误 5），请稍后重试"), false, false},
        {"cancelled", std::make_exception_ptr(Cancelled()), QString(), false, true},
        {"other error", std::make_exception_ptr(std::runtime_error("disk full")), QStringLiteral("disk full"), false,
         false},
        {"not an exception class", std::make_exception_ptr(42), QStringLiteral("未知错误"), false, false},
    };
    for (const FormatCase& c : table) {
        const LoadError e = formatLoadError(c.error);
        EXPECT_EQ(e.message, c.message) << c.name;
        EXPECT_EQ(e.isAuthFailure, c.isAuthFailure) << c.name;
        EXPECT_EQ(e.isCancellation, c.isCancellation) << c.name;
    }
}

} // namespace
} // namespace kovalt
