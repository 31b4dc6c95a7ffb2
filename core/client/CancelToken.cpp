// SPDX-License-Identifier: MIT
#include "core/client/CancelToken.h"

#include <QCoroTimer>
#include <QTimer>

namespace kovalt {

void CancelSource::cancel()
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    emit m_state->fired();
}

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, CancelToken cancel)
{
    cancel.throwIfCancelled();
    QTimer timer;
    timer.setSingleShot(true);
    // A cancellation cuts the wait short by firing the timer from the event loop.
    cancel.onCancel(&timer, [&timer] { timer.start(0); });
    timer.start(duration);
    co_await timer;
    cancel.throwIfCancelled();
}

} // namespace kovalt
