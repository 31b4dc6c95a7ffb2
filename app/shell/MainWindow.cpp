// SPDX-License-Identifier: MIT
#include "app/shell/MainWindow.h"

#include "app/shell/KAgentAppRuntime.h"
#include "core/store/Detach.h"

#include <QCloseEvent>
#include <QSettings>

namespace kovalt {

namespace {
// Hosts the content view in a top-level window and carries its geometry from one run to the next.
// Resizes, moves and state changes go through a single-shot timer that delays the write to the
// settings, while closing writes at once. Showing the window starts the runtime, and a later
// activation refreshes the root view's data once that bootstrap has finished.
const QString kGeometryKey = QStringLiteral("window/geometry");
constexpr int kGeometrySaveDelayMs = 500;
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
    // Read after resize() so that a stored geometry replaces the default size; on a first run the
    // array is empty and 1100 by 720 stays.
    const QByteArray geometry = QSettings().value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    m_geometrySave.setSingleShot(true);
    m_geometrySave.setInterval(kGeometrySaveDelayMs);
    connect(&m_geometrySave, &QTimer::timeout, this, &MainWindow::saveGeometryNow);
}

// Starting a running timer begins its delay anew: events at 0, 200 and 400 ms lead to one write at
// about 900 ms.
void MainWindow::saveGeometrySoon()
{
    // Before the first show the geometry is the restored one (or the default): nothing new.
    if (isVisible())
        m_geometrySave.start();
}

void MainWindow::saveGeometryNow()
{
    // Cancels a pending delayed write, which would only repeat this one.
    m_geometrySave.stop();
    QSettings().setValue(kGeometryKey, saveGeometry());
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    saveGeometrySoon();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    saveGeometrySoon();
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
    saveGeometryNow();
    QMainWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        saveGeometrySoon();
    // The window came to front again: the ledger and the time log may have changed elsewhere.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_runtime.bootstrapFinished()) {
        if (KovaltRootView* root = m_content->rootView())
            detach(root->model().refreshOnActivation(), "[MainWindow] activation refresh");
    }
}

} // namespace kovalt
