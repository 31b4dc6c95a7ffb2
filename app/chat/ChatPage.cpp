// SPDX-License-Identifier: MIT
#include "app/chat/ChatPage.h"

#include "app/chat/ConversationPaneView.h"
#include "app/chat/SessionSidebarView.h"
#include "app/chat/SubagentRunsView.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Theme.h"
#include "core/Clock.h"
#include "core/chat/KovaltChatStore.h"
#include "core/chat/SessionsStore.h"
#include "core/appstate/AppState.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace kovalt {

// Hands over the system clock. The page keeps the clock by reference, so one passed to the other
// constructor must outlive the page.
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
    // Keeps a drag of the handle from squeezing a pane to nothing.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(DSColor::gray200().name()));
    layout->addWidget(m_splitter);
    // The style sheet holds the colour as plain text, so it has to be written again when the theme
    // changes.
    connect(&Theme::shared(), &Theme::changed, this, [this] {
        m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(DSColor::gray200().name()));
    });
    m_slide = new QVariantAnimation(this);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The pointer is empty once a slide was finished or its widget deleted. The lower bound of
        // 0 catches a curve that swings past its end while sliding out, as a negative width is not
        // valid.
        if (m_sliding)
            m_sliding->setFixedWidth(std::max(0, int(std::lround(v.toDouble()))));
    });
    connect(m_slide, &QAbstractAnimation::finished, this, &ChatPage::finishSlide);
    // A new user brings a new sessions store: the panes must not outlive the old one.
    connect(&appState, &AppState::sessionsChanged, this, &ChatPage::rebuild);
    rebuild();
}

// Replaces all panes for the current sessions store. The running slide ends first, so that an
// inspector on its way out is gone too. Detaching takes the old widgets out of the splitter at
// once, which gives the new sidebar index 0 and the new pane index 1, while deleteLater leaves the
// deletion to the event loop.
void ChatPage::rebuild()
{
    finishSlide();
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
    // The toggle state lives in the page and survives the rebuild, so the new pane has to be told.
    m_pane->setInspectorShown(m_showInspector);
    m_splitter->addWidget(m_pane);
    // Spare width goes to the conversation at index 1; the sidebar keeps its 240.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    connect(m_pane, &ConversationPaneView::inspectorToggled, this, &ChatPage::setShowInspector);
    // The inspector follows the session that is active now.
    connect(&m_pane->model(), &ConversationPaneModel::activeSessionChanged, this, &ChatPage::placeInspector);
    // The pane's model picked its first store in its constructor, before the connection above
    // existed, so the first placement needs this direct call.
    placeInspector();
}

KovaltChatStore* ChatPage::inspectedStore() const
{
    return m_inspectedStore;
}

// The pane's toggle only asks for a state; it changes its look when this method calls back
// setInspectorShown. An earlier slide is brought to its end before the new one starts, so a quick
// second click never leaves two inspectors moving.
void ChatPage::setShowInspector(bool show)
{
    if (m_showInspector == show)
        return;
    m_showInspector = show;
    if (m_pane)
        m_pane->setInspectorShown(show);
    finishSlide();
    if (!show && m_inspector) {
        QWidget* leaving = m_inspector;
        // Cleared before the slide, so inspector() is null at once and placeInspector cannot reuse
        // the leaving widget. From here finishSlide disposes of it through m_sliding.
        m_inspector = nullptr;
        m_inspectedStore = nullptr;
        slide(leaving, false);
        return;
    }
    placeInspector();
    // Only a toggle slides. When the session changes, placeInspector puts the new inspector in at
    // its full width.
    if (show && m_inspector)
        slide(m_inspector, true);
}

bool ChatPage::inspectorSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void ChatPage::slide(QWidget* inspector, bool in)
{
    m_sliding = inspector;
    m_slidingIn = in;
    m_slide->setStartValue(in ? 0.0 : double(kInspectorWidth));
    m_slide->setEndValue(in ? double(kInspectorWidth) : 0.0);
    Motion::start(*m_slide, MotionCurve::spring(0.3, 0.85));
}

// Runs at the natural end of a slide and also to cut one short. An arriving inspector gets exactly
// 300, a leaving one is removed; with no slide pending it does nothing, so repeated calls are
// harmless.
void ChatPage::finishSlide()
{
    m_slide->stop();
    QWidget* sliding = m_sliding;
    m_sliding = nullptr;
    if (!sliding)
        return;
    if (m_slidingIn) {
        sliding->setFixedWidth(kInspectorWidth);
        return;
    }
    sliding->hide();
    sliding->setParent(nullptr);
    sliding->deleteLater();
}

void ChatPage::placeInspector()
{
    KovaltChatStore* store = m_pane ? m_pane->model().activeStore() : nullptr;
    // The inspector stays only if it already shows this very store. Any other case removes it, and
    // a new one is made if the toggle is on and a store exists.
    const bool keep = m_showInspector && store && m_inspector && m_inspectedStore == store;
    if (keep)
        return;
    finishSlide();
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
    // The inspector is at index 2, because finishSlide and the block above removed any earlier
    // one.
    m_splitter->setStretchFactor(2, 0);
    m_inspector = inspector;
    m_inspectedStore = store;
}

} // namespace kovalt
