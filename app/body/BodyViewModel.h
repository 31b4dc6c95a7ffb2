// SPDX-License-Identifier: MIT
// The health organ's router: which of the four body pages a sub-page name shows, and what every
// body page is given besides the application state. QtCore only.
#pragma once

#include <QString>
#include <QTimeZone>

namespace kovalt {

class Clock;

enum class BodyPage { overview, metrics, diet, fitness };

//! Exact, case-sensitive, untrimmed match of "metrics", "diet" or "fitness"; every other name,
//! "overview" and the empty one included, shows the overview.
BodyPage bodyPageFor(const QString& sub);
QString rawValue(BodyPage page);

struct BodyScreenContext {
    const Clock* clock = nullptr; //!< Clock::system() when null
    //! The device's zone: "today" of the body pages is taken in it.
    QTimeZone zone = QTimeZone::systemTimeZone();
};

} // namespace kovalt
