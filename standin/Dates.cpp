// SPDX-License-Identifier: MIT
#include "standin/Dates.h"

#include <QString>

#include <array>
#include <cstdio>

namespace kovalt::standin::dates {

namespace {

// Converts the texts of the wire to dates, moments and minutes, and back again. The parsers check
// length, separators and digits by position before a number is read, then leave calendar limits
// such as 30 February to QDate. Bad input gives an empty optional, so callers must test the result
// before using it. parseInstant and parseLedgerDay build on parseDay, and spanMinutes on
// parseClock.
bool digitsAt(const std::string& s, std::size_t from, std::size_t count)
{
    if (s.size() < from + count)
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// Callers run digitsAt over the same range first; without that check std::stoi would throw on text
// that does not start with a number.
int number(const std::string& s, std::size_t from, std::size_t count)
{
    return std::stoi(s.substr(from, count));
}

} // namespace

std::optional<QDate> parseDay(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digitsAt(text, 0, 4) || !digitsAt(text, 5, 2)
        || !digitsAt(text, 8, 2))
        return std::nullopt;
    const QDate d(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
    return d.isValid() ? std::optional(d) : std::nullopt;
}

std::optional<QDateTime> parseInstant(const std::string& text)
{
    // Sixteen characters is the length of "yyyy-MM-ddTHH:mm". Running parseDay on the first ten
    // holds the date part to the strict form.
    if (text.size() < 16 || text[10] != 'T' || !parseDay(text.substr(0, 10)))
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    // Qt gives a text without a zone the local time spec, so this test is what refuses
    // "2025-03-12T09:00".
    if (!moment.isValid() || moment.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return moment;
}

std::optional<QDate> parseLedgerDay(const std::string& text)
{
    if (text.size() == 10 && text[2] == '/' && text[5] == '/' && digitsAt(text, 0, 2) && digitsAt(text, 3, 2)
        && digitsAt(text, 6, 4)) {
        // Day comes first: "05/03/2025" is 5 March. A slashed text with an impossible date is
        // refused here and does not reach parseDay.
        const QDate d(number(text, 6, 4), number(text, 3, 2), number(text, 0, 2));
        return d.isValid() ? std::optional(d) : std::nullopt;
    }
    return parseDay(text);
}

std::string dayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

std::optional<QDate> parseMonth(const std::string& text)
{
    if (text.size() != 7 || text[4] != '-' || !digitsAt(text, 0, 4) || !digitsAt(text, 5, 2))
        return std::nullopt;
    const QDate d(number(text, 0, 4), number(text, 5, 2), 1);
    return d.isValid() ? std::optional(d) : std::nullopt;
}

std::string monthText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM")).toStdString();
}

std::optional<int> parseClock(const std::string& text)
{
    const auto colon = text.find(':');
    // One or two digits are needed on each side, so "9:5" passes and gives 545, while ":30" and
    // "9:" are refused.
    if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() - colon - 1 < 1
        || text.size() - colon - 1 > 2 || !digitsAt(text, 0, colon) || !digitsAt(text, colon + 1, text.size() - colon - 1))
        return std::nullopt;
    const int h = number(text, 0, colon);
    const int m = number(text, colon + 1, text.size() - colon - 1);
    if (h > 23 || m > 59)
        return std::nullopt;
    return h * 60 + m;
}

std::string clockText(int minutes)
{
    char buf[8];
    // Hours wrap at a full day, so 1500 minutes print as "01:00".
    std::snprintf(buf, sizeof buf, "%02d:%02d", (minutes / 60) % 24, minutes % 60);
    return buf;
}

std::string weekdayText(const QDate& day)
{
    static const std::array<const char*, 7> names{"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    return names[std::size_t(day.dayOfWeek() - 1)];
}

std::string weekKey(const QDate& day)
{
    // The year comes from the week, not from the day: 2024-12-30 gives "2025-W01".
    int year = 0;
    const int week = day.weekNumber(&year);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-W%02d", year, week);
    return buf;
}

std::optional<int> spanMinutes(const std::string& start, const std::string& end)
{
    const auto s = parseClock(start);
    const auto e = parseClock(end);
    if (!s || !e || *s == *e)
        return std::nullopt;
    // From 23:30 to 00:15 this is 15 + 1440 - 1410 = 45. Equal times were refused above.
    return *e > *s ? *e - *s : *e + 1440 - *s;
}

} // namespace kovalt::standin::dates
