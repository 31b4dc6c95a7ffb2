// SPDX-License-Identifier: MIT
#pragma once

#include <tuple>

namespace kovalt {

//! The body of POST operations that carry no data: written as "{}", never as an empty body.
struct EmptyBody {
    static auto jsonFields() { return std::tuple<>{}; }
};

} // namespace kovalt
