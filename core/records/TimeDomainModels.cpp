// SPDX-License-Identifier: MIT
#include "core/records/TimeDomainModels.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kovalt {

namespace {

// 2^63 as a double: the first value past the signed 64-bit range.

//! An optional "+" or "-", then ASCII digits only, within the signed 64-bit range.
std::optional<std::int64_t> parseDecimal(QStringView text)
{
    qsizetype pos = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        pos = 1;
    }
    // Nothing follows the optional sign here, so empty text and a lone "+" or "-" give none.
    if (pos == text.size())
        return std::nullopt;
    // Only a minus is copied, because std::from_chars accepts "-" but not "+": "+7" is converted
    // as "7", while "-7" keeps its sign.
    std::string digits = negative ? "-" : "";
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits.push_back(char(c));
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A value out of range comes back through ec, so "9223372036854775808" gives none rather than
    // a wrapped or clamped number.
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

//! A JSON number truncated toward zero, when that fits a signed 64-bit integer.
std::optional<std::int64_t> truncatedPercent(const Json& value)
{
    // Integers are read as integers instead of going through double, which would round values
    // above 2^53.
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        // Past this limit the cast below would turn the value negative.
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(u);
    }
    case Json::value_t::number_float: {
        const double t = std::trunc(value.get<double>());
        // The range is tested before the cast, since converting a double that does not fit the
        // integer type is undefined behaviour. NaN and infinities stop here too; 62.9 passes and
        // gives 62.
        if (!std::isfinite(t) || t <= -kTwo63 || t >= kTwo63)
            return std::nullopt;
        return std::int64_t(t);
    }
    default:
        return std::nullopt; // text, boolean, null, array, object
    }
}

// Reads an object whose keys are application names and whose values are percentages. Members that
// are not numbers are skipped, so {"A": 62.9, "B": "x"} gives only A with 62. Text that does not
// parse, or whose root is not an object, gives an empty list, which sends appBreakdown on to the
// older format.
std::vector<AppShare> parseJSONAppBreakdown(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    Json root;
    try {
        root = json::parse(utf8);
    } catch (const DecodeError&) {
        return {};
    }
    if (!root.is_object())
        return {};
    std::vector<std::pair<std::string, std::int64_t>> members;
    for (auto it = root.begin(); it != root.end(); ++it)
        if (const auto pct = truncatedPercent(it.value()))
            members.emplace_back(it.key(), *pct);
    // Note: equal shares are ordered by name (UTF-8 bytes sort in code-point order), so the
    // dominant application does not change from one run to the next.
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::vector<AppShare> out;
    out.reserve(members.size());
    // Names turn into QString only after the sort, because QString compares UTF-16 units and would
    // order characters beyond U+FFFF differently from UTF-8 bytes.
    for (const auto& [name, pct] : members)
        out.push_back({json::utf8Text(name), pct});
    return out;
}

//! Notes such as "Xcode 62% · Safari 30%".
std::vector<AppShare> parseLegacyAppBreakdown(QString text)
{
    // Middle dots become slashes so that one split handles both separators; the text is a by-value
    // copy, so the caller's note is unchanged.
    text.replace(QChar(0x00B7), u'/');
    std::vector<AppShare> out;
    for (const QString& rawPiece : text.split(u'/', Qt::SkipEmptyParts)) {
        const QString piece = rawPiece.trimmed();
        // The last percent sign counts and whatever follows it in the piece is ignored; a piece
        // without one is skipped.
        const qsizetype percent = piece.lastIndexOf(u'%');
        if (percent < 0)
            continue;
        const QString rest = piece.left(percent).trimmed();
        // Scanning back to the last space keeps names of several words whole: "Text Editor 40"
        // splits into "Text Editor" and "40". A piece such as "62%" has no space, so blank ends at
        // -1 and the piece is dropped for want of a name.
        qsizetype blank = rest.size() - 1;
        while (blank >= 0 && !rest[blank].isSpace())
            --blank;
        if (blank < 0)
            continue;
        const QString app = rest.left(blank).trimmed();
        const QString number = rest.mid(blank + 1).trimmed();
        if (app.isEmpty() || number.isEmpty())
            continue;
        // Only whole numbers pass, so a piece with "62.5%" is left out, unlike a JSON share, which
        // is truncated.
        if (const auto pct = parseDecimal(number))
            out.push_back({app, *pct});
    }
    // The stable sort keeps equal shares in the order the note names them.
    std::stable_sort(out.begin(), out.end(), [](const AppShare& a, const AppShare& b) { return a.pct > b.pct; });
    return out;
}

// A missing key and a value that is not text both give none, so callers cannot tell them apart.
std::optional<QString> textValue(const AnyDict& parsed, const QString& key)
{
    const auto it = parsed.find(key);
    if (it == parsed.end() || !it->second.string())
        return std::nullopt;
    return *it->second.string();
}

std::optional<double> numberValue(const AnyDict& parsed, const QString& key)
{
    const auto it = parsed.find(key);
    if (it == parsed.end())
        return std::nullopt;
    // The dictionary may hold a number as an integer or as a floating value, so both forms are
    // tried; 30 and 30.0 give the same result.
    if (const auto* i = it->second.integer())
        return double(*i);
    if (const auto* d = it->second.number())
        return *d;
    return std::nullopt;
}

} // namespace

QString timeHM(double minutes)
{
    // Rounding comes before the split into hours and minutes, so 59.6 becomes 60 and prints as
    // "1h", not "60m".
    const double rounded = std::round(minutes); // halves away from zero
    // Note: NaN, infinities and counts beyond the 64-bit range have no meaningful text.
    if (!std::isfinite(rounded) || rounded <= 0 || rounded >= kTwo63)
        return QStringLiteral("0m");
    const auto n = std::int64_t(rounded);
    if (n <= 59)
        return QString::number(n) + u'm';
    const std::int64_t h = n / 60;
    const std::int64_t m = n % 60;
    if (m == 0)
        return QString::number(h) + u'h';
    return QString::number(h) + u'h' + QString::number(m) + u'm';
}

std::optional<std::int64_t> parseHM(QStringView text)
{
    // Pieces after the second are not read, so "9:05:30" counts as 9:05, while "9:" leaves a
    // single piece and gives none.
    const auto pieces = text.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    const auto hour = parseDecimal(pieces[0]);
    const auto minute = parseDecimal(pieces[1]);
    // Hour 24 is refused, so the largest result is 23 * 60 + 59 = 1439, and 1440 is left for
    // entryDaySpan to mean the end of the day.
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return std::nullopt;
    return *hour * 60 + *minute;
}

std::optional<DaySpan> entryDaySpan(const QString& start, const std::optional<QString>& end)
{
    const auto s = parseHM(start);
    if (!s || !end)
        return std::nullopt;
    auto e = parseHM(*end);
    if (!e)
        return std::nullopt;
    // An end earlier than the start is taken as the next day's: 23:30 to 00:15 gives 1410 to 1440.
    if (*e < *s)
        e = 1440; // runs past midnight: keep the part on the start's day
    // Equal times give none, which keeps start < end true for the spans returned here.
    if (*s < *e)
        return DaySpan{*s, *e};
    return std::nullopt;
}

std::vector<AppShare> appBreakdown(const std::optional<QString>& rawNote)
{
    if (!rawNote)
        return {};
    const QString text = rawNote->trimmed();
    if (text.isEmpty())
        return {};
    // JSON is tried first, and an empty result, whether from a failed parse or an object without
    // usable numbers, falls through to the older text format.
    auto shares = parseJSONAppBreakdown(text);
    if (!shares.empty())
        return shares;
    return parseLegacyAppBreakdown(text);
}

std::optional<QString> appBreakdownText(const std::optional<QString>& rawNote)
{
    const auto shares = appBreakdown(rawNote);
    if (shares.empty())
        return std::nullopt;
    QStringList parts;
    for (std::size_t i = 0; i < shares.size() && i < 3; ++i)
        parts << shares[i].app + u' ' + QString::number(shares[i].pct) + u'%';
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::optional<TimeIntent> timeIntent(const std::optional<AnyDict>& parsed)
{
    if (!parsed)
        return std::nullopt;
    const AnyDict& p = *parsed;
    TimeIntent intent;
    // A missing action, one that is not text and an unrecognised word all end as Unknown, so a
    // dictionary that is present yields an intent even when it is empty.
    if (const auto action = textValue(p, QStringLiteral("action")))
        intent.action = json::fromText<TimeIntent::Action>(*action).value_or(TimeIntent::Action::Unknown);
    intent.activity = textValue(p, QStringLiteral("activity"));
    intent.date = textValue(p, QStringLiteral("date"));
    intent.startTime = textValue(p, QStringLiteral("start_time"));
    intent.endTime = textValue(p, QStringLiteral("end_time"));
    intent.durationMin = numberValue(p, QStringLiteral("duration_min"));
    intent.confidence = numberValue(p, QStringLiteral("confidence"));
    intent.error = textValue(p, QStringLiteral("error"));
    return intent;
}

// These lines match the KOVALT_JSON_CODEC_EXTERN lines in the header one for one; a record added
// to or removed from one list needs the same change in the other.
KOVALT_JSON_CODEC_DEFINE(TimeCategoryMinutes);
KOVALT_JSON_CODEC_DEFINE(TimeSummaryDay);
KOVALT_JSON_CODEC_DEFINE(TimeSummary);
KOVALT_JSON_CODEC_DEFINE(TimeManualRequest);
KOVALT_JSON_CODEC_DEFINE(TimeManualResponse);
KOVALT_JSON_CODEC_DEFINE(TimeEntryUpdateRequest);
KOVALT_JSON_CODEC_DEFINE(TimeConfirmResponse);
KOVALT_JSON_CODEC_DEFINE(TimeCategoryCreateRequest);
KOVALT_JSON_CODEC_DEFINE(TimeCategoryCreateResponse);
KOVALT_JSON_CODEC_DEFINE(TimeCategoryUpdateRequest);

} // namespace kovalt
