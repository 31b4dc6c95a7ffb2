// SPDX-License-Identifier: MIT
#pragma once

#include "standin/Router.h"

#include <QDate>

namespace kovalt::standin {

struct DayRange {
    QDate from;
    QDate to;
};

//! Two "yyyy-MM-dd" query values naming an ordered range of at most `maxDays` days; 422 otherwise.
DayRange dayRange(const Call& call, const char* fromKey, const char* toKey, int maxDays = 366);

} // namespace kovalt::standin
