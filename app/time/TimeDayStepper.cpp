// SPDX-License-Identifier: MIT
#include "app/time/TimeDayStepper.h"

#include "app/kit/buttons/DateStepper.h"

#include <QAbstractButton>

namespace kovalt {

// Builds a DateStepper with day wording and gives its three buttons fixed object names for lookup;
// no parent is passed here, so the caller has to put the returned stepper into a widget tree or
// own it.
DateStepper* timeDayStepper(QWidget* centre)
{
    DateStepper::Options days;
    days.previousName = QStringLiteral("前一天");
    days.nextName = QStringLiteral("后一天");
    days.spacing = ds::spacingCompact;
    days.centre = centre;
    days.today = true;
    auto* stepper = new DateStepper(days);
    stepper->previousButton()->setObjectName(QStringLiteral("previousDayButton"));
    stepper->nextButton()->setObjectName(QStringLiteral("nextDayButton"));
    stepper->todayButton()->setObjectName(QStringLiteral("todayButton"));
    return stepper;
}

} // namespace kovalt
