// SPDX-License-Identifier: MIT
// Where Kovalt keeps its files, and how private files are written.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kovalt::paths {

//! The product folder under the user's data directory (~/.local/share/Kovalt).
QString dataRoot();

//! Creates `dir` and any missing parents with owner-only access (0700); true when it exists after.
bool ensurePrivateDir(const QString& dir);

//! Replaces `path` atomically with `bytes`, readable by the owner only (0600) from the start.
//! Creates the parent folder privately. False when anything fails; the old file is then unchanged.
bool writePrivateFile(const QString& path, const QByteArray& bytes);

//! The whole file, or nothing when it is missing or unreadable.
std::optional<QByteArray> readFile(const QString& path);

} // namespace kovalt::paths
