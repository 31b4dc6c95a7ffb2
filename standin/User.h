// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace kovalt::standin {

//! A signed-in account as the handlers see it.
struct User {
    std::int64_t id = 0;
    std::string username;
    std::string displayName;
    //! Scope of the shared finance ledger: the same for an owner and the members bound to them.
    std::int64_t household = 0;
    //! The name the ledger books this person's spending under ("Arvel", "Selka").
    std::string ledgerName;
};

} // namespace kovalt::standin
