// SPDX-License-Identifier: MIT
#include "platform/PortalTheme.h"

#include "platform/SessionBus.h"

namespace kovalt::portaltheme {

// Chooses Qt's platform theme through an environment variable. A theme the user named is left
// alone, since apply writes only what preferred returns; servesFileDialogs reads the variable
// back, so it reflects that choice only after apply.
std::optional<QByteArray> preferred()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME") || !sessionbus::configured())
        return std::nullopt;
    return QByteArrayLiteral("xdgdesktopportal");
}

bool servesFileDialogs()
{
    const QByteArray theme = qgetenv("QT_QPA_PLATFORMTHEME");
    return (theme == "xdgdesktopportal" || theme == "flatpak" || theme == "snap") && sessionbus::configured();
}

void apply()
{
    if (const std::optional<QByteArray> theme = preferred())
        qputenv("QT_QPA_PLATFORMTHEME", *theme);
}

} // namespace kovalt::portaltheme
