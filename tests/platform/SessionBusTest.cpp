// SPDX-License-Identifier: MIT
// Without a session bus nothing in the process autolaunches one; a configured bus is left alone.
#include "platform/SessionBus.h"
#include "tests/support/TempHome.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

TEST(SessionBus, AConfiguredBusKeepsItsAddress)
{
    const struct {
        const char* name;
        const char* address; //!< DBUS_SESSION_BUS_ADDRESS, or null for unset
        bool socket;         //!< XDG_RUNTIME_DIR holds a "bus" socket file
        bool configured;
    } cases[] = {
        {"an address", "unix:path=/run/user/1000/bus", false, true},
        {"the per-user socket", nullptr, true, true},
        {"neither", nullptr, false, false},
    };
    for (const auto& c : cases) {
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
            home.setEnv("DBUS_SESSION_BUS_ADDRESS", c.address);
        else
            home.unsetEnv("DBUS_SESSION_BUS_ADDRESS");

        sessionbus::preventAutolaunch();
        EXPECT_EQ(sessionbus::configured(), c.configured);
        if (c.address)
            EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray(c.address));
        else if (c.socket)
            EXPECT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "libdbus finds the socket itself";
        else
            EXPECT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        sessionbus::preventAutolaunch(); // twice changes nothing
        EXPECT_EQ(sessionbus::configured(), c.configured);
    }
}

// Needs a process without any bus, so CTest runs it through tests/app/with-session-bus.sh none.
TEST(SessionBusNone, NothingAutolaunchesABusOnAnX11Display)
{
    if (qEnvironmentVariable("KOVALT_SESSION_BUS_TEST") != QLatin1String("none"))
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh none";
    TempHome home;
    home.unsetEnv("DBUS_SESSION_BUS_ADDRESS");
    home.setEnv("XDG_RUNTIME_DIR", home.path().toUtf8()); // holds no bus socket
    // An X11 display is what lets libdbus run dbus-launch; none answers here, so a launch fails
    // and says so instead of leaving a daemon behind.
    home.setEnv("DISPLAY", ":97");
    sessionbus::preventAutolaunch();
    EXPECT_FALSE(sessionbus::configured());
    EXPECT_FALSE(sessionbus::connection().has_value());

    // What Qt's accessibility bridge does on X11, whatever the application asks for.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    EXPECT_FALSE(bus.isConnected());
    EXPECT_FALSE(bus.lastError().message().contains(QStringLiteral("dbus-launch"))) << bus.lastError().message().toStdString();
    EXPECT_FALSE(bus.lastError().message().contains(QStringLiteral("utolaunch"))) << bus.lastError().message().toStdString();

    // A program the application starts inherits the address and launches nothing either.
    const QString send = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    ASSERT_FALSE(send.isEmpty()) << "dbus-send comes with dbus";
    QProcess child;
    child.start(send, {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                       QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ListNames")});
    ASSERT_TRUE(child.waitForFinished(10000));
    const QString said = QString::fromUtf8(child.readAllStandardError());
    EXPECT_NE(child.exitCode(), 0);
    EXPECT_FALSE(said.contains(QStringLiteral("dbus-launch"))) << said.toStdString();
}

} // namespace
} // namespace kovalt::test
