// SPDX-License-Identifier: MIT
// What the relay refuses before it runs the coding-agent CLI: everything while its emergency stop
// is set (a file "brellin-disable" in the data folder, as ~/.brellin-disable on the Mac), an entry
// too long for the CLI to parse within its time budget, and calls beyond the daily limit.
#pragma once

#include <string>

namespace kovalt::standin {

struct Services;
struct User;

namespace relaylimits {

constexpr int kDailyCalls = 200;
constexpr std::size_t kLongestEntry = 2000; //!< characters (code points)

//! Counts one intent call of `user` for the relay's day, or throws: 503 (stopped), 504 (entry too
//! long to finish in time), 429 (daily limit reached).
void admit(Services& s, const User& user, const std::string& text);

} // namespace relaylimits

} // namespace kovalt::standin
