// SPDX-License-Identifier: MIT
// The login screen until a token exists, the root view after.
#pragma once

#include "app/shell/KovaltRootView.h"

#include <QStackedWidget>

#include <functional>

namespace kovalt {

class ContentView : public QStackedWidget {
    Q_OBJECT
public:
    ContentView(AppState& appState, RootViewOptions options, QWidget* parent = nullptr);

    //! The root view while signed in, else null.
    KovaltRootView* rootView() const { return m_root; }
    QWidget* loginView() const { return m_login; }
    bool showsRootView() const { return m_root && currentWidget() == m_root; }

signals:
    void rootViewChanged();

private:
    void follow();
    void openAccountSwitcher();

    AppState& m_appState;
    RootViewOptions m_options;
    QWidget* m_login;
    KovaltRootView* m_root = nullptr;
};

} // namespace kovalt
