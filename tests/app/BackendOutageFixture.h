// SPDX-License-Identifier: MIT
// The application state signed in as the stand-in's owner through a gateway in this process that
// passes every request on to the stand-in or, while the backend is down, answers each with 503:
// the backend going away and coming back on the same data, with no port to give up and take again.
#pragma once

#include "tests/app/login/AccountScreenFixture.h"

#include <atomic>

namespace kovalt::test {

class BackendOutage : public StandinBackendTest {
protected:
    //! Signs the owner in with the backend up: every store has loaded once.
    void SetUp() override;

    void goDown() { m_down = true; }
    void comeBack() { m_down = false; }
    //! No request of the client is travelling.
    bool quiet() const { return client->requestsInFlight() == 0; }

private:
    //! Before the gateway, whose handler reads it until the gateway has stopped.
    std::atomic<bool> m_down{false};

protected:
    //! Where the client sends its requests; its log holds every request, down or up.
    FakeServer gateway;
};

} // namespace kovalt::test
