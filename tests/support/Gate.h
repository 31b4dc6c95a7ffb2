// SPDX-License-Identifier: MIT
// A gate for fake server replies: every answer made through it waits until the test opens it,
// so a test can act while a request is out and then let it go, without polling.
#pragma once

#include "tests/support/FakeServer.h"

#include <functional>
#include <future>

namespace kovalt::test {

//! Holds every answer made through it until open(). Opens itself when dropped, before the server
//! that waits on it; the held handlers share its state, so a route may outlive it.
class Gate {
public:
    Gate() : m_future(m_promise.get_future().share()) {}
    ~Gate() { open(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    //! Answers with `reply` once the gate is open.
    FakeServer::Handler hold(FakeReply reply) const
    {
        return [future = m_future, reply](const ReceivedRequest&) {
            future.wait();
            return reply;
        };
    }
    //! Blocks the calling server thread until the gate is open, for a handler that answers
    //! depending on the request.
    void wait() const
    {
        std::shared_future<void> own = m_future;
        own.wait();
    }
    //! What wait() does, for a caller that may outlive the gate (a reply's piece held back).
    std::function<void()> waiter() const
    {
        return [future = m_future] { future.wait(); };
    }
    //! Lets every held and later answer go.
    void open()
    {
        if (!m_opened) {
            m_opened = true;
            m_promise.set_value();
        }
    }

private:
    std::promise<void> m_promise;
    std::shared_future<void> m_future;
    bool m_opened = false;
};

} // namespace kovalt::test
