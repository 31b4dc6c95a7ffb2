// SPDX-License-Identifier: MIT
// The health organ's content: shows the one body page its sub-page name selects, built in its
// initial state, with nothing around it.
#pragma once

#include "app/body/BodyViewModel.h"

#include <QStackedWidget>

namespace kovalt {

class AppState;

class BodyView : public QStackedWidget {
    Q_OBJECT
public:
    BodyView(AppState& app, const QString& sub, BodyScreenContext context = {}, QWidget* parent = nullptr);

    const QString& sub() const { return m_sub; }
    //! A name that selects the page already shown keeps it, with its state; any other discards
    //! the page and builds the new one afresh.
    void setSub(const QString& sub);
    BodyPage shownPage() const { return m_shown; }
    QWidget* page() const { return currentWidget(); }

    //! The widget of one page, made afresh.
    static QWidget* makePage(BodyPage page, AppState& app, const BodyScreenContext& context);

private:
    AppState& m_app;
    BodyScreenContext m_context;
    QString m_sub;
    BodyPage m_shown;
};

} // namespace kovalt
