// SPDX-License-Identifier: MIT
#include "platform/Paths.h"

#include "platform/CappedFile.h"
#include "platform/PrivateFileStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <limits>

namespace kovalt::paths {

QString dataRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kovalt");
}

namespace {

//! Creates the missing folders of `clean`; folders that exist keep their mode.
bool makeDirs(const QString& clean)
{
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makeDirs(parent))
        return false;
    // mkdir with 0700 directly, so the folder is never open to others, not even briefly.
    if (::mkdir(QFile::encodeName(clean).constData(), S_IRWXU) != 0)
        return QFileInfo(clean).isDir();
    return true;
}

} // namespace

// Besides creating the missing folders, narrows `dir` itself when it was made open earlier; false
// when it cannot be made private.
bool ensurePrivateDir(const QString& dir)
{
    const QString clean = QDir::cleanPath(dir);
    if (!makeDirs(clean))
        return false;
    // A folder made earlier, by an older version or by hand, may be open to others: close it.
    // Only the folder itself: its parents (the home, the data folder) are not ours to narrow.
    return ::chmod(QFile::encodeName(clean).constData(), S_IRWXU) == 0;
}

bool writePrivateFile(const QString& path, const QByteArray& bytes)
{
    return writePrivateFileBy(path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

bool writePrivateFileBy(const QString& path, const std::function<bool(QIODevice&)>& write)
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
    if (!write(file)) {
        file.cancelWriting();
        return false;
    }
    // A piece that did not land fails the commit.
    return file.commit();
}

std::optional<QByteArray> readFile(const QString& path)
{
    // A pipe in a file's place would block the reading thread; no ceiling beyond the file's own size.
    CappedFile read = readFileCappedNow(path, std::numeric_limits<qint64>::max() - 1);
    if (auto* bytes = std::get_if<QByteArray>(&read))
        return std::move(*bytes);
    return std::nullopt;
}

} // namespace kovalt::paths
