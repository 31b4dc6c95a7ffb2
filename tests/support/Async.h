// SPDX-License-Identifier: MIT
// Runs coroutines to completion inside a test by spinning the event loop.
#pragma once

#include <QCoroTask>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kovalt::test {

class AsyncTimeout : public std::runtime_error {
public:
    AsyncTimeout() : std::runtime_error("the task did not finish in time") {}
};

namespace detail {

//! What an await shares with the coroutine it runs. The coroutine holds it too: after a time-out
//! the await's frame is gone while the task may still resume and finish.
template <class T>
struct AwaitState {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QPointer<QEventLoop> loop;
};

// A coroutine of parameters, not a lambda's: a lambda's captures live in the lambda object, which
// the await's frame destroys, while parameters are copied into the coroutine's own frame.
template <class T>
QCoro::Task<void> runInto(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        T result = co_await std::move(task);
        state->value.emplace(std::move(result));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

//! Awaits `task` in a nested event loop and returns its value, or rethrows its exception.
//! Throws AsyncTimeout when it has not finished within `limit`.
template <class T>
T await(QCoro::Task<T>&& task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QEventLoop loop;
    auto state = std::make_shared<detail::AwaitState<T>>();
    state->loop = &loop;
    auto running = detail::runInto(std::move(task), state);
    if (!state->done) {
        // A timer of this frame, not QTimer::singleShot: a single-shot timer outlives its context
        // object until it fires, so each call would leave one behind for `limit`.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        deadline.start(limit);
        loop.exec();
    }
    if (!state->done)
        throw AsyncTimeout();
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->value);
}

inline void await(QCoro::Task<void>&& task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto asValue = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    await(asValue(std::move(task)), limit);
}

//! Runs the event loop until `condition` holds or `limit` passes; true when it held. The condition
//! is looked at every `poll` (a benchmark that times a wait polls often).
template <class Pred>
bool waitUntil(Pred condition, std::chrono::milliseconds limit = std::chrono::seconds(10),
               std::chrono::milliseconds poll = std::chrono::milliseconds(5))
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer polling;
    QObject::connect(&polling, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    // Stopped with this frame (see await).
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(limit);
    polling.start(poll);
    loop.exec();
    return condition();
}

//! Runs the layout passes already asked for, and those they ask for in turn: a change of size or
//! text reaches nested pages over several passes, all done before a user sees the next frame.
inline void settleLayouts()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace kovalt::test
