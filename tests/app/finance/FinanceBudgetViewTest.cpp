// SPDX-License-Identifier: MIT
// The budget screen and its edit sheet against the stand-in's demo household, and against a
// scripted server for empty ledgers, refused months and failed saves.
#include "tests/app/finance/CategorySheetsFixture.h"

#include "app/finance/budget/BudgetEditSheet.h"
#include "app/finance/budget/BudgetRowView.h"
#include "app/finance/categories/CategoryManagementView.h"
#include "app/finance/budget/FinanceBudgetView.h"
#include "app/finance/FinanceSubScreenView.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Theme.h"
#include "core/appstate/AppState.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace kovalt::test {
namespace {

//! What one visible row shows, read off its labels.
struct ShownBudgetRow {
    QString name;
    QString actual;
    QString budget;
    // Says whether a "budgetBar" child exists, not whether it is visible. Rows without a budget
    // are expected to have no such child at all.
    bool hasBar = false;
    // Compares all four fields, so a whole list of rows can be checked against an expected one in
    // a single WAIT_EQ or EXPECT_EQ.
    bool operator==(const ShownBudgetRow&) const = default;
};

// Keeps the order shownInOrder gives, which the tests on sorting rely on. The cast yields null for
// a "budgetRow" widget of another class, and the helpers below dereference the result unchecked,
// so that object name has to stay reserved for BudgetRowView.
std::vector<BudgetRowView*> shownBudgetRows(QWidget* root)
{
    std::vector<BudgetRowView*> rows;
    for (QWidget* w : shownInOrder(root, "budgetRow"))
        rows.push_back(qobject_cast<BudgetRowView*>(w));
    return rows;
}

// The three labels are dereferenced unchecked, so each shown row must own them under these object
// names; only the bar may be absent.
std::vector<ShownBudgetRow> shownRows(QWidget* root)
{
    std::vector<ShownBudgetRow> out;
    for (BudgetRowView* row : shownBudgetRows(root))
        out.push_back({row->findChild<QLabel*>("budgetName")->text(), row->findChild<QLabel*>("budgetActual")->text(),
                       row->findChild<QLabel*>("budgetAmount")->text(), row->findChild<QWidget*>("budgetBar") != nullptr});
    return out;
}

// Matches on the row's own data rather than its label text and returns the first hit, or nullptr
// when no shown row has that name. Tests that dereference the result first wait until the row is
// there.
BudgetRowView* budgetRowNamed(QWidget* root, const QString& name)
{
    for (BudgetRowView* row : shownBudgetRows(root))
        if (row->row().categoryName == name)
            return row;
    return nullptr;
}

//! The budget column of a shown row; empty while the row is not shown.
QString budgetAmountOf(QWidget* root, const QString& name)
{
    const BudgetRowView* row = budgetRowNamed(root, name);
    // Returning an empty string instead of failing lets WAIT_EQ poll this before the row has been
    // created.
    return row ? row->findChild<QLabel*>("budgetAmount")->text() : QString();
}

// Gives an empty string both when no error label is shown and when the label has no text, so
// comparing with QString() means "no error on screen".
QString budgetErrorText(QWidget* root)
{
    QLabel* label = shownLabel(root, "budgetError");
    return label ? label->text() : QString();
}

// Returns whole query strings such as "month=2026-03", not bare months, in the order
// server.requests() lists them. The size counts budget loads, which is how tests prove that
// nothing more was asked.
std::vector<std::string> budgetMonthsAsked(const FakeServer& server)
{
    std::vector<std::string> months;
    for (const ReceivedRequest& r : server.requests())
        if (r.method == "GET" && r.path == "/finance/budgets")
            months.push_back(r.query.toStdString());
    return months;
}

// Types key by key, so the view also sees each intermediate text, starting with an empty field. A
// longer text can therefore pass through a valid month on its way to an invalid one.
void typeMonth(FinanceBudgetView& view, const QString& text)
{
    auto* field = view.findChild<QLineEdit*>("monthField");
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// A widget that does not exist and one that is hidden both give false. isVisibleTo asks about
// visibility relative to the root, so the root itself need not be on screen.
bool budgetWidgetShown(QWidget& root, const char* name)
{
    auto* w = root.findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisibleTo(&root);
}

class DemoBudgetScreen : public FinanceStandinTest {
protected:
    void SetUp() override
    {
        // Has to come first, because the refresh below already uses app. Loading the finance data
        // here means each test builds its screen on a filled ledger.
        FinanceStandinTest::SetUp();
        await(app->finance().refreshAll());
    }

    void book(const char* date, double amount, const char* category)
    {
        CreateTransactionRequest request;
        request.date = QString::fromUtf8(date);
        request.amount = amount;
        request.description = QStringLiteral("budget test");
        request.description_cn = QStringLiteral("预算测试");
        request.category = QString::fromUtf8(category);
        request.spender = QStringLiteral("Arvel");
        request.currency = QStringLiteral("AUD");
        ASSERT_TRUE(await(app->finance().createTransaction(request)).value);
    }
};

TEST_F(DemoBudgetScreen, TheDemoMonthListsBudgetedAndSpentCategoriesByNameLeavingTransfersOut)
{
    // The only test here that reaches the budget view through its section; the others construct
    // FinanceBudgetView directly. page() must therefore hand back that view for the "budget" key.
    FinanceSubScreenView section(*app, QStringLiteral("budget"), FinanceScreenContext{&clock});
    auto* view = qobject_cast<FinanceBudgetView*>(section.page());
    ASSERT_TRUE(view);
    section.resize(1100, 720);
    section.show();
    EXPECT_EQ(view->findChild<QLineEdit*>("monthField")->text(), QStringLiteral("2025-03"));
    WAIT_EQ(app->budget().loadedMonth(), QStringLiteral("2025-03"), 10000);
    WAIT_TRUE(!app->budget().state().isLoading, 10000);

    // The month holds a transfer to the wallet; it adds to no row.
    ASSERT_TRUE(std::any_of(app->finance().transactions().begin(), app->finance().transactions().end(),
                            [](const Transaction& t) { return t.category == QStringLiteral("转账") && t.date.startsWith(u"2025-03"); }));
    // Rows added to the shown screen appear once the event loop has run.
    WAIT_TRUE(shownRows(view).size() >= 6u, 10000);
    // A copy of the label texts, so the checks below stay consistent even if the view rebuilds its
    // rows.
    const std::vector<ShownBudgetRow> rows = shownRows(view);
    // Compares by code point rather than by locale: 交通 (U+4EA4) sorts before 餐饮 (U+9910). The
    // strict comparison also rules out a name listed twice.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(rows[i - 1].name.toUcs4(), rows[i].name.toUcs4()) << rows[i].name.toStdString();
    for (const ShownBudgetRow& row : rows)
        EXPECT_NE(row.name, QStringLiteral("转账"));
    // These six budgets add up to the total checked below: 800 + 600 + 250 + 150 + 300 + 60 =
    // 2160.
    const std::map<QString, QString> seeded{{QStringLiteral("餐饮"), QStringLiteral("A$800.00")},
                                            {QStringLiteral("买菜"), QStringLiteral("A$600.00")},
                                            {QStringLiteral("交通"), QStringLiteral("A$250.00")},
                                            {QStringLiteral("娱乐"), QStringLiteral("A$150.00")},
                                            {QStringLiteral("购物"), QStringLiteral("A$300.00")},
                                            {QStringLiteral("订阅"), QStringLiteral("A$60.00")}};
    // Rows outside the seeded six are there for their spending alone, so they show a dash and no
    // bar.
    for (const ShownBudgetRow& row : rows) {
        const auto budget = seeded.find(row.name);
        EXPECT_EQ(row.budget, budget == seeded.end() ? QStringLiteral("—") : budget->second) << row.name.toStdString();
        EXPECT_EQ(row.hasBar, budget != seeded.end()) << row.name.toStdString();
    }
    EXPECT_TRUE(showsText(view, QStringLiteral("/ A$2,160.00")));
    EXPECT_TRUE(view->findChild<QAbstractButton*>("editBudgetButton")->isEnabled());
    financeShots(*view, QStringLiteral("FinanceBudgetView-demo"), QSize(1100, 720));
}

TEST_F(DemoBudgetScreen, BothDayFormsCountWhileRefundsTransfersAndOtherMonthsDoNot)
{
    book("2026-05-03", 20, "餐饮");
    // The same month written day first. Read month first it would fall on 5 March, and the row for
    // 餐饮 would show 20 instead of 50.
    book("03/05/2026", 30, "餐饮");
    // A refund is left out rather than subtracted: the expected 20 + 30 = 50 would otherwise
    // become 35.
    book("2026-05-04", -15, "餐饮");
    book("2026-05-05", 500, "转账");
    book("2026-05-06", 40, "旧分类");
    book("2026-06-01", 99, "餐饮");
    // Brings the new bookings into the app's transaction list, from which the view takes its
    // spending.
    await(app->finance().refreshTransactions());

    FinanceBudgetView view(*app, clock);
    view.resize(1100, 720);
    view.show();
    typeMonth(view, QStringLiteral("2026-05"));
    WAIT_EQ(app->budget().loadedMonth(), QStringLiteral("2026-05"), 10000);
    WAIT_TRUE(!app->budget().state().isLoading, 10000);
    // Only categories with spending appear, although the household has others such as 房租. The full
    // list at zero is for a month with neither budgets nor spending, as
    // AMonthWithoutBudgetsListsEveryCategoryAtZero shows. The order again follows code points: 旧
    // before 餐.
    const std::vector<ShownBudgetRow> expected{
        {QStringLiteral("旧分类"), QStringLiteral("A$40.00"), QStringLiteral("—"), false},
        {QStringLiteral("餐饮"), QStringLiteral("A$50.00"), QStringLiteral("—"), false},
    };
    WAIT_EQ(shownRows(&view), expected, 10000);
    EXPECT_EQ(budgetRowNamed(&view, QStringLiteral("旧分类"))->findChild<CategoryDot*>("budgetDot")->hex(),
              QStringLiteral("#9CA3AF"));
    EXPECT_EQ(budgetRowNamed(&view, QStringLiteral("餐饮"))->findChild<CategoryDot*>("budgetDot")->hex(),
              QStringLiteral("#F97316"));
}

TEST_F(DemoBudgetScreen, ASavedMonthShowsAtOnceAndReopensWithWholeNumbers)
{
    FinanceBudgetView view(*app, clock);
    view.resize(1100, 720);
    view.show();
    // The sheet opens only when the loaded month is the month shown, so opening it without this
    // wait could leave editSheet() null.
    WAIT_EQ(app->budget().loadedMonth(), QStringLiteral("2025-03"), 10000);
    view.openEditSheet();
    // A QPointer turns null when the sheet is destroyed, which is what the wait after the save
    // looks for; a raw pointer would dangle.
    QPointer<BudgetEditSheet> sheet = view.editSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(520, 600));
    EXPECT_TRUE(showsText(sheet, QStringLiteral("2025-03 预算（AUD）")));
    EXPECT_EQ(sheet->field(QStringLiteral("餐饮"))->text(), QStringLiteral("800"));
    // A category without a budget gets an empty field. The 0 is only a placeholder, so it never
    // counts as typed text.
    EXPECT_EQ(sheet->field(QStringLiteral("房租"))->text(), QString());
    EXPECT_EQ(sheet->field(QStringLiteral("房租"))->placeholderText(), QStringLiteral("0"));
    financeShots(*sheet, QStringLiteral("BudgetEditSheet-plain"), QSize(520, 600));

    QLineEdit* rent = sheet->field(QStringLiteral("房租"));
    QTest::keyClicks(rent, QStringLiteral("1950.4"));
    QLineEdit* dining = sheet->field(QStringLiteral("餐饮"));
    // Emptying the field is how a budget is removed: after the save the category is missing from
    // the map, not stored as 0.
    dining->selectAll();
    QTest::keyClick(dining, Qt::Key_Backspace);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!sheet, 10000);
    EXPECT_EQ(app->budget().budgets().count(QStringLiteral("餐饮")), 0u);
    // The store keeps the typed amount with its decimals; rounding happens only when the sheet
    // fills its fields.
    EXPECT_EQ(app->budget().budgets().at(QStringLiteral("房租")), 1950.4);
    // Row amounts have two decimals and no thousands separator, unlike the total in the header,
    // which is written A$2,160.00.
    WAIT_EQ(budgetAmountOf(&view, QStringLiteral("房租")), QStringLiteral("A$1950.40"), 10000);

    view.openEditSheet();
    ASSERT_TRUE(view.editSheet());
    // Reopening rounds 1950.4 to 1950 for display. Saving reads the fields, so a save from here
    // would store the rounded amount even for a field nobody touched.
    EXPECT_EQ(view.editSheet()->field(QStringLiteral("房租"))->text(), QStringLiteral("1950"));
    EXPECT_EQ(view.editSheet()->field(QStringLiteral("餐饮"))->text(), QString());
    view.editSheet()->reject();
}

class ScriptedBudgetScreen : public FinanceFakeTest {
protected:
    // The replies must be registered before refreshAll, which fetches the ledger. The budgets
    // reply ignores the query, so each month gets the same amounts until a test registers another
    // handler.
    void serveLedger(const QByteArray& categories, const QByteArray& budgets)
    {
        serveCategoryLedger(server, categories);
        server.on("GET", "/finance/budgets", FakeReply::json(budgets));
        await(app->finance().refreshAll());
    }
    QByteArray twoCategories() const
    {
        return R"([{"id":1,"name":"餐饮","color":"#F97316"},{"id":2,"name":"交通","color":"#0EA5E9"}])";
    }
};

TEST_F(ScriptedBudgetScreen, NothingAtAllShowsTheEmptyStateAndCannotSetBudgets)
{
    serveLedger("[]", "{}");
    FinanceBudgetView view(*app, clock);
    view.resize(1100, 720);
    view.show();
    // Waiting for the request first keeps the next wait from passing before the load has even
    // begun.
    WAIT_EQ(budgetMonthsAsked(server).size(), std::size_t(1), 10000);
    WAIT_TRUE(!app->budget().state().isLoading, 10000);
    EXPECT_TRUE(budgetWidgetShown(view, "budgetEmpty"));
    EXPECT_FALSE(budgetWidgetShown(view, "budgetList"));
    EXPECT_TRUE(showsText(&view, QStringLiteral("还没有设置预算")));
    EXPECT_TRUE(showsText(&view, QStringLiteral("点右上角「设预算」按月分类设定额度")));
    EXPECT_FALSE(view.findChild<QAbstractButton*>("editBudgetButton")->isEnabled());
    // The disabled button is not the only guard: calling openEditSheet directly must also produce
    // no sheet when there are no categories.
    view.openEditSheet();
    EXPECT_FALSE(view.editSheet());
    financeShots(view, QStringLiteral("FinanceBudgetView-empty"), QSize(1100, 720));
}

TEST_F(ScriptedBudgetScreen, AMonthWithoutBudgetsListsEveryCategoryAtZero)
{
    serveLedger(twoCategories(), "{}");
    FinanceBudgetView view(*app, clock);
    view.resize(1100, 720);
    view.show();
    WAIT_EQ(budgetMonthsAsked(server).size(), std::size_t(1), 10000);
    WAIT_TRUE(!app->budget().state().isLoading, 10000);
    // The server lists 餐饮 first, so this order shows that the view sorts the names itself.
    const std::vector<ShownBudgetRow> expected{
        {QStringLiteral("交通"), QStringLiteral("A$0.00"), QStringLiteral("—"), false},
        {QStringLiteral("餐饮"), QStringLiteral("A$0.00"), QStringLiteral("—"), false},
    };
    EXPECT_EQ(shownRows(&view), expected);
    EXPECT_EQ(shownLabel(&view, "totalActual")->text(), QStringLiteral("A$0.00"));
    // With no budget set, the total has no "/ ..." part at all rather than one reading zero.
    EXPECT_FALSE(shownLabel(&view, "totalBudget"));
    EXPECT_FALSE(budgetWidgetShown(view, "budgetEmpty"));
}

TEST_F(ScriptedBudgetScreen, SpendingEqualToTheBudgetIsNotOverButOneCentMoreTurnsRed)
{
    serveLedger(twoCategories(), R"({"餐饮":100,"交通":100})");
    // Registered after serveLedger has already refreshed everything, so the transactions need the
    // refresh of their own that follows.
    server.on("GET", "/finance/transactions",
              FakeReply::json(R"([{"id":1,"date":"2026-03-02","amount":100,"category":"餐饮"},
                                  {"id":2,"date":"2026-03-03","amount":100.01,"category":"交通"}])"));
    await(app->finance().refreshTransactions());
    FinanceBudgetView view(*app, clock);
    view.resize(1100, 720);
    view.show();
    // A row can exist from its spending before the budgets arrive, so this waits for the budget
    // value and not just for the row.
    WAIT_TRUE(budgetRowNamed(&view, QStringLiteral("餐饮")) &&
                  budgetRowNamed(&view, QStringLiteral("餐饮"))->row().budget == 100, 10000);
    const QColor red = DSColor::expense();
    auto* onBudget = budgetRowNamed(&view, QStringLiteral("餐饮"));
    auto* over = budgetRowNamed(&view, QStringLiteral("交通"));
    // color() returns a callable and the second pair of parentheses runs it, giving the colour
    // that applies now.
    EXPECT_NE(qobject_cast<KitLabel*>(onBudget->findChild<QLabel*>("budgetActual"))->color()(), red);
    EXPECT_EQ(onBudget->findChild<BudgetBar*>("budgetBar")->fraction(), 1.0);
    EXPECT_EQ(onBudget->findChild<BudgetBar*>("budgetBar")->fill(), QColor(QStringLiteral("#F97316")));
    EXPECT_EQ(qobject_cast<KitLabel*>(over->findChild<QLabel*>("budgetActual"))->color()(), red);
    // The bar is capped at full: 100.01 / 100 would be 1.0001. Only the colour tells this row from
    // the one exactly on budget.
    EXPECT_EQ(over->findChild<BudgetBar*>("budgetBar")->fraction(), 1.0);
    EXPECT_EQ(over->findChild<BudgetBar*>("budgetBar")->fill(), red);
    EXPECT_EQ(shownLabel(&view, "totalActual")->text(), QStringLiteral("A$200.01"));
    // The total follows the same rule as a row: 100 + 100.01 = 200.01 is above 200.00, so it turns
    // red.
    EXPECT_EQ(qobject_cast<KitLabel*>(shownLabel(&view, "totalActual"))->color()(), red);
    EXPECT_EQ(shownLabel(&view, "totalBudget")->text(), QStringLiteral("/ A$200.00"));
}

TEST_F(ScriptedBudgetScreen, AMistypedMonthSendsNothingAndKeepsTheBudgetsHeld)
{
    serveLedger(twoCategories(), R"({"餐饮":300})");
    FinanceBudgetView view(*app, clock);
    view.resize(1100, 720);
    view.show();
    WAIT_EQ(app->budget().loadedMonth(), QStringLiteral("2026-03"), 10000);
    ASSERT_EQ(budgetMonthsAsked(server), (std::vector<std::string>{"month=2026-03"}));

    WAIT_EQ(budgetAmountOf(&view, QStringLiteral("餐饮")), QStringLiteral("A$300.00"), 10000);
    typeMonth(view, QStringLiteral("2026-5"));
    // Checked without waiting, because the format is judged while the key is handled and no answer
    // from the server is involved.
    EXPECT_EQ(budgetErrorText(&view), QStringLiteral("月份格式应为 YYYY-MM（如 2026-05）"));
    EXPECT_EQ(qobject_cast<KitLabel*>(shownLabel(&view, "budgetError"))->color()(), DSColor::expense());
    EXPECT_EQ(budgetRowNamed(&view, QStringLiteral("餐饮"))->findChild<QLabel*>("budgetAmount")->text(),
              QStringLiteral("A$300.00"));
    financeShots(view, QStringLiteral("FinanceBudgetView-invalid-month"), QSize(1100, 720));

    // Removes the 5, leaving "2026-", so that typing 05 completes a valid month and sends exactly
    // one more request.
    QTest::keyClick(view.findChild<QLineEdit*>("monthField"), Qt::Key_Backspace);
    QTest::keyClicks(view.findChild<QLineEdit*>("monthField"), QStringLiteral("05"));
    EXPECT_EQ(budgetErrorText(&view), QString());
    WAIT_EQ(budgetMonthsAsked(server).size(), std::size_t(2), 10000);
    EXPECT_EQ(budgetMonthsAsked(server).back(), "month=2026-05");
    WAIT_TRUE(!app->budget().state().isLoading, 10000);

    // Each text breaks the format in its own way: a month above 12, a year that is refused, a
    // trailing day, a three-digit year. The rows must survive all four.
    for (const QString& refused : {QStringLiteral("2026-13"), QStringLiteral("1969-12"), QStringLiteral("2026-05-01"),
                                   QStringLiteral("202-05")}) {
        typeMonth(view, refused);
        EXPECT_EQ(budgetErrorText(&view), QStringLiteral("月份格式应为 YYYY-MM（如 2026-05）")) << refused.toStdString();
        EXPECT_TRUE(budgetRowNamed(&view, QStringLiteral("餐饮"))) << refused.toStdString();
    }
    // Typing 2026-05-01 passes through 2026-05, which is held: nothing more is asked.
    EXPECT_EQ(budgetMonthsAsked(server).size(), 2u);
}

TEST_F(ScriptedBudgetScreen, AMonthThatStopsReadingWhileItLoadsIsNoLongerWaitedFor)
{
    serveLedger(twoCategories(), R"({"餐饮":300})");
    FinanceBudgetView view(*app, clock);
    view.resize(1100, 720);
    view.show();
    WAIT_EQ(app->budget().loadedMonth(), QStringLiteral("2026-03"), 10000);
    WAIT_EQ(budgetAmountOf(&view, QStringLiteral("餐饮")), QStringLiteral("A$300.00"), 10000);

    Gate gate;
    // Installed only after March has loaded, so the request for May is the first to meet the held
    // reply. The gate is never opened in this test, which keeps that load pending until the key
    // press drops it.
    server.on("GET", "/finance/budgets", gate.hold(FakeReply::json(R"({"detail":"预算服务暂停"})", 422)));
    typeMonth(view, QStringLiteral("2026-05"));
    WAIT_EQ(budgetMonthsAsked(server).size(), std::size_t(2), 10000);
    EXPECT_TRUE(budgetWidgetShown(view, "budgetLoading"));
    QTest::keyClick(view.findChild<QLineEdit*>("monthField"), Qt::Key_Backspace); // "2026-0"
    // The store drops the load for 2026-05: its answer, whenever it comes, changes nothing.
    EXPECT_FALSE(app->budget().state().isLoading);
    EXPECT_FALSE(budgetWidgetShown(view, "budgetLoading"));
    EXPECT_EQ(budgetErrorText(&view), QStringLiteral("月份格式应为 YYYY-MM（如 2026-05）"));
    EXPECT_EQ(budgetAmountOf(&view, QStringLiteral("餐饮")), QStringLiteral("A$300.00"));
}

TEST_F(ScriptedBudgetScreen, SetBudgetsWaitsUntilTheMonthShownIsTheMonthLoaded)
{
    serveLedger(twoCategories(), R"({"餐饮":300})");
    FinanceBudgetView view(*app, clock);
    view.resize(1100, 720);
    view.show();
    WAIT_EQ(app->budget().loadedMonth(), QStringLiteral("2026-03"), 10000);
    auto* edit = view.findChild<QAbstractButton*>("editBudgetButton");
    EXPECT_TRUE(edit->isEnabled());

    Gate slow;
    // June's load is slow, then fails; July's answers at once.
    server.on("GET", "/finance/budgets",
              [june = slow.hold(FakeReply::json(R"({"detail":"预算服务暂停"})", 422))](const ReceivedRequest& r) {
                  return r.query == "month=2026-06" ? june(r) : FakeReply::json(R"({"餐饮":900})");
              });
    typeMonth(view, QStringLiteral("2026-06"));
    WAIT_EQ(budgetMonthsAsked(server).size(), std::size_t(2), 10000);
    // March's amounts still show under June while June loads, and after its load failed.
    for (const char* when : {"loading", "failed"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(budgetAmountOf(&view, QStringLiteral("餐饮")), QStringLiteral("A$300.00"));
        EXPECT_FALSE(edit->isEnabled());
        view.openEditSheet();
        EXPECT_FALSE(view.editSheet()) << "a sheet of March's amounts titled June";
        slow.open();
        WAIT_TRUE(!app->budget().state().isLoading, 10000);
    }

    typeMonth(view, QStringLiteral("2026-07"));
    WAIT_EQ(app->budget().loadedMonth(), QStringLiteral("2026-07"), 10000);
    // Rows added to the shown screen appear once the event loop has run.
    WAIT_EQ(budgetAmountOf(&view, QStringLiteral("餐饮")), QStringLiteral("A$900.00"), 10000);
    EXPECT_TRUE(edit->isEnabled());
    view.openEditSheet();
    EXPECT_TRUE(view.editSheet());
}

TEST_F(ScriptedBudgetScreen, AFieldThatIsNoAmountRefusesTheSaveAndSendsNothing)
{
    // 购物 has a budget but is not among the two categories, and 99.6 is not a whole number; the
    // field checks below depend on both.
    serveLedger(twoCategories(), R"({"餐饮":250,"交通":99.6,"购物":80})");
    FinanceBudgetView view(*app, clock);
    view.resize(1100, 720);
    view.show();
    WAIT_EQ(app->budget().loadedMonth(), QStringLiteral("2026-03"), 10000);
    view.openEditSheet();
    QPointer<BudgetEditSheet> sheet = view.editSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->field(QStringLiteral("餐饮"))->text(), QStringLiteral("250"));
    // Rounded to the nearest whole number, not cut off: 99.6 becomes 100.
    EXPECT_EQ(sheet->field(QStringLiteral("交通"))->text(), QStringLiteral("100"));
    EXPECT_FALSE(sheet->field(QStringLiteral("购物"))); // no longer a category: no field

    // A thousands separator, a negative amount and a word are all refused, and the typed text
    // stays in the field for correction. The PUT count stays at 0 throughout, so the check runs
    // before anything is sent.
    for (const QString& typed : {QStringLiteral("1,200"), QStringLiteral("-50"), QStringLiteral("twelve")}) {
        QLineEdit* transport = sheet->field(QStringLiteral("交通"));
        transport->selectAll();
        QTest::keyClicks(transport, typed);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(sheet) << typed.toStdString();
        EXPECT_EQ(sheet->errorLabel()->text(), QStringLiteral("「交通」的预算不是有效金额")) << typed.toStdString();
        EXPECT_EQ(transport->text(), typed);
        EXPECT_EQ(requestCount(server, "PUT", "/finance/budgets"), 0) << typed.toStdString();
    }
    financeShots(*sheet, QStringLiteral("BudgetEditSheet-error"), QSize(520, 600));
    // Neither the rounded 100 shown on opening nor the refused texts reached the store.
    EXPECT_EQ(app->budget().budgets().at(QStringLiteral("交通")), 99.6);
    sheet->reject();
}

TEST_F(ScriptedBudgetScreen, TheRefusalOfALongFormScrollsIntoView)
{
    // Fourteen categories: the form is taller than the sheet, and its message comes last.
    QByteArray categories = "[";
    // Builds one JSON object per category, with a comma before each but the first; for i = 2 it
    // appends ,{"id":2,"name":"分类2","color":"#F97316"}.
    for (int i = 1; i <= 14; ++i)
        categories += (i > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"name":"分类)" +
                      QByteArray::number(i) + R"(","color":"#F97316"})";
    serveLedger(categories + "]", "{}");
    FinanceBudgetView view(*app, clock);
    view.resize(1100, 720);
    view.show();
    WAIT_EQ(app->budget().loadedMonth(), QStringLiteral("2026-03"), 10000);
    view.openEditSheet();
    QPointer<BudgetEditSheet> sheet = view.editSheet();
    ASSERT_TRUE(sheet);
    WAIT_TRUE(sheet->isVisible(), 5000);
    // The topmost field holds the mistake, so the form has no reason to be scrolled down already
    // when the message appears at its end.
    QLineEdit* first = sheet->field(QStringLiteral("分类1"));
    ASSERT_TRUE(first);
    QTest::keyClicks(first, QStringLiteral("twelve"));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_EQ(sheet->errorLabel()->text(), QStringLiteral("「分类1」的预算不是有效金额"));
    const auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Moves the label's rectangle into viewport coordinates and requires all of it to lie inside;
    // a partly visible message does not count.
    const auto shown = [&] {
        const QWidget* viewport = scroll->viewport();
        const QRect error(sheet->errorLabel()->mapTo(viewport, QPoint(0, 0)), sheet->errorLabel()->size());
        return viewport->rect().contains(error);
    };
    WAIT_TRUE(shown(), 5000);
    sheet->reject();
}

TEST_F(ScriptedBudgetScreen, AFailedSaveKeepsTheSheetAndASuccessClosesItWithoutAReload)
{
    serveLedger(twoCategories(), R"({"餐饮":250,"交通":99.6,"购物":80})");
    FinanceBudgetView view(*app, clock);
    view.resize(1100, 720);
    view.show();
    WAIT_EQ(app->budget().loadedMonth(), QStringLiteral("2026-03"), 10000);
    view.openEditSheet();
    QPointer<BudgetEditSheet> sheet = view.editSheet();
    ASSERT_TRUE(sheet);
    QLineEdit* dining = sheet->field(QStringLiteral("餐饮"));
    dining->selectAll();
    QTest::keyClicks(dining, QStringLiteral("12.4"));

    Gate gate;
    // Holding the reply keeps the save in progress long enough to check the sheet's saving state
    // before the failure arrives.
    server.on("PUT", "/finance/budgets", gate.hold(FakeReply::json(R"({"detail":"预算服务暂停"})", 503)));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    // While it saves: a spinner in place of "保存", and neither "取消" nor Escape closes the sheet.
    EXPECT_FALSE(sheet->cancelButton()->isEnabled());
    EXPECT_TRUE(sheet->confirmButton()->text().isEmpty());
    EXPECT_TRUE(sheet->findChild<Spinner*>("savingSpinner")->isVisibleTo(sheet));
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible());
    gate.open();
    WAIT_TRUE(!sheet->model().isSaving(), 10000);
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(sheet->errorLabel()->text(), QStringLiteral("预算服务暂停"));
    EXPECT_TRUE(sheet->errorLabel()->isVisibleTo(sheet));
    EXPECT_EQ(budgetErrorText(&view), QStringLiteral("预算服务暂停")); // the screen behind shows it too
    EXPECT_EQ(dining->text(), QStringLiteral("12.4"));
    EXPECT_EQ(sheet->confirmButton()->text(), QStringLiteral("保存"));
    // The body holds the whole month as the fields show it: 交通 goes out as the rounded 100 instead
    // of the stored 99.6, and 购物 is left out because it has no field.
    EXPECT_EQ(firstBody(server, "PUT", "/finance/budgets"),
              nlohmann::json::parse(R"({"month":"2026-03","budgets":{"餐饮":12.4,"交通":100}})"));
    // A failed save leaves the store as it was, so 餐饮 is still 250 while its field keeps 12.4.
    EXPECT_EQ(app->budget().budgets().at(QStringLiteral("餐饮")), 250);

    server.on("PUT", "/finance/budgets", FakeReply::json(R"({"ok":true})"));
    // Counted before the second save, so the last check can show that success triggers no further
    // GET.
    const std::size_t loads = budgetMonthsAsked(server).size();
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!sheet, 10000);
    EXPECT_EQ(requestCount(server, "PUT", "/finance/budgets"), 2);
    // The reply carries no amounts, so the store must take over what was sent. The sent month
    // replaces the old one entirely, which is why 购物 is gone.
    EXPECT_EQ(app->budget().budgets(),
              (std::map<QString, double>{{QStringLiteral("餐饮"), 12.4}, {QStringLiteral("交通"), 100}}));
    WAIT_EQ(budgetAmountOf(&view, QStringLiteral("餐饮")), QStringLiteral("A$12.40"), 10000);
    EXPECT_FALSE(budgetRowNamed(&view, QStringLiteral("购物")));
    EXPECT_EQ(budgetErrorText(&view), QString());
    EXPECT_EQ(budgetMonthsAsked(server).size(), loads);
}

} // namespace
} // namespace kovalt::test
