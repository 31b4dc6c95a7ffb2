// SPDX-License-Identifier: MIT
// Limits that hold for every request, whatever its route: what no real entry needs. Past them a
// request is refused with a 4xx and a detail, and nothing is stored.
#pragma once

#include <cstddef>

namespace kovalt::standin::limits {

//! The deepest nesting of arrays and objects in a body (as the client reads at most).
inline constexpr int kMaxDepth = 512;
//! A JSON body; file uploads have their own, larger limit.
inline constexpr std::size_t kMaxJsonBody = 2u * 1024u * 1024u;
//! One text field, in bytes.
inline constexpr std::size_t kMaxText = 100u * 1024u;
//! A name (a category, a budget), in characters: a name is written into every row that uses it.
inline constexpr std::size_t kMaxNameChars = 200;
//! The magnitude of any number field: far above any real amount, yet sums of many stay finite.
inline constexpr double kMaxNumber = 1e12;
//! A rate in AUD for one unit of a currency: wide enough for any currency there is, narrow enough
//! that an amount converted by it, or back, stays a finite number.
inline constexpr double kMinRate = 1e-6;
inline constexpr double kMaxRate = 1e6;

} // namespace kovalt::standin::limits
