// SPDX-License-Identifier: MIT
// The pure rules of the account screens: day and month helpers, one account's month flow, the
// owner tabs and their order, row subtitles, the overview's category sums, balance states, the
// statement-reconcile test and the figures of the small account rows.
#include "app/finance/accounts/FinanceAccountComponentsModel.h"
#include "app/finance/accounts/FinanceAccountsModel.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Calls the rules behind the account screens directly with accounts and transactions built in
// memory, so no store, server or widget takes part. The tx and account helpers fill a handful of
// fields, and a test adjusts others before it calls a rule and compares the result with exact
// texts or numbers. Amounts follow one sign convention: positive is money out, negative is money
// in. Expected texts such as A$1,234 need comma grouping, so the default locale is fixed before
// each test.
class AccountsRules : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// Builds one ledger row. The date is stored as raw text, so tests can pass any form, and an absent
// account, category or direction stays absent and does not become zero or empty text. Currency and
// both description fields keep their defaults until a test sets them.
Transaction tx(std::int64_t id, std::optional<std::int64_t> account, const char* date, double amount,
               std::optional<QString> category = std::nullopt, std::optional<QString> direction = std::nullopt)
{
    Transaction t;
    t.id = id;
    t.account_id = account;
    t.date = QString::fromUtf8(date);
    t.amount = amount;
    t.category = std::move(category);
    t.direction = std::move(direction);
    return t;
}

// Builds an account whose balance and baseline fields keep their defaults. With the default sort
// order of 0, accounts tie with each other and the id has to decide their order.
Account account(std::int64_t id, const char* owner, std::int64_t sortOrder = 0, const char* currency = "AUD")
{
    Account a;
    a.id = id;
    a.name = QStringLiteral("账户%1").arg(id);
    a.owner = QString::fromUtf8(owner);
    a.sort_order = sortOrder;
    a.currency = QString::fromUtf8(currency);
    return a;
}

TEST_F(AccountsRules, ShortDateAndMonthHelpers)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Two pieces are too few for a day, so 2026-03 comes back unchanged. The doubled hyphen still
    // gives 3/5, so an empty piece does not count. A time stuck to the day spoils that number
    // alone: the month survives and the day reads 0.
    for (const Case& c : {Case{"2026-03-05", "3/5"}, Case{"2026-12-31", "12/31"}, Case{"2026-03", "2026-03"}, Case{"", ""},
                          Case{"2026--03-05", "3/5"}, Case{"2026-03-05T10:00", "3/0"}})
        EXPECT_EQ(financeShortDate(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // Shifting carries over the year end in both directions, and text that is no month is handed
    // back untouched by both the shift and the label.
    EXPECT_EQ(FinanceMonth::shift(QStringLiteral("2026-01"), -1), QStringLiteral("2025-12"));
    EXPECT_EQ(FinanceMonth::shift(QStringLiteral("2025-12"), 1), QStringLiteral("2026-01"));
    EXPECT_EQ(FinanceMonth::shift(QStringLiteral("三月"), 1), QStringLiteral("三月"));
    EXPECT_EQ(FinanceMonth::displayLabel(QStringLiteral("2026-11")), QStringLiteral("2026 年 11 月"));
    EXPECT_EQ(FinanceMonth::displayLabel(QStringLiteral("2026-03")), QStringLiteral("2026 年 3 月"));
    EXPECT_EQ(FinanceMonth::displayLabel(QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(AccountsRules, MonthFlowCountsOneAccountsMonthByDateForm)
{
    // For March 2024 and account 7 the outflow is 100 + 20 + 0 = 120 and the inflow is 30. Row 1
    // lands in March because 05/03 is read day first. Row 3 has a large amount so that it would
    // stand out in the sum if its date form were accepted.
    const std::vector<Transaction> ledger{
        tx(1, 7, "05/03/2024", 100),             // day-first
        tx(2, 7, "2024-03-05", -30),             // ISO, money in
        tx(3, 7, "2024/03/05", 999),             // neither form
        tx(4, 8, "2024-03-06", 50),              // another account
        tx(5, std::nullopt, "2024-03-06", 50),   // no account
        tx(6, 7, "2024-04-01", 70),              // another month
        tx(7, 7, "2024-03-09", 20, QStringLiteral("转账")),
        tx(8, 7, "2024-03-09", 0),
    };
    struct Case {
        const char* name;
        const char* month;
        MonthFlow flow;
    };
    // The expected pairs are inflow, then outflow. A month without its leading zero still matches,
    // while a bare year or a full day matches nothing and gives a zero flow, not an error.
    for (const Case& c : {Case{"both forms, transfers count", "2024-03", {30, 120}}, Case{"month without zero", "2024-3", {30, 120}},
                          Case{"year only", "2024", {0, 0}}, Case{"a day", "2024-03-01", {0, 0}},
                          Case{"april", "2024-04", {0, 70}}})
        EXPECT_EQ(accountMonthFlow(7, QString::fromUtf8(c.month), ledger), c.flow) << c.name;
    // The parentheses around the braced value keep the macro from splitting its arguments at the
    // comma.
    EXPECT_EQ(accountMonthFlow(7, QStringLiteral("2024-03"), {}), (MonthFlow{0, 0}));
    // Amounts in different currencies add up as plain numbers.
    std::vector<Transaction> mixed{tx(1, 3, "2024-03-01", 100), tx(2, 3, "2024-03-02", 100)};
    mixed[1].currency = QStringLiteral("CNY");
    EXPECT_EQ(accountMonthFlow(3, QStringLiteral("2024-03"), mixed).outflow, 200);
}

TEST_F(AccountsRules, OwnerTabsListExactOwnersInOrder)
{
    // Owners are compared exactly: the tab's own label, another letter case and a trailing space
    // all fall outside the tabs. The two split accounts share sort order 20 and are listed as 5,
    // 2, so getting 2, 5 back shows that the lower id goes first on a tie.
    std::vector<Account> accounts{account(5, "split", 20), account(2, "split", 20), account(9, "公有"), account(10, "Split"),
                                  account(11, "split "), account(3, "Arvel", 0),  account(1, "arvel"), account(4, "Selka")};
    const auto ids = [&](AccountOwnerTab tab) {
        std::vector<std::int64_t> out;
        for (const Account& a : filteredAccounts(accounts, tab))
            out.push_back(a.id);
        return out;
    };
    EXPECT_EQ(ids(AccountOwnerTab::Shared), (std::vector<std::int64_t>{2, 5}));
    EXPECT_EQ(ids(AccountOwnerTab::Arvel), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(ids(AccountOwnerTab::Selka), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(AccountOwnerTabs::label(AccountOwnerTab::Shared), QStringLiteral("公有"));
    // A tab's label and the owner value stored on an account are separate vocabularies. The Shared
    // tab is labelled 公有 but selects owner split, so looking up split as a label finds nothing.
    EXPECT_EQ(AccountOwnerTabs::fromLabel(QStringLiteral("公有")), AccountOwnerTab::Shared);
    EXPECT_EQ(AccountOwnerTabs::fromLabel(QStringLiteral("split")), std::nullopt);
    EXPECT_NE(accountsEmptyMessage(AccountOwnerTab::Shared), accountsEmptyMessage(AccountOwnerTab::Arvel));
    EXPECT_TRUE(accountsEmptyMessage(AccountOwnerTab::Shared).contains(QStringLiteral("owner = split")));
}

TEST_F(AccountsRules, ListSubtitleNamesFlowAndUpkeep)
{
    Account a = account(7, "Arvel");
    struct Case {
        const char* name;
        std::vector<Transaction> txs;
        const char* hint;
        std::optional<QString> calibrated;
        const char* expected;
    };
    // The flow part leaves out a side that is zero and says 本月无流水 when both are. Amounts are
    // rounded to whole units, 1234.4 becoming A$1,234. In the second part a calibration date beats
    // the capture hint, and an unknown hint reads like manual.
    const std::vector<Case> cases{
        {"out and in, screenshot", {tx(1, 7, "2026-03-02", 120), tx(2, 7, "2026-03-03", -30)}, "screenshot", std::nullopt,
         "本月 出 A$120·进 A$30 · 截图入账"},
        {"only refunds", {tx(1, 7, "2026-03-02", -45)}, "sms", std::nullopt, "本月 进 A$45 · 交易短信自动入账"},
        {"only out", {tx(1, 7, "2026-03-02", 1234.4)}, "manual", std::nullopt, "本月 出 A$1,234 · 手动记账"},
        {"zero amounts only", {tx(1, 7, "2026-03-02", 0)}, "other", std::nullopt, "本月无流水 · 手动记账"},
        {"calibrated wins over hint", {}, "sms", QStringLiteral("2026-03-05"), "本月无流水 · 上次校准 3/5"},
    };
    for (const Case& c : cases) {
        // One account serves all cases, so both the hint and the date are overwritten each time,
        // the date also with an absent value.
        a.capture_hint = QString::fromUtf8(c.hint);
        a.baseline_date = c.calibrated;
        EXPECT_EQ(accountListSubtitle(a, QStringLiteral("2026-03"), c.txs), QString::fromUtf8(c.expected)) << c.name;
    }
    // The account still carries the date from the last case, hence the calibration text. March is
    // no usable month, so the outflow of 5 is not counted.
    EXPECT_EQ(accountListSubtitle(a, QStringLiteral("March"), {tx(1, 7, "2026-03-02", 5)}), QStringLiteral("本月无流水 · 上次校准 3/5"));
}

TEST_F(AccountsRules, CategorySumsLeaveOutIncomeTransfersAndAdjustments)
{
    // The direction decides first, and the sign matters when none is given. 餐饮 therefore adds up
    // to 40 + 30 = 70, the marked expense counting by its size, while the unmarked -20 is taken as
    // income.
    const std::vector<Transaction> txs{
        tx(1, 1, "2026-03-01", 40, QStringLiteral("餐饮")),
        tx(2, 1, "2026-03-01", -30, QStringLiteral("餐饮"), QStringLiteral("expense")), // marked expense: counts 30
        tx(3, 1, "2026-03-01", 500, QStringLiteral("工资"), QStringLiteral("income")),  // marked income: left out
        tx(4, 1, "2026-03-01", -20, QStringLiteral("退款")),                             // negative, no direction: income
        tx(5, 1, "2026-03-01", 300, QStringLiteral("转账")),
        tx(6, 1, "2026-03-01", 80, QStringLiteral("余额调整")),
        tx(7, 1, "2026-03-01", 15),                                                      // no category
        tx(8, 1, "2026-03-01", 0, QStringLiteral("杂项")),                               // zero: expense with 0
        tx(9, 1, "2026-03-01", 90, QStringLiteral("交通")),
    };
    const std::vector<AccountCatAgg> rows = accountCategoryAgg(txs);
    // Rows 3 to 6 drop out, leaving 90, 70, 15 and 0, largest first. A category whose sum is zero
    // keeps its row. The assertion stops the test here because the lines below index into the
    // result.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].category, QStringLiteral("交通"));
    EXPECT_EQ(rows[0].amount, 90);
    EXPECT_EQ(rows[1].category, QStringLiteral("餐饮"));
    EXPECT_EQ(rows[1].amount, 70);
    EXPECT_EQ(rows[2].category, QStringLiteral("未分类"));
    EXPECT_EQ(rows[3].category, QStringLiteral("杂项"));
    EXPECT_EQ(rows[3].amount, 0);
    EXPECT_DOUBLE_EQ(categoryFraction(45, 90), 0.5);
    // A zero divisor gives 0 instead of the NaN that 0 / 0 would produce.
    EXPECT_EQ(categoryFraction(0, 0), 0);
}

TEST_F(AccountsRules, BalanceStatesAndGapHeadline)
{
    Account a = account(1, "Arvel");
    struct Case {
        const char* name;
        bool hasBaseline;
        std::optional<double> baseline;
        double system;
        BalanceState state;
    };
    // The confirmation flag is looked at before the figures, so a baseline of 50 against 100 is
    // still NeverReported. A difference of 0.005 is tolerated and one of 0.01 is not. In doubles
    // 100.01 - 100 comes out slightly above 0.01, so this case does not tell whether the limit
    // itself is included.
    for (const Case& c : {Case{"never reported, whatever baseline holds", false, 50.0, 100, BalanceState::NeverReported},
                          Case{"baseline absent", true, std::nullopt, 100, BalanceState::InSync},
                          Case{"half a cent", true, 100.005, 100, BalanceState::InSync},
                          Case{"one cent is a gap", true, 100.01, 100, BalanceState::Gap},
                          Case{"books below real", true, 150.0, 120, BalanceState::Gap}}) {
        a.has_baseline = c.hasBaseline;
        a.baseline = c.baseline;
        a.system_balance = c.system;
        EXPECT_EQ(balanceState(a), c.state) << c.name;
    }
    // The headline shows the size of the gap without its sign.
    EXPECT_EQ(gapHeadline(a, -30), QStringLiteral("差额 A$30，挑一种处理："));
    // With neither figure nor date the subtitle falls back to A$0 and a dash, so both optionals
    // have to be checked before use.
    a.baseline_date = std::nullopt;
    a.baseline = std::nullopt;
    EXPECT_EQ(accountHeaderSubtitle(a), QStringLiteral("上次真实 A$0（— 报）"));
}

TEST_F(AccountsRules, StatementReconcileByNameOnly)
{
    struct Case {
        const char* name;
        bool supported;
    };
    // Letter case is ignored and the match may sit anywhere in the name: Scbat passes although its
    // match is no separate word. Commonwealth Bank contains none of the accepted fragments and
    // fails.
    for (const Case& c : {Case{"CommBank 日常账户", true}, Case{"COMMBANK", true}, Case{"我的微信零钱", true}, Case{"WeChat Pay", true},
                          Case{"Commonwealth Bank", false}, Case{"Scbat", true}, Case{"招商银行", false}}) {
        Account a = account(1, "Arvel");
        a.name = QString::fromUtf8(c.name);
        EXPECT_EQ(supportsCsvReconcile(a), c.supported) << c.name;
    }
}

TEST_F(AccountsRules, TransactionTitleFallsBackInOrder)
{
    Transaction t = tx(1, 1, "2026-03-01", 1);
    EXPECT_EQ(accountTxTitle(t), QStringLiteral("—"));
    // A desc that is present but empty is shown as it is. The dash stands for an absent one.
    t.desc = QString();
    EXPECT_EQ(accountTxTitle(t), QString());
    t.desc = QStringLiteral("Lunch");
    // Unlike desc, an empty desc_cn is skipped, and the title falls through to desc.
    t.desc_cn = QString();
    EXPECT_EQ(accountTxTitle(t), QStringLiteral("Lunch"));
    t.desc_cn = QStringLiteral("午饭");
    EXPECT_EQ(accountTxTitle(t), QStringLiteral("午饭"));
}

TEST_F(AccountsRules, NetWorthBarSharesAndYuanLine)
{
    NetWorth w;
    // Negative cash is raised to 0 before the total is taken, so the total is 0 + 1000 + 1000 =
    // 2000 and the other two get one half each. Counting the -500 would make them two thirds.
    w.cash_aud = -500;
    w.financial_aud = 1000;
    w.physical_aud = 1000;
    w.net_worth_aud = 99999; // never read
    auto s = netWorthSegments(w);
    EXPECT_EQ(s[0].fraction, 0);
    EXPECT_DOUBLE_EQ(s[1].fraction, 0.5);
    EXPECT_DOUBLE_EQ(s[2].fraction, 0.5);
    w = NetWorth{};
    // Here nothing positive is left, so the total is zero and the shares must be 0 without a
    // division.
    w.cash_aud = -1;
    for (const NetWorthSegment& seg : netWorthSegments(w))
        EXPECT_EQ(seg.fraction, 0) << seg.label.toStdString();
    // The rate is AUD per yuan, so the amount is divided by it: 2100 / 0.21 = 10,000. A zero rate
    // yields a single space, not an empty text, and a minus sign goes before the currency mark.
    EXPECT_EQ(netWorthYuanLine(2100, 0.21), QStringLiteral("≈ ¥10,000"));
    EXPECT_EQ(netWorthYuanLine(2100, 0), QStringLiteral(" "));
    EXPECT_EQ(netWorthYuanLine(-210, 0.21), QStringLiteral("≈ -¥1,000"));
}

TEST_F(AccountsRules, ReconColumnsAndFlowTiles)
{
    Account a = account(1, "Arvel");
    a.system_balance = 980;
    a.baseline = 1000;
    a.baseline_date = QStringLiteral("2026-03-05");
    a.has_baseline = true;
    auto c = balanceReconColumns(a);
    EXPECT_EQ(c[1].label, QStringLiteral("上次真实余额（3/5 报）"));
    EXPECT_EQ(c[2].value, QStringLiteral("A$20"));
    EXPECT_EQ(c[2].tone, Tone::Warning);
    a.system_balance = 1000.4; // the test uses the exact gap, the text rounds it
    // The gap of 0.4 is over the one-cent limit and so keeps the warning tone, although it is
    // printed as A$0.
    EXPECT_EQ(balanceReconColumns(a)[2].value, QStringLiteral("A$0"));
    EXPECT_EQ(balanceReconColumns(a)[2].tone, Tone::Warning);
    a.has_baseline = false; // a baseline that was never confirmed shows no gap
    // The stored figure stays visible in the second column. The missing confirmation affects the
    // third, which turns to a dash in the success tone.
    EXPECT_EQ(balanceReconColumns(a)[1].value, QStringLiteral("A$1,000"));
    EXPECT_EQ(balanceReconColumns(a)[2].value, QStringLiteral("—"));
    EXPECT_EQ(balanceReconColumns(a)[2].tone, Tone::Success);

    struct Case {
        double in, out;
        const char* net;
        Tone tone;
    };
    // The third tile puts the sign before the currency mark, as in 100 - 250 = -150 giving -A$150.
    // Zero carries no sign and shares the tone of a positive net.
    for (const Case& f : {Case{100, 250, "-A$150", Tone::Expense}, Case{250, 100, "+A$150", Tone::Indigo}, Case{5, 5, "A$0", Tone::Indigo}}) {
        const auto tiles = cashFlowTiles(f.in, f.out, f.in - f.out, QStringLiteral("AUD"));
        EXPECT_EQ(tiles[2].value, QString::fromUtf8(f.net));
        EXPECT_EQ(tiles[2].tone, f.tone) << f.net;
    }
}

} // namespace
} // namespace kovalt::test
