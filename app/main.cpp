// SPDX-License-Identifier: MIT
#include "app/shell/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kovalt"));
    QApplication::setApplicationName(QStringLiteral("Kovalt"));
    QApplication::setQuitOnLastWindowClosed(true);

    kovalt::MainWindow window;
    window.show();
    return QApplication::exec();
}
