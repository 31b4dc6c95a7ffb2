// SPDX-License-Identifier: MIT
#include "app/finance/FinanceSubScreen.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace kovalt {
namespace {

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

QStringList nonEmptyPieces(const QString& text, QChar separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

} // namespace

std::optional<FinanceSubScreen> financeSubScreenFromRaw(const QString& raw)
{
    for (const auto& [screen, key] : kKeys) {
        if (raw == QLatin1String(key))
            return screen;
    }
    return std::nullopt;
}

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
    // Qt's own "yy" means 19yy and "dd" needs two digits; the ledger sheets write either.
    static const QRegularExpression dmy(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{2}|[0-9]{4})$"));
    static const QRegularExpression ymd(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QString s = text.toString();
    int y = 0, m = 0, d = 0;
    if (const auto match = dmy.match(s); match.hasMatch()) {
        d = match.capturedView(1).toInt();
        m = match.capturedView(2).toInt();
        y = match.capturedView(3).toInt();
        if (match.capturedView(3).size() == 2)
            y += 2000;
    } else if (const auto iso = ymd.match(s); iso.hasMatch()) {
        y = iso.capturedView(1).toInt();
        m = iso.capturedView(2).toInt();
        d = iso.capturedView(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDate day(y, m, d);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

std::optional<QString> financeYmdFromDmy(const QString& text)
{
    const QStringList pieces = nonEmptyPieces(text, QLatin1Char('/'));
    if (pieces.size() != 3)
        return std::nullopt;
    if (const auto day = readFinanceDay(pieces.join(QLatin1Char('/'))); day && text.contains(QLatin1Char('/')))
        return day->toString(QStringLiteral("yyyy-MM-dd"));
    return pieces[2] + QLatin1Char('-') + pieces[1] + QLatin1Char('-') + pieces[0];
}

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
    if (row.date)
        draft.date = financeYmdFromDmy(*row.date).value_or(*row.date);
    draft.description = (row.description_cn && !row.description_cn->isEmpty()) ? row.description_cn : row.description;
    return draft;
}

} // namespace kovalt
