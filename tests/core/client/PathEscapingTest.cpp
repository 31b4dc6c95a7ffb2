// SPDX-License-Identifier: MIT
// Ids and keys from the server or the agent are escaped once and can never reach another endpoint.
#include "tests/core/client/ClientFixture.h"

#include <functional>

namespace kovalt::test {
namespace {

struct IdCase {
    const char* name;
    std::function<QCoro::Task<void>(OrvaneAPIClient&)> call;
    QByteArray target; //!< empty: refused with badURL before anything is sent
};

void PrintTo(const IdCase& c, std::ostream* os)
{
    *os << c.name;
}

template <class F>
std::function<QCoro::Task<void>(OrvaneAPIClient&)> call(F f)
{
    return [f](OrvaneAPIClient& client) -> QCoro::Task<void> { co_await f(client); };
}

class TextIds : public ClientTest, public ::testing::WithParamInterface<IdCase> {
protected:
    void SetUp() override
    {
        signIn();
        // Only the path matters here; the reply decodes as nothing.
        server.fallback([](const ReceivedRequest&) { return FakeReply::json("null"); });
    }
};

TEST_P(TextIds, AreOneEscapeDeepOrRefused)
{
    const IdCase& c = GetParam();
    if (c.target.isEmpty()) {
        EXPECT_EQ(apiError(c.call(client)).kind(), Kind::BadURL);
        EXPECT_EQ(server.requestCount(), 0u);
        return;
    }
    EXPECT_EQ(apiError(c.call(client)).kind(), Kind::DecodeFailed);
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().target, c.target);
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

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

} // namespace
} // namespace kovalt::test
