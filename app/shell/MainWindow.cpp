// SPDX-License-Identifier: MIT
#include "app/shell/MainWindow.h"

#include "app/shell/KAgentAppRuntime.h"
#include "core/store/Detach.h"

#include <QCloseEvent>
#include <QSettings>

namespace kovalt {

namespace {
const QString kGeometryKey = QStringLiteral("window/geometry");
}

MainWindow::MainWindow(KAgentAppRuntime& runtime, RootViewOptions options, QWidget* parent)
    : QMainWindow(parent), m_runtime(runtime)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Kovalt"));
    m_content = new ContentView(runtime.appState(), std::move(options), this);
    setCentralWidget(m_content);
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);
    const QByteArray geometry = QSettings().value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void MainWindow::raiseWindow()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    m_runtime.bootstrapOnce();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QSettings().setValue(kGeometryKey, saveGeometry());
    QMainWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The window came to front again: the ledger and the time log may have changed elsewhere.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_runtime.bootstrapFinished()) {
        if (KovaltRootView* root = m_content->rootView())
            detach(root->model().refreshOnActivation(), "[MainWindow] activation refresh");
    }
}

} // namespace kovalt
