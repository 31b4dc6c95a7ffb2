// SPDX-License-Identifier: MIT
// The figures and texts of the small account pieces (icon, row, net-worth card, balance and cash
// flow rows), the day and month helpers, one account's month flow, and the number texts the
// account sheets read and write. QtCore only.
#pragma once

#include "app/kit/text/FixedDecimals.h"
#include "core/records/FinanceAccountModels.h"
#include "core/records/Models.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

//! The design colour a figure is drawn in; the widgets map it to the token.
enum class Tone { Gray900, Gray500, Gray400, Success, Warning, Indigo, Expense, Income, Shared, Selka };

//! "2026-03-05" → "3/5": the text split at "-" (empty pieces dropped); not three pieces gives the
//! text back; a piece that is no decimal integer counts as 0.
QString financeShortDate(const QString& day);

struct FinanceMonth {
    //! The "yyyy-MM" month moved by `by` months; unreadable text comes back unchanged.
    static QString shift(const QString& month, int by);
    //! "2026-03" → "2026 年 3 月"; unreadable text comes back unchanged.
    static QString displayLabel(const QString& month);
};

//! Money into and out of one account in one calendar month, in the transactions' own amounts.
struct MonthFlow {
    double inflow = 0;
    double outflow = 0;
    bool operator==(const MonthFlow&) const = default;
};
MonthFlow accountMonthFlow(std::int64_t accountID, const QString& month, const std::vector<Transaction>& transactions);

//! One part of the net-worth bar and rows.
struct NetWorthSegment {
    QString label;
    double value = 0;
    Tone tone = Tone::Indigo;
    double fraction = 0; //!< share of the bar: max(value, 0) / total, 0 when the total is not above 0
};
std::array<NetWorthSegment, 3> netWorthSegments(const NetWorth& netWorth);
//! "≈ ¥10,000" for a positive rate, a single blank otherwise (keeps the row's height).
QString netWorthYuanLine(double valueAUD, double fxCnyAud);

//! One column of the balance reconcile row.
struct ReconColumn {
    QString label;
    QString value;
    Tone tone = Tone::Gray900;
    bool emphasized = false;
};
std::array<ReconColumn, 3> balanceReconColumns(const Account& account);

//! One tile of the cash-flow row.
struct FlowTile {
    QString label;
    QString value;
    Tone tone = Tone::Gray900;
};
std::array<FlowTile, 3> cashFlowTiles(double inflow, double outflow, double net, const QString& currency);

} // namespace kovalt
