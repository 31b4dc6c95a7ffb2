// SPDX-License-Identifier: MIT
// The main window's content once signed in: toolbar, activity bar, sidebar, centre column and
// right pane, with the update banner and the deadline undo toast laid over them.
#pragma once

#include "app/shell/ChatAgentPoller.h"
#include "app/shell/GlobalActivityBarModel.h"
#include "app/shell/MacUpdateChecker.h"
#include "app/shell/RootViewModel.h"

#include <QLoggingCategory>
#include <QWidget>

class QToolButton;

namespace kovalt {

//! The start-up time line the benchmark reads.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

class CenterColumn;
class DDLUndoToast;
class GlobalActivityBar;
class KitLabel;
class MacUpdateBanner;
class RightDashboard;
class Sidebar;

class KeychainStore;

struct RootViewOptions {
    const Clock* clock = nullptr;                 //!< Clock::system() when null
    KeychainStore* credentials = nullptr;         //!< the shared store when null (sign-in names)
    GlobalActivityBarModel::Options activityBar;  //!< its clock defaults to `clock`
    MacUpdateChecker::Options updates;
    ChatAgentPoller::Options chatPolling;
};

class KovaltRootView : public QWidget {
    Q_OBJECT
public:
    KovaltRootView(AppState& appState, RootViewOptions options, QWidget* parent = nullptr);
    ~KovaltRootView() override;

    RootViewModel& model() { return m_model; }
    MacUpdateChecker& updateChecker() { return m_updates; }
    GlobalActivityBarModel& activityBar() { return m_activity; }
    ChatAgentPoller& chatPoller() { return m_chatPoller; }
    CenterColumn* centerColumn() const { return m_center; }
    RightDashboard* rightPane() const { return m_right; }

signals:
    //! The account button was pressed.
    void accountSwitcherRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshPanes();
    void refreshToolbar();
    void placeOverlays();

    RootViewModel m_model;
    GlobalActivityBarModel m_activity;
    MacUpdateChecker m_updates;
    ChatAgentPoller m_chatPoller;
    QWidget* m_toolbar;
    QToolButton* m_leftToggle;
    KitLabel* m_windowTitle;
    QToolButton* m_account;
    QToolButton* m_clearChat;
    QToolButton* m_modeToggle;
    QToolButton* m_rightToggle;
    GlobalActivityBar* m_bar;
    Sidebar* m_sidebar;
    QWidget* m_leftDivider;
    CenterColumn* m_center;
    QWidget* m_rightDivider;
    RightDashboard* m_right;
    MacUpdateBanner* m_banner;
    DDLUndoToast* m_toast;
};

} // namespace kovalt
