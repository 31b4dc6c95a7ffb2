// SPDX-License-Identifier: MIT
#pragma once

#include "core/Clock.h"
#include "core/store/UserScope.h"

namespace kovalt {

class OrvaneAPIClient;

//! What a store works with. The application leaves the client and the clock to the shared ones;
//! tests pass their own.
struct StoreContext {
    OrvaneAPIClient* client = nullptr; //!< OrvaneAPIClient::shared() when null
    const Clock* clock = nullptr;      //!< Clock::system() when null
    UserScope user;                    //!< whose snapshots the store shows from the start
};

} // namespace kovalt
