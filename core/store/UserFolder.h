// SPDX-License-Identifier: MIT
// The folder that holds one account's own files on this device.
#pragma once

#include <QString>

#include <optional>

namespace kovalt {

//! "Kovalt/users/<account>" under the data folder, with the account name in the credential
//! store's file-safe form; none when that name cannot be a folder of its own ("", ".", "..").
std::optional<QString> userFolder(const QString& account);

//! Deletes the account's folder with everything in it (the account was forgotten).
void removeUserFolder(const QString& account);

} // namespace kovalt
