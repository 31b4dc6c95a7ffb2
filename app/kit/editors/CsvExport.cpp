// SPDX-License-Identifier: MIT
#include "app/kit/editors/CsvExport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

namespace kovalt {

// Saves CSV text under a name built from the local minute, in a folder with owner-only
// permissions. write() prepares and checks the folder before it touches the file, and each failing
// step returns at once with the intended path and a reason.
QString CsvExport::fileName(const QDateTime& now)
{
    return QStringLiteral("k-agent-finance-") + now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmm"))
           + QStringLiteral(".csv");
}

QString CsvExport::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Kovalt/exports");
}

CsvExport::Result CsvExport::write(const QString& csv, const QString& folder, const QDateTime& now)
{
    const QString path = QDir(folder).filePath(fileName(now));
    const auto fail = [&](const QString& why) { return Result{path, why}; };

    // mkpath() also succeeds on a folder that already exists, so the checks below are still
    // needed.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("无法创建导出目录"));
    const QFileInfo info(folder);
    // isDir() follows links, so a link to a folder needs its own test.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        return fail(QStringLiteral("导出目录不属于当前用户"));
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return fail(QStringLiteral("无法设置导出目录权限"));

    // The bytes go to a temporary file until commit(); an earlier return leaves an existing file
    // as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // Private before any byte lands in it; the rename keeps the mode.
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return fail(QStringLiteral("无法设置文件权限"));
    const QByteArray bytes = csv.toUtf8();
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return {path, std::nullopt};
}

} // namespace kovalt
