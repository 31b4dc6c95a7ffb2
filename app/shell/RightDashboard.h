// SPDX-License-Identifier: MIT
// The right pane: the dashboard column of cards, or the active session's chat.
#pragma once

#include "app/shell/RootViewModel.h"

#include <QWidget>

class QStackedLayout;

namespace kovalt {

class DDLDashboardCard;
class FinanceWidget;
class OrvaneAPIClient;

class RightDashboard : public QWidget {
    Q_OBJECT
public:
    explicit RightDashboard(RootViewModel& model, QWidget* parent = nullptr, OrvaneAPIClient* client = nullptr,
                            const Clock* clock = nullptr);
    DDLDashboardCard* deadlineCard() const { return m_deadlines; }
    FinanceWidget* financeCard() const { return m_finance; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showMode();

    RootViewModel& m_model;
    QStackedLayout* m_stack;
    QWidget* m_dashboard;
    QWidget* m_chat;
    DDLDashboardCard* m_deadlines;
    FinanceWidget* m_finance;
};

} // namespace kovalt
