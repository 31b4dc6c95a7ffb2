// SPDX-License-Identifier: MIT
// The wide chat screen: the session list (240), the active conversation (at least 440) and, while
// its toggle is on, the inspector of the active session's sub-agent runs (300), which slides in
// and out on a spring (response 0.3 s, damping 0.85) while the conversation narrows or widens.
// The page keeps only whether the inspector shows; the panes are built again when the signed-in
// user changes, since the application state then makes a new sessions store.
#pragma once

#include "app/chat/ConversationPaneView.h"
#include "app/chat/SessionSidebarView.h"

#include <QPointer>
#include <QWidget>

class QSplitter;
class QVariantAnimation;

namespace kovalt {

class AppState;
class Clock;
class KovaltChatStore;

class ChatPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidebarWidth = 240;
    static constexpr int kPaneMinWidth = 440;
    static constexpr int kInspectorWidth = 300;

    explicit ChatPage(AppState& appState, QWidget* parent = nullptr);
    //! With the clock the session list's ages are measured by.
    ChatPage(AppState& appState, const Clock& clock, QWidget* parent = nullptr);

    bool showInspector() const { return m_showInspector; }
    void setShowInspector(bool show);

    QSplitter* splitter() const { return m_splitter; }
    SessionSidebarView* sidebar() const { return m_sidebar; }
    ConversationPaneView* pane() const { return m_pane; }
    //! The inspector now placed (null while hidden, also while it slides out).
    QWidget* inspector() const { return m_inspector; }
    //! True while the inspector slides in or out.
    bool inspectorSliding() const;
    //! The chat store the inspector shows (null while hidden).
    KovaltChatStore* inspectedStore() const;

private:
    void rebuild();
    void placeInspector();
    //! Slides `inspector` in from no width or out to none (then it goes).
    void slide(QWidget* inspector, bool in);
    //! Ends a running slide where it was going.
    void finishSlide();

    AppState& m_appState;
    const Clock& m_clock;
    bool m_showInspector = false;
    QSplitter* m_splitter;
    QPointer<SessionSidebarView> m_sidebar;
    QPointer<ConversationPaneView> m_pane;
    QPointer<QWidget> m_inspector;
    QVariantAnimation* m_slide;
    QPointer<QWidget> m_sliding;
    bool m_slidingIn = false;
    QPointer<KovaltChatStore> m_inspectedStore;
};

} // namespace kovalt
