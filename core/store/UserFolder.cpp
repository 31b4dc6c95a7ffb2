// SPDX-License-Identifier: MIT
#include "core/store/UserFolder.h"

#include "core/client/KeychainStore.h"
#include "core/store/WidgetCache.h"
#include "platform/Paths.h"

#include <QDir>

namespace kovalt {

std::optional<QString> userFolder(const QString& account)
{
    const QString name = KeychainStore::fileSafeName(account);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return paths::dataRoot() + QStringLiteral("/users/") + name;
}

void removeUserFolder(const QString& account)
{
    // A snapshot still being written would bring the folder back.
    WidgetCache::finishJobs();
    if (const auto folder = userFolder(account))
        QDir(*folder).removeRecursively();
}

} // namespace kovalt
