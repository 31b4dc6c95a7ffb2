// SPDX-License-Identifier: MIT
// The appearance and the desktop's session bus. Each case needs a process of its own with the
// bus it names, so CTest runs them through tests/app/with-session-bus.sh; in the ordinary runs
// they skip. Those processes start as the application does (tests/support/TestMain.cpp).
#include "app/kit/theme/Theme.h"
#include "platform/PortalSettings.h"
#include "tests/support/FakePortal.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace kovalt::test {
namespace {

bool runsWith(const char* bus)
{
    return qEnvironmentVariable("KOVALT_SESSION_BUS_TEST") == QLatin1String(bus);
}

// Qt names its default session connection so; it exists once anything asked for the bus.
bool sessionBusWasAskedFor()
{
    return !QDBusConnection(QStringLiteral("qt_default_session_bus")).name().isEmpty();
}

TEST(ThemeSessionBus, WithoutABusTheThemeStartsNone)
{
    if (!runsWith("none"))
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh none";
    TempHome home;
    home.unsetEnv("DBUS_SESSION_BUS_ADDRESS");
    home.setEnv("XDG_RUNTIME_DIR", home.path().toUtf8()); // holds no bus socket
    Theme::shared().install();
    EXPECT_FALSE(sessionBusWasAskedFor()) << "asking would autolaunch a bus that outlives the application";
    EXPECT_EQ(QApplication::palette(), Theme::palette(Theme::shared().appearance()));
}

// The desktop turns dark while its answer to the first question, light, is still on its way:
// that answer is older than the change and leaves the appearance dark. (The first case here to
// install the theme: the question is asked once a process.)
TEST(ThemeSessionBus, AChangeSignalledBeforeTheFirstAnswerStays)
{
    if (!runsWith("private"))
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh private";
    Theme::shared().setOverride(std::nullopt);
    FakePortal portal;
    portal.hold(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant::fromValue(2u));
    portal.holdAnswers();
    Theme::shared().install();
    WAIT_TRUE(portal.heldAnswers() > 0, 5000);
    portal.changeColorScheme(1);
    WAIT_TRUE(Theme::shared().isDark(), 5000);
    portal.sendHeldAnswers();

    // Answered after the held answer went out, on the same way back: once this answer is in,
    // the first one has been handled.
    PortalSetting later(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"));
    QSignalSpy answered(&later, &PortalSetting::valueChanged);
    later.follow();
    WAIT_EQ(answered.count(), 1, 5000);
    EXPECT_TRUE(Theme::shared().isDark()) << "the first answer came after the change and undid it";
}

TEST(ThemeSessionBus, ALiveColourSchemeChangeReThemesAtOnce)
{
    if (!runsWith("private"))
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh private";
    Theme::shared().setOverride(std::nullopt);
    FakePortal portal;
    Theme::shared().install();
    const QColor darkWindow = Theme::palette(Appearance::Dark).color(QPalette::Window);
    const QColor lightWindow = Theme::palette(Appearance::Light).color(QPalette::Window);

    portal.changeColorScheme(1);
    WAIT_TRUE(Theme::shared().isDark(), 5000);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkWindow);

    portal.changeColorScheme(2);
    WAIT_TRUE(!Theme::shared().isDark(), 5000);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), lightWindow);
}

TEST(ThemeSessionBus, NoPreferenceAfterDarkFollowsTheDesktopNotTheThemesOwnPalette)
{
    if (!runsWith("private"))
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh private";
    Theme::shared().setOverride(std::nullopt);
    FakePortal portal;
    Theme::shared().install();

    portal.changeColorScheme(1);
    WAIT_TRUE(Theme::shared().isDark(), 5000);
    // A desktop that changes its scheme also re-themes Qt's platform theme, which resends the
    // application palette: the dark one the theme itself set.
    QEvent paletteChange(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(qApp, &paletteChange);
    portal.changeColorScheme(0); // what GNOME sends for "默认"
    WAIT_TRUE(!Theme::shared().isDark(), 5000);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Theme::palette(Appearance::Light).color(QPalette::Window));
}

// The desktop was set to dark before the application started: the portal's platform theme read
// that and handed Qt a dark palette for the whole run.
TEST(ThemeSessionBus, AfterADarkStartNoPreferenceIsLight)
{
    if (!runsWith("dark-portal"))
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh dark-portal";
    ASSERT_EQ(qgetenv("QT_QPA_PLATFORMTHEME"), QByteArray("xdgdesktopportal")) << "the theme the application picks";
    ASSERT_LT(QGuiApplication::palette().color(QPalette::Window).lightness(), 128)
        << "the platform theme starts with the dark palette the portal's scheme asks for";
    Theme::shared().install();
    WAIT_TRUE(Theme::shared().isDark(), 5000);

    const QDBusConnection bus = QDBusConnection::sessionBus();
    // What GNOME sends for "默认" (0), "浅色" (2) and "深色" (1), one after the other. Each step
    // turns the appearance over, so waiting for the one expected waits for the step's change.
    const std::pair<std::uint32_t, bool> steps[] = {{0, false}, {1, true}, {2, false}, {1, true}, {0, false}};
    for (const auto& [scheme, dark] : steps) {
        SCOPED_TRACE(testing::Message() << "color-scheme " << scheme);
        ASSERT_TRUE(FakePortal::changeRemotely(bus, QStringLiteral("org.freedesktop.appearance"),
                                               QStringLiteral("color-scheme"), QVariant::fromValue(scheme)));
        WAIT_EQ(Theme::shared().isDark(), dark, 5000);
        const Appearance expected = dark ? Appearance::Dark : Appearance::Light;
        EXPECT_EQ(QApplication::palette().color(QPalette::Window).name(), Theme::palette(expected).color(QPalette::Window).name());
    }
}

} // namespace
} // namespace kovalt::test
