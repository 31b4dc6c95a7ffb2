// SPDX-License-Identifier: MIT
// The texts and conditions of a draft card: amount and its colour, confidence, the split lines
// (five shown, "… 还有 N 项"), their sum check with its 5 % tolerance. QtCore only.
#pragma once

#include "core/records/Models.h"

#include <QString>

#include <optional>
#include <vector>

namespace kovalt {

struct DraftCardModel {
    QString title;
    std::optional<double> amount;
    std::optional<QString> currency;
    std::optional<QString> category;
    std::optional<QString> spender;
    std::optional<QString> date;
    std::optional<QString> description;
    std::optional<double> confidence; //!< a fraction
    std::optional<std::vector<CreateTransactionItem>> items;
    QString confirmLabel;
    bool isCommitting = false;

    static constexpr std::size_t kShownItems = 5;

    //! DSFormat.amount of the amount, or "—".
    QString amountText() const;
    //! The amount shows in the income colour (below 0); else gray900.
    bool amountIsIncome() const { return amount && *amount < 0; }
    //! "88%" of 0.876.
    std::optional<QString> confidenceText() const;
    bool showsCategory() const { return category && !category->isEmpty(); }
    bool showsDescription() const { return description && !description->isEmpty(); }
    bool showsSplitBox() const { return items && !items->empty(); }
    //! "7 项细分".
    QString itemCountText() const;
    std::vector<CreateTransactionItem> shownItems() const;
    //! "… 还有 2 项" with six items or more.
    std::optional<QString> moreItemsText() const;
    QString itemAmountText(const CreateTransactionItem& item) const;
    //! The plain sum of every item's amount.
    double itemsSum() const;
    //! "⚠️ 合计 105.01 ≠ 100.00" when the sum misses the amount by more than max(0.05, 5 % of |amount|).
    std::optional<QString> sumWarning() const;
};

} // namespace kovalt
