// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace kovalt {

//! What a store reports when the backend no longer accepts the user, so that only the token that
//! was rejected is dropped, and only while it is still the one in use.
struct AuthFailure {
    //! The account whose token the backend rejected; none when that token named no account.
    std::optional<QString> account;
    //! No token could be found to send: sign out, remove nothing.
    bool tokenMissing = false;
    //! The fingerprint of the legacy single token, when that was the one rejected.
    std::optional<QByteArray> legacyToken;
};

using AuthFailureHandler = std::function<void(const AuthFailure&)>;

//! The failure behind an error that `formatLoadError` flags as an authentication failure.
AuthFailure authFailureOf(std::exception_ptr error);

} // namespace kovalt
