// SPDX-License-Identifier: MIT
// Rules of the finance analysis that need no server: the viewer's side of the ledger, the owner
// chips, which rows count as expenses of a range and in what order, what a row's save sends, and
// the figures of the five cards.
#include "app/finance/analysis/FinanceAnalysisCardsModel.h"
#include "app/finance/analysis/FinanceAnalysisModel.h"
#include "tests/support/RowIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt::test {
namespace {

// Leaves direction, category and currency at their defaults, so a case sets just the field it is
// about. The date stays raw text because several cases need a day-first or unreadable one. A row
// without an owner counts as Arvel's.
Transaction analysisRow(std::int64_t id, const char* date, double amount, std::optional<QString> owner = std::nullopt)
{
    Transaction t;
    t.id = id;
    t.date = QString::fromUtf8(date);
    t.amount = amount;
    t.owner = std::move(owner);
    return t;
}

UserProfile userNamed(const char* name)
{
    UserProfile u;
    u.username = QString::fromUtf8(name);
    return u;
}

// Both ends belong to the range, which stops at the 12th and not at the end of the month. A row of
// 1 or 12 March is therefore inside and one of 13 March is outside.
const AnalysisRange kMarch{QDate(2025, 3, 1), QDate(2025, 3, 12), QStringLiteral("本月")};

// The whole name is compared without regard to case. Everything else, including no signed-in user
// and a longer name such as "selka2", falls back to the Arvel side.
TEST(AnalysisViewer, OnlyTheUserNameSelkaInAnyCaseIsThePartnerSide)
{
    const struct {
        const char* name;
        std::optional<UserProfile> user;
        const char* side;
    } cases[] = {
        {"no user", std::nullopt, "Arvel"},
        {"selka", userNamed("selka"), "Selka"},
        {"upper case", userNamed("SELKA"), "Selka"},
        {"owner", userNamed("owner"), "Arvel"},
        {"a third account", userNamed("guest"), "Arvel"},
        {"close but not equal", userNamed("selka2"), "Arvel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewerOwner(c.user), QString::fromUtf8(c.side)) << c.name;
}

TEST(AnalysisOwnerChips, EachChipKeepsItsOwnersForBothViewers)
{
    const QString arvel = QStringLiteral("Arvel");
    const QString selka = QStringLiteral("Selka");
    const std::optional<QString> none;
    const std::optional<QString> shared = QStringLiteral("shared");
    // A missing owner is read as Arvel before the chip is applied, and "all" means the viewer's
    // own rows plus the shared ones, not the whole ledger. With filter all, viewer Selka and no
    // owner, the row becomes Arvel's, which is neither Selka nor shared, so it is hidden.
    const struct {
        const char* name;
        OwnerFilter filter;
        QString viewer;
        std::optional<QString> owner;
        bool kept;
    } cases[] = {
        {"all keeps own", OwnerFilter::all, arvel, arvel, true},
        {"all keeps shared", OwnerFilter::all, arvel, shared, true},
        {"all hides the partner", OwnerFilter::all, arvel, selka, false},
        {"no owner is Arvel under all", OwnerFilter::all, arvel, none, true},
        {"no owner is Arvel under me", OwnerFilter::me, arvel, none, true},
        {"no owner is not shared", OwnerFilter::shared, arvel, none, false},
        {"the member sees no owner under the partner chip", OwnerFilter::selka, selka, none, true},
        {"the member's all hides Arvel", OwnerFilter::all, selka, none, false},
        {"the member's me", OwnerFilter::me, selka, selka, true},
        {"partner chip for Arvel", OwnerFilter::selka, arvel, selka, true},
        {"partner chip hides shared", OwnerFilter::selka, arvel, shared, false},
        {"owners compare case-sensitively", OwnerFilter::me, arvel, QStringLiteral("arvel"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ownerSelected(c.filter, c.viewer, c.owner), c.kept) << c.name;

    // Every chip must survive the trip to its raw text and back.
    for (OwnerFilter f : kOwnerFilters)
        EXPECT_EQ(ownerFilterFromRaw(rawValue(f)), f);
    // Raw values are the chip's own texts and not the enumerator names, so "all" reads as no
    // filter.
    EXPECT_FALSE(ownerFilterFromRaw(QStringLiteral("all")));
    EXPECT_EQ(rawValue(OwnerFilter::selka), QStringLiteral("老婆"));
}

TEST(AnalysisExpenses, DirectionCategoryAndDayDecideWhatIsListed)
{
    // Takes the row by value and returns it, so a change can be made inside the table's
    // initializer without touching another case.
    const auto with = [](Transaction t, auto change) {
        change(t);
        return t;
    };
    // A direction decides when it is present, and the sign of the amount counts just when there is
    // none. So -50 with "expense" is listed and -50 alone is income. The direction text must match
    // exactly, so "Expense" with a capital is not an expense. Transfers and balance adjustments
    // are left out by category even with a positive amount.
    const struct {
        const char* name;
        Transaction tx;
        bool listed;
    } cases[] = {
        {"no direction, negative is income", analysisRow(1, "2025-03-05", -50), false},
        {"no direction, zero is expense", analysisRow(1, "2025-03-05", 0), true},
        {"direction expense wins over the sign",
         with(analysisRow(1, "2025-03-05", -50), [](Transaction& t) { t.direction = QStringLiteral("expense"); }), true},
        {"direction income", with(analysisRow(1, "2025-03-05", 50), [](Transaction& t) { t.direction = QStringLiteral("income"); }),
         false},
        {"another direction text", with(analysisRow(1, "2025-03-05", 50), [](Transaction& t) { t.direction = QStringLiteral("Expense"); }),
         false},
        {"transfer", with(analysisRow(1, "2025-03-05", 50), [](Transaction& t) { t.category = QStringLiteral("转账"); }), false},
        {"balance adjustment", with(analysisRow(1, "2025-03-05", 50), [](Transaction& t) { t.category = QStringLiteral("余额调整"); }),
         false},
        {"first day", analysisRow(1, "2025-03-01", 5), true},
        {"last day", analysisRow(1, "2025-03-12", 5), true},
        {"the day after", analysisRow(1, "2025-03-13", 5), false},
        {"the day before", analysisRow(1, "28/02/2025", 5), false},
        {"day first form", analysisRow(1, "07/03/2025", 5), true},
        {"two-digit year read as the ledger does", analysisRow(1, "7/3/25", 5), true},
        {"slashes year first", analysisRow(1, "2025/03/07", 5), false},
        {"not a day", analysisRow(1, "soon", 5), false},
    };
    // With one row in the store the size is 0 or 1. That row has no owner and the viewer is Arvel,
    // so the owner chip lets it through and only direction, category or day can drop it.
    for (const auto& c : cases)
        EXPECT_EQ(analysisTransactions({c.tx}, kMarch, OwnerFilter::all, QStringLiteral("Arvel")).size(), c.listed ? 1u : 0u)
            << c.name;
    // The same row is inside kMarch, so here nothing but the missing days of the range can remove
    // it.
    EXPECT_TRUE(analysisTransactions({analysisRow(1, "2025-03-05", 5)}, AnalysisRange{}, OwnerFilter::all,
                                     QStringLiteral("Arvel"))
                    .empty())
        << "a range without days lists nothing";
}

TEST(AnalysisExpenses, NewestDayFirstAndTheStoresOrderWithinADay)
{
    // The store holds the highest id first.
    const std::vector<Transaction> store{analysisRow(9, "2025-03-02", 1), analysisRow(8, "05/03/2025", 1),
                                         analysisRow(7, "2025-03-05", 1), analysisRow(6, "2025-03-10", 1),
                                         analysisRow(5, "2025-03-02", 1)};
    // Sorting has to compare parsed days, since ids 8 and 7 share 5 March in two notations. The
    // 10th gives 6, the 5th gives 8 then 7, and the 2nd gives 9 then 5. Rows of one day keep the
    // store's order, so the sort must be stable.
    EXPECT_EQ(rowIds(analysisTransactions(store, kMarch, OwnerFilter::all, QStringLiteral("Arvel"))),
              (std::vector<std::int64_t>{6, 8, 7, 9, 5}));
    EXPECT_EQ(analysisListTitle(12), QStringLiteral("全部消费 · 12 笔"));
}

TEST(AnalysisEdit, TheDraftAndWhatASaveSends)
{
    Transaction tx = analysisRow(41, "07/03/2025", 12.5);
    tx.currency = QStringLiteral("CNY");
    tx.category = QStringLiteral("餐饮");
    tx.spender = QStringLiteral("Selka");
    tx.desc = QStringLiteral("Coles");
    // Set but empty, which is different from absent: the fallback to the merchant text has to test
    // for emptiness too.
    tx.desc_cn = QStringLiteral("");
    const FinanceDraft draft = analysisDraft(tx);
    EXPECT_EQ(draft.date, QStringLiteral("2025-03-07"));
    EXPECT_EQ(draft.description, QStringLiteral("Coles")) << "an empty Chinese text falls back to the merchant text";
    EXPECT_EQ(draft.amount, 12.5);
    EXPECT_EQ(draft.currency, QStringLiteral("CNY"));

    FinanceDraft changedCategory = draft;
    changedCategory.category = QStringLiteral("买菜");
    changedCategory.currency = QStringLiteral("AUD");
    const UpdateTransactionRequest r = analysisSaveRequest(tx, changedCategory);
    // The draft holds 2025-03-07 for the date editor, and the request turns it back into the
    // ledger's day-first form.
    EXPECT_EQ(r.date, QStringLiteral("07/03/2025"));
    EXPECT_EQ(r.category, QStringLiteral("买菜"));
    EXPECT_EQ(r.spender, QStringLiteral("Selka"));
    EXPECT_EQ(r.amount, 12.5);
    // The draft shows "Coles" merely as a fallback. Sending it back unchanged would copy the
    // merchant text into the Chinese field, so a description equal to the shown one is left out of
    // the request.
    EXPECT_FALSE(r.description) << "an unrelated edit keeps the merchant text";
    EXPECT_FALSE(r.description_cn);

    FinanceDraft renamed = draft;
    renamed.description = QStringLiteral("超市");
    const UpdateTransactionRequest named = analysisSaveRequest(tx, renamed);
    // A rename fills both fields. The screen prefers the Chinese text, so writing the merchant
    // text alone could leave an older Chinese text on show.
    EXPECT_EQ(named.description, QStringLiteral("超市"));
    EXPECT_EQ(named.description_cn, QStringLiteral("超市"));

    // With neither text set the row shows a dash, which also ends up in the draft. It must count
    // as unchanged, or a plain save would store the dash as a description.
    const Transaction bare = analysisRow(42, "2025-03-07", 3);
    EXPECT_EQ(analysisDisplayDesc(bare), QStringLiteral("—"));
    const UpdateTransactionRequest untouched = analysisSaveRequest(bare, analysisDraft(bare));
    EXPECT_FALSE(untouched.description) << "the placeholder is never written";
    FinanceDraft noDate = analysisDraft(bare);
    noDate.date.reset();
    // Without a day in the draft the stored text goes out as it is, here in year-first form, and
    // is not converted.
    EXPECT_EQ(analysisSaveRequest(bare, noDate).date, QStringLiteral("2025-03-07")) << "the stored day is kept";
}

TEST(AnalysisEdit, DayOfTheSheetToTheLedgersForm)
{
    // The text is split at the dashes, empty parts are skipped and exactly three parts must
    // remain. The parts are swapped as text without padding, so "--2025--3-7" gives 7/3/2025,
    // while "2025-03" has two parts and "a-b-c-d" four, and both give nothing.
    const struct {
        const char* text;
        std::optional<const char*> dmy;
    } cases[] = {
        {"2025-03-07", "07/03/2025"}, {"2025-3-7", "7/3/2025"}, {"--2025--3-7", "7/3/2025"},
        {"2025-03", std::nullopt},    {"07/03/2025", std::nullopt}, {"a-b-c-d", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = analysisDmyFromYmd(QString::fromUtf8(c.text));
        if (c.dmy)
            EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromUtf8(*c.dmy)) << c.text;
        else
            EXPECT_FALSE(got) << c.text;
    }
}

TEST(AnalysisCards, HeadlineTiles)
{
    // Zero belongs to the income side, and the tone changes from the first cent below it.
    const struct {
        const char* name;
        double net;
        AnalysisTone tone;
    } nets[] = {{"zero is income", 0, AnalysisTone::income},
                {"a cent below is expense", -0.01, AnalysisTone::expense},
                {"positive", 12, AnalysisTone::income}};
    for (const auto& c : nets) {
        FinanceAnalysis a;
        a.net = c.net;
        EXPECT_EQ(analysisKpiTiles(a)[2].tone, c.tone) << c.name;
    }
    // Halves round away from zero, so 37.5 gives 38 and -2.5 gives -3. NaN and values far too
    // large for an integer show a dash, because converting them to an integer would be undefined
    // in C++.
    const struct {
        double pct;
        const char* text;
    } ratios[] = {{37.5, "38%"}, {37.4, "37%"}, {-2.5, "-3%"}, {0, "0%"},
                  {std::numeric_limits<double>::quiet_NaN(), "—"}, {1e30, "—"}};
    for (const auto& c : ratios)
        EXPECT_EQ(selfSufficiencyText(c.pct), QString::fromUtf8(c.text)) << c.pct;

    FinanceAnalysis a;
    a.total_expense = 1234.4;
    a.expense_count = 17;
    const auto tiles = analysisKpiTiles(a);
    EXPECT_EQ(tiles[0].label, QStringLiteral("支出"));
    EXPECT_EQ(tiles[0].tone, AnalysisTone::expense);
    // Just the currency prefix is checked here, which leaves the grouping and decimals of 1234.4
    // open.
    EXPECT_TRUE(tiles[0].value.startsWith(QStringLiteral("A$"))) << tiles[0].value.toStdString();
    EXPECT_EQ(tiles[5].label, QStringLiteral("笔数"));
    EXPECT_EQ(tiles[5].value, QStringLiteral("17"));
}

TEST(AnalysisCards, NatureMemberGroupAndDayFigures)
{
    EXPECT_EQ(natureColorHex(QStringLiteral("享受")), QStringLiteral("#ff9500"));
    EXPECT_EQ(natureColorHex(QStringLiteral("必要")), QStringLiteral("#0a84ff"));
    EXPECT_EQ(natureColorHex(QStringLiteral("投资")), QStringLiteral("#34c759"));
    // An unlisted nature has no colour of its own, so callers must handle an empty result.
    EXPECT_FALSE(natureColorHex(QStringLiteral("其他")));

    // The first two figures of a split size the bar and are held at 0 or above, while the texts
    // keep the sign: -20 enters the bar as 0 but reads "-A$20.00". The shared text is absent at 0
    // and present from one cent.
    const struct {
        const char* name;
        double arvel, selka, shared;
        AnalysisMemberSplit split;
    } members[] = {
        {"a negative part enters the bar as 0", -20, 100, 0,
         {0, 100, QStringLiteral("-A$20.00"), QStringLiteral("A$100.00"), std::nullopt}},
        {"all zero", 0, 0, 0, {0, 0, QStringLiteral("A$0.00"), QStringLiteral("A$0.00"), std::nullopt}},
        {"a cent shared shows its chip", 1, 2, 0.01,
         {1, 2, QStringLiteral("A$1.00"), QStringLiteral("A$2.00"), QStringLiteral("A$0.01")}},
    };
    for (const auto& c : members) {
        FinanceAnalysis a;
        a.arvel_expense = c.arvel;
        a.selka_expense = c.selka;
        a.shared_expense = c.shared;
        EXPECT_EQ(analysisMemberSplit(a), c.split) << c.name;
    }

    // Fractions are taken against the largest value, here 100, so 50 gives 0.5 and 25 gives 0.25.
    EXPECT_EQ(analysisBarFractions({50, 100, 25}), (std::vector<double>{0.5, 1, 0.25}));
    // The largest value is 0 here, so dividing by it must be avoided, and the negative entry also
    // becomes 0.
    EXPECT_EQ(analysisBarFractions({0, -3, 0}), (std::vector<double>{0, 0, 0})) << "all-zero groups draw empty bars";
    EXPECT_TRUE(analysisBarFractions({}).empty());

    // Categories are picked by their exact group name and stay in the record's order, so a part of
    // the name such as "餐" finds nothing.
    FinanceAnalysis a;
    a.by_cat = {{QStringLiteral("午饭"), 10, QStringLiteral("餐饮")}, {QStringLiteral("地铁"), 5, QStringLiteral("交通")},
                {QStringLiteral("咖啡"), 3, QStringLiteral("餐饮")}};
    std::vector<QString> dining;
    for (const CatSlice& c : analysisGroupCategories(a, QStringLiteral("餐饮")))
        dining.push_back(c.name);
    EXPECT_EQ(dining, (std::vector<QString>{QStringLiteral("午饭"), QStringLiteral("咖啡")}));
    EXPECT_TRUE(analysisGroupCategories(a, QStringLiteral("餐")).empty());

    // Trend days are read in year-first form alone, unlike ledger rows. The day-first entry is
    // dropped instead of being placed on a wrong day, and the other points keep their order.
    EXPECT_EQ(analysisTrendPoints({{QStringLiteral("2025-03-02"), 4}, {QStringLiteral("07/03/2025"), 9},
                                   {QStringLiteral("2025-03-03"), 1}}),
              (std::vector<AnalysisTrendPoint>{{QDate(2025, 3, 2), 4}, {QDate(2025, 3, 3), 1}}));
    EXPECT_TRUE(analysisTrendPoints({{QStringLiteral("07/03/2025"), 9}}).empty());
}

} // namespace
} // namespace kovalt::test
