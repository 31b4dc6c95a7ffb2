// SPDX-License-Identifier: MIT
// The month export: months offered, the month filter, file names, and saving the demo month's
// CSV through the save dialog against the stand-in.
#include "app/finance/reports/FinanceExportModel.h"
#include "app/finance/reports/FinanceExportView.h"
#include "core/finance/CSVExport.h"
#include "tests/app/finance/FinanceScreenFixture.h"
#include "tests/support/Wait.h"

#include "app/finance/BannerView.h"

#include <QComboBox>
#include <QTimeZone>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QTest>

namespace kovalt::test {
namespace {

// Checks the month export at two levels. The rule tests call FinanceExportModel's static functions
// on hand-made records, which this helper builds with just the fields they need. The fixture tests
// drive the real view: transactions are loaded first, the view is opened, budgets are awaited, and
// a save goes through the file dialog to disk, where the bytes are compared with what CSVExport
// produces. Success and error texts live in the model, and the banners follow them.
Transaction tx(std::int64_t id, const QString& date, double amount, std::optional<QString> category = std::nullopt,
               std::optional<double> aud = std::nullopt)
{
    Transaction t;
    t.id = id;
    t.date = date;
    t.amount = amount;
    t.category = std::move(category);
    t.amount_aud = aud;
    return t;
}

TEST(FinanceExportRules, FileNamesAndTheTwelveMonthsNewestFirst)
{
    using F = FinanceExportModel::ExportFormat;
    EXPECT_EQ(FinanceExportModel::fileName(F::csv, QStringLiteral("2025-03")), QStringLiteral("finance-2025-03-transactions.csv"));
    EXPECT_EQ(FinanceExportModel::fileName(F::markdown, QStringLiteral("2025-03")), QStringLiteral("finance-2025-03-report.md"));
    // Starts from the 31st because the month before has no such day: stepping back must still give
    // February once and skip nothing. Counting March 2025 as the first, the twelfth is April 2024.
    const auto months = FinanceExportModel::lastTwelveMonths(QDate(2025, 3, 31));
    ASSERT_EQ(months.size(), std::size_t(12));
    EXPECT_EQ(months.front(), QStringLiteral("2025-03"));
    EXPECT_EQ(months[1], QStringLiteral("2025-02"));
    EXPECT_EQ(months.back(), QStringLiteral("2024-04"));
}

TEST(FinanceExportRules, TheMonthKeepsBothDateFormsAndDropsTransfersAdjustmentsAndUnreadableDates)
{
    // Transactions 7 and 6 lie in March and fall out by category alone; 5 has no readable date,
    // and 4 and 3 belong to the months on either side.
    const std::vector<Transaction> all{
        tx(9, QStringLiteral("05/03/25"), 10),                         // day/month/two-digit year
        tx(8, QStringLiteral("2025-03-31"), 20, QStringLiteral("餐饮"), 3.5),
        tx(7, QStringLiteral("5/3/2025"), 1, QStringLiteral("转账")),
        tx(6, QStringLiteral("2025-03-02"), 1, QStringLiteral("余额调整")),
        tx(5, QStringLiteral("March 3"), 1),
        tx(4, QStringLiteral("2025-04-01"), 1),
        tx(3, QStringLiteral("28/02/2025"), 1),
        tx(2, QStringLiteral("2025-03-10"), -40),                       // income counts with its sign
    };
    const auto kept = FinanceExportModel::transactionsOf(all, QStringLiteral("2025-03"));
    std::vector<std::int64_t> ids;
    for (const auto& t : kept)
        ids.push_back(t.id);
    // The kept records stay in the order they were given; nothing is sorted by date.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{9, 8, 2}));
    // amount_aud where present, else amount: 10 + 3.5 - 40.
    EXPECT_DOUBLE_EQ(FinanceExportModel::total(kept), -26.5);
}

TEST(FinanceExportRules, TheCsvGetsTheBudgetBlockAfterAnEmptyLineOnlyWithBudgets)
{
    using F = FinanceExportModel::ExportFormat;
    const std::vector<Transaction> txs{tx(1, QStringLiteral("2025-03-02"), 12, QStringLiteral("餐饮"))};
    // A fixed time is passed to both sides of the markdown comparison, so the result does not
    // depend on when the test runs.
    const QDateTime now(QDate(2025, 3, 12), QTime(1, 0), Qt::UTC);
    EXPECT_EQ(FinanceExportModel::content(F::csv, txs, {}, QStringLiteral("2025-03"), now), CSVExport::transactionsToCSV(txs));
    const std::map<QString, double> budgets{{QStringLiteral("餐饮"), 300}};
    // The marker line is spelled out here instead of taken from kBudgetMarker, so a change to the
    // constant's text makes this test fail.
    EXPECT_EQ(FinanceExportModel::content(F::csv, txs, budgets, QStringLiteral("2025-03"), now),
              CSVExport::transactionsToCSV(txs) + QStringLiteral("\n# BUDGET SUMMARY — copy rows below into a new Numbers sheet\n")
                  + CSVExport::budgetSummaryCSV(budgets, txs, QStringLiteral("2025-03")));
    // Markdown gets its budgets through the report itself, with no block added after it.
    EXPECT_EQ(FinanceExportModel::content(F::markdown, txs, budgets, QStringLiteral("2025-03"), now),
              CSVExport::markdownReport(txs, budgets, QStringLiteral("2025-03"), now));
}

class FinanceExportStandin : public FinanceStandinTest {
protected:
    void open()
    {
        // Exports start in the Documents folder, never in the folder the application started from.
        EXPECT_TRUE(QDir().mkpath(documents()));
        // The fixture's clock decides which month is selected at first, so the tests can count on
        // 2025-03 whatever the machine's date.
        view = std::make_unique<FinanceExportView>(*app, nullptr, clock);
        view->resize(1100, 720);
        view->show();
    }
    //! Presses "导出" and saves under `path` in the dialog.
    void exportTo(const QString& path)
    {
        QTest::mouseClick(view->findChild<QAbstractButton*>("exportButton"), Qt::LeftButton);
        QFileDialog* dialog = view->saveDialog();
        ASSERT_TRUE(dialog);
        // Checks the dialog's proposal, folder and file name together, before the test replaces it
        // with its own path.
        EXPECT_EQ(dialog->selectedFiles().value(0), QDir(documents()).filePath(view->model().defaultFilename()));
        dialog->selectFile(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dialog, "accept");
    }
    QString documents() const { return home.path() + QStringLiteral("/Documents"); }
    // Empty until open() is called, so tests must open the screen before using it or exportTo().
    std::unique_ptr<FinanceExportView> view;
};

TEST_F(FinanceExportStandin, TheSavedCsvIsTheExportersBytesWithTheBudgetBlockAndTheBannerNamesTheFile)
{
    await(app->finance().refreshTransactions());
    open();
    // The demo month has budgets; the preview counts them once loaded.
    WAIT_TRUE(!view->model().exportBudgets().empty() && !view->model().budgetsLoading(), 10000);
    const QString month = view->model().selectedMonth();
    EXPECT_EQ(month, QStringLiteral("2025-03"));
    // A copy of the month's records; the expected file is built from this same list further down.
    const auto txs = view->model().monthTransactions();
    ASSERT_FALSE(txs.empty());
    EXPECT_TRUE(showsText(view.get(), QString::number(txs.size()) + QStringLiteral(" 笔")));
    EXPECT_TRUE(showsText(view.get(), QString::number(view->model().exportBudgets().size()) + QStringLiteral(" 类")));
    financeShots(*view, QStringLiteral("FinanceExportView"), {1100, 720});

    const QString path = files.filePath(QStringLiteral("finance-2025-03-transactions.csv"));
    exportTo(path);
    // The success message is the sign that the save has ended, so the file is read after it and
    // not before.
    WAIT_TRUE(view->model().successMessage(), 10000);
    EXPECT_EQ(*view->model().successMessage(), QStringLiteral("已保存到 finance-2025-03-transactions.csv"));
    EXPECT_TRUE(view->findChild<QWidget*>("successBanner")->isVisibleTo(view.get()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Rebuilt from the exporters' own output: the transactions, an empty line, the marker line,
    // then the budget table.
    const QString expected = CSVExport::transactionsToCSV(txs) + QStringLiteral("\n") + FinanceExportModel::kBudgetMarker
        + QStringLiteral("\n") + CSVExport::budgetSummaryCSV(view->model().exportBudgets(), txs, month);
    EXPECT_EQ(bytes, expected.toUtf8());
    // These three bytes are the UTF-8 byte order mark; the file must start directly with its text.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    financeShots(*view, QStringLiteral("FinanceExportView-saved"), {1100, 720});

    // A save that cannot be written says why, above the earlier success.
    exportTo(files.filePath(QStringLiteral("no-such-folder/x.csv")));
    WAIT_TRUE(view->model().errorMessage(), 10000);
    EXPECT_TRUE(view->model().errorMessage()->startsWith(QStringLiteral("保存失败：")));
    EXPECT_TRUE(view->model().successMessage());
    // The close button is looked up inside the error banner, because the success banner is still
    // present. Closing it clears the message in the model too.
    QTest::mouseClick(view->findChild<BannerView*>("errorBanner")->findChild<QAbstractButton*>("bannerClose"), Qt::LeftButton);
    EXPECT_FALSE(view->model().errorMessage());
}

TEST_F(FinanceExportStandin, BudgetsOfAnotherMonthAndTheMarkdownFormatHideTheBudgetRow)
{
    await(app->finance().refreshTransactions());
    open();
    // Budgets must have arrived first, or the empty results checked below could come from an
    // unfinished load instead of the change of month.
    WAIT_TRUE(!view->model().exportBudgets().empty() && !view->model().budgetsLoading(), 10000);
    auto* budgetRow = [&] {
        for (QLabel* l : view->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("含预算汇总"))
                return l;
        // The cast gives both returns the same type, which the lambda needs for its return type to
        // be deduced.
        return static_cast<QLabel*>(nullptr);
    }();
    ASSERT_TRUE(budgetRow);
    EXPECT_TRUE(budgetRow->isVisibleTo(view.get()));
    view->model().setSelectedFormat(FinanceExportModel::ExportFormat::markdown);
    EXPECT_FALSE(budgetRow->isVisibleTo(view.get()));
    EXPECT_EQ(view->model().defaultFilename(), QStringLiteral("finance-2025-03-report.md"));
    // Back to CSV before the month changes, so that the row's second disappearance can only come
    // from the month.
    view->model().setSelectedFormat(FinanceExportModel::ExportFormat::csv);
    // Another month before its budgets arrive: the held ones are not this month's.
    view->model().setSelectedMonth(QStringLiteral("2024-11"));
    // Read at once, without waiting: budgets held for March must not count for November even for a
    // moment.
    EXPECT_TRUE(view->model().exportBudgets().empty());
    EXPECT_FALSE(budgetRow->isVisibleTo(view.get()));
    EXPECT_FALSE(view->model().exportContent().contains(FinanceExportModel::kBudgetMarker));
}

} // namespace
} // namespace kovalt::test
