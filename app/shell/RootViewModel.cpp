// SPDX-License-Identifier: MIT
#include "app/shell/RootViewModel.h"

#include "core/Clock.h"
#include "core/chat/SessionsStore.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"

#include <QDate>

namespace kovalt {

// Turns application state into what the root view shows: the route, the pane layout, the sidebar
// rows and two refresh counters for the dashboard cards. Stores announce changes with one general
// signal, so the handlers compare the store's own counters with the last values seen and act only
// when one has moved. Pane and toolbar answers are computed on demand from the route, the collapse
// flags and the available width. refreshOnActivation() runs apart from this, reading stale data
// again in a fixed order.
RootViewModel::RootViewModel(AppState& appState, QObject* parent)
    : QObject(parent), m_appState(&appState),
      m_lastDirectTimeChange(appState.time().directTimeChangeVersion())
{
    connect(&appState, &AppState::navIntentChanged, this, &RootViewModel::onNavIntent);
    connect(&appState, &AppState::currentUserChanged, this, &RootViewModel::userChanged);
    // Another user's data has not been refreshed by anything this view saw.
    connect(&appState, &AppState::currentUserChanged, this, [this] {
        m_chatRefreshedAt.reset();
        m_activationRefreshedAt.reset();
    });
    connect(&appState.time(), &StoreBase::changed, this, &RootViewModel::onTimeStoreChanged);
    connect(&appState, &AppState::sessionsChanged, this, &RootViewModel::watchActiveChat);
    watchActiveChat();
}

void RootViewModel::setRoute(KovaltRoute route)
{
    if (m_route == route)
        return;
    m_route = std::move(route);
    emit routeChanged();
}

void RootViewModel::setShowAccountSwitcher(bool show)
{
    if (m_showAccountSwitcher == show)
        return;
    m_showAccountSwitcher = show;
    emit showAccountSwitcherChanged();
}

void RootViewModel::onNavIntent()
{
    // Only changes are seen: a request already set when the view came up waits for its next change.
    const std::optional<AppState::NavIntent> intent = m_appState->navIntent();
    if (!intent)
        return;
    if (std::optional<OrganID> organ = organFromRaw(intent->organRaw))
        setRoute(KovaltRoute::organRoute(*organ, intent->sub));
    // The request is cleared even when organRaw matches no organ, so it cannot linger. If clearing
    // raises navIntentChanged again, the empty check above ends that second call.
    m_appState->setNavIntent(std::nullopt);
}

void RootViewModel::onTimeStoreChanged()
{
    const std::int64_t version = m_appState->time().directTimeChangeVersion();
    // The store also signals changes of other kinds; only a new version number is passed on to the
    // cards.
    if (version == m_lastDirectTimeChange)
        return;
    m_lastDirectTimeChange = version;
    bumpTime();
}

void RootViewModel::bumpFinance()
{
    ++m_financeRefreshSignal;
    emit financeRefreshSignalChanged();
}

void RootViewModel::bumpTime()
{
    ++m_timeRefreshSignal;
    emit timeRefreshSignalChanged();
}

// Runs on every session change and follows two levels, the session store and its active chat
// store. Both are held as QPointers: a destroyed store reads as null, and Qt has already dropped
// its connections by then.
void RootViewModel::watchActiveChat()
{
    SessionsStore* sessions = &m_appState->sessions();
    if (sessions != m_watchedSessions) {
        if (m_watchedSessions)
            disconnect(m_watchedSessions, nullptr, this, nullptr);
        m_watchedSessions = sessions;
        connect(sessions, &SessionsStore::changed, this, &RootViewModel::watchActiveChat);
    }
    KovaltChatStore* chat = &sessions->activeStore();
    if (chat == m_watchedChat)
        return;
    // Drops every connection from the old chat store to this object, so any further connection to
    // a chat store must be made again below.
    if (m_watchedChat)
        disconnect(m_watchedChat, nullptr, this, nullptr);
    // Another session's store: its counters are where this view starts, not changes.
    m_watchedChat = chat;
    m_lastPendingCount = chat->aggregatedPending().size();
    m_lastTimeActivity = chat->timeActivityChanged();
    m_lastFinanceActivity = chat->financeActivityChanged();
    connect(chat, &KovaltChatStore::changed, this, &RootViewModel::onChatChanged);
}

// One signal may carry several changes, and each is handled by itself. If the pending count goes
// from 2 to 1 while the finance counter goes from 5 to 6, m_financeRefreshSignal rises by two and
// m_timeRefreshSignal by one.
void RootViewModel::onChatChanged()
{
    KovaltChatStore* chat = m_watchedChat;
    if (!chat)
        return;
    if (chat->aggregatedPending().size() != m_lastPendingCount) {
        m_lastPendingCount = chat->aggregatedPending().size();
        bumpFinance();
        bumpTime();
    }
    if (chat->timeActivityChanged() != m_lastTimeActivity) {
        m_lastTimeActivity = chat->timeActivityChanged();
        bumpTime();
        emit chatTimeActivity();
    }
    if (chat->financeActivityChanged() != m_lastFinanceActivity) {
        m_lastFinanceActivity = chat->financeActivityChanged();
        bumpFinance();
        // A confirmed proposal moved money: this month's accounts, then the ledger.
        detach(
            [](QPointer<AppState> state, QString month) -> QCoro::Task<void> {
                // The state and the month arrive as parameters because those are copied into the
                // coroutine frame; captures would be gone with the temporary lambda while the
                // coroutine is still suspended.
                if (!state)
                    co_return;
                co_await state->finance().refreshAccountModel(month, true);
                if (!state)
                    co_return;
                co_await state->finance().refreshTransactions();
            }(m_appState, QDate::currentDate().toString(QStringLiteral("yyyy-MM"))),
            "finance after a chat confirmation");
    }
}

QString RootViewModel::routeTitle() const
{
    switch (m_route.kind) {
    case KovaltRoute::Kind::Home: return QStringLiteral("首页");
    case KovaltRoute::Kind::Conversation: return QStringLiteral("会话");
    case KovaltRoute::Kind::Organ: break;
    }
    // A sub-screen without an entry in the table falls through to the organ's title alone.
    const QString key = subScreenLookupKey(m_route.sub);
    for (const OrganSubScreen& entry : subScreens(m_route.organ)) {
        if (entry.id == key)
            return title(m_route.organ) + QStringLiteral(" · ") + entry.name;
    }
    return title(m_route.organ);
}

QString RootViewModel::windowTitleText() const
{
    return QStringLiteral("Kovalt · ") + routeTitle();
}

QString RootViewModel::currentUserInitial() const
{
    const std::optional<UserProfile>& user = m_appState->currentUser();
    if (!user || user->display_name.isEmpty())
        return QStringLiteral("K");
    // One user-perceived character: a surrogate pair stays whole.
    const QString name = user->display_name;
    // QString counts UTF-16 units, so an emoji outside the basic plane takes two and "anna" takes
    // one, giving "A".
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

bool RootViewModel::showsRightPane() const
{
    return !m_rightCollapsed && m_route.kind != KovaltRoute::Kind::Conversation && rightPaneFits();
}

// Signals only when the width crosses the point where the right pane fits, so an ordinary resize
// does not rebuild the layout at every step.
void RootViewModel::setAvailableWidth(int width)
{
    const bool fitted = rightPaneFits();
    m_availableWidth = width;
    if (rightPaneFits() != fitted)
        emit panesChanged();
}

bool RootViewModel::rightPaneFits() const
{
    // A one-pixel divider stands beside each side pane.
    const int left = m_leftCollapsed ? 0 : kSidebarWidth + 1;
    // With the sidebar shown the sum is 201 + 520 + 1 + 360 = 1082, and collapsed it is 881. At a
    // width of 1000 the pane therefore fits only while the sidebar is collapsed.
    return m_availableWidth >= left + kCentreRegularWidth + 1 + kRightPaneWidth;
}

std::vector<RootViewModel::SidebarRow> RootViewModel::rootSidebarRows() const
{
    std::vector<SidebarRow> rows;
    rows.push_back({QStringLiteral("首页"), QStringLiteral("🏠"), {}, m_route.kind == KovaltRoute::Kind::Home,
                    KovaltRoute::home()});
    rows.push_back({QStringLiteral("会话"), QStringLiteral("💬"), {},
                    m_route.kind == KovaltRoute::Kind::Conversation, KovaltRoute::conversation()});
    for (OrganID organ : kAllOrgans) {
        // The row is active on any sub-screen of its organ, while a click leads to the first one.
        rows.push_back({title(organ), emoji(organ), {}, m_route.isOrgan() && m_route.organ == organ,
                        KovaltRoute::organRoute(organ, firstSubScreen(organ))});
    }
    return rows;
}

std::vector<RootViewModel::SidebarRow> RootViewModel::organSidebarRows(OrganID organ) const
{
    std::vector<SidebarRow> rows;
    for (const OrganSubScreen& entry : subScreens(organ)) {
        const bool sameOrgan = m_route.isOrgan() && m_route.organ == organ;
        // A route below the viewer carries more text after "viewer" in its sub, so a prefix match
        // keeps that row lit; the other rows need an exact match.
        const bool active = sameOrgan &&
            (m_route.sub == entry.id ||
             (entry.id == QLatin1String("viewer") && m_route.sub.startsWith(QLatin1String("viewer"))));
        rows.push_back({entry.name, {}, entry.systemImage, active, KovaltRoute::organRoute(organ, entry.id)});
    }
    return rows;
}

RootViewModel::ToolbarButton RootViewModel::leftToggle() const
{
    return m_leftCollapsed ? ToolbarButton{QStringLiteral("sidebar.left"), QStringLiteral("展开侧栏")}
                           : ToolbarButton{QStringLiteral("sidebar.leading"), QStringLiteral("折叠侧栏")};
}

bool RootViewModel::showsClearChat() const
{
    // The second half is showsRightPane() without its route test, which the first half has already
    // settled.
    return m_route.kind == KovaltRoute::Kind::Conversation ||
           (m_rightPaneMode == RightPaneMode::Conversation && !m_rightCollapsed && rightPaneFits());
}

void RootViewModel::clearChat()
{
    m_appState->sessions().resetActiveToNewSession();
}

RootViewModel::ToolbarButton RootViewModel::rightModeToggle() const
{
    return m_rightPaneMode == RightPaneMode::Conversation
        ? ToolbarButton{QStringLiteral("square.grid.2x2"), QStringLiteral("切回 Dashboard")}
        : ToolbarButton{QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("切到对话模式")};
}

RootViewModel::ToolbarButton RootViewModel::rightCollapseToggle() const
{
    return m_rightCollapsed ? ToolbarButton{QStringLiteral("sidebar.right"), QStringLiteral("展开右栏")}
                            : ToolbarButton{QStringLiteral("sidebar.trailing"), QStringLiteral("折叠右栏")};
}

void RootViewModel::toggleLeft()
{
    // This also changes the width rightPaneFits() asks for, so the right pane can appear or
    // vanish; the one signal covers both.
    m_leftCollapsed = !m_leftCollapsed;
    emit panesChanged();
}

void RootViewModel::toggleRightCollapsed()
{
    m_rightCollapsed = !m_rightCollapsed;
    emit panesChanged();
}

void RootViewModel::toggleRightPaneMode()
{
    m_rightPaneMode = m_rightPaneMode == RightPaneMode::Dashboard ? RightPaneMode::Conversation : RightPaneMode::Dashboard;
    // Expands the pane so that the new mode can be seen; a single signal then reports both
    // changes.
    if (m_rightCollapsed)
        m_rightCollapsed = false;
    emit panesChanged();
}

namespace {

// An empty time counts as never refreshed. With a 30 second interval, 29,999 ms ago is recent and
// 30,000 ms is not. A time later than now, as after the clock was set back, counts as stale, so it
// cannot hold off refreshes.
bool refreshedWithin(const std::optional<QDateTime>& at, const QDateTime& now, std::chrono::seconds interval)
{
    if (!at)
        return false;
    const qint64 ago = at->msecsTo(now);
    return ago >= 0 && ago < std::chrono::milliseconds(interval).count();
}

} // namespace

void RootViewModel::noteChatRefreshed()
{
    m_chatRefreshedAt = m_appState->clock().now();
}

QCoro::Task<void> RootViewModel::refreshOnActivation()
{
    // After the first suspension only this pointer and other locals are used, never a member, so
    // the model itself may be destroyed while the refresh goes on.
    QPointer<AppState> state = m_appState;
    if (!state)
        co_return;
    // Switching windows back and forth costs one refresh, and data that its own refresh point
    // has just read is not read again.
    const QDateTime now = state->clock().now();
    const auto recent = [&now](const std::optional<QDateTime>& at) {
        return refreshedWithin(at, now, kActivationRefreshInterval);
    };
    if (recent(m_activationRefreshedAt))
        co_return;
    // Stamped before any request is sent, so a second activation during a slow refresh returns
    // above instead of starting another.
    m_activationRefreshedAt = now;
    // All three choices are made against the same moment before anything is awaited. With the chat
    // polled 10 seconds ago and the ledger read 45 seconds ago, the chat is skipped and the ledger
    // is read.
    const bool chat = !recent(m_chatRefreshedAt);
    const bool ledger = !recent(state->finance().state().lastRefreshedAt);
    const bool time = !recent(state->time().state().lastRefreshedAt);
    // The chat first: the session list, the active session's messages, the open pending items.
    if (chat) {
        m_chatRefreshedAt = now;
        co_await state->sessions().refreshFromServer();
        if (!state)
            co_return;
        // The active store is asked for anew after each wait, as the active session may have
        // changed in the meantime.
        co_await state->sessions().activeStore().syncMessagesIfChanged();
        if (!state)
            co_return;
        co_await state->sessions().activeStore().refreshAggregated();
        if (!state)
            co_return;
    }
    if (ledger) {
        co_await state->finance().refreshTransactions();
        if (!state)
            co_return;
    }
    // Only what changed since the last answer: one request when nothing did.
    if (time)
        co_await state->time().refreshIfChanged();
}

} // namespace kovalt
