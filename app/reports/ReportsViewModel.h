// SPDX-License-Identifier: MIT
// The reports section's router: which screen a sub-screen key shows, and what the screens are
// given besides the reports store. QtCore only.
#pragma once

#include <QString>
#include <QTimeZone>

#include <functional>

class QWidget;

namespace kovalt {

class AppState;
class Clock;

enum class ReportsPage { viewer, viewerWeekly, viewerMonthly, history, mail, ddl };

//! Exact match of "history", "mail", "ddl", "viewer-weekly" or "viewer-monthly"; every other key,
//! "viewer" and the empty one included, shows the daily viewer.
ReportsPage reportsPageFor(const QString& sub);
//! The viewer's first period on a viewer page: "daily", "weekly" or "monthly".
QString initialReportPeriod(ReportsPage page);

struct ReportsScreenContext {
    const Clock* clock = nullptr; //!< Clock::system() when null
    //! The device's zone: the viewer's days are taken in it.
    QTimeZone zone = QTimeZone::systemTimeZone();
    //! Takes the viewer's jumps to the analysis screens; without it the viewer offers none.
    AppState* app = nullptr;
    //! The mail and deadline screens belong to other sections: the shell makes them, and a view
    //! that shows one of them needs its maker.
    std::function<QWidget*()> makeMail;
    std::function<QWidget*()> makeDDL;
};

} // namespace kovalt
