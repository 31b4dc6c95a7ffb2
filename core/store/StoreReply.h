// SPDX-License-Identifier: MIT
#pragma once

#include "core/store/LoadState.h"
#include "core/store/Settled.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace kovalt {

//! The answer of a store operation whose screen shows the outcome itself: the reply, or the
//! message of the failure (formatLoadError's). Neither when the answer no longer counts: the
//! store's user changed meanwhile, or the application called the request off.
//! What a rejected token does besides showing the message: sign the user out, or nothing (screens
//! that show such a failure as text only; the next store refresh signs out).
enum class OnAuthFailure { SignOut, ShowOnly };

template <class T>
struct StoreReply {
    std::optional<T> value;
    std::optional<QString> error;
    //! What the request failed with, for a record of the failure; null when `error` is none.
    std::exception_ptr failure;
};

//! The StoreReply of a request that has settled: nothing when its answer no longer counts or it
//! was called off, else the value or the failure's message.
template <class T>
StoreReply<T> replyOf(Settled<T> outcome)
{
    StoreReply<T> reply;
    if (!outcome.current())
        return reply;
    if (outcome.accepted()) {
        reply.value = std::move(*outcome);
        return reply;
    }
    const LoadError e = formatLoadError(outcome.failure());
    if (e.isCancellation)
        return reply;
    reply.error = e.message;
    reply.failure = outcome.failure();
    return reply;
}

//! Awaits `request` for `owner` and gives its StoreReply: nothing when the owner is gone or
//! `current` (none: always) no longer holds by the answer, or the request was called off; else
//! the value or the failure's message. An authentication failure also goes to `signOut` (when
//! set), after the reply was decided, since signing out changes the owner's user.
template <class T>
QCoro::Task<StoreReply<T>> replyOf(QCoro::Task<T> request, QPointer<QObject> owner, StillCurrent current,
                                   std::function<void(std::exception_ptr)> signOut)
{
    Settled<T> outcome = co_await settle(std::move(request), std::move(owner), std::move(current));
    StoreReply<T> reply = replyOf(std::move(outcome));
    if (reply.failure && signOut && formatLoadError(reply.failure).isAuthFailure)
        signOut(reply.failure);
    co_return reply;
}

} // namespace kovalt
