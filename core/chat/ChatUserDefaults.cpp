// SPDX-License-Identifier: MIT
#include "core/chat/ChatUserDefaults.h"

#include "core/client/KeychainStore.h"
#include "platform/Paths.h"

#include <QFile>
#include <QStandardPaths>

namespace kovalt {

namespace {

QString userGroup(const QString& account)
{
    return QStringLiteral("users/") + KeychainStore::fileSafeName(account);
}

//! The settings file, created (or narrowed) to 0600 before QSettings writes it: QSettings keeps
//! the permissions of a file that exists, and would make a new one readable by everybody.
QString privateSettingsFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/Kovalt");
    const QString file = folder + QStringLiteral("/Kovalt.conf");
    constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFile::exists(file)) {
        paths::ensurePrivateDir(folder);
        QFile created(file);
        if (created.open(QIODevice::WriteOnly | QIODevice::Append, kPrivate))
            created.close();
    } else if ((QFile::permissions(file) & ~(kPrivate | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0) {
        QFile::setPermissions(file, kPrivate);
    }
    return file;
}

} // namespace

std::unique_ptr<QSettings> chatUserDefaults(const std::optional<QString>& account)
{
    auto settings = std::make_unique<QSettings>(privateSettingsFile(), QSettings::IniFormat);
    if (account)
        settings->beginGroup(userGroup(*account));
    return settings;
}

void forgetUserDefaults(const QString& account)
{
    // "", "." and ".." name no folder of their own, and "users/" alone would be every account.
    const QString name = KeychainStore::fileSafeName(account);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return;
    chatUserDefaults(std::nullopt)->remove(userGroup(account));
}

} // namespace kovalt
