// SPDX-License-Identifier: MIT
// A complete diet workbench for any day, held in the application, shown before (or instead of) the
// backend's dashboard. Display data only: none of it is the user's own record.
#pragma once

#include "core/Clock.h"
#include "core/records/DietV2Models.h"

namespace kovalt {

class DietV1Seed {
public:
    DietV1Seed() = delete;

    //! The seed workbench of `date` (any text; only the pending card and the signals carry it).
    static DietDashboardV2 dashboard(const QString& date);
    //! The seed workbench of today in Melbourne.
    static DietDashboardV2 dashboard(const Clock& clock = Clock::system());
    //! Today as yyyy-MM-dd in Australia/Melbourne (the device's zone when that zone is unknown).
    static QString todayString(const Clock& clock = Clock::system());
};

} // namespace kovalt
