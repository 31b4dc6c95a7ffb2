// SPDX-License-Identifier: MIT
// Requests to a backend that is down: several asked at once are refused together, and the first
// failure calls off the others while their own refusals are still on the way.
#include "core/store/InOrder.h"
#include "tests/core/client/ClientLogFixture.h"

namespace kovalt::test {
namespace {

class OrvaneAPIClientRefused : public ClientLogTest {
protected:
    //! Nothing listens on port 1 of this machine.
    OrvaneAPIClient offline{options(QUrl(QStringLiteral("http://127.0.0.1:1")))};

    QCoro::Task<Reply> get(const char* path, CancelToken cancel)
    {
        return offline.request<Reply>("GET", QString::fromLatin1(path), NoBody{}, {}, Auth::None,
                                      PathEncoding::Plain, std::move(cancel));
    }

    //! The lines in which Qt says it reported a second error on one reply.
    static QStringList secondErrors()
    {
        return logLines().filter(QStringLiteral("must only be called once"));
    }
};

TEST_F(OrvaneAPIClientRefused, TheRequestsCalledOffByTheFirstRefusalEachEndOnce)
{
    // A store's refresh asks three things at once; each round is one refresh.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        InOrder join;
        auto current = get("/time/current", join.token());
        auto list = get("/time/list", join.token());
        auto categories = get("/time/categories", join.token());
        EXPECT_FALSE(await(join.take(std::move(current))));
        EXPECT_FALSE(await(join.take(std::move(list))));
        EXPECT_FALSE(await(join.take(std::move(categories))));
        ASSERT_TRUE(join.failure());
        try {
            std::rethrow_exception(join.failure());
        } catch (const OrvaneAPIError& e) {
            EXPECT_EQ(e.kind(), Kind::Transport);
        }
        EXPECT_TRUE(waitUntil([&] { return offline.requestsInFlight() == 0; }));
    }
    // A refusal still on its way when a request was called off reaches its reply in a later round.
    EXPECT_EQ(secondErrors().size(), 0) << secondErrors().join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace kovalt::test
