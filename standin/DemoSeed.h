// SPDX-License-Identifier: MIT
// `--seed demo`: the owner `owner` and the bound member `member` with a realistic month of data in
// every domain, dated back from the server's today. A database that already has the demo accounts is
// left as it is.
#pragma once

#include "standin/StandinServer.h"

#include <string>

namespace kovalt::standin {

struct Services;

//! `transactions`: the size of the demo ledger; 0 keeps the month's own rows. `pendingSegments`:
//! how many of the owner's captured segments wait to be confirmed; 0 keeps the demo's own.
StartReport seedDemo(Services& services, const std::string& password, const std::string& relayToken,
                     std::int64_t transactions = 0, std::int64_t pendingSegments = 0);

} // namespace kovalt::standin
