// SPDX-License-Identifier: MIT
#include "core/store/WidgetCache.h"

#include "core/store/UserFolder.h"

namespace kovalt {

bool WidgetCache::isValidKey(const QString& key)
{
    if (key.isEmpty() || key.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                             u == '.' || u == '_' || u == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<QString> WidgetCache::snapshotFile(const std::optional<QString>& account, const QString& key)
{
    if (!account || !isValidKey(key))
        return std::nullopt;
    const auto folder = userFolder(*account);
    if (!folder)
        return std::nullopt;
    return *folder + QStringLiteral("/widget-cache/") + key + QStringLiteral(".json");
}

} // namespace kovalt
