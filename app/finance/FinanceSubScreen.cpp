// SPDX-License-Identifier: MIT
#include "app/finance/FinanceSubScreen.h"

#include <array>
#include <utility>

namespace kovalt {
namespace {

// Translates finance sub-screens to and from their string keys, and dates between the day-first
// and year-first spellings. Both key lookups search this one table, so a new screen needs just one
// entry here and a larger array size. readFinanceDay() is the strict date parser; the two text
// converters use it to normalise real dates and merely reorder the pieces of anything else.
// draftFromPending() applies the day-first converter when it fills a draft.
constexpr std::array<std::pair<FinanceSubScreen, const char*>, 11> kKeys{{
    {FinanceSubScreen::overview, "overview"},
    {FinanceSubScreen::transactions, "transactions"},
    {FinanceSubScreen::analysis, "analysis"},
    {FinanceSubScreen::accounts, "accounts"},
    {FinanceSubScreen::assets, "assets"},
    {FinanceSubScreen::pending, "pending"},
    {FinanceSubScreen::budget, "budget"},
    {FinanceSubScreen::categories, "categories"},
    {FinanceSubScreen::import, "import"},
    {FinanceSubScreen::export_, "export"},
    {FinanceSubScreen::settings, "settings"},
}};

// Empty pieces are dropped, so "1//2/2025" still splits into three.
QStringList nonEmptyPieces(const QString& text, QChar separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

} // namespace

// The match is exact and case-sensitive: "budget" is found, "Budget" is not.
std::optional<FinanceSubScreen> financeSubScreenFromRaw(const QString& raw)
{
    for (const auto& [screen, key] : kKeys) {
        if (raw == QLatin1String(key))
            return screen;
    }
    return std::nullopt;
}

// A value missing from the table gives a null string. The key can differ from the enumerator's
// name: export_ gives "export".
QString rawValue(FinanceSubScreen screen)
{
    for (const auto& [s, key] : kKeys) {
        if (s == screen)
            return QString::fromLatin1(key);
    }
    return {};
}

FinanceSubScreen financeSubScreenShown(const QString& raw)
{
    return financeSubScreenFromRaw(raw).value_or(FinanceSubScreen::overview);
}

std::optional<QDate> readFinanceDay(QStringView text)
{
    // Qt's own "yy" means 19yy and "dd" needs two digits; the ledger sheets write either. Read by
    // hand rather than by pattern: this runs for every row of a ledger of years, often. The forms
    // are d/m/yy, d/m/yyyy and yyyy-m-d, in ASCII digits, with a last line break allowed (as "$").
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Does no bounds check; the size test that comes first in the condition below keeps every
    // index in range.
    const auto digit = [&text](qsizetype i) { return text[i] >= u'0' && text[i] <= u'9'; };
    // The ledger's own form, yyyy-MM-dd, read at once: the general reading below gives the same.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-' && digit(0) && digit(1) && digit(2) && digit(3) &&
        digit(5) && digit(6) && digit(8) && digit(9)) {
        const auto at = [&text](qsizetype i) { return int(text[i].unicode() - u'0'); };
        // "2025-03-09" gives 2·1000 + 0·100 + 2·10 + 5 = 2025, month 3 and day 9.
        const QDate day(at(0) * 1000 + at(1) * 100 + at(2) * 10 + at(3), at(5) * 10 + at(6), at(8) * 10 + at(9));
        if (!day.isValid())
            return std::nullopt;
        return day;
    }
    // Returns -1 for a wrong length or a non-digit, which cannot clash with a real value. Callers
    // allow at most four digits, so the int cannot overflow.
    const auto number = [](QStringView digits, qsizetype shortest, qsizetype longest) -> int {
        if (digits.size() < shortest || digits.size() > longest)
            return -1;
        int value = 0;
        for (const QChar c : digits) {
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c.unicode() - u'0');
        }
        return value;
    };
    // One pass finds both separators' counts and first two places.
    qsizetype slashes = 0, dashes = 0;
    qsizetype slashAt[2] = {-1, -1}, dashAt[2] = {-1, -1};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'/') {
            if (slashes < 2)
                slashAt[slashes] = i;
            // Counts past two although only two places are stored, so that "1/2/3/4" is turned
            // down below.
            ++slashes;
        } else if (c == u'-') {
            if (dashes < 2)
                dashAt[dashes] = i;
            ++dashes;
        }
    }
    // Exactly two slashes decide for day first, even if dashes occur too; a stray dash then fails
    // in number().
    const bool dayFirst = slashes == 2;
    if (!dayFirst && dashes != 2)
        return std::nullopt;
    const qsizetype first = dayFirst ? slashAt[0] : dashAt[0];
    const qsizetype second = dayFirst ? slashAt[1] : dashAt[1];
    const QStringView a = text.first(first);
    const QStringView b = text.sliced(first + 1, second - first - 1);
    const QStringView c = text.sliced(second + 1);
    int y = 0, m = 0, d = 0;
    if (dayFirst) {
        d = number(a, 1, 2);
        m = number(b, 1, 2);
        // The length range alone would let a three-digit year through, so it is refused
        // separately. Two digits mean this century, so "5/3/25" is in 2025, while "0025" stays
        // year 25.
        y = c.size() == 3 ? -1 : number(c, 2, 4);
        if (y >= 0 && c.size() == 2)
            y += 2000;
    } else {
        y = number(a, 4, 4);
        m = number(b, 1, 2);
        d = number(c, 1, 2);
    }
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    // The parts are only known to be numbers so far; QDate turns down impossible days such as
    // 31/2/2025.
    const QDate day(y, m, d);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

// "5/3/25" becomes "2025-03-05". Three pieces that are no real date are swapped round without
// padding or checks, so "31/2/2025" becomes "2025-2-31". Any other number of pieces gives nullopt.
std::optional<QString> financeYmdFromDmy(const QString& text)
{
    const QStringList pieces = nonEmptyPieces(text, QLatin1Char('/'));
    if (pieces.size() != 3)
        return std::nullopt;
    if (const auto day = readFinanceDay(pieces.join(QLatin1Char('/'))); day && text.contains(QLatin1Char('/')))
        return day->toString(QStringLiteral("yyyy-MM-dd"));
    return pieces[2] + QLatin1Char('-') + pieces[1] + QLatin1Char('-') + pieces[0];
}

// "2025-3-5" becomes "05/03/2025". A two-digit year does not parse in this order, so "25-3-5" is
// only turned round to "5/3/25".
std::optional<QString> dmyFromYmd(const QString& text)
{
    const QStringList pieces = nonEmptyPieces(text, QLatin1Char('-'));
    if (pieces.size() != 3)
        return std::nullopt;
    if (const auto day = readFinanceDay(pieces.join(QLatin1Char('-'))))
        return day->toString(QStringLiteral("dd/MM/yyyy"));
    return pieces[2] + QLatin1Char('/') + pieces[1] + QLatin1Char('/') + pieces[0];
}

FinanceDraft draftFromPending(const PendingImport& row)
{
    FinanceDraft draft;
    draft.amount = row.amount;
    draft.currency = row.currency;
    draft.category = row.category;
    draft.spender = row.spender;
    // Text that does not split into three parts at slashes, such as "2025-03-05", is kept
    // unchanged.
    if (row.date)
        draft.date = financeYmdFromDmy(*row.date).value_or(*row.date);
    // An empty description_cn counts as absent, so the draft falls back to the plain description.
    draft.description = (row.description_cn && !row.description_cn->isEmpty()) ? row.description_cn : row.description;
    return draft;
}

} // namespace kovalt
