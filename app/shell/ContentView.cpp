// SPDX-License-Identifier: MIT
#include "app/shell/ContentView.h"

#include "app/kit/Fonts.h"
#include "app/shell/ShellWidgets.h"

#include <QVBoxLayout>

namespace kovalt {

LoginSlotPage::LoginSlotPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginView"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new OrganPlaceholder(QStringLiteral("person.crop.circle"), QStringLiteral("登录 Kovalt"),
                                           QStringLiteral("尚未登录"), this));
}

ContentView::ContentView(AppState& appState, RootViewOptions options, QWidget* parent)
    : QStackedWidget(parent), m_appState(appState), m_options(std::move(options))
{
    setObjectName(QStringLiteral("contentView"));
    m_login = new LoginSlotPage(this);
    addWidget(m_login);
    connect(&appState, &AppState::hasTokenChanged, this, &ContentView::follow);
    follow();
}

void ContentView::follow()
{
    if (m_appState.hasToken()) {
        if (!m_root) {
            m_root = new KovaltRootView(m_appState, m_options, this);
            addWidget(m_root);
        }
        setCurrentWidget(m_root);
    } else {
        setCurrentWidget(m_login);
        // The root view and its state go with the sign-out; a later sign-in makes fresh ones.
        if (m_root) {
            removeWidget(m_root);
            m_root->deleteLater();
            m_root = nullptr;
        }
    }
    emit rootViewChanged();
}

} // namespace kovalt
