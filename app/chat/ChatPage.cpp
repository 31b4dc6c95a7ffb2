// SPDX-License-Identifier: MIT
#include "app/chat/ChatPage.h"

#include "app/chat/ConversationPaneView.h"
#include "app/chat/SessionSidebarView.h"
#include "app/chat/SubagentRunsView.h"
#include "app/kit/Theme.h"
#include "core/Clock.h"
#include "core/chat/KovaltChatStore.h"
#include "core/chat/SessionsStore.h"
#include "core/appstate/AppState.h"

#include <QHBoxLayout>
#include <QSplitter>

namespace kovalt {

ChatPage::ChatPage(AppState& appState, QWidget* parent) : ChatPage(appState, Clock::system(), parent) {}

ChatPage::ChatPage(AppState& appState, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_clock(clock)
{
    setObjectName(QStringLiteral("chatPage"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("chatSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(DSColor::gray200().name()));
    layout->addWidget(m_splitter);
    connect(&Theme::shared(), &Theme::changed, this, [this] {
        m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(DSColor::gray200().name()));
    });
    // A new user brings a new sessions store: the panes must not outlive the old one.
    connect(&appState, &AppState::sessionsChanged, this, &ChatPage::rebuild);
    rebuild();
}

void ChatPage::rebuild()
{
    for (QWidget* w : {static_cast<QWidget*>(m_sidebar), static_cast<QWidget*>(m_pane), m_inspector.data()}) {
        if (w) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
    }
    m_inspector = nullptr;
    m_inspectedStore = nullptr;
    SessionsStore& sessions = m_appState.sessions();
    // The page reacts to a pick only through the store's change.
    m_sidebar = new SessionSidebarView(sessions, m_clock, {}, m_splitter);
    m_sidebar->setFixedWidth(kSidebarWidth);
    m_splitter->addWidget(m_sidebar);
    m_pane = new ConversationPaneView(m_appState, sessions, m_splitter);
    m_pane->setMinimumWidth(kPaneMinWidth);
    m_pane->setInspectorShown(m_showInspector);
    m_splitter->addWidget(m_pane);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    connect(m_pane, &ConversationPaneView::inspectorToggled, this, &ChatPage::setShowInspector);
    // The inspector follows the session that is active now.
    connect(&m_pane->model(), &ConversationPaneModel::activeSessionChanged, this, &ChatPage::placeInspector);
    placeInspector();
}

KovaltChatStore* ChatPage::inspectedStore() const
{
    return m_inspectedStore;
}

void ChatPage::setShowInspector(bool show)
{
    if (m_showInspector == show)
        return;
    m_showInspector = show;
    if (m_pane)
        m_pane->setInspectorShown(show);
    placeInspector();
}

void ChatPage::placeInspector()
{
    KovaltChatStore* store = m_pane ? m_pane->model().activeStore() : nullptr;
    const bool keep = m_showInspector && store && m_inspector && m_inspectedStore == store;
    if (keep)
        return;
    if (m_inspector) {
        m_inspector->hide();
        m_inspector->setParent(nullptr);
        m_inspector->deleteLater();
        m_inspector = nullptr;
    }
    m_inspectedStore = nullptr;
    if (!m_showInspector || !store)
        return;
    auto* inspector = new SubagentInspectorView(*store, m_splitter);
    inspector->setFixedWidth(kInspectorWidth);
    m_splitter->addWidget(inspector);
    m_splitter->setStretchFactor(2, 0);
    m_inspector = inspector;
    m_inspectedStore = store;
}

} // namespace kovalt
