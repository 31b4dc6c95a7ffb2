// SPDX-License-Identifier: MIT
// The owner of the stand-in started in this process, signed in through the application's client,
// with an agent client on the same stand-in; a test adds the application state and a chat store
// of its own when it needs them.
#pragma once

#include "core/appstate/AppState.h"
#include "core/chat/AgentClient.h"
#include "core/chat/KovaltChatStore.h"
#include "tests/standin/StandinClientFixture.h"

#include <memory>

namespace kovalt::standin::test {

class StandinChatFixture : public StandinClientFixture {
protected:
    //! Signs both demo people in and acts as the owner.
    void SetUp() override;
    //! Waits for the background work of `store` and of the sessions store, then drops the store,
    //! the application state and the clients. A test's widgets over them must be gone first.
    void TearDown() override;

    //! Makes `app`: the application state over the owner's client and the agent.
    void startApp();
    //! Makes `store`: the owner's chat store of `session`, its history replayed when `replay`.
    KovaltChatStore& openStore(const QString& session, bool replay);

    std::unique_ptr<AgentClient> agent;
    std::unique_ptr<AppState> app;
    std::unique_ptr<KovaltChatStore> store;
};

} // namespace kovalt::standin::test
