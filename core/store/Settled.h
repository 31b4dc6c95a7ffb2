// SPDX-License-Identifier: MIT
// How a request a store sent ends for that store, and the one shape of a write the user sees at
// once: the change is shown, the request goes out, and a refusal takes back only that change.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace kovalt {

//! The outcome of one request, decided once when its answer is in.
template <class T>
class Settled {
public:
    //! What the request gives; a request without a value gives an empty token.
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    Settled(std::optional<Value> value, std::exception_ptr failure, bool alive, bool current)
        : m_value(std::move(value)), m_failure(std::move(failure)), m_alive(alive), m_current(alive && current)
    {
    }

    //! The request worked and its answer is for the store as it is now: apply it.
    explicit operator bool() const { return m_current && m_value.has_value(); }
    //! The store still exists: its own count of work under way may be updated, its data not
    //! necessarily.
    bool alive() const { return m_alive; }
    //! The store still exists and serves the user the request was sent for (and whatever else
    //! the request's owner asked for still holds): only then may the caller touch its data.
    bool current() const { return m_current; }
    //! The server took the request, whether or not the store is still there to show it.
    bool accepted() const { return m_value.has_value(); }
    //! What the request failed with; null when it worked.
    std::exception_ptr failure() const { return m_failure; }

    Value& operator*() { return *m_value; }
    Value* operator->() { return &*m_value; }

private:
    std::optional<Value> m_value;
    std::exception_ptr m_failure;
    bool m_alive;
    bool m_current;
};

//! Asked only while the owner still exists.
using StillCurrent = std::function<bool()>;
//! Takes back the change a write showed at once, and only that change: where the store shows
//! something newer meanwhile (a reload, another edit), it leaves it.
using Undo = std::function<void()>;
//! Shows why a write failed; it decides itself what a cancellation shows.
using ReportFailure = std::function<void(std::exception_ptr)>;

//! Awaits `request` and settles it for `owner`: alive while the owner exists, current while
//! `current` (none: always) also holds then.
template <class T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> request, QPointer<QObject> owner, StillCurrent current = {})
{
    using Value = typename Settled<T>::Value;
    std::optional<Value> value;
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(request);
            value.emplace();
        } else {
            T reply = co_await std::move(request);
            value.emplace(std::move(reply));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    const bool alive = !owner.isNull();
    const bool isCurrent = alive && (!current || current());
    co_return Settled<T>(std::move(value), std::move(failure), alive, isCurrent);
}

//! One write whose change the owner already shows. A failure while the owner is current runs
//! `undo`, then `report`; the outcome is then decided again, since a report (a sign-out) may
//! change the user. An answer for an owner that is gone or no longer current touches nothing.
template <class T>
QCoro::Task<Settled<T>> sendWrite(QCoro::Task<T> request, QPointer<QObject> owner, StillCurrent current, Undo undo,
                                  ReportFailure report)
{
    Settled<T> outcome = co_await settle(std::move(request), owner, current);
    if (!outcome.current() || !outcome.failure())
        co_return outcome;
    if (undo)
        undo();
    if (report)
        report(outcome.failure());
    const bool stillAlive = !owner.isNull();
    const bool stillCurrent = stillAlive && (!current || current());
    co_return Settled<T>(std::nullopt, outcome.failure(), stillAlive, stillCurrent);
}

} // namespace kovalt
