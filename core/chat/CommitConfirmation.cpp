// SPDX-License-Identifier: MIT
#include "core/chat/CommitConfirmation.h"

#include "core/records/AnyCodableValue.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kovalt {

namespace {

// Builds the one-line confirmation for a committed item from its loosely typed payload.
// commitConfirmation picks a formatter by domain, and each formatter fetches its values through
// number and text, which treat a value of the wrong type as missing. Finance and time fall back to
// the bare short message without their key number, while diet has a default name and leaves out
// the energy. Amounts follow the current locale; durations and energy do not.
const QString kFallback = QStringLiteral("✓ 已记");
const QString kSeparator = QStringLiteral(" · ");

// Accepts integers and doubles, since a payload may hold either for the same key. A number stored
// as text is not converted and gives none.
std::optional<double> number(const AnyDict& payload, const char* key)
{
    const auto it = payload.find(QString::fromLatin1(key));
    if (it == payload.end())
        return std::nullopt;
    if (const auto* i = it->second.integer())
        return double(*i);
    if (const auto* d = it->second.number())
        return *d;
    return std::nullopt;
}

// The fallback stands in for a missing or non-text value, but not for an empty text, which is
// returned as it is.
QString text(const AnyDict& payload, const char* key, const QString& fallback = {})
{
    const auto it = payload.find(QString::fromLatin1(key));
    if (it != payload.end())
        if (const QString* s = it->second.string())
            return *s;
    return fallback;
}

QString currencySymbol(const QString& currency)
{
    if (currency == QLatin1String("CNY"))
        return QStringLiteral("¥");
    if (currency == QLatin1String("USD"))
        return QStringLiteral("$");
    if (currency == QLatin1String("AUD"))
        return QStringLiteral("A$");
    if (currency == QLatin1String("EUR"))
        return QStringLiteral("€");
    if (currency == QLatin1String("HKD"))
        return QStringLiteral("HK$");
    // An unlisted code is shown itself with a blank after it, so JPY gives "JPY 500.00" where CNY
    // gives "¥500.00". The comparison is case-sensitive.
    return currency + QLatin1Char(' ');
}

// A whole count that far exceeds any real value is written from the double itself.
QString wholeText(double v)
{
    // Converting a double outside the 64-bit range to an integer is undefined, so the size is
    // tested before the cast.
    if (std::isfinite(v) && std::fabs(v) < kTwo63)
        return QString::number(qint64(v));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
    return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
}

QString durationText(double minutesValue)
{
    // Part minutes are cut off, not rounded: 90.7 becomes 90 and shows as "1h30m". 45 shows as
    // "45m", and 120 as "2h" because a zero rest is left out.
    const double truncated = std::trunc(minutesValue);
    if (!std::isfinite(truncated) || std::fabs(truncated) >= kTwo63)
        return wholeText(truncated) + QLatin1Char('m');
    const auto minutes = std::int64_t(truncated);
    const std::int64_t hours = minutes / 60;
    const std::int64_t rest = minutes % 60;
    if (minutes < 60)
        return QString::number(rest) + QLatin1Char('m');
    if (rest > 0)
        return QString::number(hours) + QLatin1Char('h') + QString::number(rest) + QLatin1Char('m');
    return QString::number(hours) + QLatin1Char('h');
}

// Category and account are optional and bring their own blank or separator, so leaving one out
// leaves no gap. With amount 38, category "餐饮", account "现金" and no currency, the result is "✓ 已记
// 餐饮 ¥38.00 · 现金" where the locale uses a decimal point.
QString finance(const AnyDict& payload)
{
    const auto amount = number(payload, "amount");
    if (!amount)
        return kFallback;
    const QString category = text(payload, "category");
    const QString account = text(payload, "account");
    QString out = kFallback + QLatin1Char(' ');
    if (!category.isEmpty())
        out += category + QLatin1Char(' ');
    out += currencySymbol(text(payload, "currency", QStringLiteral("CNY")));
    out += twoDecimalAmount(*amount);
    if (!account.isEmpty())
        out += kSeparator + account;
    return out;
}

// An activity "阅读" with 90 minutes gives "✓ 已记 阅读 · 1h30m". Only the duration is required.
QString time(const AnyDict& payload)
{
    const auto duration = number(payload, "duration_min");
    if (!duration)
        return kFallback;
    return kFallback + QLatin1Char(' ') + text(payload, "activity") + kSeparator + durationText(*duration);
}

QString diet(const AnyDict& payload)
{
    QString name = QStringLiteral("饮食");
    double energy = 0;
    const auto lines = payload.find(QStringLiteral("line_items"));
    if (lines != payload.end())
        if (const auto* items = lines->second.array()) {
            // The name comes from the first line alone, even when later lines have names; the
            // energy below is summed over all lines.
            if (!items->empty())
                if (const auto* first = items->front().dict()) {
                    const auto food = first->find(QStringLiteral("food_name"));
                    if (food != first->end() && food->second.string())
                        name = *food->second.string();
                }
            for (const auto& element : *items) {
                const auto* line = element.dict();
                if (!line)
                    continue;
                const auto nutrition = line->find(QStringLiteral("nutrition"));
                // A line without usable nutrition is skipped, so the total covers just the lines
                // that state their calories.
                if (nutrition == line->end() || !nutrition->second.dict())
                    continue;
                if (const auto kcal = number(*nutrition->second.dict(), "calories_kcal"))
                    energy += *kcal;
            }
        }
    const QString prefix = QStringLiteral("✓ 已记饮食 ");
    // Energy is shown only for a positive total and is rounded after summing: 250.4 and 120.2 make
    // 370.6 and show as "371 kcal".
    if (energy > 0)
        return prefix + name + kSeparator + wholeText(std::round(energy)) + QStringLiteral(" kcal");
    return prefix + name;
}

} // namespace

QString twoDecimalAmount(double value)
{
    // Room for the longest finite double in fixed form: 309 whole digits, a sign, the point and
    // two decimals.
    char buf[400];
    // Rounds the value the double really holds, so 2.675, stored slightly below that, gives 2.67.
    // The digits are made without a locale first, then taken apart and joined again with the
    // locale's characters.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    if (r.ec != std::errc() || !std::isfinite(value)) {
        std::snprintf(buf, sizeof buf, "%.2f", value);
        return QString::fromLatin1(buf);
    }
    std::string_view textForm(buf, std::size_t(r.ptr - buf));
    const QLocale locale;
    QString out;
    // The sign is cut off so that the rest can be read as unsigned. It is taken from the text, not
    // the value, so -0.001 gives a minus sign and 0.00.
    if (!textForm.empty() && textForm.front() == '-') {
        out += locale.negativeSign();
        textForm.remove_prefix(1);
    }
    const auto dot = textForm.find('.');
    const std::string_view whole = textForm.substr(0, dot);
    const std::string_view fraction = textForm.substr(dot + 1);
    std::uint64_t wholeValue = 0;
    const auto parsed = std::from_chars(whole.data(), whole.data() + whole.size(), wholeValue);
    // Both tests are needed to know that the whole part fitted in 64 bits and was read to its end.
    if (parsed.ec == std::errc() && parsed.ptr == whole.data() + whole.size()) {
        out += locale.toString(qulonglong(wholeValue));
    } else {
        // Whole parts too large for 64 bits are grouped by hand in threes, counted from the right:
        // a separator goes in wherever the number of digits left divides by three, so 22 digits
        // start with a group of one.
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0)
                out += locale.groupSeparator();
            out += QLatin1Char(whole[i]);
        }
    }
    out += locale.decimalPoint();
    out += QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    return out;
}

QString commitConfirmation(const PendingItem& item)
{
    if (item.domain == QLatin1String("finance"))
        return finance(item.payload);
    if (item.domain == QLatin1String("time"))
        return time(item.payload);
    if (item.domain == QLatin1String("diet"))
        return diet(item.payload);
    return kFallback;
}

} // namespace kovalt
