// SPDX-License-Identifier: MIT
// The export texts against golden files, and the escaping and number forms they rely on.
#include "core/finance/CSVExport.h"
#include "tests/support/Async.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace kovalt::test {
namespace {

using namespace CSVExport;

// Checks the CSV and Markdown exports, first as whole texts and then piece by piece. A fixed
// ledger, set of budgets and creation time go through the export functions, and the UTF-8 result
// is compared with golden files read from the test directory. Tables of small cases then cover
// field escaping and single cells of a written row, followed by number forms and empty or
// borderline reports. A golden file that cannot be opened is reported by name, and the comparison
// goes on with empty data.
QByteArray golden(const char* name)
{
    QFile file(QStringLiteral(KOVALT_TESTS_DIR "/core/finance/golden/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Sets only these three fields; the others keep their defaults, so a test shows exactly which
// further fields matter to it.
Transaction row(std::int64_t id, QString date, double amount)
{
    Transaction t;
    t.id = id;
    t.date = std::move(date);
    t.amount = amount;
    return t;
}

// A small ledger with every awkward case in it: formulas, quotes, commas, line breaks, pipes,
// CNY without an AUD amount, absent and present categories, Chinese text.
std::vector<Transaction> fixedLedger()
{
    Transaction a = row(5, QStringLiteral("2026-03-01"), 20);
    a.currency = QStringLiteral("AUD");
    a.category = QStringLiteral("餐饮");
    a.spender = QStringLiteral("Arvel");
    a.desc = QStringLiteral("午饭");
    a.desc_cn = QStringLiteral("午饭");
    a.source = QStringLiteral("manual");
    // Its note starts with a minus and contains a comma, so it needs both the TAB and the quotes;
    // its description needs the TAB and doubled quotes.
    Transaction b = row(9, QStringLiteral("2026-03-02"), -12.5);
    b.amount_aud = -12.5;
    b.currency = QStringLiteral("AUD");
    b.category = QStringLiteral("退款");
    b.spender = QStringLiteral("Selka");
    b.desc = QStringLiteral("=HYPERLINK(\"x\")");
    b.note = QStringLiteral("-5, refund");
    // Has a rate but no AUD amount, and neither category nor spender. The pipe in its Chinese
    // description would split a Markdown table cell if written as it is.
    Transaction c = row(7, QStringLiteral("2026-03-03"), 100);
    c.currency = QStringLiteral("CNY");
    c.fx_rate = 0.21;
    c.desc = QStringLiteral("a,b");
    c.desc_cn = QStringLiteral("含 | 竖线");
    // The line feed is harmless inside a quoted CSV field but would end a row of a Markdown table.
    // The category with the pipe is also a key in the budgets below.
    Transaction d = row(12, QStringLiteral("2026-03-04"), 30.25);
    d.amount_aud = 30.25;
    d.currency = QStringLiteral("AUD");
    d.category = QStringLiteral("交通|地铁");
    d.spender = QStringLiteral("@bob");
    d.desc = QStringLiteral("line1\nline2");
    d.note = QStringLiteral("\tTAB");
    d.confirmation_status = QStringLiteral("confirmed");
    d.reconciled_with = QStringLiteral("b-1");
    return {a, b, c, d};
}

// Covers the ways a budget and the ledger can meet: 交通|地铁 has 30 against 30.25 spent, so it is
// 0.25 over; 住房 has a budget but no spending; 退款 occurs in the ledger without a budget.
const std::map<QString, double> kBudgets{
    {QStringLiteral("餐饮"), 100}, {QStringLiteral("交通|地铁"), 30}, {QStringLiteral("住房"), 500}};
// A fixed time with its own UTC offset keeps the report's text independent of the clock.
const QDateTime kGeneratedAt = QDateTime::fromString(QStringLiteral("2026-03-10T20:30:00+11:00"), Qt::ISODate);

// An intended change to a format needs the matching golden file changed along with it.
TEST(CSVExport, TheFixedLedgerMatchesTheGoldenFilesByteForByte)
{
    EXPECT_EQ(transactionsToCSV(fixedLedger()).toUtf8(), golden("transactions.csv"));
    EXPECT_EQ(budgetSummaryCSV(kBudgets, fixedLedger(), QStringLiteral("2026-03")).toUtf8(), golden("budget-summary.csv"));
    EXPECT_EQ(markdownReport(fixedLedger(), kBudgets, QStringLiteral("2026-03"), kGeneratedAt).toUtf8(),
              golden("report.md"));
}

using CSVExportFileTest = TempHomeTest;

TEST_F(CSVExportFileTest, ExportsAreWrittenOffTheGuiThread)
{
    const QString path = home.path() + QStringLiteral("/export.csv");
    QThread* builtOn = nullptr;
    const std::vector<Transaction> ledger = fixedLedger();
    // The function runs on another thread, so it takes its own copy of the ledger. It writes
    // builtOn by reference, which works because the test reads the variable only after the await
    // has finished.
    const bool ok = await(writeInBackground(path, [&builtOn, ledger] {
        builtOn = QThread::currentThread();
        return transactionsToCSV(ledger);
    }));
    EXPECT_TRUE(ok);
    EXPECT_NE(builtOn, QCoreApplication::instance()->thread());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), golden("transactions.csv"));

    // The parent folder does not exist, so the file cannot be written, and the caller learns of it
    // through false.
    EXPECT_FALSE(await(writeInBackground(home.path() + QStringLiteral("/missing/dir/x.csv"), [] { return QString(); })));
}

struct EscapeCase {
    const char* name;
    QString in;
    QString out;
};

// Two steps, in this order: a field that starts with =, +, -, @, TAB or CR gets a TAB in front,
// then a field with a comma, quote or line break is quoted and its quotes doubled. So "-5, refund"
// first gets its TAB and is then quoted, which leaves the TAB inside the quotes. Only the first
// character counts for the TAB: "a=1" stays as it is.
TEST(CSVExport, FieldsThatSpreadsheetsWouldRunAreMadeInert)
{
    const EscapeCase cases[] = {
        {"Empty", QString(), QString()},
        {"Plain", QStringLiteral("午饭"), QStringLiteral("午饭")},
        {"Formula", QStringLiteral("=1+2"), QStringLiteral("\t=1+2")},
        {"Plus", QStringLiteral("+61"), QStringLiteral("\t+61")},
        {"At", QStringLiteral("@SUM(A1)"), QStringLiteral("\t@SUM(A1)")},
        {"LeadingTab", QStringLiteral("\t=1"), QStringLiteral("\t\t=1")},
        {"LeadingCR", QStringLiteral("\r=1"), QStringLiteral("\"\t\r=1\"")},
        {"Comma", QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {"Quote", QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {"MinusAndComma", QStringLiteral("-5, refund"), QStringLiteral("\"\t-5, refund\"")},
        {"LineBreak", QStringLiteral("a\nb"), QStringLiteral("\"a\nb\"")},
        {"InnerFormula", QStringLiteral("a=1"), QStringLiteral("a=1")},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(escape(c.in), c.out) << c.name;
}

// The amounts are numbers the export writes itself: a spreadsheet reads them as numbers, negative
// ones included. A text cell that a spreadsheet would run still gets the TAB, whatever it holds.
struct FormulaGuardCase {
    // Becomes part of the GoogleTest name, so it must be unique and made of letters and digits.
    const char* name;
    int column; //!< in the header's order
    // Changes the one field under test on an otherwise plain row.
    std::function<void(Transaction&)> set;
    QString cell;
};

// GoogleTest finds this by its name and argument type, and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const FormulaGuardCase& c, std::ostream* out)
{
    *out << c.name;
}

class CSVExportFormulaGuard : public ::testing::TestWithParam<FormulaGuardCase> {};

// Splitting at commas and line feeds works only while no cell needs quotes. A case whose value
// holds a comma or a line break would shift the columns or the line count.
TEST_P(CSVExportFormulaGuard, WritesTheCell)
{
    Transaction t = row(3, QStringLiteral("2026-03-02"), 1);
    GetParam().set(t);
    const QStringList lines = transactionsToCSV({t}).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3); // header, the row, and the empty text after the last line feed
    EXPECT_EQ(lines[1].split(QLatin1Char(','))[GetParam().column], GetParam().cell);
}

// Columns count from 0, so 2 is the amount and 8 the description. The same text, -3000.0, is
// written bare in column 2 and with a TAB in column 8: the guard depends on the kind of field, not
// on what it looks like. The date counts as text too.
INSTANTIATE_TEST_SUITE_P(
    Cells, CSVExportFormulaGuard,
    ::testing::Values(
        FormulaGuardCase{"NegativeAmount", 2, [](Transaction& t) { t.amount = -3000; }, QStringLiteral("-3000.0")},
        FormulaGuardCase{"PositiveAmount", 2, [](Transaction& t) { t.amount = 12.5; }, QStringLiteral("12.5")},
        FormulaGuardCase{"NegativeAmountAud", 5, [](Transaction& t) { t.amount_aud = -12.5; }, QStringLiteral("-12.5")},
        FormulaGuardCase{"Rate", 4, [](Transaction& t) { t.fx_rate = 0.21; }, QStringLiteral("0.21")},
        FormulaGuardCase{"NoRate", 4, [](Transaction&) {}, QString()},
        FormulaGuardCase{"TextLikeANegativeNumber", 8, [](Transaction& t) { t.desc = QStringLiteral("-3000.0"); },
                         QStringLiteral("\t-3000.0")},
        FormulaGuardCase{"TextFormula", 8, [](Transaction& t) { t.desc = QStringLiteral("=SUM(A1)"); },
                         QStringLiteral("\t=SUM(A1)")},
        FormulaGuardCase{"TextPlus", 10, [](Transaction& t) { t.note = QStringLiteral("+61"); }, QStringLiteral("\t+61")},
        FormulaGuardCase{"TextMinus", 6, [](Transaction& t) { t.category = QStringLiteral("-1+1"); },
                         QStringLiteral("\t-1+1")},
        FormulaGuardCase{"TextAt", 7, [](Transaction& t) { t.spender = QStringLiteral("@bob"); }, QStringLiteral("\t@bob")},
        FormulaGuardCase{"DateAsStored", 1, [](Transaction& t) { t.date = QStringLiteral("-01/03/26"); },
                         QStringLiteral("\t-01/03/26")}),
    [](const ::testing::TestParamInfo<FormulaGuardCase>& info) { return std::string(info.param.name); });

TEST(CSVExport, NumberForms)
{
    // Uses the fewest digits that still give the same double, with at least one decimal, so 20
    // becomes 20.0.
    EXPECT_EQ(shortestForm(20), QStringLiteral("20.0"));
    EXPECT_EQ(shortestForm(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(shortestForm(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(shortestForm(-0.00001), QStringLiteral("-0.00001")); // never an exponent
    EXPECT_EQ(shortestForm(1e20), QStringLiteral("100000000000000000000.0"));
    // 0.125 is exact in binary, so this is a true tie between 0.12 and 0.13, and it goes to the
    // even digit.
    EXPECT_EQ(twoDecimals(0.125), QStringLiteral("0.12")); // printf rounding of the binary value
    EXPECT_EQ(twoDecimals(-0.004), QStringLiteral("-0.00"));
}

TEST(CSVExport, EdgesOfTheReportAndTheSummary)
{
    // An empty ledger still gives the header line, so the file keeps its columns.
    EXPECT_EQ(transactionsToCSV({}),
              QStringLiteral("id,date,amount,currency,fx_rate,amount_aud,category,spender,description,"
                             "description_cn,note,source,confirmation_status,reconciled_with\n"));
    EXPECT_EQ(budgetSummaryCSV({}, {}, QStringLiteral("2026-03")),
              QStringLiteral("month,category,budget_aud,actual_aud,difference\n2026-03,TOTAL,0.00,0.00,0.00\n"));

    const QString empty = markdownReport({}, {}, QStringLiteral("=2026"), kGeneratedAt);
    EXPECT_TRUE(empty.contains(QStringLiteral("| 交易笔数 | 0 笔 |\n\n## 明细\n")));
    EXPECT_TRUE(empty.endsWith(QStringLiteral("|------|------|------|------|--------|------|\n")));

    // A difference just below zero is over budget, and its amount still rounds to 0.00.
    Transaction t = row(1, QStringLiteral("2026-03-01"), 10.004);
    t.category = QStringLiteral("A");
    // The difference is 10 - 10.004 = -0.004. The sign is taken from the unrounded value, hence
    // the warning, while the amount printed is 0.00.
    const QString report = markdownReport({t}, {{QStringLiteral("A"), 10}}, QStringLiteral("2026-03"), kGeneratedAt);
    EXPECT_TRUE(report.contains(QStringLiteral("| A | A$10.00 | A$10.00 | ⚠ -A$0.00 |"))) << report.toStdString();
    // Spending exactly the budget leaves 0, which still counts as within it.
    Transaction even = row(2, QStringLiteral("2026-03-01"), 10);
    even.category = QStringLiteral("A");
    EXPECT_TRUE(markdownReport({even}, {{QStringLiteral("A"), 10}}, QStringLiteral("2026-03"), kGeneratedAt)
                    .contains(QStringLiteral("| A | A$10.00 | A$10.00 | ✓ A$0.00 |")));

    // Capital Latin before small, Chinese by code point; an empty category is its own key.
    Transaction blank = row(3, QStringLiteral("2026-03-01"), 1);
    blank.category = QString();
    const QString summary = budgetSummaryCSV({{QStringLiteral("b"), 1}, {QStringLiteral("B"), 1}}, {blank},
                                             QStringLiteral("2026-03"));
    // The empty key sorts first, then B (U+0042), then b (U+0062). The blank row has no budget and
    // 1.00 spent, so its difference is -1.00.
    EXPECT_TRUE(summary.contains(QStringLiteral("\n2026-03,,0.00,1.00,-1.00\n2026-03,B,1.00,0.00,1.00\n2026-03,b,")))
        << summary.toStdString();
}

} // namespace
} // namespace kovalt::test
