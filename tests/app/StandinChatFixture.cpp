// SPDX-License-Identifier: MIT
#include "tests/app/StandinChatFixture.h"

#include "core/chat/SessionsStore.h"

namespace kovalt::standin::test {

void StandinChatFixture::SetUp()
{
    StandinClientFixture::SetUp();
    actAs(QStringLiteral("owner"));
    AgentClientOptions a;
    a.baseURL = QUrl(QString::fromStdString(server.baseUrl()));
    a.credentials = &credentials;
    agent = std::make_unique<AgentClient>(std::move(a));
}

void StandinChatFixture::TearDown()
{
    // Work still running in the store may use the clients it was handed as raw pointers, so it has
    // to end while they are alive; a wait that times out fails the test, but teardown goes on.
    if (store) {
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return !store->hasBackgroundWork(); }));
    }
    if (app) {
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return !app->sessions().hasBackgroundWork(); }));
    }
    // The store and the application state were given raw pointers to the client and to `agent`, so
    // both go first; `agent` is dropped last, after the base fixture's teardown.
    store.reset();
    app.reset();
    StandinClientFixture::TearDown();
    agent.reset();
}

void StandinChatFixture::startApp()
{
    AppStateOptions o;
    o.client = client.get();
    o.credentials = &credentials;
    o.agent = agent.get();
    app = std::make_unique<AppState>(o);
}

KovaltChatStore& StandinChatFixture::openStore(const QString& session, bool replay)
{
    ChatStoreOptions o;
    o.client = client.get();
    o.agent = agent.get();
    o.account = QStringLiteral("owner");
    store = std::make_unique<KovaltChatStore>(session, replay, o);
    return *store;
}

} // namespace kovalt::standin::test
