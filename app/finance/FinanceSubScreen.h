// SPDX-License-Identifier: MIT
// The eleven finance sub-screen keys, and the date and draft helpers the finance screens share.
// QtCore only.
#pragma once

#include "core/records/Models.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace kovalt {

enum class FinanceSubScreen { overview, transactions, analysis, accounts, assets, pending, budget, categories, import, export_, settings };

//! Exact, case-sensitive, untrimmed match of a key; none for anything else.
std::optional<FinanceSubScreen> financeSubScreenFromRaw(const QString& raw);
QString rawValue(FinanceSubScreen screen);
//! The screen a key shows: unknown keys (the empty one included) show the overview.
FinanceSubScreen financeSubScreenShown(const QString& raw);

//! The one reader of ledger days: d/M/yy or d/M/yyyy (day and month of one or two digits, a
//! two-digit year is 2000 + yy) and yyyy-M-d. None for anything else or a day that does not exist.
std::optional<QDate> readFinanceDay(QStringView text);

//! A day/month/year text rewritten as "yyyy-MM-dd"; none unless it splits at "/" (empty pieces
//! dropped) into exactly three pieces. Pieces that do not read as a day are swapped unchanged.
std::optional<QString> financeYmdFromDmy(const QString& text);
//! A "yyyy-MM-dd" text rewritten as "dd/MM/yyyy"; none unless it splits at "-" (empty pieces
//! dropped) into exactly three pieces. Pieces that do not read as a day are swapped unchanged.
std::optional<QString> dmyFromYmd(const QString& text);

//! The editable copy of a pending import.
FinanceDraft draftFromPending(const PendingImport& row);

} // namespace kovalt
