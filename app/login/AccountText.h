// SPDX-License-Identifier: MIT
// Text rules shared by the login and account screens.
#pragma once

#include "core/records/TrimBlanks.h"

#include <QString>

#include <exception>

namespace kovalt::login {

using kovalt::trimBlanks;
//! A typed user name as it is sent: blanks trimmed at both ends, then lower case.
QString cleanUsername(const QString& typed);

//! The error line of a failed sign-in: a fixed text for a rejected password, the client's text
//! for any other backend failure, "登录失败：" and the store's message (formatLoadError's) for
//! anything else.
QString loginFailureText(std::exception_ptr error);

//! The first user-perceived character, upper-cased; empty for an empty text.
QString avatarInitial(const QString& name);

} // namespace kovalt::login
