// SPDX-License-Identifier: MIT
// Which row the section status banner shows for a store's LoadState. QtCore only.
#pragma once

#include "core/store/LoadState.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kovalt {

enum class SectionStatusRow { None, Error, Loading, Stale };

//! Data older than this many seconds (strictly) shows the stale row.
inline constexpr double kStaleAfterSeconds = 300;

//! Error (any message, the empty one included) over loading over stale data; else nothing.
SectionStatusRow sectionStatusRow(const LoadState& state, const Clock& clock = Clock::system());

//! The age of the last refresh: "—" when never refreshed, else whole minutes "Nm" below an hour,
//! whole hours "Nh" below a day, whole days "Nd".
QString staleAgeText(const std::optional<QDateTime>& lastRefreshedAt, const Clock& clock = Clock::system());

//! "数据已 <age> 未刷新".
QString staleRowText(const std::optional<QDateTime>& lastRefreshedAt, const Clock& clock = Clock::system());

} // namespace kovalt
