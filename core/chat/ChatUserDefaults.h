// SPDX-License-Identifier: MIT
// The chat engine's user-defaults keys live in the signed-in account's settings group
// ("users/<account>/" of Kovalt/Kovalt.conf), so one account never reads another's sync state.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace kovalt {

//! The settings file, looked up afresh each time so a changed XDG_CONFIG_HOME is honoured, opened
//! in the account's group; without an account, at the top level.
std::unique_ptr<QSettings> chatUserDefaults(const std::optional<QString>& account);

} // namespace kovalt
