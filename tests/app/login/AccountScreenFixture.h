// SPDX-License-Identifier: MIT
// The account screens against a real application state: its client talks either to a scripted
// FakeServer or to the stand-in started in this process with its demo people ("owner" and
// "member"), and the credentials sit in a temporary home over an in-memory secret store.
#pragma once

#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/client/RelayBearerStore.h"
#include "core/appstate/AppState.h"
#include "standin/StandinServer.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"
#include "tests/support/FakeServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kovalt::test {

constexpr const char* kDemoPassword = "demo-pass-1";
constexpr const char* kRelayToken = "relay-secret-token-0123456789";

class AccountScreenTest : public ::testing::Test {
protected:
    ~AccountScreenTest() override;

    //! Drops the application state and the client and closes their connections.
    void disconnect();
    //! A client and an application state that talk to `base`.
    void connectTo(const QUrl& base);
    //! Signs in through the application state, as the login screen does.
    void signIn(const QString& username, const QString& password = QString::fromLatin1(kDemoPassword));
    //! Light and dark grabs of `widget` at `size` as build/screenshots/login/<name>-light|dark.png.
    static void screenshots(class QWidget& widget, const QString& name, QSize size);

    TempHome home;
    MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    RelayBearerStore relayStore{secrets, QStringLiteral("relay")};
    TestClock clock;
    std::unique_ptr<OrvaneAPIClient> client;
    std::unique_ptr<AppState> app;
};

//! Against a scripted server; unscripted requests get the server's 404.
class FakeBackendTest : public AccountScreenTest {
protected:
    FakeBackendTest() { connectTo(server.baseUrl()); }
    ~FakeBackendTest() override { disconnect(); }

    FakeServer server;
};

//! Against the stand-in with its demo data.
class StandinBackendTest : public AccountScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QUrl relayUrl() const;
    //! What the stand-in starts with: the demo data over `dir`, on free ports, the clock pinned.
    virtual standin::StandinOptions standinOptions() const;

    QTemporaryDir dir;
    standin::StandinServer standin;
};

} // namespace kovalt::test
