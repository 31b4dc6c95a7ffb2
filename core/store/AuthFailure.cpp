// SPDX-License-Identifier: MIT
#include "core/store/AuthFailure.h"

#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIError.h"

namespace kovalt {

// Rethrows the error to sort it by type: an API error supplies its account and legacy token, a
// keychain error whether it was NotFound. Null or another type gives an empty result.
AuthFailure authFailureOf(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const OrvaneAPIError& e) {
        return {e.tokenAccount(), false, e.legacyToken()};
    } catch (const KeychainStore::KeychainError& e) {
        return {std::nullopt, e.kind() == KeychainStore::KeychainError::Kind::NotFound, std::nullopt};
    } catch (...) {
    }
    return {};
}

} // namespace kovalt
