// SPDX-License-Identifier: MIT
#include "app/shell/MainWindow.h"

#include <QLabel>

namespace kovalt {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Kovalt"));
    resize(kDefaultSize);

    auto* title = new QLabel(QStringLiteral("Kovalt"), this);
    title->setObjectName(QStringLiteral("productNameLabel"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(32);
    title->setFont(font);
    setCentralWidget(title);
}

} // namespace kovalt
