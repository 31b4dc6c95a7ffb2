// SPDX-License-Identifier: MIT
// The right pane: the dashboard column of cards, or the active session's chat.
#pragma once

#include "app/shell/RootViewModel.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace kovalt {

class DDLDashboardCard;
class FinanceWidget;
class KovaltChatStore;
class TimeWidget;

class RightDashboard : public QWidget {
    Q_OBJECT
public:
    explicit RightDashboard(RootViewModel& model, QWidget* parent = nullptr, const Clock* clock = nullptr);
    DDLDashboardCard* deadlineCard() const { return m_deadlines; }
    FinanceWidget* financeCard() const { return m_finance; }
    TimeWidget* timeCard() const { return m_time; }
    //! The conversation of the active session (rebuilt when another session or user is active).
    QWidget* chatView() const { return m_chatView; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showMode();
    void followSessions();
    //! Builds the conversation again when the active chat store is another one.
    void syncChat();

    RootViewModel& m_model;
    QStackedLayout* m_stack;
    QWidget* m_dashboard;
    QWidget* m_chat;
    QPointer<QWidget> m_chatView;
    QPointer<KovaltChatStore> m_chatStore;
    DDLDashboardCard* m_deadlines;
    FinanceWidget* m_finance;
    TimeWidget* m_time;
};

} // namespace kovalt
