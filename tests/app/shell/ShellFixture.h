// SPDX-License-Identifier: MIT
// An application state for the shell's model tests: a temporary home, credentials in memory, a
// client whose backend is a scripted server, and a fixed clock.
#pragma once

#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/appstate/AppState.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"
#include "tests/support/FakeServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace kovalt::test {

class ShellTest : public ::testing::Test {
protected:
    ShellTest()
    {
        OrvaneAPIClientOptions o;
        o.baseURL = server.baseUrl();
        o.credentials = &credentials;
        client = std::make_unique<OrvaneAPIClient>(std::move(o));
        app = std::make_unique<AppState>(AppStateOptions{client.get(), &credentials, &clock});
    }
    void TearDown() override { EXPECT_TRUE(waitUntil([this] { return client->requestsInFlight() == 0; })); }

    TempHome home;
    FakeServer server;
    MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    TestClock clock{QDateTime::fromString(QStringLiteral("2026-03-10T09:30:00Z"), Qt::ISODate)};
    std::unique_ptr<OrvaneAPIClient> client;
    std::unique_ptr<AppState> app;
};

} // namespace kovalt::test
