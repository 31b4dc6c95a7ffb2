// SPDX-License-Identifier: MIT
// How each body metric combines over a day (the client's registry), and a metric's value per day.
#pragma once

#include "standin/Services.h"

#include <QDate>

#include <map>
#include <string>

namespace kovalt::standin::metrics {

enum class Aggregation { Sum, Latest, Average };

Aggregation aggregation(const std::string& metricType);
//! The registry's unit, empty for an unknown metric.
std::string unit(const std::string& metricType);
//! 422 for a reading no registered metric can take: below 0, or for a weight 0 too. A metric the
//! registry does not know may hold any number.
void checkValue(const std::string& metricType, double value);
//! 422 for a reading `at` a moment later than the server's clock, beyond the margin for clocks
//! that differ (limits::kClockAhead): it cannot have been taken yet, and would stay the latest
//! reading for good. `field` names it in the detail.
void checkTaken(const ServerClock& clock, const std::string& field, const QDateTime& at);
//! The same for a reading of `day` without a time, stamped with the start of its day: the day must
//! have begun somewhere, which it does first at UTC+14.
void checkDayBegun(const ServerClock& clock, const std::string& field, const QDate& day);
//! Whether reading `a` was taken after reading `b`: by the moment of their `recorded_at`, compared
//! in UTC whatever offset each was written with, then by id. A time that does not read (stored
//! before times were checked) comes before every one that does.
bool recordedAfter(const Json& a, const Json& b);
//! The day's value of a metric per "yyyy-MM-dd", for days that have readings; the value of a
//! metric that keeps its latest reading is that of the one recordedAfter all others of the day.
std::map<std::string, double> daily(Services& services, std::int64_t user, const std::string& metricType,
                                    const QDate& from, const QDate& to);

} // namespace kovalt::standin::metrics
