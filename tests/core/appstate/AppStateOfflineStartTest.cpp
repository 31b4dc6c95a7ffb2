// SPDX-License-Identifier: MIT
// The application started while the backend was down: the profile of the signed-in user comes
// once the backend answers again.
#include "tests/core/appstate/AppStateFixture.h"

#include <memory>

namespace kovalt::test {
namespace {

class AppStateOfflineStart : public AppStateTest {
protected:
    AppStateOfflineStart() { storeAccount(QStringLiteral("amy"), true); }
    ~AppStateOfflineStart() override
    {
        waitUntil([this] { return offline.requestsInFlight() == 0; });
    }

    //! Scripted as the fixture's backend, on the port the application was started against.
    FakeServer& backendComesUp()
    {
        backend = std::make_unique<FakeServer>(port);
        serveBackend(*backend);
        return *backend;
    }
    std::size_t profileRequests() const
    {
        std::size_t n = 0;
        for (const ReceivedRequest& r : backend->requests())
            n += r.path == "/auth/me";
        return n;
    }

    const int port = FakeServer::unusedPort();
    OrvaneAPIClient offline{options(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)))};
    std::unique_ptr<FakeServer> backend;
};

TEST_F(AppStateOfflineStart, TheProfileIsAskedForOnceWhenTheBackendAnswersAgain)
{
    struct Case {
        const char* name;
        std::vector<FakeReply> profile; //!< what GET /auth/me answers once the backend is up
        std::optional<QString> shown;   //!< the display name of the current user afterwards
    };
    const auto profileOf = [](const char* user) {
        return FakeReply::json(QByteArray(R"({"id":1,"username":")") + user + R"(","display_name":"Amy"})");
    };
    const Case cases[] = {
        {"the profile is given", {profileOf("amy")}, QStringLiteral("Amy")},
        // Asked once more, and then no more while the other requests are answered.
        {"the profile fails while the rest answers", {status(500)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.reset();
        AppState app(AppStateOptions{&offline, &credentials, &clock});
        await(app.bootstrap());
        ASSERT_FALSE(app.currentUser());
        ASSERT_TRUE(app.hasToken());

        FakeServer& server = backendComesUp();
        server.on("GET", "/auth/me", c.profile);
        // What reaches the backend first: the top bar's poll of the timer.
        await(app.time().refreshCurrent());
        ASSERT_TRUE(waitUntil([&] { return profileRequests() == 1 && offline.requestsInFlight() == 0; }));
        EXPECT_EQ(app.currentUser() ? std::optional(app.currentUser()->display_name) : std::nullopt, c.shown);

        // The loads that follow do not ask for it again.
        await(app.time().refreshCurrent());
        await(app.ddl().refresh());
        await(app.finance().refreshTransactions());
        ASSERT_TRUE(waitUntil([&] { return offline.requestsInFlight() == 0; }));
        EXPECT_EQ(profileRequests(), 1u);
    }
}

} // namespace
} // namespace kovalt::test
