// SPDX-License-Identifier: MIT
// Whether a session bus is configured, and the platform theme the application asks Qt for.
#include "platform/PortalTheme.h"
#include "platform/SessionBus.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

struct BusCase {
    const char* name;
    bool address;       //!< DBUS_SESSION_BUS_ADDRESS set
    bool socket;        //!< XDG_RUNTIME_DIR holds a "bus" socket file
    const char* chosen; //!< QT_QPA_PLATFORMTHEME as the user set it, or null
    bool configured;
    std::optional<QByteArray> theme;
};

TEST(PortalTheme, ThePortalThemeOnlyWithABusAndOnlyWhenTheUserNamedNone)
{
    const BusCase cases[] = {
        {"no bus at all", false, false, nullptr, false, std::nullopt},
        {"a bus address", true, false, nullptr, true, QByteArray("xdgdesktopportal")},
        {"the per-user socket", false, true, nullptr, true, QByteArray("xdgdesktopportal")},
        {"the user's own theme", true, false, "gtk3", true, std::nullopt},
        {"the user's theme without a bus", false, false, "gtk3", false, std::nullopt},
        {"an empty theme counts as none", true, false, "", true, QByteArray("xdgdesktopportal")},
    };
    for (const BusCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString runtime = home.path() + QStringLiteral("/runtime");
        ASSERT_TRUE(QDir().mkpath(runtime));
        if (c.socket) {
            QFile bus(runtime + QStringLiteral("/bus"));
            ASSERT_TRUE(bus.open(QIODevice::WriteOnly));
        }
        home.setEnv("XDG_RUNTIME_DIR", runtime.toUtf8());
        if (c.address)
            home.setEnv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("unix:path=/nowhere"));
        else
            home.unsetEnv("DBUS_SESSION_BUS_ADDRESS");
        if (c.chosen)
            home.setEnv("QT_QPA_PLATFORMTHEME", c.chosen);
        else
            home.unsetEnv("QT_QPA_PLATFORMTHEME");
        EXPECT_EQ(sessionbus::configured(), c.configured);
        EXPECT_EQ(portaltheme::preferred(), c.theme);
        if (!c.configured) {
            EXPECT_FALSE(sessionbus::connection().has_value());
        }
    }
}

// The portal serves the file dialogs only under its own theme (by any of its names) on a bus.
TEST(PortalTheme, FileDialogsGoToThePortalUnderItsThemeOnABus)
{
    const struct {
        const char* theme;
        bool bus;
        bool served;
    } cases[] = {{"xdgdesktopportal", true, true}, {"flatpak", true, true}, {"snap", true, true},
                 {"xdgdesktopportal", false, false}, {"gtk3", true, false}, {"", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.theme) + (c.bus ? " on a bus" : " without a bus"));
        TempHome home;
        home.setEnv("XDG_RUNTIME_DIR", home.path().toUtf8()); // holds no bus socket
        if (c.bus)
            home.setEnv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("unix:path=/nowhere"));
        else
            home.unsetEnv("DBUS_SESSION_BUS_ADDRESS");
        home.setEnv("QT_QPA_PLATFORMTHEME", c.theme);
        EXPECT_EQ(portaltheme::servesFileDialogs(), c.served);
    }
}

} // namespace
} // namespace kovalt::test
