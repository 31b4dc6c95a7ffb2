// SPDX-License-Identifier: MIT
// Rules of the budget screen and its edit sheet that need no server: the month check, spending per
// category, the rows and their colours, over-budget and progress, totals, the sheet's prefill and
// what a save sends or refuses.
#include "app/finance/budget/BudgetEditSheetModel.h"
#include "app/finance/budget/FinanceBudgetModel.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt::test {
namespace {

// Feeds hand-built transactions, categories, budgets and typed drafts to plain functions and
// compares their whole results. Spending per category is checked alone first, then joined with
// budgets into rows; progress, texts and totals are checked on rows written out by hand. The edit
// sheet is covered at both ends: the text a field starts with, and what the typed drafts turn into
// on saving. Most tests walk a table whose case name is printed on failure. The only state they
// change outside themselves is Qt's default locale, which the totals test sets and puts back.
Transaction spending(const char* date, double amount, std::optional<QString> category,
                     std::optional<double> amountAud = std::nullopt)
{
    Transaction t;
    t.date = QString::fromUtf8(date);
    t.amount = amount;
    t.amount_aud = amountAud;
    t.category = std::move(category);
    return t;
}

// A colour left out stays nullopt, which buildRows answers with its fallback grey.
FinanceCategory budgetCategory(std::int64_t id, const QString& name, std::optional<QString> color = std::nullopt)
{
    FinanceCategory c;
    c.id = id;
    c.name = name;
    c.color = std::move(color);
    return c;
}

// By first character these sort as 交 (U+4EA4), 购 (U+8D2D), 餐 (U+9910): transport, shopping,
// dining. The expected rows below rely on that order, so changing a name can reorder them.
const QString kDining = QStringLiteral("餐饮");
const QString kTransport = QStringLiteral("交通");
const QString kShopping = QStringLiteral("购物");

TEST(BudgetMonthCheck, TakesFourDigitYearsFrom1970AndTwoCharacterMonths)
{
    struct Case {
        const char* name;
        QString text;
        bool valid;
    };
    // The month part must be two characters that read as a number from 1 to 12, so "+5" passes as
    // 5 while " 5" and "-5" fail. The year is bounded only from below: 1970 passes and 1969 does
    // not.
    const std::vector<Case> cases{
        {"plain month", QStringLiteral("2026-05"), true},
        {"december", QStringLiteral("2026-12"), true},
        {"first year taken", QStringLiteral("1970-01"), true},
        {"a sign counts as one of the two characters", QStringLiteral("2026-+5"), true},
        {"far future has no bound", QStringLiteral("9999-01"), true},
        {"one-digit month", QStringLiteral("2026-5"), false},
        {"month 13", QStringLiteral("2026-13"), false},
        {"month 00", QStringLiteral("2026-00"), false},
        {"before 1970", QStringLiteral("1969-12"), false},
        {"a whole day", QStringLiteral("2026-05-01"), false},
        {"three-digit year", QStringLiteral("202-05"), false},
        {"five-digit year", QStringLiteral("20265-05"), false},
        {"trailing dash", QStringLiteral("2026-05-"), false},
        {"leading dash", QStringLiteral("-2026-05"), false},
        {"negative month", QStringLiteral("2026--5"), false},
        {"blank inside", QStringLiteral("2026- 5"), false},
        {"full-width digits", QStringLiteral("２０２６-05"), false},
        {"slash", QStringLiteral("2026/05"), false},
        {"empty", QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidYM(c.text), c.valid) << c.name;
}

TEST(BudgetSpending, CountsPositiveAudSpendingOfTheMonthPerCategory)
{
    // Comparisons with NaN are false, so a test for "above zero" drops it. Let into a sum, one NaN
    // would turn the whole category into NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Transaction> transactions;
        std::map<QString, double> spent;
    };
    // All cases ask for 2026-05. "03/05/2026" counts because it is read day first, as 3 May; month
    // first it would be 5 March. The own amount is used only where there is no AUD amount, so 21.5
    // + 7 gives 28.5 and the 100 is ignored. A category whose entries are all skipped must have no
    // key at all, not a 0, because buildRows makes a row for each name with spending. A missing
    // category and an empty one are two different keys.
    const std::vector<Case> cases{
        {"day-first and ISO days both count for the month",
         {spending("03/05/2026", 20, kDining), spending("2026-05-03", 30, kDining)},
         {{kDining, 50}}},
        {"a two-digit year and one-digit day and month read as the ledger reads them",
         {spending("3/5/26", 12, kDining)},
         {{kDining, 12}}},
        {"transfers and balance adjustments count nowhere",
         {spending("2026-05-03", 500, QStringLiteral("转账")), spending("2026-05-04", 80, QStringLiteral("余额调整"))},
         {}},
        {"a refund does not reduce spending",
         {spending("2026-05-03", 40, kShopping), spending("2026-05-04", -15, kShopping)},
         {{kShopping, 40}}},
        {"the AUD amount wins over the own amount",
         {spending("2026-05-03", 100, kShopping, 21.5), spending("2026-05-04", 7, kShopping)},
         {{kShopping, 28.5}}},
        {"a negative AUD amount is skipped even when the own amount is positive",
         {spending("2026-05-03", 100, kShopping, -3)},
         {}},
        {"zero and NaN are skipped", {spending("2026-05-03", 0, kDining), spending("2026-05-03", nan, kDining)}, {}},
        {"other months and unreadable days are skipped",
         {spending("2026-04-30", 9, kDining), spending("01/06/2026", 9, kDining), spending("May 3", 9, kDining),
          spending("31/02/2026", 9, kDining)},
         {}},
        {"no category is 未分类, an empty one stays empty",
         {spending("2026-05-03", 5, std::nullopt), spending("2026-05-03", 6, QString())},
         {{QStringLiteral("未分类"), 5}, {QString(), 6}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(actualSpend(c.transactions, QStringLiteral("2026-05")), c.spent) << c.name;
}

TEST(BudgetRows, NamesBudgetedOrSpentInCodePointOrderWithTheFirstCategorysColour)
{
    // Used for a category without a colour, such as 日用, and for a name that no category has, such
    // as 购物 here.
    const QString fallback = QStringLiteral("#9CA3AF");
    // Dining is listed twice on purpose: the first entry's #F97316 must win, and the second must
    // add neither its black nor another row.
    const std::vector<FinanceCategory> demo{budgetCategory(1, kDining, QStringLiteral("#F97316")),
                                            budgetCategory(2, kTransport, QStringLiteral("#0EA5E9")),
                                            budgetCategory(3, kDining, QStringLiteral("#000000")),
                                            budgetCategory(4, QStringLiteral("日用"))};
    struct Case {
        const char* name;
        std::vector<FinanceCategory> categories;
        std::map<QString, double> budgets;
        std::vector<Transaction> transactions;
        std::vector<BudgetRow> rows;
    };
    // In the first case 日用 has neither budget nor spending and so gets no row. In the second the
    // only transaction is from April, which leaves May without spending, so the list falls back to
    // the categories. In the last, 😀 (U+1F600) is stored as a surrogate pair starting with D83D,
    // which is below Ａ (FF21) when compared by UTF-16 unit. The key order of a QString map would
    // therefore put the emoji first, and the rows need a sort of their own.
    const std::vector<Case> cases{
        {"budgets and spending elsewhere: one row each, by code point",
         demo,
         {{kDining, 800}, {kTransport, 250}},
         {spending("2026-05-02", 40, kShopping), spending("2026-05-02", 12.5, kDining)},
         {{kTransport, QStringLiteral("#0EA5E9"), 250, 0},
          {kShopping, fallback, 0, 40},
          {kDining, QStringLiteral("#F97316"), 800, 12.5}}},
        {"neither budget nor spending lists every category once",
         demo,
         {},
         {spending("2026-04-02", 40, kDining)},
         {{kTransport, QStringLiteral("#0EA5E9"), 0, 0},
          {QStringLiteral("日用"), fallback, 0, 0},
          {kDining, QStringLiteral("#F97316"), 0, 0}}},
        {"no categories, budgets or spending give no rows", {}, {}, {}, {}},
        {"a budget of 0 still names a row", {}, {{kDining, 0}}, {}, {{kDining, fallback, 0, 0}}},
        {"code points, not UTF-16 units: the emoji sorts last",
         {},
         {{QStringLiteral("😀"), 1}, {QStringLiteral("Ａ"), 2}},
         {},
         {{QStringLiteral("Ａ"), fallback, 2, 0}, {QStringLiteral("😀"), fallback, 1, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildRows(c.categories, c.budgets, c.transactions, QStringLiteral("2026-05")), c.rows) << c.name;
}

TEST(BudgetRows, OverBudgetOnlyAboveAPositiveBudgetAndTheBarStopsFull)
{
    struct Case {
        const char* name;
        double budget;
        double actual;
        bool over;
        std::optional<double> progress;
        QString budgetText;
    };
    // Progress is spending divided by budget, capped at 1: 50 of 100 gives 0.5, and 100.01 of 100
    // gives 1.0. Being over is a strict comparison, so exactly 100 is still within budget. Without
    // a positive budget there is nothing to divide by, and progress is nullopt, which is not the
    // same as the 0.0 of a budget still untouched.
    const std::vector<Case> cases{
        {"exactly on budget", 100, 100, false, 1.0, QStringLiteral("A$100.00")},
        {"one cent over", 100, 100.01, true, 1.0, QStringLiteral("A$100.00")},
        {"half used", 100, 50, false, 0.5, QStringLiteral("A$100.00")},
        {"nothing spent", 80, 0, false, 0.0, QStringLiteral("A$80.00")},
        {"spending without a budget", 0, 30, false, std::nullopt, QStringLiteral("—")},
        {"a negative budget is none", -5, 10, false, std::nullopt, QStringLiteral("—")},
    };
    for (const Case& c : cases) {
        const BudgetRow row{kDining, QStringLiteral("#F97316"), c.budget, c.actual};
        EXPECT_EQ(isOverBudget(row.budget, row.actual), c.over) << c.name;
        EXPECT_EQ(budgetProgress(row), c.progress) << c.name;
        EXPECT_EQ(budgetColumnText(row), c.budgetText) << c.name;
    }
}

TEST(BudgetRows, TotalsCountSpendingWithoutBudgetAndShowTheBudgetLineOnlyAboveZero)
{
    struct Case {
        const char* name;
        std::vector<BudgetRow> rows;
        QString actualText;
        bool over;
        std::optional<QString> budgetLine;
    };
    // Over is decided on the sums, not row by row. Shopping has no budget, yet its 10.01 lifts 90
    // to 100.01 against 100. In the thousands case dining alone is 0.50 over, but 1,167.02 stays
    // within 1,500. A negative sum keeps its sign, placed before the currency.
    const std::vector<Case> cases{
        {"within budget", {{kDining, {}, 100, 60}, {kTransport, {}, 50, 40}}, QStringLiteral("A$100.00"), false,
         QStringLiteral("/ A$150.00")},
        {"unbudgeted spending tips the total over", {{kDining, {}, 100, 90}, {kShopping, {}, 0, 10.01}},
         QStringLiteral("A$100.01"), true, QStringLiteral("/ A$100.00")},
        {"no budget at all has no second line", {{kDining, {}, 0, 0}, {kTransport, {}, 0, 0}}, QStringLiteral("A$0.00"),
         false, std::nullopt},
        {"thousands are grouped", {{kDining, {}, 1000, 1000.5}, {kTransport, {}, 500, 166.52}}, QStringLiteral("A$1,167.02"),
         false, QStringLiteral("/ A$1,500.00")},
        {"a refund-heavy month", {{kDining, {}, 0, -1234.5}}, QStringLiteral("-A$1,234.50"), false, std::nullopt},
    };
    // A default-constructed QLocale takes the current default, so this keeps the setting to
    // restore. The default is process-wide and the expected texts use English grouping, as in
    // 1,167.02.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    // Keep the checks in this loop as EXPECT: a failing ASSERT would leave the test before the
    // locale is restored.
    for (const Case& c : cases) {
        const BudgetTotals totals = budgetTotals(c.rows);
        EXPECT_EQ(budgetTotalMoney(totals.actual), c.actualText) << c.name;
        EXPECT_EQ(totals.over(), c.over) << c.name;
        EXPECT_EQ(budgetSummaryLine(totals), c.budgetLine) << c.name;
    }
    QLocale::setDefault(before);
}

TEST(BudgetMonthMenu, OffersTheKnownMonthsLastFirst)
{
    EXPECT_EQ(budgetMonthChoices({QStringLiteral("2026-03"), QStringLiteral("2026-04"), QStringLiteral("2026-05")}),
              (std::vector<QString>{QStringLiteral("2026-05"), QStringLiteral("2026-04"), QStringLiteral("2026-03")}));
    // Without known months the menu is empty; the current month is not added by itself.
    EXPECT_TRUE(budgetMonthChoices({}).empty());
}

TEST(BudgetSheetPrefill, WholeNumbersAsPrintfRoundsThemAndNothingForNoBudget)
{
    struct Case {
        const char* name;
        double budget;
        std::optional<QString> text;
    };
    // 2.5 is exact in binary and so a true tie: rounding to even gives 2 where rounding half up
    // would give 3. Zero and negative budgets give no text, which fits the save below, where an
    // empty field means no budget.
    const std::vector<Case> cases{
        {"whole", 250, QStringLiteral("250")},
        {"rounds up", 99.6, QStringLiteral("100")},
        {"rounds down", 12.4, QStringLiteral("12")},
        {"a tie goes to even", 2.5, QStringLiteral("2")},
        {"zero leaves the field empty", 0, std::nullopt},
        {"negative leaves the field empty", -3, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(budgetPrefill(c.budget), c.text) << c.name;
}

TEST(BudgetSheetSave, SendsPositiveFieldsAndRefusesAFieldThatIsNoAmount)
{
    // The order of this list matters: it decides which of several bad fields a refusal names.
    const std::vector<FinanceCategory> categories{budgetCategory(1, kDining), budgetCategory(2, kTransport),
                                                  budgetCategory(3, kShopping)};
    using Sent = std::map<QString, double>;
    // Builds the expected message, so a change to the wording shown to the user has to be made
    // here as well.
    const auto refused = [](const QString& name) {
        return BudgetDraftRefusal{QStringLiteral("「") + name + QStringLiteral("」的预算不是有效金额")};
    };
    struct Case {
        const char* name;
        std::map<QString, QString> drafts;
        BudgetDraftOutcome outcome;
    };
    // An outcome is either the month's whole map or one refusal. A budget is cleared by being left
    // out of the map, so an emptied field and a "0" are both absent beside 购物 at 60. One bad field
    // refuses everything, including the valid 5 for transport in the last case. There the drafts
    // map itself runs transport, shopping, dining and would meet the bad "x" first; dining is
    // named because the fields are taken in category order. That also explains why a draft for
    // 旧分类, which is no category, is passed over.
    const std::vector<Case> cases{
        {"a decimal is sent as typed", {{kDining, QStringLiteral("12.4")}}, Sent{{kDining, 12.4}}},
        {"sign and exponent read", {{kDining, QStringLiteral("+1e2")}}, Sent{{kDining, 100}}},
        {"cleared and zero fields clear their budget",
         {{kDining, QString()}, {kTransport, QStringLiteral("0")}, {kShopping, QStringLiteral("60")}},
         Sent{{kShopping, 60}}},
        {"no fields send an empty month", {}, Sent{}},
        {"a name that is no category has no field to send", {{QStringLiteral("旧分类"), QStringLiteral("50")}}, Sent{}},
        {"grouping commas refuse", {{kTransport, QStringLiteral("1,200")}}, refused(kTransport)},
        {"negative refuses", {{kTransport, QStringLiteral("-50")}}, refused(kTransport)},
        {"words refuse", {{kTransport, QStringLiteral("twelve")}}, refused(kTransport)},
        {"blanks around a number refuse", {{kTransport, QStringLiteral(" 12")}}, refused(kTransport)},
        {"the first category in list order is named",
         {{kShopping, QStringLiteral("x")}, {kDining, QStringLiteral("-1")}, {kTransport, QStringLiteral("5")}},
         refused(kDining)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(budgetsFromDrafts(categories, c.drafts), c.outcome) << c.name;
}

} // namespace
} // namespace kovalt::test
