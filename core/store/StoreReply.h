// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace kovalt {

//! The answer of a store operation whose screen shows the outcome itself: the reply, or the
//! message of the failure (formatLoadError's). Neither when the answer no longer counts: the
//! store's user changed meanwhile, or the application called the request off.
template <class T>
struct StoreReply {
    std::optional<T> value;
    std::optional<QString> error;
};

} // namespace kovalt
