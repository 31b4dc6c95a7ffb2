// SPDX-License-Identifier: MIT
// Limits that hold for every request, whatever its route: what no real entry needs. Past them a
// request is refused with a 4xx and a detail, and nothing is stored.
#pragma once

#include <chrono>
#include <cstddef>

namespace kovalt::standin::limits {

//! The deepest nesting of arrays and objects in a body (as the client reads at most).
inline constexpr int kMaxDepth = 512;
//! A JSON body; file uploads have their own, larger limit.
inline constexpr std::size_t kMaxJsonBody = 2u * 1024u * 1024u;
//! A file upload (a statement, a photo): the whole multipart body.
inline constexpr std::size_t kMaxUpload = 25u * 1024u * 1024u;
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

//! The bodies being read at once, in bytes: a body waits until its own fit beside the others'.
inline constexpr std::size_t kBodiesInFlight = 64u * 1024u * 1024u;
static_assert(kMaxUpload <= kBodiesInFlight);
//! The head of a request (its line and headers), in bytes.
inline constexpr std::size_t kMaxRequestHead = 64u * 1024u;
//! How long an open connection may wait for its next request, and how long the head and the body
//! of a request may take to arrive once their first byte has: a client that trickles them keeps
//! its connection no longer.
inline constexpr std::chrono::seconds kIdleConnection{5};
inline constexpr std::chrono::seconds kRequestHeadTime{5};
inline constexpr std::chrono::seconds kRequestBodyTime{30};
//! Connections served at once, each by a thread of its own; more wait for one to end.
inline constexpr std::size_t kMaxConnections = 512;
//! How far ahead of the server's clock a client's may run: a moment stamped later than that is not
//! yet, and is refused.
inline constexpr std::chrono::minutes kClockAhead{5};

} // namespace kovalt::standin::limits
