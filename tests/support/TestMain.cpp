// SPDX-License-Identifier: MIT
// Entry point of every test executable: a pinned environment and the Qt application object; the
// screen tests also get the kit's fonts, installed once.
#include <QLocale>

#ifdef KOVALT_TEST_GUI
#include "app/kit/Fonts.h"
#include "app/kit/HtmlView.h"
#include "app/kit/Theme.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef KOVALT_TEST_GUI
namespace {

// Every screen test starts in the light appearance, whatever the test before it left.
class LightAppearanceAtStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { kovalt::Theme::shared().setOverride(kovalt::Appearance::Light); }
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
    kovalt::HtmlView::prepareApplication();
    // The web engine renders offscreen without a GPU, and its sandbox refuses to start as root.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
#endif
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("Kovalt"));
    TestApplication::setApplicationName(QStringLiteral("Kovalt"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    ::testing::InitGoogleTest(&argc, argv);
#ifdef KOVALT_TEST_GUI
    kovalt::Fonts::install();
    ::testing::UnitTest::GetInstance()->listeners().Append(new LightAppearanceAtStart);
#endif
    return RUN_ALL_TESTS();
}
