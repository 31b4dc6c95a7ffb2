// SPDX-License-Identifier: MIT
// The application state of one signed-in user ("amy") against a fake backend that keeps her chat
// sessions and answers the pending list with nothing; the agent points at the same server, and
// the clock stands still.
#pragma once

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"
#include "core/chat/AgentClient.h"
#include "core/chat/SessionsStore.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/appstate/AppState.h"
#include "tests/core/chat/ServerSessions.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"
#include "tests/support/FakeServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace kovalt::test {

// Builds a whole signed-in application over a local fake server, so that page and pane tests can
// run real stores and clients. The constructor goes from the server's routes to the credentials,
// then to the two clients and last to the state that uses them. Tests reach the sessions through
// the state, and the final wait lets background work end before anything is destroyed.
class ChatSessionsTest : public ::testing::Test {
protected:
    ChatSessionsTest()
    {
        // The handler answers the pending list with an empty array and other paths it is given
        // with 404.
        chat.serve(server, [](const ReceivedRequest& r) {
            if (r.path == "/pending")
                return FakeReply::json("[]");
            return FakeReply::json(R"({"detail":"no route"})", 404);
        });
        await(credentials.storeUser(QStringLiteral("amy"), QStringLiteral("tok-amy"), QStringLiteral("AMY"), true));
        OrvaneAPIClientOptions o;
        o.baseURL = server.baseUrl();
        o.credentials = &credentials;
        client = std::make_unique<OrvaneAPIClient>(std::move(o));
        AgentClientOptions a;
        a.baseURL = server.baseUrl();
        a.credentials = &credentials;
        // A short pause keeps retries from slowing the tests.
        a.retryPause = std::chrono::milliseconds(10);
        agent = std::make_unique<AgentClient>(std::move(a));
        AppStateOptions options;
        options.client = client.get();
        options.credentials = &credentials;
        options.clock = &clock;
        options.agent = agent.get();
        app = std::make_unique<AppState>(options);
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([this] {
            return client->requestsInFlight() == 0 && !app->sessions().hasBackgroundWork() &&
                   !app->sessions().activeStore().hasBackgroundWork();
        }));
    }

    // Looks the store up on each call, because switching the user replaces it.
    SessionsStore& sessions() { return app->sessions(); }

    TempHome home;
    ServerSessions chat; // outlives the server that calls it
    FakeServer server;
    MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    TestClock clock{QDateTime::fromString(QStringLiteral("2026-03-10T09:30:00Z"), Qt::ISODate)};
    // Members are destroyed in reverse order: the state goes first, then the agent and the client,
    // and only then the credentials, clock and server they point to. Keep this order.
    std::unique_ptr<OrvaneAPIClient> client;
    std::unique_ptr<AgentClient> agent;
    std::unique_ptr<AppState> app;
};

} // namespace kovalt::test
