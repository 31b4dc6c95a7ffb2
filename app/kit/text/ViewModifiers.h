// SPDX-License-Identifier: MIT
// Money and date texts of every screen, and the day and month strings the records carry.
// QtCore only. Numbers are rounded with std::to_chars / nearbyint (not QLocale, whose ties differ)
// and grouped with the process locale (QLocale()), so tests pin it with QLocale::setDefault.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kovalt {

struct DSFormat {
    //! Prefix of a currency code: "CNY" → "¥", "AUD" or none → "A$", "USD" → "$", else the code and a blank.
    static QString symbol(const std::optional<QString>& code);
    //! Two decimals, no grouping, the minus in front of the symbol: -12.5 CNY → "-¥12.50".
    static QString amount(double value, const std::optional<QString>& code);
    //! Whole units rounded half to even, grouped by the locale: -1234.4 AUD → "-A$1,234".
    static QString amountGrouped(double value, const std::optional<QString>& code);
    //! The magnitude in whole units (half to even), grouped, without sign or symbol.
    static QString compact(double value);
    //! "M月d日" of a day text in either record form; "—" for none or empty; unreadable text unchanged.
    static QString displayDate(const std::optional<QString>& day);
    //! Short Chinese weekday name ("周二").
    static QString weekday(const QDate& day);
    static QString weekday(const QDateTime& moment);
};

struct DSDate {
    //! A day of the record form "dd/MM/yyyy".
    static std::optional<QDate> parseDMY(QStringView text);
    //! A day of the record form "yyyy-MM-dd".
    static std::optional<QDate> parseISO(QStringView text);
    //! A month of the form "yyyy-MM" (its first day).
    static std::optional<QDate> parseYM(QStringView text);
    //! Day first, then ISO: "05/03/2024" is the 5th of March.
    static std::optional<QDate> parse(QStringView text);

    static QString dmy(const QDate& day); //!< "dd/MM/yyyy"
    static QString iso(const QDate& day); //!< "yyyy-MM-dd"
    static QString ym(const QDate& day);  //!< "yyyy-MM"

    //! The day of a moment in the device's time zone.
    static QDate localDay(const QDateTime& moment);
};

} // namespace kovalt
