// SPDX-License-Identifier: MIT
// The finance section: shows the one sub-screen its key names, and is the only place that
// creates the finance sub-screens.
#pragma once

#include "app/finance/FinanceSubScreen.h"
#include "app/finance/FinanceViewModel.h"

#include <QStackedWidget>

namespace kovalt {

class AppState;

class FinanceSubScreenView : public QStackedWidget {
    Q_OBJECT
public:
    FinanceSubScreenView(AppState& app, const QString& sub, FinanceScreenContext context = {}, QWidget* parent = nullptr);

    const QString& sub() const { return m_sub; }
    //! Shows the screen of another key. A key that names the screen already shown keeps it, with
    //! its state; any other creates that screen afresh.
    void setSub(const QString& sub);
    FinanceSubScreen shownScreen() const { return m_shown; }
    QWidget* screen() const { return currentWidget(); }

    //! The widget of one sub-screen, made afresh.
    static QWidget* makeScreen(FinanceSubScreen screen, AppState& app, const FinanceScreenContext& context);

private:
    AppState& m_app;
    FinanceScreenContext m_context;
    QString m_sub;
    FinanceSubScreen m_shown = FinanceSubScreen::overview;
};

} // namespace kovalt
