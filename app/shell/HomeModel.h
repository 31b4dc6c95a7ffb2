// SPDX-License-Identifier: MIT
// The home page's texts: the greeting of the hour, the quick cards and the review reminders.
#pragma once

#include "app/shell/KovaltRoute.h"

#include <QDate>

#include <vector>

namespace kovalt::home {

//! A review reminder; `color` is a design-token name ("indigo", "income", "warning").
struct HomeReminder {
    QString sub;
    QString title;
    QString subtitle;
    QString color;
    bool operator==(const HomeReminder&) const = default;
};

struct QuickCard {
    QString icon;
    QString title;
    QString subtitle;
    KovaltRoute target;
};

//! The greeting for an hour 0…23.
QString welcomeSubtitle(int hour);
//! The four quick cards in order.
std::vector<QuickCard> quickCards();
//! Daily always; weekly on Mondays; monthly on days 1 to 3.
std::vector<HomeReminder> activeReminders(const QDate& today);

} // namespace kovalt::home
