// SPDX-License-Identifier: MIT
#include "platform/SessionBus.h"

#include <QFileInfo>

namespace kovalt::sessionbus {

namespace {
// Below a file, so the path can never exist: connecting fails at once with "Not a directory".
constexpr char kNoBus[] = "unix:path=/dev/null/kovalt-no-session-bus";
}

bool configured()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == kNoBus)
        return false;
    if (!address.isEmpty())
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

void preventAutolaunch()
{
    if (!configured())
        qputenv("DBUS_SESSION_BUS_ADDRESS", kNoBus);
}

std::optional<QDBusConnection> connection()
{
    if (!configured())
        return std::nullopt;
    return QDBusConnection::sessionBus();
}

} // namespace kovalt::sessionbus
