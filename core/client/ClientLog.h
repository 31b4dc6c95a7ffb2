// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

namespace kovalt {

//! Requests and credential stores. Never log a token, a password or a body here.
Q_DECLARE_LOGGING_CATEGORY(lcClient)

} // namespace kovalt
