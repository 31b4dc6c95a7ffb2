// SPDX-License-Identifier: MIT
#include "app/kit/text/ViewModifiers.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace kovalt {
namespace {

// "%.2f" of a non-negative value, rounded like printf (the exact binary value), never with an exponent.
QString fixed(double value, int decimals)
{
    // The largest double has 309 digits before the point, so two decimals need 312 characters and
    // fit easily.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    // to_chars writes no terminating zero, so the length must come from the returned end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Whole units of |value|, half to even, with the locale's grouping; nullopt when it cannot be grouped.
std::optional<QString> groupedWhole(double value)
{
    // Rounding comes first so that the range check sees the value that is converted: 2.5 becomes 2
    // and 3.5 becomes 4. The sign is dropped here and left to the caller.
    const double magnitude = std::nearbyint(std::fabs(value));
    // The bound is 2^63, one above the largest qlonglong, so equality must be refused too.
    if (!std::isfinite(magnitude) || magnitude >= 9223372036854775808.0)
        return std::nullopt;
    return QLocale().toString(qlonglong(magnitude));
}

QString signedWith(double value, const QString& symbol, const QString& digits)
{
    // The minus goes before the symbol, as in "-A$12.00". NaN is not below zero and gets none.
    return value < 0 ? QStringLiteral("-") + symbol + digits : symbol + digits;
}

std::optional<QDate> validDate(int y, int m, int d)
{
    // The patterns only limit the digit count, so month 13 or 31 February is rejected here.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

QString DSFormat::symbol(const std::optional<QString>& code)
{
    // An absent code counts as AUD. Codes are matched exactly, and an unknown one is its own
    // symbol with a space, as in "EUR 5.00".
    const QString k = code.value_or(QStringLiteral("AUD"));
    if (k == u"CNY")
        return QStringLiteral("¥");
    if (k == u"AUD")
        return QStringLiteral("A$");
    if (k == u"USD")
        return QStringLiteral("$");
    return k + QLatin1Char(' ');
}

QString DSFormat::amount(double value, const std::optional<QString>& code)
{
    const double magnitude = std::fabs(value);
    // fixed() gets only finite magnitudes; negative infinity ends up as "-A$inf".
    const QString digits = std::isfinite(magnitude) ? fixed(magnitude, 2)
                                                    : (std::isnan(magnitude) ? QStringLiteral("nan") : QStringLiteral("inf"));
    return signedWith(value, symbol(code), digits);
}

QString DSFormat::amountGrouped(double value, const std::optional<QString>& code)
{
    // 1234.5 rounds to 1234 and reads "A$1,234" in a locale that groups with commas.
    return signedWith(value, symbol(code), groupedWhole(value).value_or(QStringLiteral("0")));
}

QString DSFormat::compact(double value)
{
    if (auto grouped = groupedWhole(value))
        return *grouped;
    // Beyond what the grouping can show: plain truncated digits (infinite and NaN have none).
    const double magnitude = std::trunc(std::fabs(value));
    if (!std::isfinite(magnitude))
        return QStringLiteral("0");
    // The value is already whole, so zero decimals lose nothing.
    return fixed(magnitude, 0);
}

QString DSFormat::displayDate(const std::optional<QString>& day)
{
    if (!day || day->isEmpty())
        return QStringLiteral("—");
    // Accepts both day formats: "05/03/2024" and "2024-03-05" each give "3月5日". Text that does not
    // parse is returned as it came.
    const std::optional<QDate> date = DSDate::parse(*day);
    if (!date)
        return *day;
    return QStringLiteral("%1月%2日").arg(date->month()).arg(date->day());
}

QString DSFormat::weekday(const QDate& day)
{
    // The locale is fixed, so the weekday is Chinese whatever the system language.
    return QLocale(QLocale::Chinese, QLocale::China).toString(day, QStringLiteral("ddd"));
}

QString DSFormat::weekday(const QDateTime& moment)
{
    return weekday(DSDate::localDay(moment));
}

std::optional<QDate> DSDate::parseDMY(QStringView text)
{
    // Static, so the pattern is built once and reused.
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const auto m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    // Captures come as day, month, year and are passed in reverse: "5/3/2024" is 5 March.
    return validDate(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
}

std::optional<QDate> DSDate::parseISO(QStringView text)
{
    // Month and day may have a single digit, so "2024-3-5" is accepted as well.
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const auto m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    return validDate(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
}

std::optional<QDate> DSDate::parseYM(QStringView text)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})-([0-9]{1,2})$"));
    const auto m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    // A month is represented by its first day.
    return validDate(m.capturedView(1).toInt(), m.capturedView(2).toInt(), 1);
}

std::optional<QDate> DSDate::parse(QStringView text)
{
    // One form needs slashes and the other hyphens, so no text matches both and the order does not
    // affect the result.
    if (auto d = parseDMY(text))
        return d;
    return parseISO(text);
}

QString DSDate::dmy(const QDate& day)
{
    // Pads day and month to two digits; parseDMY reads the result back for four-digit years. An
    // invalid date gives an empty string, here and in the two functions below.
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

QString DSDate::iso(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DSDate::ym(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM"));
}

QDate DSDate::localDay(const QDateTime& moment)
{
    // Conversion must precede taking the date: 23:30 UTC is already the next day at UTC+10.
    return moment.toLocalTime().date();
}

} // namespace kovalt
