// SPDX-License-Identifier: MIT
// The export texts of the ledger: the transaction CSV, the budget summary CSV and the Chinese
// Markdown month report. Pure functions of what they are given: they filter nothing, and may run
// on any thread.
#pragma once

#include "core/records/Models.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace kovalt::CSVExport {

//! Header line, then one line per transaction in list order; LF after every line. The numbers
//! are written as numbers, the texts through escape().
QString transactionsToCSV(const std::vector<Transaction>& transactions);

//! One line per category of the budgets and of the transactions (by code point), then "TOTAL".
QString budgetSummaryCSV(const std::map<QString, double>& budgets, const std::vector<Transaction>& transactions,
                         const QString& month);

//! The month report; `generatedAt` is written as "生成时间：" in UTC.
QString markdownReport(const std::vector<Transaction>& transactions, const std::map<QString, double>& budgets,
                       const QString& month, const QDateTime& generatedAt = QDateTime::currentDateTimeUtc());

//! Per category key ("其他" without a category): the sum of `amount_aud`, else `amount`.
std::map<QString, double> computeActuals(const std::vector<Transaction>& transactions);

//! A CSV field as it goes into a line: a leading = + - @ TAB or CR gets a TAB before it so that
//! spreadsheets do not run it; a field with a comma, quote, LF or CR is quoted.
QString escape(const QString& field);

//! The shortest text that reads back as `value`, always with a fraction, never with an exponent.
QString shortestForm(double value);
//! printf's "%.2f" without the locale.
QString twoDecimals(double value);

//! Runs `build` and writes its text as UTF-8 to `path` (replacing it whole) on a worker thread,
//! so a large ledger never holds up the screen. False when the file cannot be written.
QCoro::Task<bool> writeInBackground(QString path, std::function<QString()> build);

} // namespace kovalt::CSVExport
