// SPDX-License-Identifier: MIT
// Taking the results of requests that run at the same time, in a fixed order.
#pragma once

#include "core/client/CancelToken.h"

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <optional>
#include <utility>

namespace kovalt {

//! Start every request with token(), then take() them in order. The first failure cancels the
//! requests not yet taken; those are then only waited for, and their results and errors dropped.
//!
//!   InOrder join;
//!   auto a = client.timeCurrent(join.token());
//!   auto b = client.timeCategories(join.token());
//!   auto current = co_await join.take(std::move(a));
//!   auto categories = co_await join.take(std::move(b));
//!   if (join.failure()) …
//!
//! The object must outlive every take(); keep it in the awaiting coroutine's frame.
class InOrder {
public:
    //! `outer` calls off every request as well (a newer refresh replacing this one).
    explicit InOrder(const CancelToken& outer = {})
    {
        if (outer.isCancelled())
            m_cancel.cancel();
        else
            outer.onCancel(&m_context, [this] { m_cancel.cancel(); });
    }
    InOrder(const InOrder&) = delete;
    InOrder& operator=(const InOrder&) = delete;

    CancelToken token() const { return m_cancel.token(); }
    //! The first failure met; null when every request taken so far succeeded.
    std::exception_ptr failure() const { return m_failure; }

    //! The request's result, or none when it or an earlier one failed.
    template <class T>
    QCoro::Task<std::optional<T>> take(QCoro::Task<T> task)
    {
        return settle(std::move(task), true);
    }

    //! As take(), but a failure of this request only gives none: the others go on.
    template <class T>
    QCoro::Task<std::optional<T>> takeOptional(QCoro::Task<T> task)
    {
        return settle(std::move(task), false);
    }

private:
    template <class T>
    QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, bool failureEndsAll)
    {
        if (m_failure) {
            try {
                co_await std::move(task);
            } catch (...) {
            }
            co_return std::nullopt;
        }
        try {
            T value = co_await std::move(task);
            co_return std::optional<T>(std::move(value));
        } catch (...) {
            if (failureEndsAll) {
                m_failure = std::current_exception();
                m_cancel.cancel();
            }
        }
        co_return std::nullopt;
    }

    CancelSource m_cancel;
    std::exception_ptr m_failure;
    QObject m_context; // ends the link to the outer token with this object
};

} // namespace kovalt
