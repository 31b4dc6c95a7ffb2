// SPDX-License-Identifier: MIT
// Day, month and clock-time texts of the wire.
#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>
#include <string>

namespace kovalt::standin::dates {

//! "yyyy-MM-dd" only.
std::optional<QDate> parseDay(const std::string& text);
//! An ISO-8601 moment: "yyyy-MM-ddTHH:mm[:ss[.zzz]]" and its zone, "Z" or an offset
//! ("2025-03-12T09:00:00+11:00"). Without a zone it names no moment, and is refused too.
std::optional<QDateTime> parseInstant(const std::string& text);
//! "yyyy-MM-dd" or the ledger sheets' "dd/MM/yyyy".
std::optional<QDate> parseLedgerDay(const std::string& text);
std::string dayText(const QDate& day);
//! "yyyy-MM" → its first day.
std::optional<QDate> parseMonth(const std::string& text);
std::string monthText(const QDate& day);
//! "HH:mm" (one-digit hours and minutes allowed) → minutes since midnight.
std::optional<int> parseClock(const std::string& text);
std::string clockText(int minutes);
//! "周一" … "周日".
std::string weekdayText(const QDate& day);
//! ISO week key "YYYY-Www".
std::string weekKey(const QDate& day);
//! Minutes between two clock times of one entry; an end before the start runs past midnight.
std::optional<int> spanMinutes(const std::string& start, const std::string& end);

} // namespace kovalt::standin::dates
