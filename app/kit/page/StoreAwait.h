// SPDX-License-Identifier: MIT
// How a screen model awaits its store: of its loads of one thing the newest wins, of reloads that
// overlap each figure keeps the newest answer, and it sends one write at a time with a busy flag
// and the error text. Each lives in the model it serves, its owner: nothing of them is touched
// after an answer unless the owner is still there.
#pragma once

#include "core/store/StoreReply.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace kovalt {

//! Loads of one thing where the newest begun wins: the answer of an earlier one is dropped.
class LatestLoad {
public:
    //! One load: true while its owner exists and no newer load began (nor drop()).
    class Ticket {
    public:
        explicit operator bool() const { return m_owner && m_load->m_latest == m_number; }

    private:
        friend class LatestLoad;
        Ticket(const QObject* owner, const LatestLoad* load, std::uint64_t number)
            : m_owner(owner), m_load(load), m_number(number)
        {
        }
        QPointer<const QObject> m_owner;
        const LatestLoad* m_load;
        std::uint64_t m_number;
    };

    //! Begins a load of `owner`; the loads begun before no longer count. For a load of several
    //! steps, checked after each.
    Ticket begin(const QObject* owner) { return Ticket(owner, this, ++m_latest); }

    //! Awaits `request` as a new load: its reply when this load is still the newest by then; none
    //! when the owner is gone or a newer load began meanwhile (then leave the owner alone).
    template <class T>
    QCoro::Task<std::optional<StoreReply<T>>> run(const QObject* owner, QCoro::Task<StoreReply<T>> request)
    {
        const Ticket mine = begin(owner);
        StoreReply<T> reply = co_await std::move(request);
        if (!mine)
            co_return std::nullopt;
        co_return reply;
    }

    //! The loads under way count for nothing any more.
    void drop() { ++m_latest; }

private:
    std::uint64_t m_latest = 0;
};

//! One figure of a page that overlapping reloads fill, the reloads numbered 1, 2, … as they
//! begin: it takes an answer only from a reload newer than the one whose answer it shows, so what
//! stays is what the newest reload gave, in whatever order their answers come.
class NewestAnswer {
public:
    //! Whether an answer of reload `reload` is newer than the one shown.
    bool isNewer(std::uint64_t reload) const { return reload > m_shown; }
    //! The figure shows the answer of reload `reload` from now on.
    void show(std::uint64_t reload) { m_shown = reload; }
    //! isNewer(), and then show().
    bool take(std::uint64_t reload)
    {
        if (!isNewer(reload))
            return false;
        m_shown = reload;
        return true;
    }

private:
    std::uint64_t m_shown = 0;
};

namespace detail {
template <class Task>
struct AwaitedReply;
template <class T>
struct AwaitedReply<QCoro::Task<StoreReply<T>>> {
    using type = StoreReply<T>;
};
} // namespace detail

//! A screen's write, one at a time: busy while it runs, then done or the error text.
class Submit {
public:
    //! `changed` is told whenever busy() or error() changes.
    explicit Submit(std::function<void()> changed) : m_changed(std::move(changed)) {}

    bool busy() const { return m_busy; }
    //! The message of the last write that failed, or a refusal the owner set; none after success.
    const std::optional<QString>& error() const { return m_error; }
    void setError(std::optional<QString> error)
    {
        m_error = std::move(error);
        m_changed();
    }

    //! Sends the write `send()` makes (a QCoro::Task<StoreReply<…>>) unless one is under way:
    //! busy, and no error, while it runs. By the answer, while `owner` exists: busy ends, the
    //! error text is the reply's, and the reply is given. None when a write was under way (nothing
    //! is sent) or the owner is gone.
    template <class Send>
    auto run(const QObject* owner, Send send)
        -> QCoro::Task<std::optional<typename detail::AwaitedReply<decltype(send())>::type>>
    {
        using Reply = typename detail::AwaitedReply<decltype(send())>::type;
        if (m_busy)
            co_return std::nullopt;
        QPointer<const QObject> self(owner);
        m_busy = true;
        m_error.reset();
        m_changed();
        auto sending = send();
        Reply reply = co_await std::move(sending);
        if (!self)
            co_return std::nullopt;
        m_busy = false;
        m_error = reply.error;
        m_changed();
        co_return reply;
    }

private:
    std::function<void()> m_changed;
    bool m_busy = false;
    std::optional<QString> m_error;
};

} // namespace kovalt
