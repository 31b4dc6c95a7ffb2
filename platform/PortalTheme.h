// SPDX-License-Identifier: MIT
// The platform theme the application asks Qt for. The desktop portal's theme opens the desktop's
// own file dialogs where a portal runs and keeps the desktop's usual theme for everything else.
#pragma once

#include <QByteArray>

#include <optional>

namespace kovalt::portaltheme {

//! "xdgdesktopportal" when the user named no platform theme (QT_QPA_PLATFORMTHEME) and a session
//! bus is configured; none otherwise (the portal theme asks the bus, which would start one).
std::optional<QByteArray> preferred();
//! Sets QT_QPA_PLATFORMTHEME to preferred(), if any. Call before the application object exists.
void apply();
//! Qt was told to use the portal's theme (under any of its names) and a session bus is there: the
//! file dialogs go to the portal, where it offers them.
bool servesFileDialogs();

} // namespace kovalt::portaltheme
