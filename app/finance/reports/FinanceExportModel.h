// SPDX-License-Identifier: MIT
// The month export screen's state and logic: the months offered, the month's transactions and
// budgets, the preview figures, the file's name and content, the save and the two banners.
#pragma once

#include "core/Clock.h"
#include "core/finance/BudgetStore.h"
#include "core/finance/FinanceStore.h"

#include <QCoroTask>
#include <QObject>

#include <map>
#include <optional>
#include <vector>

namespace kovalt {

class FinanceExportModel final : public QObject {
    Q_OBJECT
public:
    enum class ExportFormat { csv, markdown };
    static const QString kBudgetMarker;

    FinanceExportModel(FinanceStore& finance, BudgetStore& budget, const Clock& clock = Clock::system(),
                       QObject* parent = nullptr);

    //! The segment label of a format.
    static QString formatLabel(ExportFormat format);
    //! "finance-2025-03-transactions.csv" or "finance-2025-03-report.md".
    static QString fileName(ExportFormat format, const QString& month);
    //! The twelve months up to `today`'s, newest first.
    static std::vector<QString> lastTwelveMonths(const QDate& today);
    //! Kept: dated in `month` (either record form) and not a balance adjustment or transfer.
    static std::vector<Transaction> transactionsOf(const std::vector<Transaction>& all, const QString& month);
    //! Sum of `amount_aud`, else `amount`, signs as stored.
    static double total(const std::vector<Transaction>& transactions);
    //! The file's text.
    static QString content(ExportFormat format, const std::vector<Transaction>& transactions,
                           const std::map<QString, double>& budgets, const QString& month, const QDateTime& now);

    const QString& selectedMonth() const { return m_month; }
    void setSelectedMonth(const QString& month);
    ExportFormat selectedFormat() const { return m_format; }
    void setSelectedFormat(ExportFormat format);
    std::vector<QString> availableMonths() const;
    std::vector<Transaction> monthTransactions() const;
    std::map<QString, double> exportBudgets() const;
    QString defaultFilename() const { return fileName(m_format, m_month); }
    //! "A$12.50".
    QString totalText() const;
    bool budgetsLoading() const { return m_budget.state().isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& successMessage() const { return m_successMessage; }
    void dismissError();
    void dismissSuccess();

    QCoro::Task<void> loadBudgetsForMonth();
    //! The file's text for the month and format chosen now.
    QString exportContent() const;
    //! Writes `content` as UTF-8 (no byte-order mark) to `path` and reports in the banners.
    QCoro::Task<void> save(QString path, QString content);
    //! The save dialog failed.
    void saveFailed(const QString& description);

signals:
    void changed();

private:
    FinanceStore& m_finance;
    BudgetStore& m_budget;
    const Clock& m_clock;
    QString m_month;
    ExportFormat m_format = ExportFormat::csv;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_successMessage;
};

} // namespace kovalt
