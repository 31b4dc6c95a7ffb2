// SPDX-License-Identifier: MIT
// The chat engine's user-defaults keys live in the signed-in account's settings group
// ("users/<account>/" of Kovalt/Kovalt.conf), so one account never reads another's sync state.
// The file, which also holds the time prompts' memory, is readable by its owner only.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace kovalt {

//! The settings file, looked up afresh each time so a changed XDG_CONFIG_HOME is honoured, opened
//! in the account's group; without an account, at the top level. The file is made 0600 first.
std::unique_ptr<QSettings> chatUserDefaults(const std::optional<QString>& account);

//! Removes the account's whole settings group (chat keys and prompt memory); the account was
//! forgotten. A name with no group of its own removes nothing.
void forgetUserDefaults(const QString& account);

} // namespace kovalt
