// SPDX-License-Identifier: MIT
// The ledger search without widgets: the match steps, the query and bound readings, the choice
// lists, the four orders, the result row texts, and the sheet's state (filters, "清空", heights).
#include "app/finance/search/FinanceSearchModel.h"
#include "tests/support/RowIds.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

using search::Criteria;

//! A transaction with only what a case needs.
struct Tx {
    // The designated initialisers in the tables have to follow the order of these fields, so
    // moving one breaks the cases that use it. The defaults make a plain row, 10 AUD on 5 March
    // 2026, with the other texts unset.
    std::int64_t id = 1;
    QString date = QStringLiteral("05/03/2026");
    double amount = 10;
    std::optional<QString> currency = QStringLiteral("AUD");
    std::optional<QString> category;
    std::optional<QString> spender;
    std::optional<QString> desc;
    std::optional<QString> descCn;
    std::optional<QString> note;
    std::optional<double> amountAud;

    // Unset fields are passed on as unset, not as empty text, because matching and row titles
    // treat the two differently.
    Transaction make() const
    {
        Transaction t;
        t.id = id;
        t.date = date;
        t.amount = amount;
        t.currency = currency;
        t.category = category;
        t.spender = spender;
        t.desc = desc;
        t.desc_cn = descCn;
        t.note = note;
        t.amount_aud = amountAud;
        return t;
    }
};

// Sets the needle as given, past the trimming and lower-casing of search::needleOf, so Latin text
// must already be in lower case: "gift" finds "Birthday GIFT".
Criteria needle(const char* text)
{
    Criteria c;
    c.needle = QString::fromUtf8(text);
    return c;
}

TEST(FinanceSearchRules, EachMatchStep)
{
    const QString food = QStringLiteral("Food");
    const auto withCategory = [](const char* name) { Criteria c; c.category = QString::fromUtf8(name); return c; };
    // A criterion of "split" also takes rows stored as "公共", while "Arvel" does not. Category and
    // currency are compared by exact case, so "food" is not "Food". A row whose field is unset
    // fails a filter on that field.
    const auto withSpender = [](const char* name) { Criteria c; c.spender = QString::fromUtf8(name); return c; };
    const auto withCurrency = [](const char* code) { Criteria c; c.currency = QString::fromUtf8(code); return c; };
    // Bounds include their own value and go by the amount without its sign, in the row's own
    // currency. So -60 passes a minimum of 50, -50 passes a maximum of 50 and 50.01 does not, and
    // 120 CNY counts as 120 although its AUD value is 25.
    Criteria min50;
    min50.minimum = 50;
    Criteria max50;
    max50.maximum = 50;
    // First and last day are the same, and both ends belong to the range. "05/03/2026",
    // "2026-03-05" and "5/3/26" read as this one day, with the day before the month in the slashed
    // forms. A date that can't be read fails a range but passes where none is set.
    Criteria march5;
    march5.days = std::pair{QDate(2026, 3, 5), QDate(2026, 3, 5)};
    struct Case {
        const char* name;
        Tx tx;
        Criteria criteria;
        bool matches;
    };
    // The text cases pin down how the searched string is joined: the description, then the Chinese
    // one, then the category, with one blank between. "Lunch" and "Food" give "lunch food". An
    // unset Chinese description is left out, but an empty one keeps its place and leaves two
    // blanks, which a needle with one blank misses.
    const std::vector<Case> cases{
        {"a transfer never matches", {.category = QStringLiteral("转账")}, {}, false},
        {"a balance adjustment never matches", {.category = QStringLiteral("余额调整")}, {}, false},
        {"no category passes the bookkeeping step", {}, {}, true},
        {"category equal", {.category = food}, withCategory("Food"), true},
        {"category compared exactly", {.category = QStringLiteral("food")}, withCategory("Food"), false},
        {"no category fails a category filter", {}, withCategory("Food"), false},
        {"split keeps split", {.spender = QStringLiteral("split")}, withSpender("split"), true},
        {"split keeps 公共", {.spender = QStringLiteral("公共")}, withSpender("split"), true},
        {"Arvel drops 公共", {.spender = QStringLiteral("公共")}, withSpender("Arvel"), false},
        {"no spender fails a spender filter", {}, withSpender("Arvel"), false},
        {"currency equal", {}, withCurrency("AUD"), true},
        {"no currency fails AUD", {.currency = std::nullopt}, withCurrency("AUD"), false},
        {"currency compared exactly", {.currency = QStringLiteral("aud")}, withCurrency("AUD"), false},
        {"a refund of 60 passes a minimum of 50", {.amount = -60}, min50, true},
        {"120 CNY passes a minimum of 50", {.amount = 120, .currency = QStringLiteral("CNY"), .amountAud = 25}, min50, true},
        {"40 fails a minimum of 50", {.amount = 40}, min50, false},
        {"the minimum itself passes", {.amount = 50}, min50, true},
        {"the maximum itself passes", {.amount = -50}, max50, true},
        {"above the maximum fails", {.amount = 50.01}, max50, false},
        {"day first on the day", {.date = QStringLiteral("05/03/2026")}, march5, true},
        {"year first on the day", {.date = QStringLiteral("2026-03-05")}, march5, true},
        {"two-digit year read as the ledger reads it", {.date = QStringLiteral("5/3/26")}, march5, true},
        {"the day after", {.date = QStringLiteral("06/03/2026")}, march5, false},
        {"the day before", {.date = QStringLiteral("2026-03-04")}, march5, false},
        {"an unreadable date fails the range", {.date = QStringLiteral("soon")}, march5, false},
        {"an unreadable date passes without a range", {.date = QStringLiteral("soon")}, {}, true},
        {"description found", {.desc = QStringLiteral("Morning coffee")}, needle("coffee"), true},
        {"across description and category", {.category = food, .desc = QStringLiteral("Lunch")}, needle("lunch food"), true},
        {"two blanks do not match one", {.category = food, .desc = QStringLiteral("Lunch")}, needle("lunch  food"), false},
        {"an empty Chinese description keeps its place",
         {.category = food, .desc = QStringLiteral("Lunch"), .descCn = QString()}, needle("lunch food"), false},
        {"the spender is searched", {.spender = QStringLiteral("Selka")}, needle("selka"), true},
        {"the note is searched", {.note = QStringLiteral("Birthday GIFT")}, needle("gift"), true},
        {"the Chinese description is searched", {.descCn = QStringLiteral("早餐咖啡")}, needle("咖啡"), true},
        {"the amount is not searched", {.amount = 42}, needle("42"), false},
        {"bookkeeping is dropped even when the query fits", {.category = QStringLiteral("转账")}, needle("转账"), false},
    };
    // One statement serves the whole table, so the case name is what tells a failing row apart.
    for (const Case& c : cases)
        EXPECT_EQ(search::matches(c.tx.make(), c.criteria), c.matches) << c.name;
}

// Blanks here include the space, the tab, the no-break space and the ideographic space U+3000. A
// line feed is not one, so "Rent\n" keeps its end as "rent\n", which QString::trimmed would have
// cut off.
TEST(FinanceSearchRules, TheQueryIsTrimmedOfBlanksButNotLineBreaksAndLowerCased)
{
    const struct {
        const char* name;
        QString query;
        QString needle;
    } cases[] = {
        {"blanks around", QStringLiteral(" Coffee "), QStringLiteral("coffee")},
        {"ideographic space and tab", QStringLiteral("\u3000咖啡\t"), QStringLiteral("咖啡")},
        {"no-break space", QStringLiteral("\u00A0Uber"), QStringLiteral("uber")},
        {"a line break stays", QStringLiteral("Rent\n"), QStringLiteral("rent\n")},
        {"only blanks", QStringLiteral("   "), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search::needleOf(c.query), c.needle) << c.name;
}

TEST(FinanceSearchRules, ChoiceLists)
{
    const auto labels = [](const std::vector<search::Choice>& choices) {
        std::vector<QString> out;
        for (const auto& c : choices)
            out.push_back(c.label);
        return out;
    };
    // Six rows, out of order, with AUD twice and one row without a currency. They come down to
    // four codes, sorted AUD, CNY, JPY, USD behind "全部", which makes five choices.
    std::vector<Transaction> ledger;
    for (const std::optional<QString>& code : {std::optional<QString>(QStringLiteral("USD")), std::optional<QString>(QStringLiteral("AUD")),
                                               std::optional<QString>(QStringLiteral("JPY")), std::optional<QString>(),
                                               std::optional<QString>(QStringLiteral("CNY")), std::optional<QString>(QStringLiteral("AUD"))})
        ledger.push_back(Tx{.currency = code}.make());
    const std::vector<search::Choice> currencies = search::currencyChoices(ledger);
    EXPECT_EQ(labels(currencies), (std::vector<QString>{QStringLiteral("全部"), QStringLiteral("A$ AUD"), QStringLiteral("¥ CNY"),
                                                        QStringLiteral("JPY"), QStringLiteral("$ USD")}));
    // "全部" carries no value, which is how picking it means no filter. The other choices hold the
    // bare code, such as "CNY", while the label may put a currency sign before it.
    EXPECT_EQ(currencies[0].value, std::nullopt);
    EXPECT_EQ(currencies[2].value, QStringLiteral("CNY"));
    EXPECT_EQ(labels(search::currencyChoices({})), (std::vector<QString>{QStringLiteral("全部")}));

    FinanceCategory rent{.id = 4, .name = QStringLiteral("房租")};
    FinanceCategory food{.id = 9, .name = QStringLiteral("餐饮")};
    EXPECT_EQ(labels(search::categoryChoices({rent, food})),
              (std::vector<QString>{QStringLiteral("全部"), QStringLiteral("房租"), QStringLiteral("餐饮")}));
    EXPECT_EQ(labels(search::categoryChoices({})), (std::vector<QString>{QStringLiteral("全部")}));

    // Takes no ledger: the spenders are a fixed list. The label "拆分" stands for the stored value
    // "split", the criterion that also finds "公共" rows.
    const std::vector<search::Choice> spenders = search::spenderChoices();
    EXPECT_EQ(labels(spenders), (std::vector<QString>{QStringLiteral("全部"), QStringLiteral("Arvel"), QStringLiteral("Selka"),
                                                      QStringLiteral("拆分")}));
    EXPECT_EQ(spenders[3].value, QStringLiteral("split"));
}

TEST(FinanceSearchRules, TheFourOrders)
{
    // In store order, highest id first.
    const std::vector<Transaction> ledger{
        Tx{.id = 6, .date = QStringLiteral("05/03/2026"), .amount = 30}.make(),
        Tx{.id = 5, .date = QStringLiteral("2026-03-07"), .amount = 100, .currency = QStringLiteral("CNY")}.make(),
        Tx{.id = 4, .date = QStringLiteral("05/03/2026"), .amount = -20}.make(),
        Tx{.id = 3, .date = QStringLiteral("later"), .amount = 10}.make(),
        Tx{.id = 2, .date = QStringLiteral("1/3/26"), .amount = 5}.make(),
        Tx{.id = 1, .date = QStringLiteral("06/03/2026"), .amount = 7}.make(),
    };
    // Ascending is not descending read backwards. Rows 6 and 4 share 5 March and stand as 6, 4 in
    // both date orders, so equal days must not be swapped. Row 3, whose date can't be read, counts
    // as earlier than the rest: last in one order, first in the other. The amounts fall as 100,
    // 30, 10, 7, 5, -20 for ids 5, 6, 3, 1, 2, 4.
    const struct {
        const char* name;
        TxSortMode mode;
        std::vector<std::int64_t> ids;
    } cases[] = {
        // The year-first row sorts by its day; same days keep the store's order; unreadable last.
        {"date descending", TxSortMode::dateDesc, {5, 1, 6, 4, 2, 3}},
        {"date ascending", TxSortMode::dateAsc, {3, 2, 6, 4, 1, 5}},
        // Signed amounts in their own currency: 100 CNY before 30 AUD, refunds last.
        {"amount descending", TxSortMode::amtDesc, {5, 6, 3, 1, 2, 4}},
        {"amount ascending", TxSortMode::amtAsc, {4, 2, 1, 3, 6, 5}},
    };
    // Empty criteria drop none of these six rows, so the comparison is about order alone.
    for (const auto& c : cases)
        EXPECT_EQ(rowIds(search::results(ledger, {}, c.mode)), c.ids) << c.name;
    EXPECT_EQ(search::countText(0), QStringLiteral("无匹配结果"));
    EXPECT_EQ(search::countText(12), QStringLiteral("12 条结果"));
}

// The title is the Chinese description if it has text, else the description, else "—"; an empty
// description is still taken, so that title is blank. The second amount appears when amount_aud is
// set and the currency isn't AUD; an unset currency is written with A$ and still gets it. A
// negative amount takes the income colour and has its sign before the currency sign: -12.5 CNY is
// "-¥12.50".
TEST(FinanceSearchRules, ResultRowTexts)
{
    const struct {
        const char* name;
        Tx tx;
        QString title;
        QString amount;
        bool incomeColour;
        std::optional<QString> aud;
    } cases[] = {
        {"a CNY refund with its AUD value",
         {.amount = -12.5, .currency = QStringLiteral("CNY"), .desc = QStringLiteral("Refund"), .amountAud = -2.6},
         QStringLiteral("Refund"), QStringLiteral("-¥12.50"), true, QStringLiteral("-A$2.60")},
        {"an AUD row never shows the AUD line", {.amount = 8, .descCn = QStringLiteral("咖啡"), .amountAud = 8},
         QStringLiteral("咖啡"), QStringLiteral("A$8.00"), false, std::nullopt},
        {"no currency shows the AUD line", {.amount = 3, .currency = std::nullopt, .amountAud = 3}, QStringLiteral("—"),
         QStringLiteral("A$3.00"), false, QStringLiteral("A$3.00")},
        {"without amount_aud one amount", {.amount = 20, .currency = QStringLiteral("USD")}, QStringLiteral("—"),
         QStringLiteral("$20.00"), false, std::nullopt},
        {"an empty Chinese description falls back", {.desc = QStringLiteral("Uber"), .descCn = QString()}, QStringLiteral("Uber"),
         QStringLiteral("A$10.00"), false, std::nullopt},
        {"an empty description is still the title", {.desc = QString()}, QString(), QStringLiteral("A$10.00"), false, std::nullopt},
    };
    for (const auto& c : cases) {
        const TransactionRowModel row = TransactionRowModel::result(c.tx.make());
        EXPECT_EQ(row.primaryDesc, c.title) << c.name;
        EXPECT_EQ(row.mainAmount, c.amount) << c.name;
        EXPECT_EQ(row.isIncome, c.incomeColour) << c.name;
        EXPECT_EQ(row.secondAmount, c.aud) << c.name;
    }
    const TransactionRowModel stored = TransactionRowModel::result(Tx{.date = QStringLiteral("2026-03-05")}.make());
    EXPECT_EQ(stored.displayDate, QStringLiteral("2026-03-05")); // as stored, not reformatted
    EXPECT_EQ(stored.categoryBreadcrumb, QStringLiteral("未分类"));

    TransactionListModel rows;
    FinanceCategory coloured{.id = 1, .name = QStringLiteral("餐饮"), .color = QStringLiteral("#F97316")};
    FinanceCategory blank{.id = 2, .name = QStringLiteral("日用"), .color = QString()};
    // Rows name their category by text, so the colour is found by matching names, not ids: "餐饮"
    // gets #F97316. An empty colour and an unknown name both end as no colour.
    rows.setResultRows({Tx{.id = 3, .category = QStringLiteral("餐饮"), .spender = QStringLiteral("Selka")}.make(),
                        Tx{.id = 2, .category = QStringLiteral("日用")}.make(), Tx{.id = 1, .category = QStringLiteral("旅行")}.make()},
                       {coloured, blank});
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.row(0).categoryColorHex, QStringLiteral("#F97316"));
    EXPECT_EQ(rows.row(0).spender, QStringLiteral("Selka"));
    EXPECT_EQ(rows.row(1).categoryColorHex, std::nullopt); // an empty colour: the grey dot
    EXPECT_EQ(rows.row(2).categoryColorHex, std::nullopt); // not a known category
    EXPECT_EQ(rows.row(2).spender, QStringLiteral("—"));
}

// ---- the sheet's state --------------------------------------------------------------------------

class FinanceSearchState : public TempHomeTest {
protected:
    // The last day of a long month, so that three months back lands on a day February lacks.
    TestClock clock{QDateTime(QDate(2026, 5, 31), QTime(10, 0), QTimeZone::systemTimeZone())};
    // Built on a default context and given no transactions, so a new search finds an empty ledger
    // and reports no matches.
    FinanceStore store{StoreContext{}};
};

TEST_F(FinanceSearchState, ANewSearchHasNoFilterAndTheLastThreeMonthsSwitchedOff)
{
    FinanceSearchModel model(store, clock);
    EXPECT_TRUE(model.query().isEmpty());
    EXPECT_FALSE(model.pickedCategory() || model.pickedSpender() || model.pickedCurrency());
    EXPECT_TRUE(model.minAmount().isEmpty() && model.maxAmount().isEmpty());
    // The range starts switched off but already carries its two days, so switching it on needs no
    // further input.
    EXPECT_FALSE(model.dateRangeEnabled());
    EXPECT_EQ(model.startDate(), QDate(2026, 2, 28)); // 31 May less three months, the day clamped
    EXPECT_EQ(model.endDate(), QDate(2026, 5, 31));
    EXPECT_EQ(model.sortMode(), TxSortMode::dateDesc);
    EXPECT_FALSE(model.hasAnyFilter());
    EXPECT_EQ(model.countText(), QStringLiteral("无匹配结果"));
}

// A filter is judged by what was typed or picked, not by whether it can be applied: "abc" or one
// blank in an amount field counts, although it yields no bound. The query is judged after
// trimming, so blanks alone don't count and a line feed does. Order and dates by themselves drop
// no row and don't count.
TEST_F(FinanceSearchState, WhatCountsAsAFilter)
{
    const struct {
        const char* name;
        std::function<void(FinanceSearchModel&)> change;
        bool filtered;
    } cases[] = {
        {"blanks only", [](auto& m) { m.setQuery(QStringLiteral("   ")); }, false},
        {"tab and ideographic space", [](auto& m) { m.setQuery(QStringLiteral("\t\u3000")); }, false},
        {"a line break", [](auto& m) { m.setQuery(QStringLiteral("\n")); }, true},
        {"a word", [](auto& m) { m.setQuery(QStringLiteral("abc")); }, true},
        {"a category", [](auto& m) { m.setPickedCategory(QStringLiteral("餐饮")); }, true},
        {"a spender", [](auto& m) { m.setPickedSpender(QStringLiteral("split")); }, true},
        {"a currency", [](auto& m) { m.setPickedCurrency(QStringLiteral("AUD")); }, true},
        {"a minimum that is no number", [](auto& m) { m.setMinAmount(QStringLiteral("abc")); }, true},
        {"a maximum of one blank", [](auto& m) { m.setMaxAmount(QStringLiteral(" ")); }, true},
        {"the date range on", [](auto& m) { m.setDateRangeEnabled(true); }, true},
        {"an order alone", [](auto& m) { m.setSortMode(TxSortMode::amtAsc); }, false},
        {"dates alone", [](auto& m) { m.setStartDate(QDate(2025, 1, 1)); m.setEndDate(QDate(2025, 2, 1)); }, false},
    };
    for (const auto& c : cases) {
        // A new model for each case, so one change can't carry over into the next.
        FinanceSearchModel model(store, clock);
        c.change(model);
        EXPECT_EQ(model.hasAnyFilter(), c.filtered) << c.name;
        // The query's clear button goes by the raw text. Three blanks are no filter but still show
        // it, since there is something to remove.
        EXPECT_EQ(model.showsQueryClear(), !model.query().isEmpty()) << c.name;
    }
}

// A bound is the whole text read as a number, or none. "1,000" gives no limit rather than 1 or
// 1000, and " 50" is not trimmed, unlike the query.
TEST_F(FinanceSearchState, BoundsAreReadWholeAsTyped)
{
    const struct {
        const char* name;
        QString text;
        std::optional<double> bound;
    } cases[] = {
        {"whole number", QStringLiteral("50"), 50.0},
        {"decimal point", QStringLiteral("12.5"), 12.5},
        {"sign", QStringLiteral("-5"), -5.0},
        {"exponent", QStringLiteral("1e2"), 100.0},
        {"grouping comma", QStringLiteral("1,000"), std::nullopt},
        {"leading blank", QStringLiteral(" 50"), std::nullopt},
        {"trailing blank", QStringLiteral("50 "), std::nullopt},
        {"decimal comma", QStringLiteral("12,5"), std::nullopt},
        {"currency sign", QStringLiteral("¥50"), std::nullopt},
        {"words", QStringLiteral("abc"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    FinanceSearchModel model(store, clock);
    // Both fields are overwritten in each round, so one model can serve the whole table.
    for (const auto& c : cases) {
        model.setMinAmount(c.text);
        model.setMaxAmount(c.text);
        EXPECT_EQ(model.criteria().minimum, c.bound) << c.name;
        EXPECT_EQ(model.criteria().maximum, c.bound) << c.name;
    }
}

// Judges text while it is still being typed, so it is looser than reading a bound: "-", "1e" and
// "1e-" are taken because a digit can still follow. "e5" is refused for want of a digit before the
// exponent, "1.2.3" for its second point and "1e2e3" for its second exponent. Full-width digits
// are refused as well.
TEST(FinanceSearchAmountTyping, TakesTheStartOfANumberAndRefusesTheRest)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true},       {"50", true},      {"12.5", true},   {"12.", true},    {".5", true},
        {"-", true},      {"-5", true},      {"+5", true},     {"1e", true},     {"1e-", true},
        {"1e2", true},    {"nan", false},    {"NaN", false},   {"inf", false},   {"abc", false},
        {" 50", false},   {"50 ", false},    {"1,000", false}, {"12,5", false},  {"¥50", false},
        {"1.2.3", false}, {"--5", false},    {"e5", false},    {"1e2e3", false}, {"５０", false},
    };
    for (const auto& [text, taken] : cases)
        EXPECT_EQ(search::isAmountTyping(QString::fromUtf8(text)), taken) << text;
}

// The fields checked at the end are first moved off their starting values. Whatever is back at its
// default afterwards was put there by clearAll, and the order and the dates can be seen to have
// been left alone.
TEST_F(FinanceSearchState, ClearAllKeepsTheOrderAndTheDates)
{
    FinanceSearchModel model(store, clock);
    model.setSortMode(TxSortMode::amtAsc);
    model.setStartDate(QDate(2026, 1, 2));
    model.setEndDate(QDate(2026, 1, 9));
    model.setQuery(QStringLiteral("rent"));
    model.setPickedCategory(QStringLiteral("房租"));
    model.setPickedSpender(QStringLiteral("Arvel"));
    model.setPickedCurrency(QStringLiteral("AUD"));
    model.setMinAmount(QStringLiteral("1"));
    model.setMaxAmount(QStringLiteral("9"));
    model.setDateRangeEnabled(true);
    model.clearAll();
    EXPECT_FALSE(model.hasAnyFilter());
    EXPECT_TRUE(model.query().isEmpty());
    EXPECT_FALSE(model.pickedCategory() || model.pickedSpender() || model.pickedCurrency());
    EXPECT_TRUE(model.minAmount().isEmpty() && model.maxAmount().isEmpty());
    // The range is switched off but keeps its days, so switching it on again brings back 2 to 9
    // January.
    EXPECT_FALSE(model.dateRangeEnabled());
    EXPECT_EQ(model.sortMode(), TxSortMode::amtAsc);
    EXPECT_EQ(model.startDate(), QDate(2026, 1, 2));
    EXPECT_EQ(model.endDate(), QDate(2026, 1, 9));
}

TEST_F(FinanceSearchState, TheFilterAreaGrowsWithTheDateRange)
{
    FinanceSearchModel model(store, clock);
    // The date range adds 60 in the wide layout (160 to 220) but 80 in the compact one (240 to
    // 320), so its share depends on the layout.
    const struct {
        bool compact;
        bool range;
        int height;
    } cases[] = {{false, false, 160}, {false, true, 220}, {true, false, 240}, {true, true, 320}};
    for (const auto& c : cases) {
        // Both settings are written in each round, so the cases don't depend on their order
        // although they share a model.
        model.setCompact(c.compact);
        model.setDateRangeEnabled(c.range);
        EXPECT_EQ(model.filterPanelMaxHeight(), c.height) << (c.compact ? "compact" : "wide") << (c.range ? ", range on" : "");
    }
}

} // namespace
} // namespace kovalt::test
