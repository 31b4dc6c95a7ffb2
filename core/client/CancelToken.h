// SPDX-License-Identifier: MIT
// Calling off requests and waits that the application started itself.
#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <exception>
#include <memory>
#include <utility>

namespace kovalt {

//! The end of work the application called off. Never retried, never shown to the user.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

namespace detail {

class CancelState : public QObject {
    Q_OBJECT
public:
    bool cancelled = false;

signals:
    void fired();
};

} // namespace detail

//! Handed to operations that may be called off. A default token is never cancelled.
class CancelToken {
public:
    CancelToken() = default;

    bool isCancelled() const { return m_state && m_state->cancelled; }
    void throwIfCancelled() const
    {
        if (isCancelled())
            throw Cancelled();
    }

    //! Calls `f` when the token is cancelled, as long as `context` lives. Callers check
    //! isCancelled() first: a token that is already cancelled does not fire again.
    template <class F>
    QMetaObject::Connection onCancel(const QObject* context, F&& f) const
    {
        if (!m_state)
            return {};
        return QObject::connect(m_state.get(), &detail::CancelState::fired, context, std::forward<F>(f));
    }

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<detail::CancelState> state) : m_state(std::move(state)) {}

    std::shared_ptr<detail::CancelState> m_state;
};

//! The side that cancels: one source, any number of tokens.
class CancelSource {
public:
    CancelSource() : m_state(std::make_shared<detail::CancelState>()) {}

    CancelToken token() const { return CancelToken(m_state); }
    bool isCancelled() const { return m_state->cancelled; }
    //! Cancels every token of this source; later calls do nothing.
    void cancel();

private:
    std::shared_ptr<detail::CancelState> m_state;
};

//! Waits for `duration`, or fails with Cancelled as soon as `cancel` is (or already was) cancelled.
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, CancelToken cancel);

} // namespace kovalt
