// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <exception>
#include <optional>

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

} // namespace kovalt
