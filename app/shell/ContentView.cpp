// SPDX-License-Identifier: MIT
#include "app/shell/ContentView.h"

#include "app/login/AccountSwitcherView.h"
#include "app/login/LoginView.h"

#include <QPointer>

namespace kovalt {

// Keeps the login screen and the root view in one stack and picks the page by whether the
// application state holds a token. The login view lives as long as the stack, while the root view
// is built when a token appears and dropped when it goes. follow() is the one place that switches
// pages.
ContentView::ContentView(AppState& appState, RootViewOptions options, QWidget* parent)
    : QStackedWidget(parent), m_appState(appState), m_options(std::move(options))
{
    setObjectName(QStringLiteral("contentView"));
    m_login = m_options.credentials ? new LoginView(appState, *m_options.credentials, this) : new LoginView(appState, this);
    if (m_login->objectName().isEmpty())
        m_login->setObjectName(QStringLiteral("loginView"));
    addWidget(m_login);
    connect(&appState, &AppState::hasTokenChanged, this, &ContentView::follow);
    // The signal tells only of later changes, so a token that is already there has to be picked up
    // here.
    follow();
}

void ContentView::follow()
{
    if (m_appState.hasToken()) {
        // A token change while signed in keeps the existing root view and its state.
        if (!m_root) {
            m_root = new KovaltRootView(m_appState, m_options, this);
            connect(m_root, &KovaltRootView::accountSwitcherRequested, this, &ContentView::openAccountSwitcher);
            addWidget(m_root);
        }
        setCurrentWidget(m_root);
    } else {
        setCurrentWidget(m_login);
        // The root view and its state go with the sign-out; a later sign-in makes fresh ones.
        if (m_root) {
            removeWidget(m_root);
            // Deletion waits for the event loop, since the sign-out may have come from a handler
            // inside the root view.
            m_root->deleteLater();
            m_root = nullptr;
        }
    }
    emit rootViewChanged();
}

} // namespace kovalt

namespace kovalt {

void ContentView::openAccountSwitcher()
{
    auto* sheet = new AccountSwitcherView(m_appState, window());
    sheet->setObjectName(QStringLiteral("accountSwitcher"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<KovaltRootView> root = m_root;
    // The sheet belongs to the window, so it can outlast the root view; the guarded pointer is
    // null by then.
    connect(sheet, &QDialog::finished, this, [root] {
        if (root)
            root->model().setShowAccountSwitcher(false);
    });
    sheet->open();
}

} // namespace kovalt
