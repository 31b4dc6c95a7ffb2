// SPDX-License-Identifier: MIT
#include "app/finance/ledger/TransactionRowModel.h"

#include "app/finance/FinanceSubScreen.h"
#include "app/kit/text/TagsModel.h"
#include "app/kit/text/ViewModifiers.h"

namespace kovalt {
namespace {

// Turns one stored transaction into the strings a row shows. A ledger row goes through make, which
// also uses the category record and today's date; a search result goes through result, and
// analysis starts from result and then overrides the date and the income flag. Nothing is kept
// between calls, so the same inputs give the same texts.
bool nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

TransactionRowModel TransactionRowModel::make(const Transaction& tx, const std::optional<FinanceCategory>& category,
                                              const QDate& today)
{
    TransactionRowModel m;
    m.primaryDesc = nonEmpty(tx.desc_cn) ? *tx.desc_cn : nonEmpty(tx.desc) ? *tx.desc : QStringLiteral("—");
    // The second line appears only when both descriptions have text and differ, so a row never
    // shows the same words twice.
    if (nonEmpty(tx.desc_cn) && nonEmpty(tx.desc) && *tx.desc != *tx.desc_cn)
        m.secondaryDesc = tx.desc;

    const QString name = tx.category.value_or(QStringLiteral("未分类"));
    m.categoryBreadcrumb = name;
    m.categoryLeaf = name;
    // Group "餐饮" with name "午餐" gives "餐饮 › 午餐"; a group named like the category adds no prefix.
    if (category && nonEmpty(category->group_name) && *category->group_name != name)
        m.categoryBreadcrumb = *category->group_name + QStringLiteral(" › ") + name;
    if (category && category->nature)
        m.nature = category->nature;

    // With today in 2025, 2025-03-07 shows as "3月7日"; with today in 2026 it shows as "2025.03.07".
    // A date that can't be read keeps its stored text.
    if (const std::optional<QDate> day = readFinanceDay(tx.date)) {
        m.displayDate = day->year() == today.year()
                            ? QStringLiteral("%1月%2日").arg(day->month()).arg(day->day())
                            : QString::asprintf("%04d.%02d.%02d", day->year(), day->month(), day->day());
    } else {
        m.displayDate = tx.date;
    }

    m.mainAmount = DSFormat::amount(tx.amount, tx.currency);
    m.isIncome = tx.direction == QStringLiteral("income");
    // The CNY figure wins when both conversions exist. The AUD one is left out for an AUD
    // transaction, where it would repeat the main amount's currency.
    if (tx.amount_cny)
        m.secondAmount = QStringLiteral("¥") + DSFormat::compact(*tx.amount_cny);
    else if (tx.amount_aud && tx.currency != QStringLiteral("AUD"))
        m.secondAmount = DSFormat::amount(*tx.amount_aud, QStringLiteral("AUD"));
    if (tx.items_count && *tx.items_count >= 1)
        m.itemsBadge = tx.items_count;
    return m;
}

TransactionRowModel TransactionRowModel::result(const Transaction& tx)
{
    TransactionRowModel m;
    m.primaryDesc = nonEmpty(tx.desc_cn) ? *tx.desc_cn : tx.desc.value_or(QStringLiteral("—"));
    m.categoryBreadcrumb = tx.category.value_or(QStringLiteral("未分类"));
    m.categoryLeaf = m.categoryBreadcrumb;
    m.displayDate = tx.date;
    m.mainAmount = DSFormat::amount(tx.amount, tx.currency);
    // Goes by the amount, whereas make goes by the direction field.
    m.isIncome = amountUsesIncomeColor(tx.amount, true);
    if (tx.amount_aud && tx.currency != QStringLiteral("AUD"))
        m.secondAmount = DSFormat::amount(*tx.amount_aud, QStringLiteral("AUD"));
    return m;
}

TransactionRowModel TransactionRowModel::analysis(const Transaction& tx)
{
    TransactionRowModel m = result(tx);
    const std::optional<QDate> day = readFinanceDay(tx.date);
    m.displayDate = DSFormat::displayDate(day ? DSDate::iso(*day) : tx.date);
    m.isIncome = false;
    return m;
}

} // namespace kovalt
