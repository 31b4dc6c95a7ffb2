// SPDX-License-Identifier: MIT
// The middle pane: the route's title bar over the route's page.
#pragma once

#include "app/shell/RootViewModel.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QScrollArea;

namespace kovalt {

class Clock;
class HomeView;
class KovaltChatStore;
class KitLabel;

class CenterColumn : public QWidget {
    Q_OBJECT
public:
    CenterColumn(RootViewModel& model, const Clock& clock, QWidget* parent = nullptr);
    //! The page now shown.
    QWidget* currentPage() const;
    HomeView* homeView() const { return m_home; }

private:
    void showRoute();
    QWidget* organContent(OrganID organ, const QString& sub);
    //! Follows the sessions store the application state holds now.
    void followSessions();
    //! The active chat store changed: a finance or time page is built again around the new one.
    void onSessionsChanged();
    //! The user changed: the page of a section is built again for the new user.
    void onUserChanged();
    //! Replaces the organ page shown by a new one of the same organ and sub-page.
    void rebuildPage();

    RootViewModel& m_model;
    const Clock& m_clock;
    KitLabel* m_title;
    QStackedWidget* m_pages;
    QScrollArea* m_homeScroll;
    HomeView* m_home;
    QWidget* m_other = nullptr;
    //! The chat store the finance or time page was built with.
    QPointer<KovaltChatStore> m_chat;
};

} // namespace kovalt
