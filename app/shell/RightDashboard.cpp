// SPDX-License-Identifier: MIT
#include "app/shell/RightDashboard.h"

#include "app/chat/KovaltChatView.h"
#include "app/finance/dashboard/FXRateCard.h"
#include "app/finance/dashboard/FinanceWidget.h"
#include "app/kit/theme/Fonts.h"
#include "app/deadlines/dashboard/DDLDashboardCard.h"
#include "app/time/dashboard/TimeWidget.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "core/chat/SessionsStore.h"

#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kovalt {

// Builds the right pane as a stack of two pages, the scrolling column of cards and a container for
// the chat. showMode() picks the page from the model's mode and then lets syncChat() create or
// drop the chat view, so a conversation widget exists only in conversation mode. Changes in the
// session store also lead to syncChat(), and the model's refresh counters are handed on to the
// finance and time cards.
RightDashboard::RightDashboard(RootViewModel& model, QWidget* parent, const Clock* clock)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("rightDashboard"));
    setFixedWidth(360);
    m_stack = new QStackedLayout(this);

    auto* scroll = scrollingPage(this);
    m_dashboard = new QWidget;
    m_dashboard->setObjectName(QStringLiteral("dashboardColumn"));
    auto* column = new QVBoxLayout(m_dashboard);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(new KitLabel(QStringLiteral("Dashboard"), Fonts::ui(17, QFont::DemiBold), DSColor::gray900, m_dashboard));
    column->addWidget(new FXRateCard(model.appState().finance(), m_dashboard));
    m_finance = new FinanceWidget(model.appState(), clock, m_dashboard);
    column->addWidget(m_finance);
    // The card is the context object, so the connection ends with it.
    connect(&model, &RootViewModel::financeRefreshSignalChanged, m_finance,
            [this] { m_finance->setRefreshTrigger(int(m_model.financeRefreshSignal())); });
    TimeWidgetOptions timeOptions;
    timeOptions.clock = clock;
    m_time = new TimeWidget(model.appState(), std::move(timeOptions), m_dashboard);
    column->addWidget(m_time);
    connect(&model, &RootViewModel::timeRefreshSignalChanged, m_time,
            [this] { m_time->setRefreshTrigger(m_model.timeRefreshSignal()); });
    m_deadlines = new DDLDashboardCard(model.appState(), m_dashboard);
    column->addWidget(m_deadlines);
    column->addStretch(1);
    scroll->setWidget(m_dashboard);
    // Added first and so index 0; the chat container below becomes index 1. showMode() relies on
    // this order.
    m_stack->addWidget(scroll);

    m_chat = new QWidget(this);
    m_chat->setObjectName(QStringLiteral("rightChat"));
    auto* chatLayout = new QVBoxLayout(m_chat);
    chatLayout->setContentsMargins(0, 0, 0, 0);
    chatLayout->setSpacing(0);
    m_stack->addWidget(m_chat);
    followTheme(this);
    connect(&m_model, &RootViewModel::panesChanged, this, &RightDashboard::showMode);
    connect(&m_model.appState(), &AppState::sessionsChanged, this, [this] {
        followSessions();
        syncChat();
    });
    // The signals above report later changes only, so the first state is set up by hand.
    followSessions();
    showMode();
}

// Runs again on each sessionsChanged, as the app state may then hand out another store.
// Qt::UniqueConnection keeps repeated calls on the same store from stacking up connections; it
// works with a member function pointer but not with a lambda.
void RightDashboard::followSessions()
{
    connect(&m_model.appState().sessions(), &SessionsStore::changed, this, &RightDashboard::syncChat,
            Qt::UniqueConnection);
}

void RightDashboard::syncChat()
{
    // Built only while the chat shows; the dashboard mode keeps no conversation around.
    if (m_model.rightPaneMode() != RootViewModel::RightPaneMode::Conversation) {
        if (m_chatView) {
            // Hiding takes the view off the screen at once, while deleteLater() keeps it alive
            // until control is back in the event loop, so a handler still running in it can
            // finish.
            m_chatView->hide();
            m_chatView->deleteLater();
        }
        m_chatView = nullptr;
        m_chatStore = nullptr;
        return;
    }
    KovaltChatStore* store = &m_model.appState().sessions().activeStore();
    // m_chatStore is a QPointer and turns null when its store is destroyed, so a new store at the
    // same address still leads to a rebuild.
    if (m_chatView && m_chatStore == store)
        return;
    if (m_chatView) {
        m_chatView->hide();
        m_chatView->deleteLater();
    }
    m_chatStore = store;
    auto* view = new KovaltChatView(*store, m_model.appState(), m_chat);
    view->setObjectName(QStringLiteral("rightChatView"));
    m_chat->layout()->addWidget(view);
    m_chatView = view;
}

void RightDashboard::showMode()
{
    m_stack->setCurrentIndex(m_model.rightPaneMode() == RootViewModel::RightPaneMode::Dashboard ? 0 : 1);
    syncChat();
}

void RightDashboard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DSColor::gray50());
}

} // namespace kovalt
