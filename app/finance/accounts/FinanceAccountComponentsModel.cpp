// SPDX-License-Identifier: MIT
#include "app/finance/accounts/FinanceAccountComponentsModel.h"

#include "app/kit/text/ViewModifiers.h"

#include <charconv>
#include <cmath>

namespace kovalt {
namespace {

//! A whole decimal integer with an optional sign, as Swift's Int(_:) reads it.
std::optional<int> readInteger(QStringView text)
{
    // The sign is removed only for the checks; the conversion below reads the full text, so "-5"
    // stays negative.
    QStringView digits = text;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-'))
        digits = digits.mid(1);
    // A lone sign counts as empty. Nine digits reach at most 999999999, which fits a 32-bit int,
    // so the conversion cannot overflow.
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QString financeShortDate(const QString& day)
{
    // The year is counted but not read, and unreadable parts do not reject the text: "2026-xx-05"
    // gives "0/5".
    const QStringList pieces = day.split(u'-', Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return day;
    const auto number = [](const QString& piece) { return readInteger(piece).value_or(0); };
    return QString::number(number(pieces[1])) + u'/' + QString::number(number(pieces[2]));
}

QString FinanceMonth::shift(const QString& month, int by)
{
    const std::optional<QDate> first = DSDate::parseYM(month);
    if (!first)
        return month;
    // Carries over year ends: "2026-01" moved by -1 is "2025-12".
    const QDate moved = first->addMonths(by);
    if (!moved.isValid())
        return month;
    return DSDate::ym(moved);
}

QString FinanceMonth::displayLabel(const QString& month)
{
    const std::optional<QDate> first = DSDate::parseYM(month);
    if (!first)
        return month;
    return QStringLiteral("%1 年 %2 月").arg(first->year(), 4, 10, QLatin1Char('0')).arg(first->month());
}

MonthFlow accountMonthFlow(std::int64_t accountID, const QString& month, const std::vector<Transaction>& transactions)
{
    std::vector<int> numbers;
    // Pieces that are not integers are dropped before the count, so "2026-xx" leaves one number
    // and the flow stays zero.
    for (const QString& piece : month.split(u'-', Qt::SkipEmptyParts))
        if (const auto n = readInteger(piece))
            numbers.push_back(*n);
    MonthFlow flow;
    if (numbers.size() != 2)
        return flow;
    for (const Transaction& t : transactions) {
        if (!t.account_id || *t.account_id != accountID)
            continue;
        // A transaction with an unreadable date is left out rather than failing the sum.
        const std::optional<QDate> day = DSDate::parse(t.date);
        if (!day || day->year() != numbers[0] || day->month() != numbers[1])
            continue;
        // Negative amounts are money in and are negated, so both totals stay at or above 0:
        // amounts of -50 and 20 give an inflow of 50 and an outflow of 20.
        if (t.amount < 0)
            flow.inflow += -t.amount;
        else
            flow.outflow += t.amount;
    }
    return flow;
}

std::array<NetWorthSegment, 3> netWorthSegments(const NetWorth& netWorth)
{
    // This order is also the order of the card's bar parts and rows.
    std::array<NetWorthSegment, 3> segments{{{QStringLiteral("现金"), netWorth.cash_aud, Tone::Indigo, 0},
                                             {QStringLiteral("金融资产"), netWorth.financial_aud, Tone::Shared, 0},
                                             {QStringLiteral("实体物品"), netWorth.physical_aud, Tone::Selka, 0}}};
    double total = 0;
    // A negative part counts as 0 in the shares but keeps its value for its row: 600, -100 and 200
    // total 800 and give 0.75, 0 and 0.25.
    for (const NetWorthSegment& s : segments)
        total += std::max(s.value, 0.0);
    if (total > 0)
        for (NetWorthSegment& s : segments)
            s.fraction = std::max(s.value, 0.0) / total;
    return segments;
}

QString netWorthYuanLine(double valueAUD, double fxCnyAud)
{
    // Written as a negated comparison so that NaN is caught too; a test for <= 0 would let it
    // through.
    if (!(fxCnyAud > 0))
        return QStringLiteral(" ");
    // The rate is AUD per yuan, hence the division: 2000 AUD at 0.2 is 10,000 yuan.
    return QStringLiteral("≈ ") + DSFormat::amountGrouped(valueAUD / fxCnyAud, QStringLiteral("CNY"));
}

std::array<ReconColumn, 3> balanceReconColumns(const Account& a)
{
    const QString currency = a.currency;
    ReconColumn system{QStringLiteral("系统账面"), DSFormat::amountGrouped(a.system_balance, currency), Tone::Gray900, false};
    ReconColumn last{a.baseline_date ? QStringLiteral("上次真实余额（") + financeShortDate(*a.baseline_date) + QStringLiteral(" 报）")
                                     : QStringLiteral("上次真实余额"),
                     a.baseline ? DSFormat::amountGrouped(*a.baseline, currency) : QStringLiteral("—"), Tone::Gray900, false};
    ReconColumn gap{QStringLiteral("偏差"), QStringLiteral("—"), Tone::Success, true};
    // Both are needed. A baseline without has_baseline still shows in the middle column, but the
    // gap stays a dash.
    if (a.baseline && a.has_baseline) {
        const double size = std::fabs(a.system_balance - *a.baseline);
        gap.value = DSFormat::amountGrouped(size, currency);
        // The gap is absolute, so its direction is not shown. Less than 0.01 counts as a match,
        // which absorbs floating-point noise: 0.005 is Success, 0.02 is Warning.
        gap.tone = size < 0.01 ? Tone::Success : Tone::Warning;
    }
    return {system, last, gap};
}

std::array<FlowTile, 3> cashFlowTiles(double inflow, double outflow, double net, const QString& currency)
{
    // The plus sign is added only above 0, while the tone changes only below 0, so a net of
    // exactly 0 is Indigo without a sign.
    return {{{QStringLiteral("流入"), DSFormat::amountGrouped(inflow, currency), Tone::Income},
             {QStringLiteral("流出"), DSFormat::amountGrouped(outflow, currency), Tone::Gray900},
             {QStringLiteral("净结余"), (net > 0 ? QStringLiteral("+") : QString()) + DSFormat::amountGrouped(net, currency),
              net >= 0 ? Tone::Indigo : Tone::Expense}}};
}

} // namespace kovalt
