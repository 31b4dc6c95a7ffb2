// SPDX-License-Identifier: MIT
// Rules of the account sheets and the transaction sheet that need no server: defaults, what
// enables saving, the balance gap alert, the draft rewrite and the line-item verdicts.
#include "app/finance/accounts/FinanceAccountSheetsModel.h"
#include "app/finance/ledger/TransactionEditSheetModel.h"
#include "app/kit/theme/ColorText.h"
#include "tests/support/TempHome.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Checks what the account, balance and transaction sheets decide on their own, by setting model
// fields and reading back the verdicts, texts and requests built from them. The account and
// balance models are given a store with an empty context, and the transaction model gets none, so
// no reply is awaited. The flow in each model is the same: starting values come from an account or
// a draft, edits change them, and a save rule and a request or signal follow. The default locale
// is shared by the whole process, so the fixture sets it before and after each of its tests.
class SheetRules : public TempHomeTest {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    FinanceStore store{StoreContext{}};
};

TEST_F(SheetRules, AccountEditDefaultsAndSaveRule)
{
    // No account means the sheet creates one. The fields then hold defaults that are valid except
    // for the empty name, which alone keeps saving off.
    AccountEditModel create(store, std::nullopt);
    EXPECT_EQ(create.title(), QStringLiteral("加账户"));
    EXPECT_EQ(create.confirmLabel(), QStringLiteral("添加"));
    EXPECT_EQ(create.kind, QStringLiteral("wallet"));
    EXPECT_EQ(create.currency, QStringLiteral("CNY"));
    EXPECT_EQ(create.owner, QStringLiteral("Arvel"));
    EXPECT_EQ(create.color, QStringLiteral("#6366F1"));
    EXPECT_EQ(create.captureHint, QStringLiteral("manual"));
    EXPECT_FALSE(create.canSave());

    struct Case {
        const char* name;
        QString text;
        QString color;
        bool canSave;
    };
    // A name of blanks and tabs counts as empty. The colour needs a hash and exactly six hex
    // digits in either case, though a blank before it is let through.
    for (const Case& c : {Case{"blank name", QStringLiteral("  \t "), QStringLiteral("#6366F1"), false},
                          Case{"name", QStringLiteral(" 旅行钱包 "), QStringLiteral("#6366F1"), true},
                          Case{"lower-case digits", QStringLiteral("a"), QStringLiteral("#6366f1"), true},
                          Case{"no hash", QStringLiteral("a"), QStringLiteral("6366F1"), false},
                          Case{"five digits", QStringLiteral("a"), QStringLiteral("#6366F"), false},
                          Case{"seven digits", QStringLiteral("a"), QStringLiteral("#6366F11"), false},
                          Case{"beyond F", QStringLiteral("a"), QStringLiteral("#GGGGGG"), false},
                          Case{"leading blank", QStringLiteral("a"), QStringLiteral(" #6366F1"), true}}) {
        create.name = c.text;
        create.color = c.color;
        EXPECT_EQ(create.canSave(), c.canSave) << c.name;
        // The warning follows the colour alone: with a blank name and a good colour the sheet
        // can't be saved, yet it shows no warning.
        EXPECT_EQ(create.showsColorWarning(), !isValidHex(c.color)) << c.name;
    }
    create.name = QStringLiteral("  旅行钱包  ");
    create.color = QStringLiteral(" #6366F1");
    const CreateAccountRequest sent = create.createRequest();
    EXPECT_EQ(sent.name, QStringLiteral("旅行钱包"));
    EXPECT_EQ(sent.color, QStringLiteral(" #6366F1")); // only the name is trimmed
}

TEST_F(SheetRules, AccountEditKeepsUnlistedValuesAndTheHistoricalOwner)
{
    Account a;
    a.id = 4;
    a.name = QStringLiteral("美元卡");
    a.currency = QStringLiteral("USD");
    a.owner = QStringLiteral("公共");
    // An empty stored colour is replaced by the default when the sheet opens, so the update below
    // sends #6366F1 and not an empty text.
    a.color = QString();
    AccountEditModel edit(store, a);
    EXPECT_EQ(edit.title(), QStringLiteral("编辑账户"));
    EXPECT_EQ(edit.confirmLabel(), QStringLiteral("保存"));
    EXPECT_EQ(edit.color, QStringLiteral("#6366F1"));
    // The old owner value isn't among the three regular choices, so a fourth is appended for it;
    // otherwise the picker could not show what the account holds. The check is fatal because
    // back() needs a filled list.
    ASSERT_EQ(edit.ownerOptions().size(), 4u);
    EXPECT_EQ(edit.ownerOptions().back(), (PickerOption{QStringLiteral("公共"), QStringLiteral("共有（历史）")}));
    const UpdateAccountRequest update = edit.updateRequest();
    EXPECT_EQ(update.currency, QStringLiteral("USD"));
    EXPECT_EQ(update.color, QStringLiteral("#6366F1"));
    // The sheet has no say in the order of accounts, so the update leaves the field out instead of
    // sending a value.
    EXPECT_FALSE(update.sort_order.has_value());
    // The choices follow the owner now selected, not the one loaded: once it is changed, the
    // historical entry is gone and can't be picked again.
    edit.owner = QStringLiteral("split");
    EXPECT_EQ(edit.ownerOptions().size(), 3u);
}

// The gap is taken without its sign, turned into AUD and compared with 50, and exactly 50 stays
// quiet. A first report has no earlier balance to disagree with, so even a gap of 5000 gives no
// alert.
TEST_F(SheetRules, BalanceGapAlertOnlyAboveFiftyAudWithABaseline)
{
    NetWorth rate;
    rate.fx_cny_aud = 0.2;
    struct Case {
        const char* name;
        double system, reported;
        const char* currency;
        bool hadBaseline;
        std::optional<NetWorth> netWorth;
        bool alert;
    };
    // At 0.2, a gap of 300 yuan is A$60 and alerts, while 200 is A$40 and doesn't. Without a net
    // worth a fallback rate applies. The last two cases pin it: 240 must come to more than 50 and
    // 238 must not, so it lies between about 0.2083 and 0.2101.
    for (const Case& c : {Case{"AUD 120", 820, 700, "AUD", true, std::nullopt, true},
                          Case{"reported above", 700, 820, "AUD", true, std::nullopt, true},
                          Case{"exactly 50", 750, 700, "AUD", true, std::nullopt, false},
                          Case{"first report", 5000, 0, "AUD", false, std::nullopt, false},
                          Case{"CNY 300 at 0.2", 1300, 1000, "CNY", true, rate, true},
                          Case{"CNY 200 at 0.2", 1200, 1000, "CNY", true, rate, false},
                          Case{"CNY 240 at fallback", 1240, 1000, "CNY", true, std::nullopt, true},
                          Case{"CNY 238 at fallback", 1238, 1000, "CNY", true, std::nullopt, false}})
        EXPECT_EQ(ReportBalanceModel::gapAlertMessage(c.system, c.reported, QString::fromUtf8(c.currency), c.hadBaseline,
                                                      c.netWorth)
                      .has_value(),
                  c.alert)
            << c.name;
    EXPECT_EQ(ReportBalanceModel::gapAlertMessage(820, 700, QStringLiteral("AUD"), true, std::nullopt),
              QStringLiteral("你的记录显示 A$820，实际报的是 A$700——差 A$120。可能有消费忘记录了，去「待审核」导账单查明细。"));
    // AUD serves only the comparison. The message keeps the account's own currency, so the gap
    // reads ¥300 and not A$60.
    EXPECT_EQ(ReportBalanceModel::gapAlertMessage(1300, 1000, QStringLiteral("CNY"), true, rate),
              QStringLiteral("你的记录显示 ¥1,300，实际报的是 ¥1,000——差 ¥300。可能有消费忘记录了，去「待审核」导账单查明细。"));
}

TEST_F(SheetRules, ReportRequestUsesWesternDigitsAndTrimsTheNote)
{
    // Egyptian Arabic writes its own digits, so a date formatted through the default locale would
    // not read 2026-03-05. TearDown sets the locale back.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    Account a;
    a.id = 9;
    ReportBalanceModel model(store, a, QDate(2026, 3, 5));
    model.note = QStringLiteral("  工资卡  ");
    const ReportBalanceRequest r = model.request(12.5);
    EXPECT_EQ(r.as_of_date, QStringLiteral("2026-03-05"));
    EXPECT_EQ(r.note, QStringLiteral("工资卡"));
    EXPECT_EQ(r.source, QStringLiteral("manual"));
}

// ---- transaction sheet ------------------------------------------------------------------------

std::vector<DisplayItem> items(std::initializer_list<double> amounts)
{
    std::vector<DisplayItem> out;
    for (double a : amounts)
        out.push_back({QStringLiteral("x"), a});
    return out;
}

TEST(TransactionSheetRules, ItemsTotalVerdicts)
{
    struct Case {
        const char* name;
        std::optional<double> amount;
        std::vector<DisplayItem> items;
        std::optional<const char*> verdict; // none: no total row
    };
    // A total row appears only for a difference of a cent or more: 99.995 is 0.005 off and stays
    // hidden. Against 100 the tolerance is 5, so 102 fits and 110 doesn't. For 0.5, 5 % would be
    // 0.025, but 0.05 is used, and 0.06 off exceeds it. For -100 the tolerance is still 5, so -104
    // fits.
    const std::vector<Case> cases{
        {"matches", 100.0, items({60, 40}), std::nullopt},
        {"within a cent", 100.0, items({99.995}), std::nullopt},
        {"two off, within 5 %", 100.0, items({102}), "(吻合)"},
        {"ten off", 100.0, items({110}), "(超出 5%)"},
        {"small amount uses 0.05", 0.5, items({0.56}), "(超出 5%)"},
        {"negative amount", -100.0, items({-104}), "(吻合)"},
        {"no amount", std::nullopt, items({5}), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ItemsTotal> total = TransactionEditSheetModel::itemsTotal(c.amount, c.items);
        // Must be fatal: the block below reads the expected verdict, which has to exist whenever a
        // total does.
        ASSERT_EQ(total.has_value(), c.verdict.has_value()) << c.name;
        if (total) {
            EXPECT_EQ(total->verdict(), QString::fromUtf8(*c.verdict)) << c.name;
        }
    }
}

TEST(TransactionSheetRules, SaveRuleAndTexts)
{
    struct Case {
        const char* name;
        std::optional<double> amount;
        std::optional<QString> description;
        bool canSave;
    };
    // Saving needs an amount other than zero, of either sign, and a description that isn't blank.
    // Blanks and tabs are trimmed before that check but a line break is not, so a lone one is
    // enough.
    for (const Case& c : {Case{"filled", 12.0, QStringLiteral("午饭"), true}, Case{"negative", -8.0, QStringLiteral("退款"), true},
                          Case{"zero", 0.0, QStringLiteral("午饭"), false}, Case{"no amount", std::nullopt, QStringLiteral("午饭"), false},
                          Case{"blanks and tabs", 3.0, QStringLiteral(" \t "), false},
                          Case{"line break counts", 3.0, QStringLiteral("\n"), true}, Case{"none", 3.0, std::nullopt, false}}) {
        FinanceDraft d;
        d.amount = c.amount;
        d.description = c.description;
        EXPECT_EQ(TransactionEditSheetModel::canSave(d), c.canSave) << c.name;
    }
    // The label knows CNY and falls back to AUD for EUR or no currency. It is only a label: the
    // draft keeps its own code, as setCurrency shows in the last test.
    EXPECT_EQ(TransactionEditSheetModel::currencyLabel(QStringLiteral("EUR")), QStringLiteral("A$ AUD"));
    EXPECT_EQ(TransactionEditSheetModel::currencyLabel(std::nullopt), QStringLiteral("A$ AUD"));
    EXPECT_EQ(TransactionEditSheetModel::currencyLabel(QStringLiteral("CNY")), QStringLiteral("¥ CNY"));
    EXPECT_EQ(TransactionEditSheetModel::prettyDate(QStringLiteral("2024-05-03")), QStringLiteral("2024 年 5 月 3 日"));
    // A text that isn't year-month-day is shown as it stands, while parseDate gives none for it.
    EXPECT_EQ(TransactionEditSheetModel::prettyDate(QStringLiteral("03/05/2024")), QStringLiteral("03/05/2024"));
    EXPECT_EQ(TransactionEditSheetModel::parseDate(QStringLiteral("2024-05-03")), QDate(2024, 5, 3));
    for (const auto& text : {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("03/05/2024"))})
        EXPECT_FALSE(TransactionEditSheetModel::parseDate(text).has_value());
    // A missing spender selects Arvel, but an empty text selects nobody, so the two must be kept
    // apart. The historical shared value selects "split".
    EXPECT_TRUE(TransactionEditSheetModel::spenderSelected(std::nullopt, QStringLiteral("Arvel")));
    EXPECT_TRUE(TransactionEditSheetModel::spenderSelected(QStringLiteral("公共"), QStringLiteral("split")));
    EXPECT_FALSE(TransactionEditSheetModel::spenderSelected(QString(), QStringLiteral("Arvel")));
}

TEST(TransactionSheetRules, OpeningRewritesTheDraftOnceAndEveryEditDropsItems)
{
    FinanceDraft d;
    // The nearest double to 2.675 lies slightly below it, so two places give 2.67 and not 2.68.
    // The draft then takes the rounded number, so what is saved equals what is shown.
    d.amount = 2.675;
    d.date = QStringLiteral("2024-05-03");
    d.error = QStringLiteral("kept");
    d.items = std::vector<CreateTransactionItem>{{QStringLiteral("牛奶"), 2.0, 0}};
    // The last argument is the sheet's today. It differs from the draft's day, so a wrong fallback
    // to it would show.
    TransactionEditSheetModel model(d, {}, std::nullopt, nullptr, QDate(2026, 1, 1));
    EXPECT_EQ(model.displayItems().size(), 1u); // the draft's own items show until the first rewrite
    model.syncInitial();
    EXPECT_EQ(model.amountText(), QStringLiteral("2.67"));
    EXPECT_EQ(model.draft().amount, 2.67);
    EXPECT_EQ(model.draft().date, QStringLiteral("2024-05-03"));
    EXPECT_EQ(model.dateValue(), QDate(2024, 5, 3));
    EXPECT_FALSE(model.draft().items.has_value());
    EXPECT_EQ(model.draft().error, QStringLiteral("kept"));
    model.syncInitial(); // the day is taken only once
    model.setDateValue(QDate(2024, 6, 1));
    // A further call must not bring back 3 May over the day the user has picked.
    model.syncInitial();
    EXPECT_EQ(model.draft().date, QStringLiteral("2024-06-01"));

    // A day written the other way round becomes the sheet's today.
    FinanceDraft dmy;
    dmy.date = QStringLiteral("03/05/2024");
    TransactionEditSheetModel other(dmy, {}, std::nullopt, nullptr, QDate(2026, 1, 1));
    other.syncInitial();
    EXPECT_EQ(other.draft().date, QStringLiteral("2026-01-01"));
}

TEST(TransactionSheetRules, AmountTextAndSave)
{
    FinanceDraft d;
    d.amount = 12.5;
    d.description = QStringLiteral("午饭");
    TransactionEditSheetModel model(d, {}, std::nullopt, nullptr, QDate(2026, 1, 1));
    std::vector<FinanceDraft> saved;
    QObject::connect(&model, &TransactionEditSheetModel::saveRequested, [&](const FinanceDraft& s) { saved.push_back(s); });
    model.syncInitial();
    EXPECT_EQ(model.amountText(), QStringLiteral("12.50"));

    // The grouping comma makes the text unreadable as a number, so the amount stays at 12.5 rather
    // than becoming 1 or 1234.5.
    model.setAmountText(QStringLiteral("1,234.50"));
    EXPECT_EQ(model.draft().amount, 12.5);
    model.setAmountText(QStringLiteral(" 1234.5 "));
    EXPECT_EQ(model.draft().amount, 1234.5);
    model.setAmountText(QStringLiteral("-8"));
    EXPECT_EQ(model.heroAmountString(), QStringLiteral("-A$8.00"));
    // Expenses are positive in this sheet, so a negative amount counts as income.
    EXPECT_TRUE(model.heroAmountIsIncome());
    model.setAmountText(QString()); // clearing keeps the last amount
    EXPECT_EQ(model.draft().amount, -8);
    EXPECT_TRUE(model.canSave());
    model.save();
    // The signal arrives within save(), with no event loop in between. The check is fatal because
    // back() needs an entry.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.back().amount, -8);

    model.setCurrency(QStringLiteral("USD"));
    EXPECT_EQ(model.draft().currency, QStringLiteral("USD"));
    model.setDescription(QString());
    EXPECT_EQ(model.draft().description, QString()); // an emptied field stores an empty text
    EXPECT_FALSE(model.canSave());
}

} // namespace
} // namespace kovalt::test
