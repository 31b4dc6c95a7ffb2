// SPDX-License-Identifier: MIT
// The day page's warning about the day's unconfirmed segments: how many and how long, the three
// biggest activities, the recommended batch, and "处理", which opens the confirmation queue.
// Hidden while the day has none.
#pragma once

#include "app/kit/cards/Cards.h"

class QHBoxLayout;

namespace kovalt {

class KitLabel;
class TimeDayViewModel;

class TimeDayPendingCard : public Card {
    Q_OBJECT
public:
    explicit TimeDayPendingCard(TimeDayViewModel& model, QWidget* parent = nullptr);
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimeDayViewModel& m_model;
    KitLabel* m_title;
    KitLabel* m_summary;
    QWidget* m_recommendation;
    KitLabel* m_recommendationText;
};

} // namespace kovalt
