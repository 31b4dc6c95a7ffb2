// SPDX-License-Identifier: MIT
// The time organ's content: shows the one time page its sub-page name selects, built in its
// initial state. It holds no data of its own; each page brings its own section frame.
#pragma once

#include "app/time/TimeViewModel.h"

#include <QStackedWidget>

namespace kovalt {

class AppState;

class TimeView : public QStackedWidget {
    Q_OBJECT
public:
    TimeView(AppState& app, const QString& sub, TimeScreenContext context = {}, QWidget* parent = nullptr);

    const QString& sub() const { return m_sub; }
    //! A name that selects the page already shown keeps it, with its state; any other discards
    //! the page and builds the new one afresh.
    void setSub(const QString& sub);
    TimePage shownPage() const { return m_shown; }
    QWidget* page() const { return currentWidget(); }

    //! The widget of one page, made afresh.
    static QWidget* makePage(TimePage page, AppState& app, const TimeScreenContext& context);

private:
    AppState& m_app;
    TimeScreenContext m_context;
    QString m_sub;
    TimePage m_shown;
};

} // namespace kovalt
