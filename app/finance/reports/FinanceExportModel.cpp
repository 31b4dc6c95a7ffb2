// SPDX-License-Identifier: MIT
#include "app/finance/reports/FinanceExportModel.h"

#include "app/finance/FinanceSubScreen.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/finance/CSVExport.h"

#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

namespace kovalt {

// Keeps the chosen month, the format and the two banner messages, and turns the stores' data into
// the text of an export file. The static helpers work on plain arguments and the members feed them
// the current selection, so the preview figures and the file pass through the same filter. Results
// are worked out on each call rather than kept, and changed tells listeners to read again, also
// when either store changes. The usual path is to set a month, load its budgets, take
// exportContent and hand that text to save.
const QString FinanceExportModel::kBudgetMarker =
    QStringLiteral("# BUDGET SUMMARY — copy rows below into a new Numbers sheet");

// The stores and the clock are held by reference and must outlive this object. The month starts as
// that of the clock's current local day.
FinanceExportModel::FinanceExportModel(FinanceStore& finance, BudgetStore& budget, const Clock& clock, QObject* parent)
    : QObject(parent), m_finance(finance), m_budget(budget), m_clock(clock),
      m_month(DSDate::ym(DSDate::localDay(clock.now())))
{
    connect(&m_budget, &BudgetStore::changed, this, &FinanceExportModel::changed);
    connect(&m_finance, &FinanceStore::changed, this, &FinanceExportModel::changed);
}

QString FinanceExportModel::formatLabel(ExportFormat format)
{
    return format == ExportFormat::csv ? QStringLiteral("CSV（Numbers 导入）") : QStringLiteral("Markdown 报告");
}

QString FinanceExportModel::fileName(ExportFormat format, const QString& month)
{
    return QStringLiteral("finance-") + month
        + (format == ExportFormat::csv ? QStringLiteral("-transactions.csv") : QStringLiteral("-report.md"));
}

std::vector<QString> FinanceExportModel::lastTwelveMonths(const QDate& today)
{
    std::vector<QString> months;
    for (int offset = 0; offset > -12; --offset) {
        // Each step counts from today, and addMonths falls back to a month's last day: 31 March
        // less one month is still in February, so no month is skipped or repeated.
        const QDate day = today.addMonths(offset);
        if (day.isValid())
            months.push_back(DSDate::ym(day));
    }
    return months;
}

std::vector<Transaction> FinanceExportModel::transactionsOf(const std::vector<Transaction>& all, const QString& month)
{
    std::vector<Transaction> kept;
    for (const Transaction& t : all) {
        // A row without a category equals neither name and is kept.
        if (t.category == QStringLiteral("余额调整") || t.category == QStringLiteral("转账"))
            continue;
        // A row whose date can't be read belongs to no month and is left out.
        const auto day = readFinanceDay(t.date);
        if (day && DSDate::ym(*day) == month)
            kept.push_back(t);
    }
    return kept;
}

double FinanceExportModel::total(const std::vector<Transaction>& transactions)
{
    double sum = 0;
    // A row of 10 with an AUD amount of 2.10 and a row of -3 without one give -0.90.
    for (const Transaction& t : transactions)
        sum += t.amount_aud.value_or(t.amount);
    return sum;
}

QString FinanceExportModel::content(ExportFormat format, const std::vector<Transaction>& transactions,
                                    const std::map<QString, double>& budgets, const QString& month, const QDateTime& now)
{
    if (format == ExportFormat::markdown)
        return CSVExport::markdownReport(transactions, budgets, month, now.toUTC());
    QString text = CSVExport::transactionsToCSV(transactions);
    // Without budgets the file ends after the transactions, with no marker line.
    if (!budgets.empty())
        text += u'\n' + kBudgetMarker + u'\n' + CSVExport::budgetSummaryCSV(budgets, transactions, month);
    return text;
}

void FinanceExportModel::setSelectedMonth(const QString& month)
{
    if (m_month == month)
        return;
    // This doesn't load budgets. Unless the store already holds the new month, exportBudgets is
    // empty until loadBudgetsForMonth has run.
    m_month = month;
    emit changed();
}

void FinanceExportModel::setSelectedFormat(ExportFormat format)
{
    if (m_format == format)
        return;
    m_format = format;
    emit changed();
}

std::vector<QString> FinanceExportModel::availableMonths() const
{
    // The twelve-month list stands in only while the store offers no months.
    if (!m_finance.availableMonths().empty())
        return m_finance.availableMonths();
    return lastTwelveMonths(DSDate::localDay(m_clock.now()));
}

std::vector<Transaction> FinanceExportModel::monthTransactions() const
{
    return transactionsOf(m_finance.transactions(), m_month);
}

std::map<QString, double> FinanceExportModel::exportBudgets() const
{
    // Budgets held for another month never reach the preview or a file.
    if (m_budget.loadedMonth() == m_month)
        return m_budget.budgets();
    return {};
}

QString FinanceExportModel::totalText() const
{
    return QStringLiteral("A$") + CSVExport::twoDecimals(total(monthTransactions()));
}

void FinanceExportModel::dismissError()
{
    m_errorMessage.reset();
    emit changed();
}

void FinanceExportModel::dismissSuccess()
{
    m_successMessage.reset();
    emit changed();
}

QCoro::Task<void> FinanceExportModel::loadBudgetsForMonth()
{
    // Either object may be destroyed during the load, so both are watched and checked before they
    // are used again.
    QPointer<FinanceExportModel> self(this);
    QPointer<BudgetStore> budget(&m_budget);
    // Cleared first, so that a message found after the load doesn't come from an earlier one.
    m_budget.setErrorMessage(std::nullopt);
    // A copy, since m_month may change while the load is waiting.
    const QString month = m_month;
    co_await m_budget.load(month, false);
    if (!self || !budget)
        co_return;
    if (const auto& message = budget->state().errorMessage) {
        m_errorMessage = QStringLiteral("加载预算失败：") + *message;
        emit changed();
    }
}

QString FinanceExportModel::exportContent() const
{
    const auto txs = monthTransactions();
    return content(m_format, txs, exportBudgets(), m_month, m_clock.now());
}

QCoro::Task<void> FinanceExportModel::save(QString path, QString text)
{
    QPointer<FinanceExportModel> self(this);
    // The worker gets its own copies of path and text and touches no member, so it can finish even
    // if the model is gone.
    QFuture<QString> written = QtConcurrent::run([path, text]() -> QString {
        // QSaveFile writes to a temporary file and replaces the target in commit, so a failed save
        // leaves an existing file as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        const QByteArray bytes = text.toUtf8();
        // A short write returns before commit, and the unfinished data is then discarded.
        if (file.write(bytes) != bytes.size() || !file.commit())
            return file.errorString();
        return QString();
    });
    // An empty string means success; otherwise it holds the file's error text.
    const QString failure = co_await written;
    if (!self)
        co_return;
    if (failure.isEmpty())
        m_successMessage = QStringLiteral("已保存到 ") + QFileInfo(path).fileName();
    else
        m_errorMessage = QStringLiteral("保存失败：") + failure;
    emit changed();
}

void FinanceExportModel::saveFailed(const QString& description)
{
    m_errorMessage = QStringLiteral("保存失败：") + description;
    emit changed();
}

} // namespace kovalt
