// SPDX-License-Identifier: MIT
// The root view's state and logic: the route, the panes, the toolbar, the sidebar rows,
// navigation requests and the refresh signals handed to the dashboard cards. QtCore only.
#pragma once

#include "app/shell/KovaltRoute.h"

#include "core/appstate/AppState.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace kovalt {

class KovaltChatStore;
class SessionsStore;


class RootViewModel final : public QObject {
    Q_OBJECT
public:
    enum class RightPaneMode { Dashboard, Conversation };

    //! One row of the sidebar.
    struct SidebarRow {
        QString name;
        QString icon;        //!< emoji drawn as text, or empty
        QString systemImage; //!< symbol name, or empty
        bool isActive = false;
        KovaltRoute target;  //!< what a click sets the route to
        bool operator==(const SidebarRow&) const = default;
    };
    //! A toolbar button as the toolbar draws it.
    struct ToolbarButton {
        QString systemImage;
        QString help;
        bool operator==(const ToolbarButton&) const = default;
    };

    explicit RootViewModel(AppState& appState, QObject* parent = nullptr);

    AppState& appState() const { return *m_appState; }

    const KovaltRoute& route() const { return m_route; }
    void setRoute(KovaltRoute route);
    bool leftCollapsed() const { return m_leftCollapsed; }
    bool rightCollapsed() const { return m_rightCollapsed; }
    RightPaneMode rightPaneMode() const { return m_rightPaneMode; }
    bool showAccountSwitcher() const { return m_showAccountSwitcher; }
    void setShowAccountSwitcher(bool show);
    std::int64_t financeRefreshSignal() const { return m_financeRefreshSignal; }
    std::int64_t timeRefreshSignal() const { return m_timeRefreshSignal; }

    //! "首页", "会话", or the organ's title with the sub-screen's name.
    QString routeTitle() const;
    //! "Kovalt · " and the route title.
    QString windowTitleText() const;
    //! The first character of the display name, upper-cased; "K" without one.
    QString currentUserInitial() const;
    //! Whether the right pane is present: not collapsed, not the conversation route, and there is
    //! room for it.
    bool showsRightPane() const;

    //! Widths of the panes. The centre needs kCentreRegularWidth for its pages' regular layout.
    static constexpr int kSidebarWidth = 200;
    static constexpr int kRightPaneWidth = 360;
    static constexpr int kCentreRegularWidth = 520;
    //! The width the panes share (the root view's width).
    void setAvailableWidth(int width);
    //! The right pane fits beside the sidebar (when shown) and the centre's regular width; below
    //! that the right pane steps aside, with its toolbar buttons, so the centre never clips.
    bool rightPaneFits() const;

    // ---- sidebar ----
    //! The root list (home, conversation, the six organs), or the organ's sub-screens.
    bool showsOrganSidebar() const { return m_route.isOrgan(); }
    std::vector<SidebarRow> rootSidebarRows() const;
    std::vector<SidebarRow> organSidebarRows(OrganID organ) const;

    // ---- toolbar ----
    ToolbarButton leftToggle() const;
    //! Absent (empty image) on the conversation route.
    ToolbarButton rightModeToggle() const;
    ToolbarButton rightCollapseToggle() const;
    bool showsRightPaneButtons() const { return m_route.kind != KovaltRoute::Kind::Conversation && rightPaneFits(); }
    //! The trash button that empties the chat: on the chat page, or while the right pane shows it.
    bool showsClearChat() const;
    //! Starts the active chat afresh as a new blank session.
    void clearChat();
    void toggleLeft();
    void toggleRightCollapsed();
    //! Flips the right pane's mode and expands it when collapsed.
    void toggleRightPaneMode();

    //! An activation this soon after the last one, or after the same data's own refresh, leaves
    //! that data as it is.
    static constexpr std::chrono::seconds kActivationRefreshInterval{30};
    //! The window became active: refresh the chat (session list, messages, pending items), then
    //! the ledger and the time store (each asking only what changed since its last answer), one
    //! after the other; each only when it was not refreshed within kActivationRefreshInterval,
    //! and nothing when the last activation was that recent.
    QCoro::Task<void> refreshOnActivation();
    //! The chat poll refreshed the session list, the messages and the pending items.
    void noteChatRefreshed();

signals:
    void routeChanged();
    void panesChanged();
    void showAccountSwitcherChanged();
    void userChanged();
    void financeRefreshSignalChanged();
    void timeRefreshSignalChanged();
    //! The active chat changed the time log.
    void chatTimeActivity();

private:
    void onNavIntent();
    void onTimeStoreChanged();
    //! Follows the active session's chat store, across session and user switches.
    void watchActiveChat();
    void onChatChanged();
    void bumpFinance();
    void bumpTime();

    QPointer<AppState> m_appState;
    KovaltRoute m_route;
    bool m_leftCollapsed = false;
    bool m_rightCollapsed = false;
    int m_availableWidth = std::numeric_limits<int>::max();
    RightPaneMode m_rightPaneMode = RightPaneMode::Dashboard;
    bool m_showAccountSwitcher = false;
    std::int64_t m_financeRefreshSignal = 0;
    std::int64_t m_timeRefreshSignal = 0;
    std::int64_t m_lastDirectTimeChange = 0;
    QPointer<SessionsStore> m_watchedSessions;
    QPointer<KovaltChatStore> m_watchedChat;
    std::size_t m_lastPendingCount = 0;
    std::int64_t m_lastTimeActivity = 0;
    std::int64_t m_lastFinanceActivity = 0;
    std::optional<QDateTime> m_chatRefreshedAt;
    std::optional<QDateTime> m_activationRefreshedAt;
};

} // namespace kovalt
