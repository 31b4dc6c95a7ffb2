// SPDX-License-Identifier: MIT
// Geometry and texts of the time ring, the category bars, the breakdown card, the day bars and
// the two entry rows, as pure functions. QtCore only.
#pragma once

#include "core/records/Models.h"
#include "core/records/TimeDomainModels.h"

#include <QString>

#include <optional>
#include <vector>

namespace kovalt {

// ---- ring ----------------------------------------------------------------------------------------

//! One entry's arc as fractions of the day (0 = 00:00, 1 = 24:00).
struct TimeRingArc {
    std::int64_t id = 0;
    double from = 0;
    double to = 0;
    std::optional<std::int64_t> categoryID;
    bool operator==(const TimeRingArc&) const = default;
};

//! The arcs of `entries` in order. With `anchorDate`, an entry of another date is the part after
//! midnight of one that began the day before. Running, unreadable and empty entries give none;
//! an entry past midnight stops at 24:00.
std::vector<TimeRingArc> timeRingArcs(const std::vector<TimeEntry>& entries, const std::optional<QString>& anchorDate);

// ---- bars ----------------------------------------------------------------------------------------

//! One row of a breakdown: bars scaled to the largest category, percentages of the total.
struct TimeBreakdownRow {
    std::int64_t id = 0;
    std::optional<std::int64_t> categoryID;
    double minutes = 0;
    double fraction = 0;
    int percent = 0;
    bool operator==(const TimeBreakdownRow&) const = default;
};
std::vector<TimeBreakdownRow> timeBreakdownRows(const std::vector<TimeCategoryMinutes>& items, double totalMin);

//! The coloured part of a category bar: the share of the track, at least a 6 px stub.
double timeCategoryBarFill(double trackWidth, double fraction);
//! A day column's figure: `timeHM`, or one blank for no time so every column keeps its height.
QString timeDayBarText(double minutes);
//! A day column's bar: the share of the tallest bar, at least 3 px.
double timeDayBarHeight(double fraction, double maxBarHeight);

// ---- rows ----------------------------------------------------------------------------------------

struct TimeEntryRowTexts {
    QString title;                   //!< the activity, or "（未命名）" when empty
    QString range;                   //!< "09:00 – 10:30", or "… – 进行中"
    std::optional<QString> category; //!< the category's name
    std::optional<QString> duration; //!< `timeHM` of the day's portion, else of the duration
    bool operator==(const TimeEntryRowTexts&) const = default;
};
TimeEntryRowTexts timeEntryRowTexts(const TimeEntry& entry, const std::optional<TimeCategory>& category,
                                    std::optional<double> dayPortionMinutes);

struct OffscreenRowTexts {
    QString start;
    QString end;                     //!< "?" while the entry runs
    QString title;                   //!< the activity, or "离屏" when it is blank
    bool titleDimmed = false;        //!< drawn grey: the "离屏" stand-in
    std::optional<QString> duration; //!< badge after the title
    std::optional<QString> placeSymbol;
    std::optional<QString> placeLabel;
    bool confirmedDot = false;       //!< the darker dot of a confirmed entry
    bool pendingBadge = false;       //!< "待确认"
    bool operator==(const OffscreenRowTexts&) const = default;
};
OffscreenRowTexts offscreenRowTexts(const TimeEntry& entry);

} // namespace kovalt
