// SPDX-License-Identifier: MIT
// The day arrows of the time pages that show one day (the day and its portrait).
#pragma once

class QWidget;

namespace kovalt {

class DateStepper;

//! "前一天", `centre` (none: nothing), "后一天", then "今天" off today.
DateStepper* timeDayStepper(QWidget* centre = nullptr);

} // namespace kovalt
