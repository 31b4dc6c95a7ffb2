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

//! Our own description of a failure: a credential store's Chinese message, else the error's kind
//! with its status, server detail or reason. Never carries a token (the errors hold none).
QString errorDescription(const std::exception& error);

//! The error line of a failed sign-in: a fixed text for a rejected password, the client's text
//! for any other backend failure, "登录失败：" and the description for anything else.
QString loginFailureText(const std::exception& error);

//! The first user-perceived character, upper-cased; empty for an empty text.
QString avatarInitial(const QString& name);

} // namespace kovalt::login
