// SPDX-License-Identifier: MIT
#include "platform/SessionBus.h"

#include <QFileInfo>

namespace kovalt::sessionbus {

bool configured()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

std::optional<QDBusConnection> connection()
{
    if (!configured())
        return std::nullopt;
    return QDBusConnection::sessionBus();
}

} // namespace kovalt::sessionbus
