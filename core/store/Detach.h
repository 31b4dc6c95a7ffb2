// SPDX-License-Identifier: MIT
// Running work that nobody waits for.
#pragma once

#include <QCoroTask>

#include <type_traits>
#include <utility>

namespace kovalt {

//! Lets `task` run to its end on its own. Whatever it throws is logged with `what`, never lost
//! silently and never rethrown.
void detach(QCoro::Task<void> task, const char* what);

namespace detachdetail {
template <class T>
QCoro::Task<void> withoutValue(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace detachdetail

//! The same for a task whose value nobody needs (a write whose outcome the store has already
//! applied).
template <class T>
    requires(!std::is_void_v<T>)
void detach(QCoro::Task<T> task, const char* what)
{
    detach(detachdetail::withoutValue(std::move(task)), what);
}

} // namespace kovalt
