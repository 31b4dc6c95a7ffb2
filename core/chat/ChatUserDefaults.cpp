// SPDX-License-Identifier: MIT
#include "core/chat/ChatUserDefaults.h"

#include "core/client/KeychainStore.h"

#include <QStandardPaths>

namespace kovalt {

std::unique_ptr<QSettings> chatUserDefaults(const std::optional<QString>& account)
{
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Kovalt/Kovalt.conf");
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (account)
        settings->beginGroup(QStringLiteral("users/") + KeychainStore::fileSafeName(*account));
    return settings;
}

} // namespace kovalt
