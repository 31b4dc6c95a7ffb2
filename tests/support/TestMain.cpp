// SPDX-License-Identifier: MIT
// Entry point of every test executable: a pinned environment and the Qt application object; the
// screen tests also get the kit's style and fonts, installed once.
#include <QLocale>

#ifdef KOVALT_TEST_GUI
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/KitStyle.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Theme.h"
#include "platform/PortalTheme.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A process that aborts (a sanitizer's report, a failed assertion) prints no case name in brief
// mode, and the runner's log keeps only part of a long shard's output: so the abort handler
// writes the running case to stderr and to the file KOVALT_CRASH_LOG names, which the test
// script prints at its end. A signal handler may only open and write: what it writes is kept
// ready in buffers.
char g_running[512] = "before the first case";
char g_crashLog[4096] = "";

class RunningCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::snprintf(g_running, sizeof g_running, "%s.%s", info.test_suite_name(), info.name());
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        std::snprintf(g_running, sizeof g_running, "after the last case (at exit)");
    }
};

void writeAll(int fd, const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        if (written <= 0)
            return;
        text += written;
        size -= std::size_t(written);
    }
}

void noteAbort(int)
{
    char pid[24];
    char* end = pid + sizeof pid;
    char* digits = end;
    for (auto value = static_cast<unsigned long>(::getpid()); digits == end || value > 0; value /= 10)
        *--digits = char('0' + value % 10);
    const int log = g_crashLog[0] ? ::open(g_crashLog, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -1;
    for (const int fd : {STDERR_FILENO, log}) {
        if (fd < 0)
            continue;
        const char* head = "*** process ";
        writeAll(fd, head, std::strlen(head));
        writeAll(fd, digits, std::size_t(end - digits));
        const char* middle = " aborted during ";
        writeAll(fd, middle, std::strlen(middle));
        writeAll(fd, g_running, std::strlen(g_running));
        writeAll(fd, "\n", 1);
    }
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

void reportAborts()
{
    if (const char* path = std::getenv("KOVALT_CRASH_LOG"))
        std::snprintf(g_crashLog, sizeof g_crashLog, "%s", path);
    std::signal(SIGABRT, noteAbort);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningCase);
}

} // namespace

#ifdef KOVALT_TEST_GUI
namespace {

// Every screen test starts in the light appearance, whatever the test before it left, and with
// animations off, so that a change is at once in the state it ends in; the tests of an animation
// turn them on.
class PinnedLookAtStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        kovalt::Theme::shared().setOverride(kovalt::Appearance::Light);
        kovalt::Motion::shared().setOverride(false);
        // A test that sets another locale must not decide how the next one groups its figures.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own code is not built for the sanitizers: it keeps some objects (and the font
// configuration it loads) until the process ends, and frees its pages with sized deletes of
// another type. Only what those two libraries allocate is exempt from the leak report; the type
// check is off in the screen tests alone.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif
#endif

int main(int argc, char** argv)
{
    // The device zone and locale are pinned; code that needs Melbourne time asks for it by name.
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("K_AGENT_BEARER");
    unsetenv("BRELLIN_BEARER");
#ifdef KOVALT_TEST_GUI
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    // The web engine renders offscreen without a GPU, and its sandbox refuses to start as root.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    // A run on a session bus of its own (tests/app/with-session-bus.sh) tests how the application
    // follows the desktop from its start: it starts with the platform theme the application picks,
    // and its look is not pinned.
    const bool followsTheDesktop = qEnvironmentVariableIsSet("KOVALT_SESSION_BUS_TEST");
    if (followsTheDesktop)
        kovalt::portaltheme::apply();
#endif
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("Kovalt"));
    TestApplication::setApplicationName(QStringLiteral("Kovalt"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    ::testing::InitGoogleTest(&argc, argv);
    reportAborts();
#ifdef KOVALT_TEST_GUI
    kovalt::KitStyle::install();
    kovalt::Fonts::install();
    if (!followsTheDesktop)
        ::testing::UnitTest::GetInstance()->listeners().Append(new PinnedLookAtStart);
#endif
    return RUN_ALL_TESTS();
}
