// SPDX-License-Identifier: MIT
// The texts of one ledger row: descriptions, category breadcrumb, date, the two amounts and the
// badges. QtCore only.
#pragma once

#include "core/records/Models.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kovalt {

struct TransactionRowModel {
    QString primaryDesc;
    std::optional<QString> secondaryDesc;
    QString categoryBreadcrumb;
    QString categoryLeaf; //!< the category's own name, the end of the breadcrumb
    QString displayDate;
    QString mainAmount;
    bool isIncome = false;                 //!< the main amount in the income colour
    std::optional<QString> secondAmount;   //!< the converted line under it
    std::optional<std::int64_t> itemsBadge; //!< split lines, from one on
    std::optional<QString> nature;         //!< the category's nature tag

    //! `category` is the record whose name equals the row's category; `today` is the device's day.
    static TransactionRowModel make(const Transaction& tx, const std::optional<FinanceCategory>& category,
                                    const QDate& today);
    //! The texts of a search result: the title falls back to `description` even when it is empty,
    //! the date shows as stored, a negative amount is drawn in the income colour and the AUD line
    //! comes from `amount_aud` alone.
    static TransactionRowModel result(const Transaction& tx);
    //! The texts of an analysis row: a result's, with the day as "M月d日" (read by the ledger's
    //! reader) and the amount never in the income colour.
    static TransactionRowModel analysis(const Transaction& tx);
    bool operator==(const TransactionRowModel&) const = default;
};

} // namespace kovalt
