// SPDX-License-Identifier: MIT
// A store's loading state, and the one way errors become the message a store shows.
#pragma once

#include "core/Clock.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

namespace kovalt {

//! No equality on purpose: a store publishes every write of it.
struct LoadState {
    bool isLoading = false;                  //!< a load of the store is running
    std::optional<QDateTime> lastRefreshedAt; //!< when the data last loaded successfully
    std::optional<QString> errorMessage;      //!< the user message of the latest failure

    //! True when the data is older than `staleAfter` seconds (strictly). Never loaded is not
    //! stale; a time in the future (clock set back) is not stale either.
    bool isStale(double staleAfter, const Clock& clock = Clock::system()) const;
};

struct LoadError {
    QString message;            //!< what the store shows
    bool isAuthFailure = false; //!< the store calls onAuthFailure: the user must sign in again
    //! The application called the work off: show nothing, write nothing to the LoadState.
    bool isCancellation = false;
};

//! The message and flags for any error a store catches (`catch (...)` then
//! `formatLoadError(std::current_exception())`):
//!   - OrvaneAPIError: its userMessage; an authentication failure when unauthorized;
//!   - no backend token to send (the credential store's notFound): the unauthorized message and an
//!     authentication failure, so the application signs out instead of showing a store error;
//!   - other credential-store errors: their Chinese userMessage;
//!   - Cancelled: isCancellation, no message;
//!   - anything else: its description, not an authentication failure.
LoadError formatLoadError(std::exception_ptr error);

} // namespace kovalt
