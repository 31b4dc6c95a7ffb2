// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace kovalt {

//! Reads an internet date-time, "yyyy-MM-ddTHH:mm:ss" with optional fractional seconds and a zone
//! of "Z" or "±HH:MM", as an instant (in UTC). Anything looser — no zone, a blank for "T", an offset
//! without a colon, missing seconds — gives none. Fractions finer than a millisecond are cut.
std::optional<QDateTime> parseIsoTimestamp(QStringView text);

} // namespace kovalt
