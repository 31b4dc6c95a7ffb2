// SPDX-License-Identifier: MIT
// The user's D-Bus session bus, only where one is configured. Asking Qt for the session bus
// without one makes libdbus autolaunch a bus through X11: a dbus-launch and a dbus-daemon that
// outlive the application.
#pragma once

#include <QDBusConnection>

#include <optional>

namespace kovalt::sessionbus {

//! Whether a session bus address or the per-user bus socket exists at all (no D-Bus traffic).
bool configured();
//! Where no session bus is configured, gives the process (and the programs it starts) a bus
//! address that can never be reached, so that nothing asks libdbus to autolaunch one: Qt's
//! accessibility bridge and input methods ask for the session bus on an X11 display whatever
//! the application does. Call before the application object; a configured bus is left alone.
void preventAutolaunch();
//! The session bus when one is configured, else none (nothing is started).
std::optional<QDBusConnection> connection();

} // namespace kovalt::sessionbus
