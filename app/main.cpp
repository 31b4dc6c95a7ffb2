// SPDX-License-Identifier: MIT
#include "app/kit/editors/FileDialogs.h"
#include "app/kit/page/SheetPlacement.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/KitStyle.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Theme.h"
#include "app/shell/ApplicationIcon.h"
#include "app/shell/KAgentAppRuntime.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/UpdaterBootstrap.h"
#include "platform/PortalTheme.h"
#include "platform/SessionBus.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstring>

int main(int argc, char* argv[])
{
    // The updater timer's run: no window, no second-instance check.
    if (argc == 2 && std::strcmp(argv[1], "--update") == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Kovalt"));
        QCoreApplication::setApplicationName(QStringLiteral("Kovalt"));
        return kovalt::updater::runHeadless(kovalt::update::UpdateConfig::fromBuildSettings());
    }

    // The desktop's own file dialogs where a portal runs; read before the application object.
    kovalt::portaltheme::apply();
    // Without a session bus, no part of the process may autolaunch one that outlives it.
    kovalt::sessionbus::preventAutolaunch();
    QApplication app(argc, argv);
    kovalt::filedialogs::installQtTranslations(app);
    QApplication::setOrganizationName(QStringLiteral("Kovalt"));
    QApplication::setApplicationName(QStringLiteral("Kovalt"));
    QApplication::setDesktopFileName(QStringLiteral("org.kovalt.Kovalt"));
    QApplication::setWindowIcon(kovalt::applicationIcon());
    QApplication::setQuitOnLastWindowClosed(true);

    kovalt::SingleInstance instance;
    if (!instance.claim())
        return 0;

    kovalt::KitStyle::install();
    kovalt::Fonts::install();
    kovalt::Motion::shared().install();
    kovalt::Theme::shared().install();
    const kovalt::SheetPlacement sheets;

    kovalt::KAgentAppRuntime runtime;
    kovalt::MainWindow window(runtime);
    QObject::connect(&instance, &kovalt::SingleInstance::raiseRequested, &window, &kovalt::MainWindow::raiseWindow);
    window.show();
    return QApplication::exec();
}
