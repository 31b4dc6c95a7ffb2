// SPDX-License-Identifier: MIT
// Lets a store's operations run one at a time across their awaits, as an actor's would.
#pragma once

#include <QObject>
#include <QTimer>

#include <coroutine>
#include <deque>
#include <utility>

namespace kovalt {

//! `auto turn = co_await gate.enter();` waits until no other operation holds the gate; the turn
//! passes to the next waiter when `turn` goes out of scope.
class SerialGate {
public:
    class Turn {
    public:
        explicit Turn(SerialGate* gate) : m_gate(gate) {}
        Turn(Turn&& other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn()
        {
            if (m_gate)
                m_gate->release();
        }

    private:
        SerialGate* m_gate;
    };

    class Entry {
    public:
        explicit Entry(SerialGate& gate) : m_gate(gate) {}
        bool await_ready() const noexcept
        {
            if (m_gate.m_busy)
                return false;
            m_gate.m_busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiting) { m_gate.m_waiting.push_back(waiting); }
        Turn await_resume() const noexcept { return Turn(&m_gate); }

    private:
        SerialGate& m_gate;
    };

    Entry enter() { return Entry(*this); }

private:
    void release()
    {
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        // The gate stays busy: it is handed straight to the next waiter, which resumes from the
        // event loop rather than inside the releasing operation.
        const auto next = m_waiting.front();
        m_waiting.pop_front();
        QTimer::singleShot(0, &m_context, [next] { next.resume(); });
    }

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
    QObject m_context;
};

} // namespace kovalt
