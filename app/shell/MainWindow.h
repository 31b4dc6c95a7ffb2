// SPDX-License-Identifier: MIT
// The application's one main window: the content view, restored and saved geometry, the start-up on first
// show and the refresh when the window becomes active again.
#pragma once

#include "app/shell/ContentView.h"

#include <QMainWindow>
#include <QTimer>

namespace kovalt {

class KAgentAppRuntime;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{1100, 720};
    //! Sidebar 200, centre column at least 400, right pane 360 and two dividers.
    static constexpr QSize kMinimumSize{962, 600};

    MainWindow(KAgentAppRuntime& runtime, RootViewOptions options = {}, QWidget* parent = nullptr);

    ContentView* contentView() const { return m_content; }
    //! Shows the window again, from a second start or the desktop.
    void raiseWindow();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void saveGeometrySoon();
    void saveGeometryNow();

    KAgentAppRuntime& m_runtime;
    ContentView* m_content;
    //! Size and place go to the settings shortly after they change, so a crash or a sign-out
    //! keeps them; a drag writes once at its end.
    QTimer m_geometrySave;
};

} // namespace kovalt
