// SPDX-License-Identifier: MIT
// The current values of the record an update proposal wants to change, so that a pending card can
// show old beside new. Reads only what the stores hold in memory; requests nothing.
#pragma once

#include "core/client/PendingItem.h"
#include "core/records/Models.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace kovalt {

class AppState;

using OldValues = std::map<QString, QString>;

//! The record id an update proposal targets: its payload's "_kind" must be the text "update" and
//! its "id" an integer or a finite number (truncated toward zero) within the signed 64-bit range.
std::optional<std::int64_t> updateTargetId(const PendingItem& item);

//! "time" proposals look the entry up among the time entries (with its category's name); every
//! other domain among the finance transactions. Absent whenever a piece is missing or malformed.
std::optional<OldValues> oldValuesForUpdate(const PendingItem& item, const std::vector<TimeEntry>& entries,
                                            const std::vector<TimeCategory>& categories,
                                            const std::vector<Transaction>& transactions);
//! The same over the application's time and finance stores.
std::optional<OldValues> oldValuesForUpdate(const PendingItem& item, const AppState& app);

} // namespace kovalt
