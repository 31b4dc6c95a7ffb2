// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

namespace kovalt {

//! The application state and its stores. Never log a token, a password or user data here.
Q_DECLARE_LOGGING_CATEGORY(lcStore)

} // namespace kovalt
