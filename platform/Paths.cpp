// SPDX-License-Identifier: MIT
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace kovalt::paths {

QString dataRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kovalt");
}

bool ensurePrivateDir(const QString& dir)
{
    const QString clean = QDir::cleanPath(dir);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !ensurePrivateDir(parent))
        return false;
    // mkdir with 0700 directly, so the folder is never open to others, not even briefly.
    if (::mkdir(QFile::encodeName(clean).constData(), S_IRWXU) != 0)
        return QFileInfo(clean).isDir();
    return true;
}

bool writePrivateFile(const QString& path, const QByteArray& bytes)
{
    if (!ensurePrivateDir(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile's temporary file starts with umask permissions; narrow them before any byte lands.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace kovalt::paths
