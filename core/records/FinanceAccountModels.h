// SPDX-License-Identifier: MIT
// Account, balance and asset records of the finance ledger.
#pragma once

#include "core/records/Json.h"

namespace kovalt {

//! Acknowledgement of the account and asset writes.
struct CreatedResponse {
    bool ok = false;                //!< "ok", required
    std::optional<std::int64_t> id; //!< "id", optional: the created record's id

    static auto jsonFields()
    {
        return std::tuple{json::field("ok", &CreatedResponse::ok), json::field("id", &CreatedResponse::id)};
    }
};

} // namespace kovalt
