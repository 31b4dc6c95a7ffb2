// SPDX-License-Identifier: MIT
#pragma once

#include <QCoroTask>

namespace kovalt {

//! `task` with its value dropped; its exception still reaches whoever awaits the result.
template <class T>
QCoro::Task<void> discardValue(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace kovalt
