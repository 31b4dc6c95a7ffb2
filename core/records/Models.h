// SPDX-License-Identifier: MIT
// Shared finance and common records exchanged with the backend.
#pragma once

#include "core/records/Json.h"

namespace kovalt {

//! Acknowledgement of most backend writes.
struct GenericOK {
    bool ok = false; //!< "ok", required

    static auto jsonFields() { return std::tuple{json::field("ok", &GenericOK::ok)}; }
};

//! The backend's error body.
struct APIError {
    QString detail; //!< "detail", required

    static auto jsonFields() { return std::tuple{json::field("detail", &APIError::detail)}; }
};

} // namespace kovalt
