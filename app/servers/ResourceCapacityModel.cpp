// SPDX-License-Identifier: MIT
#include "app/servers/ResourceCapacityModel.h"

#include "app/kit/text/FixedDecimals.h"

#include <algorithm>
#include <cmath>

namespace kovalt::servers {

QString audText(double amount)
{
    return QStringLiteral("A$") + fixedDecimals(amount, 2);
}

QString yearlyText(double yearly)
{
    return QStringLiteral("每月 · 年 ") + audText(yearly);
}

QString quotaFigures(double value, double total)
{
    // One unusable number replaces the whole text, so a dash never stands beside a real figure.
    if (!std::isfinite(value) || !std::isfinite(total))
        return QStringLiteral("—");
    return fixedDecimals(value, 0) + QLatin1Char('/') + fixedDecimals(total, 0);
}

QString shortHostName(const QString& name)
{
    // Just this exact name is shortened; every other one is shown as it is.
    return name == u"本机 Mac" ? QStringLiteral("Mac") : name;
}

// The member pointer selects the figure, so memory and disk share one rule. A value of 59.9 gives
// "59%", a fill of 0.599 and Success, since text, fill and tone are each taken from the unrounded
// number.
LevelRow waterLevel(const ServerHost& host, double HostMetrics::*pct)
{
    LevelRow row{shortHostName(host.name), QStringLiteral("—")};
    // A host without metrics still gets its row, with the dash and the row's default fill and
    // tone.
    if (!host.metrics)
        return row;
    const double p = (*host.metrics).*pct;
    row.text = percentText(p);
    row.fill = usageFill(p);
    row.tone = usageTone(p);
    return row;
}

std::vector<LevelRow> waterLevels(const std::vector<ServerHost>& hosts, double HostMetrics::*pct)
{
    std::vector<LevelRow> rows;
    rows.reserve(hosts.size());
    for (const ServerHost& host : hosts)
        rows.push_back(waterLevel(host, pct));
    return rows;
}

LevelRow quotaBar(const QString& label, double value, double total)
{
    LevelRow row{label, quotaFigures(value, total)};
    // The figures stay in the text even when no bar can be drawn, as with a total of 0. The check
    // also keeps the division below from a zero divisor.
    if (!std::isfinite(value) || !std::isfinite(total) || total <= 0)
        return row;
    // A huge use over a tiny limit overflows to infinity: still a full, red bar.
    const double ratio = value / total;
    row.fill = std::clamp(ratio, 0.0, 1.0);
    // The tone uses the ratio before clamping: 3 of 4 gives a fill of 0.75 and Warning at 75, 5 of
    // 4 a full bar and Expense at 125.
    row.tone = usageTone(ratio * 100);
    return row;
}

QString dimensionLabel(const QuotaDimension& dimension)
{
    if (dimension.unit.isEmpty())
        return dimension.label;
    return dimension.label + QStringLiteral(" (") + dimension.unit + QLatin1Char(')');
}

std::optional<QuotaPill> quotaPill(const Quota& quota)
{
    // A count quota whose `full` is absent gets no pill, as neither state is known.
    if (quota.kind == u"count" && quota.full)
        return *quota.full ? QuotaPill{QStringLiteral("已满"), Tone::Expense} : QuotaPill{QStringLiteral("可用"), Tone::Success};
    // Absent and false are treated alike: a multi quota shows a pill only while it is open.
    if (quota.kind == u"multi" && quota.open.value_or(false))
        return QuotaPill{QStringLiteral("可抢"), Tone::Success};
    return std::nullopt;
}

QuotaCard quotaCard(const Quota& quota)
{
    QuotaCard card{quota.name, quotaPill(quota)};
    // All three values are needed for the bar, and the unit serves as its label. If one is
    // missing, the card keeps its name and pill but gets neither bar nor note.
    if (quota.kind == u"count" && quota.used && quota.limit && quota.unit) {
        card.kind = QuotaCard::Bars::Count;
        card.bars.push_back(quotaBar(*quota.unit, double(*quota.used), double(*quota.limit)));
        card.note = quota.note;
    } else if (quota.kind == u"multi" && quota.dimensions) {
        card.kind = QuotaCard::Bars::Dimensions;
        for (const QuotaDimension& dimension : *quota.dimensions)
            card.bars.push_back(quotaBar(dimensionLabel(dimension), dimension.used, dimension.limit));
        card.tip = quota.tip;
    }
    return card;
}

CostCard costCard(const CostBlock& cost)
{
    CostCard card{audText(cost.monthly_total_aud), yearlyText(cost.yearly_aud), {}};
    card.rows.reserve(cost.items.size());
    // A free item reads "$0" whatever its amount says. The totals above are taken from the block
    // as delivered, not summed from these rows.
    for (const CostItem& item : cost.items)
        card.rows.push_back({item.host, item.label, item.free ? QStringLiteral("$0") : audText(item.amount_aud), item.free});
    return card;
}

PaidCard paidCard(const PaidInstance& paid)
{
    const QString dot = QStringLiteral(" · ");
    return {paid.host + dot + paid.provider, paid.spec + dot + paid.note};
}

SuggestionCard suggestionCard(const Suggestion& suggestion)
{
    const bool warning = suggestion.level == u"warn";
    // Any level other than exactly "warn" gets the information sign; its second character, U+FE0F,
    // asks for the emoji form of the sign.
    return {warning, warning ? QStringLiteral("⚠️") : QStringLiteral("\u2139\uFE0F"), suggestion.text};
}

// Each block is optional and handled by itself, so a missing one leaves its own lists empty and
// the rest of the tab intact.
ResourceTab resourceTab(const ServerOverview& overview)
{
    ResourceTab tab;
    if (overview.cost)
        tab.cost = costCard(*overview.cost);
    if (overview.hosts) {
        tab.memory = waterLevels(*overview.hosts, &HostMetrics::mem_pct);
        tab.disk = waterLevels(*overview.hosts, &HostMetrics::disk_pct);
    }
    if (overview.capacity) {
        for (const Quota& quota : overview.capacity->quotas) {
            // Quotas of other providers are left out by this exact match, while the paid instances
            // and suggestions below are taken over unfiltered.
            if (quota.provider == u"Oracle")
                tab.quotas.push_back(quotaCard(quota));
        }
        for (const PaidInstance& paid : overview.capacity->paid)
            tab.paid.push_back(paidCard(paid));
        for (const Suggestion& suggestion : overview.capacity->suggestions)
            tab.suggestions.push_back(suggestionCard(suggestion));
    }
    return tab;
}

} // namespace kovalt::servers
