// SPDX-License-Identifier: MIT
// A private file written piece by piece, for content too large to build whole in memory first.
#pragma once

#include <QString>

#include <functional>

class QIODevice;

namespace kovalt::paths {

//! As writePrivateFile, the content written by `write` straight into the new file; the file
//! replaces `path` only when `write` returns true and every byte landed, else the old one stays.
bool writePrivateFileBy(const QString& path, const std::function<bool(QIODevice&)>& write);

} // namespace kovalt::paths
