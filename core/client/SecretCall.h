// SPDX-License-Identifier: MIT
// Awaiting the secret store's callbacks inside coroutines.
#pragma once

#include "platform/SecretStore.h"

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kovalt {

//! `co_await SecretCall([&](auto done) { store.read(service, account, done); })` gives the
//! Result. Works whether the store answers at once or later from the event loop.
class SecretCall {
public:
    using Start = std::function<void(SecretStore::Done)>;

    explicit SecretCall(Start start) : m_start(std::move(start)) {}

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> waiting)
    {
        auto state = m_state;
        m_start([state](const SecretStore::Result& r) {
            if (state->result)
                return;
            state->result = r;
            if (state->waiting)
                std::exchange(state->waiting, {}).resume();
        });
        if (state->result)
            return false; // answered at once: carry on without suspending
        state->waiting = waiting;
        return true;
    }

    SecretStore::Result await_resume() const { return *m_state->result; }

private:
    struct State {
        std::optional<SecretStore::Result> result;
        std::coroutine_handle<> waiting;
    };

    Start m_start;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

//! The three operations as coroutines. An unavailable secret service is noted once in the log; one
//! that refuses is noted once and answered as Unavailable.
QCoro::Task<SecretStore::Result> readSecret(SecretStore& store, QString service, QString account);
QCoro::Task<SecretStore::Result> writeSecret(SecretStore& store, QString service, QString account, QByteArray value);
QCoro::Task<SecretStore::Result> removeSecret(SecretStore& store, QString service, QString account);

} // namespace kovalt
