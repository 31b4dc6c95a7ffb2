// SPDX-License-Identifier: MIT
#include "app/finance/analysis/FinanceAnalysisCardsModel.h"

#include "app/kit/analysis/AnalysisRange.h"
#include "app/kit/text/ViewModifiers.h"

#include <algorithm>
#include <cmath>

namespace kovalt {

namespace {
// Turns one analysis into the texts, tones, bar fractions and chart points that the cards draw.
// The functions keep no state and take all their input as arguments. Money passes through DSFormat
// with one fixed currency code, grouped for the tiles and plain for the member texts.
const QString kAnalysisAudCode = QStringLiteral("AUD");
} // namespace

QString analysisAud(double value)
{
    return DSFormat::amount(value, kAnalysisAudCode);
}

QString selfSufficiencyText(double pct)
{
    // Beyond ±2^63 llround is undefined; no real ratio gets there.
    if (!std::isfinite(pct) || std::fabs(pct) >= 9.2e18)
        return QStringLiteral("—");
    return QString::number(std::llround(pct)) + QLatin1Char('%');
}

std::array<AnalysisKpiTile, 6> analysisKpiTiles(const FinanceAnalysis& d)
{
    const auto grouped = [](double v) { return DSFormat::amountGrouped(v, kAnalysisAudCode); };
    // Only the net tile picks its tone from its value: a net of exactly 0 takes the income tone.
    return {{
        {QStringLiteral("支出"), grouped(d.total_expense), AnalysisTone::expense},
        {QStringLiteral("收入"), grouped(d.total_income), AnalysisTone::income},
        {QStringLiteral("净额"), grouped(d.net), d.net < 0 ? AnalysisTone::expense : AnalysisTone::income},
        {QStringLiteral("我的支出"), grouped(d.my_expense), AnalysisTone::arvel},
        {QStringLiteral("自给率"), selfSufficiencyText(d.self_sufficiency_pct), AnalysisTone::indigo},
        {QStringLiteral("笔数"), QString::number(d.expense_count), AnalysisTone::gray700},
    }};
}

std::optional<QString> natureColorHex(const QString& name)
{
    if (name == QStringLiteral("享受"))
        return QStringLiteral("#ff9500");
    if (name == QStringLiteral("必要"))
        return QStringLiteral("#0a84ff");
    if (name == QStringLiteral("投资"))
        return QStringLiteral("#34c759");
    return std::nullopt;
}

AnalysisMemberSplit analysisMemberSplit(const FinanceAnalysis& d)
{
    AnalysisMemberSplit split;
    // Only the bar value is clamped: an expense of -20 gives a bar of 0 while its text keeps the
    // minus sign.
    split.arvelBar = std::max(0.0, d.arvel_expense);
    split.selkaBar = std::max(0.0, d.selka_expense);
    split.arvelText = analysisAud(d.arvel_expense);
    split.selkaText = analysisAud(d.selka_expense);
    if (d.shared_expense > 0)
        split.sharedText = analysisAud(d.shared_expense);
    return split;
}

std::vector<double> analysisBarFractions(const std::vector<double>& amounts)
{
    // max_element returns end() on an empty list, which must not be dereferenced, hence the fixed
    // 1.
    const double largest = amounts.empty() ? 1.0 : *std::max_element(amounts.begin(), amounts.end());
    std::vector<double> fractions;
    fractions.reserve(amounts.size());
    // Amounts 50, 200 and -20 give 0.25, 1 and -0.1: a negative amount is not clamped here while
    // the largest is above 0.
    for (double a : amounts)
        fractions.push_back(largest > 0 ? a / largest : 0.0);
    return fractions;
}

std::vector<CatSlice> analysisGroupCategories(const FinanceAnalysis& d, const QString& group)
{
    std::vector<CatSlice> out;
    std::copy_if(d.by_cat.begin(), d.by_cat.end(), std::back_inserter(out),
                 [&](const CatSlice& c) { return c.group == group; });
    return out;
}

std::vector<AnalysisTrendPoint> analysisTrendPoints(const std::vector<DaySpend>& days)
{
    std::vector<AnalysisTrendPoint> points;
    // The result can be shorter than `days`, so its indexes must not be used to look up entries
    // there.
    for (const auto& d : days)
        if (const auto day = AnalysisDate::parseIso(d.date))
            points.push_back({*day, d.amount});
    return points;
}

} // namespace kovalt
