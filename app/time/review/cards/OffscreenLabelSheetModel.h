// SPDX-License-Identifier: MIT
// What the offscreen label sheet needs besides its widgets: the label a typed text gives, the time
// line of the entry it asks about, and the target that stands for a whole run of offscreen
// segments. QtCore only.
#pragma once

#include "core/records/Models.h"

#include <optional>
#include <vector>

namespace kovalt {

//! The text trimmed of blanks and tabs (line breaks and inner blanks stay); none when empty.
std::optional<QString> offscreenLabelFromText(const QString& text);
//! "14:05 – 14:50  ·  45m"; "?" without an end, "0m" without a duration.
QString offscreenLabelTimeLine(const TimeEntry& entry);

//! One contiguous run of offscreen segments that the sheet labels at once.
struct OffscreenGroupLabelTarget {
    std::vector<TimeEntry> entries; //!< in the caller's order

    //! "offscreen-group-" and the member ids ascending, joined by "-"; the same for any order.
    QString id() const;
    //! The first member with the last member's end (its start when it has none) and the summed
    //! minutes; a placeholder from "?" to "?" for an empty group.
    TimeEntry displayEntry() const;
};

} // namespace kovalt
