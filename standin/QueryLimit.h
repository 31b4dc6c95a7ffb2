// SPDX-License-Identifier: MIT
#pragma once

#include "standin/Router.h"

namespace kovalt::standin {

//! The `limit` query value: a whole number from 1 to `most`; 422 otherwise. `fallback` when absent
//! (0: the value is required).
std::int64_t queryLimit(const Call& call, std::int64_t most, std::int64_t fallback = 0);

} // namespace kovalt::standin
