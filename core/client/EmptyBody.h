// SPDX-License-Identifier: MIT
#pragma once

#include "core/records/Json.h"

namespace kovalt {

//! The body of POST operations that carry no data: written as "{}", never as an empty body.
struct EmptyBody {
    static json::Fields<> jsonFields() { return {}; }
};

} // namespace kovalt
