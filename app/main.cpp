// SPDX-License-Identifier: MIT
#include "app/kit/Fonts.h"
#include "app/kit/Theme.h"
#include "app/shell/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kovalt"));
    QApplication::setApplicationName(QStringLiteral("Kovalt"));
    QApplication::setQuitOnLastWindowClosed(true);
    kovalt::Fonts::install();
    kovalt::Theme::shared().install();

    kovalt::MainWindow window;
    window.show();
    return QApplication::exec();
}
