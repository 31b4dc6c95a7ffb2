// SPDX-License-Identifier: MIT
// The base of the dashboard's cards: the shell card's surface, and a model that works only while
// its card is on screen.
#pragma once

#include <QWidget>

#include <functional>

namespace kovalt {

class DashboardCard : public QWidget {
    Q_OBJECT
public:
    //! `borderWidth` is the outline's width (the shell cards' hairline); the surface keeps `inset`
    //! inside the card's edge.
    explicit DashboardCard(QWidget* parent = nullptr, double borderWidth = 1.0, double inset = 0.5);

    //! Called with true when the card is shown and false when it is hidden: a model's setActive.
    void setActivation(std::function<void(bool)> activate);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double m_borderWidth;
    double m_inset;
    std::function<void(bool)> m_activate;
};

} // namespace kovalt
