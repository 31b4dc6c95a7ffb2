// SPDX-License-Identifier: MIT
// Whether a Secret Service runs on the session bus, asked once and remembered, so that no secret
// operation waits on a D-Bus round trip on the GUI thread.
#pragma once

#include <QObject>

#include <functional>
#include <vector>

namespace kovalt {

class SecretServiceProbe {
public:
    using Answer = std::function<void(bool running)>;
    //! Finds out whether the service runs and calls the answer once, later or at once.
    using Ask = std::function<void(Answer)>;

    //! The real question: the bus's name list, asked off the GUI thread with a short time-out.
    SecretServiceProbe();
    explicit SecretServiceProbe(Ask ask);

    //! Calls `then` with the remembered answer at once, or when the one question under way is
    //! answered (every caller meanwhile waits for that same answer).
    void whenKnown(Answer then);
    //! A secret operation failed: the next call asks again.
    void forget();
    bool isKnown() const { return m_state == State::Known; }

    //! The D-Bus question itself; answers false at once when no session bus is configured.
    static void askSessionBus(QObject* context, Answer answer);

private:
    enum class State { Unknown, Asking, Known };

    void answered(unsigned round, bool running);

    Ask m_ask;
    State m_state = State::Unknown;
    bool m_running = false;
    unsigned m_round = 0;
    std::vector<Answer> m_waiting;
    QObject m_context;
};

} // namespace kovalt
