// SPDX-License-Identifier: MIT
#pragma once

#include "core/client/PendingItem.h"

#include <QString>

namespace kovalt {

//! The short message shown when the user confirms a pending item: "✓ 已记 …" for finance and time,
//! "✓ 已记饮食 …" for diet, "✓ 已记" for anything else or a missing amount or duration.
QString commitConfirmation(const PendingItem& item);

//! An amount with two decimals (ties to even on the exact value) in the current QLocale's
//! grouping, decimal and minus characters.
QString twoDecimalAmount(double value);

} // namespace kovalt
