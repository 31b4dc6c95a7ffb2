// SPDX-License-Identifier: MIT
#include "app/review/DraftCardModel.h"

#include "app/review/PendingCardModel.h"
#include "app/kit/text/ViewModifiers.h"

#include <algorithm>
#include <cmath>

namespace kovalt {

// Reads a missing amount as unknown and gives a dash, while an amount of 0 is still formatted as a
// number.
QString DraftCardModel::amountText() const
{
    return amount ? DSFormat::amount(*amount, currency) : QStringLiteral("—");
}

std::optional<QString> DraftCardModel::confidenceText() const
{
    if (!confidence)
        return std::nullopt;
    // The stored value is a fraction, so 0.5 becomes "50%".
    return fixedDecimals(*confidence * 100, 0) + u'%';
}

QString DraftCardModel::itemCountText() const
{
    return QString::number(items ? items->size() : 0) + QStringLiteral(" 项细分");
}

std::vector<CreateTransactionItem> DraftCardModel::shownItems() const
{
    if (!items)
        return {};
    // The min keeps the end iterator inside a short list: 3 items give all 3, while 7 give the
    // first 5 and moreItemsText() reports the other 2.
    return std::vector<CreateTransactionItem>(items->begin(), items->begin() + std::ptrdiff_t(std::min(items->size(), kShownItems)));
}

std::optional<QString> DraftCardModel::moreItemsText() const
{
    if (!items || items->size() <= kShownItems)
        return std::nullopt;
    return QStringLiteral("… 还有 ") + QString::number(items->size() - kShownItems) + QStringLiteral(" 项");
}

QString DraftCardModel::itemAmountText(const CreateTransactionItem& item) const
{
    return DSFormat::amount(item.amount, currency);
}

double DraftCardModel::itemsSum() const
{
    double sum = 0;
    if (items)
        for (const auto& i : *items)
            sum += i.amount;
    return sum;
}

std::optional<QString> DraftCardModel::sumWarning() const
{
    if (!amount || !showsSplitBox())
        return std::nullopt;
    const double sum = itemsSum();
    const double difference = std::fabs(sum - *amount);
    // The 5 % share rules from an absolute amount of 1 upwards and the 0.05 floor below it: 40
    // allows a gap of 2, 0.50 still allows 0.05.
    const double tolerance = std::max(0.05, 0.05 * std::fabs(*amount));
    // Written as a negated comparison so that a NaN difference gives no warning.
    if (!(difference > tolerance))
        return std::nullopt;
    return QStringLiteral("⚠️ 合计 ") + fixedDecimals(sum, 2) + QStringLiteral(" ≠ ") + fixedDecimals(*amount, 2);
}

} // namespace kovalt
