// SPDX-License-Identifier: MIT
// The home page: greeting of the hour, four quick cards and the review reminders.
#pragma once

#include "app/shell/RootViewModel.h"

#include <QWidget>

#include <vector>

class QGridLayout;

namespace kovalt {

class Clock;

class HomeView : public QWidget {
    Q_OBJECT
public:
    HomeView(RootViewModel& model, const Clock& clock, QWidget* parent = nullptr);

    //! Recomputes the greeting and the reminders (the page is rebuilt on entering home).
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeCards();

    RootViewModel& m_model;
    const Clock& m_clock;
    QWidget* m_greeting = nullptr;
    QGridLayout* m_grid = nullptr;
    std::vector<QWidget*> m_cards;
    QWidget* m_reminders = nullptr;
    int m_columns = 0;
};

} // namespace kovalt
