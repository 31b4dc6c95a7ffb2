// SPDX-License-Identifier: MIT
#include "core/records/BodyFormat.h"

#include "core/records/AnyCodableValue.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovalt::BodyFormat {

namespace {

// Room for the longest fixed form of a double: 309 integer digits or about 330 decimals.
constexpr std::size_t kBufferSize = 1100;

// 2^63 as a double: the first value past the signed 64-bit range.

std::string fixedText(double value, std::optional<int> precision)
{
    std::array<char, kBufferSize> buffer{};
    // Without a precision std::to_chars gives the shortest decimals that read back as the same
    // double; either way it writes '.' whatever the locale, which grouped relies on when it splits
    // the text.
    const auto result = precision
        ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, *precision)
        : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    // std::to_chars writes no terminator, so result.ptr marks the end of the text.
    return std::string(buffer.data(), result.ptr);
}

// ASCII digits in the locale's own digit characters.
QString localDigits(std::string_view digits, char32_t zero)
{
    QString out;
    out.reserve(qsizetype(digits.size()));
    for (char c : digits) {
        // Works because Unicode keeps a script's ten digits in a row: '7' with zero U+0660 gives
        // U+0667. A sign or point would come out as a wrong character, so grouped splits them off
        // first.
        const char32_t cp = zero + char32_t(c - '0');
        out += QString::fromUcs4(&cp, 1);
    }
    return out;
}

QString groupedInteger(std::string_view digits, const QLocale& locale, char32_t zero)
{
    std::uint64_t whole = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
    // Fails past 18446744073709551615, where from_chars reports an overflow and the digits are
    // grouped by hand below.
    if (ec == std::errc() && ptr == digits.data() + digits.size())
        return locale.toString(qulonglong(whole)); // the locale knows its own group sizes
    // Beyond 64 bits: groups of three.
    const bool omit = locale.numberOptions().testFlag(QLocale::OmitGroupSeparator);
    QString out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The digits still to come decide the separator: with 22 digits the first one falls at i =
        // 1, as 21 is a multiple of 3; i > 0 keeps one from leading the text.
        if (!omit && i > 0 && (digits.size() - i) % 3 == 0)
            out += locale.groupSeparator();
        out += localDigits(digits.substr(i, 1), zero);
    }
    return out;
}

} // namespace

QString grouped(double value, int fractionDigits)
{
    const QLocale locale;
    // Must come first: the text of an infinity or NaN has no digits to split and group.
    if (!std::isfinite(value))
        return locale.toString(value);

    // Never more decimals than the shortest exact form has, so 0.1 stays "0.1" at any precision.
    const std::string shortest = fixedText(value, std::nullopt);
    const auto shortestDot = shortest.find('.');
    const int shortestDigits = shortestDot == std::string::npos ? 0 : int(shortest.size() - shortestDot - 1);
    std::string text = fixedText(value, std::min(std::max(fractionDigits, 0), shortestDigits));

    // Zeros are cut only behind a point, or 100 would shrink to 1; 2.04 at one decimal goes from
    // "2.0" to "2".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.erase(0, 1);
    const auto dot = text.find('.');
    const std::string_view integerDigits = std::string_view(text).substr(0, dot);
    const std::string_view fraction =
        dot == std::string::npos ? std::string_view() : std::string_view(text).substr(dot + 1);
    if (fraction.empty() && integerDigits.find_first_not_of('0') == std::string_view::npos)
        negative = false; // -0.2 at no decimals is "0", not "-0"

    const char32_t zero = locale.zeroDigit().toUcs4().value(0, U'0');
    QString out;
    if (negative)
        out += locale.negativeSign();
    out += groupedInteger(integerDigits, locale, zero);
    if (!fraction.empty()) {
        out += locale.decimalPoint();
        out += localDigits(fraction, zero);
    }
    return out;
}

QString kcal(double value)
{
    return grouped(value, 0);
}

QString metricValue(double value, const QString& unit)
{
    static const QStringList integerUnits = {QStringLiteral("步"), QStringLiteral("kcal"), QStringLiteral("bpm"),
                                             QStringLiteral("min"), QStringLiteral("ms")};
    // Units match by exact text. 72.5 in "kg" keeps its decimal, while 72.5 in "bpm" becomes "72",
    // the tie going to even.
    const bool fractional = value != std::round(value);
    return grouped(value, fractional && !integerUnits.contains(unit) ? 1 : 0);
}

QString minutesHM(double minutes)
{
    const double rounded = std::round(minutes);
    // Checked before the cast, since converting a double outside the 64-bit range to an integer is
    // undefined; NaN also stops here.
    if (!std::isfinite(rounded) || rounded < -kTwo63 || rounded >= kTwo63)
        return QStringLiteral("0m");
    const auto r = std::int64_t(rounded);
    const std::int64_t m = std::max<std::int64_t>(r, 0);
    // Rounding comes before the split, so 59.5 becomes 60 and gives "1h", and 125 gives "2h5m".
    if (r > 59) {
        const std::int64_t hours = m / 60;
        const std::int64_t rest = m % 60;
        if (rest == 0)
            return QString::number(hours) + u'h';
        return QString::number(hours) + u'h' + QString::number(rest) + u'm';
    }
    return QString::number(m) + u'm';
}

} // namespace kovalt::BodyFormat
