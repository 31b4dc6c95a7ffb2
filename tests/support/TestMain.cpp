// SPDX-License-Identifier: MIT
// Entry point of every test executable: a pinned environment and the Qt application object.
#include <QLocale>

#ifdef KOVALT_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

#include <cstdlib>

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
#endif
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("Kovalt"));
    TestApplication::setApplicationName(QStringLiteral("Kovalt"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
