// SPDX-License-Identifier: MIT
// The time section's router: which of the seven time pages a sub-page name shows, and what every
// time page is given besides the application state. QtCore only.
#pragma once

#include <QString>
#include <QTimeZone>

namespace kovalt {

class Clock;
class KovaltChatStore;

enum class TimePage { day, week, month, analysis, categories, portrait, confirm };

//! Exact, case-sensitive, untrimmed match of "week", "month", "analysis", "categories",
//! "portrait" or "confirm"; every other name, "day" and the empty one included, shows the day.
TimePage timePageFor(const QString& sub);
QString rawValue(TimePage page);

struct TimeScreenContext {
    const Clock* clock = nullptr; //!< Clock::system() when null
    //! The active chat; its time activity counter reloads the calendar pages. None watches nothing.
    KovaltChatStore* chat = nullptr;
    //! The device's zone: the calendar pages' days and "today" are taken in it.
    QTimeZone zone = QTimeZone::systemTimeZone();
};

} // namespace kovalt
