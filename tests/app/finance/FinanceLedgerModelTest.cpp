// SPDX-License-Identifier: MIT
// The month ledger's pure pieces: month selection, header texts, filters and sort, statistics,
// chart data, row texts and the sheet helpers.
#include "app/finance/FinanceSubScreen.h"
#include "app/finance/FinanceViewModel.h"
#include "app/finance/ledger/TransactionListModel.h"
#include "app/finance/ledger/TransactionRowModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace kovalt {
namespace {

using namespace ledger;

// Checks the ledger functions on plain Transaction vectors, without a server or a screen. The
// tests follow the data: a month is picked from all transactions, then filtered and sorted, then
// summed into statistics and chart data, and finally turned into row texts and list model rows.
// Most cases build their rows with tx() and reduce the result with ids(), so one comparison covers
// both which rows were kept and their order. Functions that depend on the current day take it as
// an argument, which keeps the results independent of the clock.
Transaction tx(std::int64_t id, const char* date, double amount, std::optional<const char*> spender = std::nullopt,
               std::optional<const char*> category = std::nullopt, std::optional<const char*> currency = std::nullopt)
{
    Transaction t;
    t.id = id;
    t.date = QString::fromUtf8(date);
    t.amount = amount;
    // An omitted argument leaves the field unset instead of setting it to an empty text; several
    // cases rely on that difference.
    if (spender)
        t.spender = QString::fromUtf8(*spender);
    if (category)
        t.category = QString::fromUtf8(*category);
    if (currency)
        t.currency = QString::fromUtf8(*currency);
    return t;
}

std::vector<std::int64_t> ids(const std::vector<Transaction>& list)
{
    std::vector<std::int64_t> out;
    for (const auto& t : list)
        out.push_back(t.id);
    return out;
}

TEST(LedgerMonth, BothDateFormsLandInTheirMonthAndBookkeepingIsLeftOut)
{
    // Rows 9, 8 and 7 show the accepted forms: ISO, day first, and day first with a two-digit
    // year. Row 5 puts the year first but uses slashes, and row 4 is empty, so neither has a
    // readable day. Rows 3 and 2 are in March but carry the bookkeeping categories 余额调整 and 转账.
    // The kept rows stay in input order.
    const std::vector<Transaction> all{
        tx(9, "2025-03-31", 1),  tx(8, "01/03/2025", 1), tx(7, "15/03/25", 1),       tx(6, "2025-02-28", 1),
        tx(5, "2025/03/05", 1),  tx(4, "", 1),           tx(3, "2025-03-02", 1, {}, "余额调整"),
        tx(2, "2025-03-02", 1, {}, "转账"), tx(1, "2025-03-03", 1, {}, "餐饮"),
    };
    EXPECT_EQ(ids(computeMonthTx(all, QStringLiteral("2025-03"))), (std::vector<std::int64_t>{9, 8, 7, 1}));
    EXPECT_EQ(ids(computeMonthTx(all, QStringLiteral("2025-02"))), (std::vector<std::int64_t>{6}));
    // A month that is not exactly a year and a month selects nothing, rather than falling back to
    // every row.
    for (const char* broken : {"2025", "2025-03-01", "abc-03", ""})
        EXPECT_TRUE(computeMonthTx(all, QString::fromUtf8(broken)).empty()) << broken;
}

// Rows of other months are passed over by their date's first characters: the rows that remain
// still land exactly where reading the whole date puts them.
TEST(LedgerMonth, DatesNearTheMonthsEdgesLandWhereTheirDayIs)
{
    // Impossible days are dropped and never rolled over: 30 February does not become 2 March, and
    // 29 February counts in 2024 but not in 2025. A trailing line break (rows 4 and 17) and
    // missing zeros (row 6) are still readable, while the stray letter in row 8 and the five-digit
    // year in row 11 are not.
    const std::vector<Transaction> all{
        tx(1, "2025-03-01", 1),  tx(2, "2025-02-28", 1),  tx(3, "2025-04-01", 1),    tx(4, "2025-03-31\n", 1),
        tx(5, "2025-02-30", 1),  tx(6, "2025-3-9", 1),    tx(7, "2024-03-15", 1),    tx(8, "2025-03-1x", 1),
        tx(9, "9/3/2025", 1),    tx(10, "2025-03-00", 1), tx(11, "12025-03-05", 1), tx(12, "2025-13-01", 1),
        tx(13, "2025-03-32", 1), tx(14, "2024-02-29", 1), tx(15, "2025-02-29", 1),  tx(16, "2025-04-31", 1),
        tx(17, "2025-04-30\n", 1),
    };
    struct Case {
        const char* month;
        std::vector<std::int64_t> ids;
    };
    // "2025-3" selects the same rows as "2025-03". "2025-13" selects nothing, although row 12
    // starts with those very characters, so comparing text alone would not be enough.
    for (const Case& c : {Case{"2025-03", {1, 4, 6, 9}}, Case{"2025-3", {1, 4, 6, 9}}, Case{"2025-02", {2}},
                          Case{"2025-04", {3, 17}}, Case{"2024-03", {7}}, Case{"2025-13", {}}, Case{"2024-02", {14}}}) {
        EXPECT_EQ(ids(computeMonthTx(all, QString::fromUtf8(c.month))), c.ids) << c.month;
        // Each row's day is the one the whole date reads as.
        std::vector<QDate> days;
        // The result holds positions in the input, and days runs parallel to it: days[i] belongs
        // to all[rows[i]]. The days are compared with a full read of the date, so a shortcut taken
        // while selecting may not change them.
        const std::vector<std::size_t> rows = monthRows(all, QString::fromUtf8(c.month), &days);
        ASSERT_EQ(days.size(), rows.size()) << c.month;
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(std::optional(days[i]), readFinanceDay(all[rows[i]].date)) << c.month << " " << all[rows[i]].date.toStdString();
    }
}

TEST(LedgerMonth, StepsAcrossYearsAndLabelsInChinese)
{
    EXPECT_EQ(shiftMonth(QStringLiteral("2025-01"), -1), QStringLiteral("2024-12"));
    EXPECT_EQ(shiftMonth(QStringLiteral("2024-12"), 1), QStringLiteral("2025-01"));
    // A text that is no month comes back unchanged, both when stepping and when labelling.
    EXPECT_EQ(shiftMonth(QStringLiteral("garbage"), 1), QStringLiteral("garbage"));
    EXPECT_EQ(monthDisplayLabel(QStringLiteral("2025-03")), QStringLiteral("2025 年 3 月"));
    EXPECT_EQ(monthDisplayLabel(QStringLiteral("garbage")), QStringLiteral("garbage"));
}

TEST(LedgerDataAge, Thresholds)
{
    // A fixed moment in UTC; each case sets the sync time by subtracting its seconds. A sync time
    // 30 seconds in the future still reads as just synced. Units are cut, not rounded: 3599
    // seconds are 59 minutes and 86399 seconds are 23 hours.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-12T12:00:00Z"), Qt::ISODate);
    const struct {
        qint64 ago;
        const char* text;
    } cases[] = {{-30, "刚刚同步"},    {0, "刚刚同步"},        {59, "刚刚同步"},     {60, "1 分钟前"},
                 {3599, "59 分钟前"}, {3600, "1 小时前"},     {86399, "23 小时前"}, {86400, "1 天前"},
                 {86400 * 9 + 5, "9 天前"}};
    for (const auto& c : cases)
        EXPECT_EQ(staleAgeText(now.addSecs(-c.ago), now), QString::fromUtf8(c.text)) << c.ago;
    EXPECT_EQ(staleAgeText(std::nullopt, now), QStringLiteral("未同步"));
}

TEST(LedgerDateWindows, MeasuredFromTodayMondayFirst)
{
    // 2025-03-10 is a Monday, 2025-03-16 a Sunday.
    const std::vector<Transaction> month{
        tx(20, "2025-03-17", 1), tx(16, "2025-03-16", 1), tx(15, "2025-03-15", 1), tx(14, "2025-03-14", 1),
        tx(10, "2025-03-10", 1), tx(9, "2025-03-09", 1),  tx(3, "2025-03-03", 1),  tx(2, "2025-03-02", 1),
        tx(1, "not a date", 1),
    };
    // The week starts on Monday and ends at today. Seen from Sunday the 16th it holds the 10th to
    // the 16th; seen from Monday the 10th it holds that day alone, although rows 14 to 16 fall in
    // the same calendar week.
    const QDate monday(2025, 3, 10), sunday(2025, 3, 16);
    // The day windows include today, so three days back from the 16th are the 16th, 15th and 14th,
    // and fourteen days reach back to the 3rd, leaving out row 2. The future row 20 and the
    // unreadable row 1 pass only the window "all".
    const struct {
        const char* name;
        QDate today;
        TxDateFilter window;
        std::vector<std::int64_t> kept;
    } cases[] = {
        {"all keeps everything, unreadable and future too", sunday, TxDateFilter::all, {20, 16, 15, 14, 10, 9, 3, 2, 1}},
        {"today", sunday, TxDateFilter::today, {16}},
        {"three days", sunday, TxDateFilter::days3, {16, 15, 14}},
        {"week on a Sunday spans Monday to Sunday", sunday, TxDateFilter::week, {16, 15, 14, 10}},
        {"week on a Monday is today", monday, TxDateFilter::week, {10}},
        {"two weeks", sunday, TxDateFilter::days14, {16, 15, 14, 10, 9, 3}},
        {"a past month viewed: today keeps nothing", QDate(2025, 4, 20), TxDateFilter::today, {}},
    };
    for (const auto& c : cases) {
        TxFilters f;
        f.date = c.window;
        EXPECT_EQ(ids(applyTxFilterAndSort(month, f, c.today)), c.kept) << c.name;
    }
}

TEST(LedgerFilters, CategorySpenderAndSharedAlias)
{
    // Rows 5 and 4 carry the two spellings of a shared expense, and filtering by "split" accepts
    // both. Row 2 has no spender and row 1 no category; an unset field does not match a filter on
    // it. Two filters must both hold, so 餐饮 with "split" drops row 2.
    const std::vector<Transaction> month{
        tx(5, "2025-03-05", 10, "split", "餐饮"), tx(4, "2025-03-04", 10, "公共", "餐饮"),
        tx(3, "2025-03-03", 10, "Arvel", "交通"), tx(2, "2025-03-02", 10, std::nullopt, "餐饮"),
        tx(1, "2025-03-01", 10, "Selka"),
    };
    const QDate today(2025, 3, 12);
    const struct {
        const char* name;
        std::optional<const char*> category;
        std::optional<const char*> spender;
        std::vector<std::int64_t> kept;
    } cases[] = {
        {"category 餐饮", "餐饮", std::nullopt, {5, 4, 2}},
        {"split keeps 公共 too", std::nullopt, "split", {5, 4}},
        {"Arvel keeps neither shared form", std::nullopt, "Arvel", {3}},
        {"no category never passes a category filter", "交通", std::nullopt, {3}},
        {"a category the month never holds", "转账", std::nullopt, {}},
        {"both filters", "餐饮", "split", {5, 4}},
    };
    for (const auto& c : cases) {
        TxFilters f;
        if (c.category)
            f.category = QString::fromUtf8(*c.category);
        if (c.spender)
            f.spender = QString::fromUtf8(*c.spender);
        EXPECT_EQ(ids(applyTxFilterAndSort(month, f, today)), c.kept) << c.name;
    }
}

TEST(LedgerSort, StableWithUnreadableDatesAtTheEndsAndRawAmounts)
{
    // Rows 9 and 7 fall on the same day in different notations, so the sort has to compare days
    // and not texts. They also share the amount 50, which makes them the tie in all four orders.
    const std::vector<Transaction> month{
        tx(9, "2025-03-05", 50), tx(8, "bad", 5), tx(7, "05/03/2025", 50, {}, {}, "CNY"), tx(6, "2025-03-01", 100, {}, {}, "CNY"),
        tx(5, "2025-03-09", 90),
    };
    const QDate today(2025, 3, 12);
    // Ascending is not the reverse of descending: tied rows keep their input order both ways, so
    // flipping one result to get the other would put 7 above 9. Amounts are compared as they
    // stand, without conversion. An unreadable day goes last in descending and first in ascending
    // order.
    const struct {
        TxSortMode mode;
        std::vector<std::int64_t> order;
    } cases[] = {
        {TxSortMode::dateDesc, {5, 9, 7, 6, 8}},
        {TxSortMode::dateAsc, {8, 6, 9, 7, 5}}, // the same day keeps its order: 9 above 7 in both
        {TxSortMode::amtDesc, {6, 5, 9, 7, 8}}, // 100 CNY above 90 AUD; equal 50s keep theirs
        {TxSortMode::amtAsc, {8, 9, 7, 5, 6}},
    };
    for (const auto& c : cases) {
        TxFilters f;
        f.sort = c.mode;
        EXPECT_EQ(ids(applyTxFilterAndSort(month, f, today)), c.order) << label(c.mode).toStdString();
    }
    // Readable days only, a month or so apart: ordered by counting, the same day keeps its order.
    std::vector<Transaction> readable = month;
    // Takes out row 8, the only one with an unreadable date. With the row added next, the days run
    // from 1 February to 9 March, a span of 36 days.
    readable.erase(readable.begin() + 1);
    readable.push_back(tx(4, "2025-02-01", 1));
    for (const auto& [mode, order] : {std::pair{TxSortMode::dateDesc, std::vector<std::int64_t>{5, 9, 7, 6, 4}},
                                      std::pair{TxSortMode::dateAsc, std::vector<std::int64_t>{4, 6, 9, 7, 5}}}) {
        TxFilters f;
        f.sort = mode;
        EXPECT_EQ(ids(applyTxFilterAndSort(readable, f, today)), order) << label(mode).toStdString();
    }
    // An empty month stays empty even with a sort, a text filter and a date window set together.
    EXPECT_TRUE(applyTxFilterAndSort({}, TxFilters{TxSortMode::amtAsc, QStringLiteral("x"), {}, TxDateFilter::week}, today).empty());
}

TEST(LedgerFilters, AnySortOrFilterCountsAndResetClears)
{
    TxFilters f;
    EXPECT_FALSE(f.hasAny());
    f.sort = TxSortMode::dateAsc;
    EXPECT_TRUE(f.hasAny());
    // Assigning a fresh TxFilters is the reset. Doing it between the steps means each check sees a
    // single changed field, and a sort other than the default counts just as a filter does.
    f = TxFilters{};
    f.spender = QStringLiteral("split");
    EXPECT_TRUE(f.hasAny());
    f = TxFilters{};
    f.date = TxDateFilter::days3;
    EXPECT_TRUE(f.hasAny());
}

TEST(LedgerStats, SharesAndDetails)
{
    const StatRollup empty = computeStats({});
    EXPECT_EQ(empty.total, 0);
    EXPECT_EQ(empty.count, 0);
    EXPECT_TRUE(empty.byPerson.empty());
    // A person without any row gets a dash instead of a count of zero.
    EXPECT_EQ(empty.detail(QStringLiteral("Arvel")), QStringLiteral("—"));

    const StatRollup shared = computeStats({tx(1, "2025-03-01", 100, "公共")});
    EXPECT_EQ(shared.total, 100);
    EXPECT_EQ(shared.shared, 100);
    // A shared amount counts in full in total and shared, and half of it goes to each of the two
    // people. The row written as 公共 is counted under "split", so both spellings end up in one
    // entry.
    EXPECT_EQ(shared.arvel, 50);
    EXPECT_EQ(shared.selka, 50);
    EXPECT_EQ(shared.byPerson, (std::map<QString, int>{{QStringLiteral("split"), 1}}));
    EXPECT_EQ(shared.detail(QStringLiteral("Selka")), QStringLiteral("0 笔 · 拆 1"));

    // With neither amount_aud nor a rate on the row, a fixed rate per currency applies: 100 CNY at
    // 0.21 make 21, and 10 USD at 1.5 make 15.
    Transaction cny = tx(4, "2025-03-02", 100, "Selka", {}, "CNY"); // no amount_aud, no rate: 0.21
    Transaction usd = tx(5, "2025-03-02", 10, "Arvel", {}, "USD");  // 1.5
    const StatRollup mixed = computeStats({tx(1, "2025-03-01", 20, "Arvel"), tx(2, "2025-03-01", 30, "someone"),
                                           tx(3, "2025-03-01", 40), cny, usd, tx(6, "2025-03-01", -10, "split")});
    // The rows of "someone" and of no spender count in the total and in the row count but go to
    // neither person. The total is therefore 116, while the two people come to 30 and 16. The
    // shared -10 takes 5 from each of them.
    EXPECT_DOUBLE_EQ(mixed.total, 20 + 30 + 40 + 21 + 15 - 10);
    EXPECT_DOUBLE_EQ(mixed.arvel, 20 + 15 - 5);
    EXPECT_DOUBLE_EQ(mixed.selka, 21 - 5);
    EXPECT_EQ(mixed.count, 6);
    // Arvel's own rows are 1 and 5, and the shared one is listed apart. When nothing is shared, as
    // in the next case, that second part is left out.
    EXPECT_EQ(mixed.detail(QStringLiteral("Arvel")), QStringLiteral("2 笔 · 拆 1"));
    const StatRollup own = computeStats({tx(1, "2025-03-01", 20, "Arvel")});
    EXPECT_EQ(own.detail(QStringLiteral("Arvel")), QStringLiteral("1 笔"));
}

TEST(LedgerTrend, SevenDaysOldestFirstNegativeShownAsZero)
{
    const QDate today(2025, 3, 3);
    // Seven days ending on 3 March start on 25 February, so row 5 is a day too early and row 6 a
    // day too late. Rows 1 and 2 name the same day in two notations and add up to 42.5.
    const std::vector<Transaction> month{
        tx(1, "2025-03-03", 30), tx(2, "03/03/2025", 12.5), tx(3, "2025-03-02", -40), tx(4, "2025-03-01", 7),
        tx(5, "2025-02-24", 99), tx(6, "2025-03-04", 5),
    };
    const std::vector<DailyBucket> buckets = dailyBuckets(month, 7, today);
    ASSERT_EQ(buckets.size(), 7u);
    EXPECT_EQ(buckets.front().day, QDate(2025, 2, 25));
    EXPECT_EQ(buckets.back(), (DailyBucket{today, 42.5}));
    // The last bucket is today, so index 5 is yesterday. Its only row is -40, and the bucket shows
    // 0 so that the chart gets no negative value.
    EXPECT_EQ(buckets[5], (DailyBucket{QDate(2025, 3, 2), 0}));
    EXPECT_EQ(buckets[4], (DailyBucket{QDate(2025, 3, 1), 7}));
    EXPECT_TRUE(dailyBuckets(month, 0, today).empty());
}

TEST(LedgerCategories, PositiveSumsLargestFirstWithStoreColours)
{
    std::vector<FinanceCategory> categories(3);
    categories[0].name = QStringLiteral("餐饮");
    categories[0].color = QStringLiteral("#F97316");
    categories[1].name = QStringLiteral("交通");
    categories[1].color = QString();
    categories[2].name = QStringLiteral("餐饮");
    categories[2].color = QStringLiteral("#000000");
    // The sums are 旅行 50, 餐饮 10 + 25 = 35, 交通 20 and 5 without a category, which appears as 未分类.
    // 工资 comes to 10 - 10 = 0 and gets no slice, leaving four.
    const std::vector<Transaction> month{
        tx(1, "2025-03-01", 10, {}, "餐饮"), tx(2, "2025-03-01", 25, {}, "餐饮"), tx(3, "2025-03-01", 20, {}, "交通"),
        tx(4, "2025-03-01", 5),              tx(5, "2025-03-01", 10, {}, "工资"), tx(6, "2025-03-01", -10, {}, "工资"),
        tx(7, "2025-03-01", 50, {}, "旅行"),
    };
    const std::vector<CategorySlice> slices = categorySlices(month, categories);
    ASSERT_EQ(slices.size(), 4u);
    EXPECT_EQ(slices[0].name, QStringLiteral("旅行"));
    EXPECT_FALSE(slices[0].colorHex); // not in the store: grey
    EXPECT_EQ(slices[1].name, QStringLiteral("餐饮"));
    EXPECT_EQ(slices[1].amount, 35);
    EXPECT_EQ(slices[1].colorHex, QStringLiteral("#F97316")); // the first of that name
    EXPECT_EQ(slices[2].name, QStringLiteral("交通"));
    EXPECT_FALSE(slices[2].colorHex); // empty colour: grey
    EXPECT_EQ(slices[3].name, QStringLiteral("未分类"));
}

TEST(LedgerCard, CountFooterAndEmptyStates)
{
    // The short form with both numbers appears as soon as the shown count differs from the total,
    // whether or not there is a month label. With equal counts the label and a single number are
    // shown.
    EXPECT_EQ(countText(12, 40, QStringLiteral("2025 年 3 月")).text, QStringLiteral("12 / 40 笔"));
    EXPECT_TRUE(countText(12, 40, QString()).filtered);
    const CountText same = countText(40, 40, QStringLiteral("2025 年 3 月"));
    EXPECT_EQ(same.text, QStringLiteral("2025 年 3 月 · 40 笔"));
    EXPECT_FALSE(same.filtered);
    // Exactly 200 rows need no note, since all of them are listed; the note starts with the 201st.
    // This has to agree with the 200 rows TransactionListModel keeps.
    EXPECT_FALSE(footerText(200));
    EXPECT_EQ(footerText(201), QStringLiteral("仅显示前 200 条 · 共 201 条 · 用搜索定位更多"));
    // The first argument chooses between the texts for a month and those for the whole ledger; the
    // calendar icon is used for a month even when its label is empty.
    EXPECT_EQ(emptyState(true, QStringLiteral("2025 年 3 月")).title, QStringLiteral("2025 年 3 月 暂无交易"));
    EXPECT_EQ(emptyState(true, QString()).icon, QStringLiteral("calendar"));
    EXPECT_EQ(emptyState(false, QString()).title, QStringLiteral("还没有交易"));
    EXPECT_EQ(emptyState(false, QString()).icon, QStringLiteral("tray"));
}

TEST(LedgerSheets, DeleteMessageDraftsAndQueueTexts)
{
    Transaction t = tx(3, "05/03/2025", -12.5, "Selka", "餐饮", "CNY");
    // The description is desc_cn if it holds text, then desc, then a dash; an empty desc_cn does
    // not hide desc. The minus sign goes in front of the currency sign.
    EXPECT_EQ(deleteMessage(t), QStringLiteral("— · -¥12.50"));
    t.desc = QStringLiteral("Lunch");
    EXPECT_EQ(deleteMessage(t), QStringLiteral("Lunch · -¥12.50"));
    t.desc_cn = QString();
    EXPECT_EQ(deleteMessage(t), QStringLiteral("Lunch · -¥12.50"));
    t.desc_cn = QStringLiteral("午饭");
    EXPECT_EQ(deleteMessage(t), QStringLiteral("午饭 · -¥12.50"));

    // The draft gets the date rewritten as ISO, so "05/03/2025" becomes 2025-03-05, and the same
    // description the row displays. The amount keeps its sign.
    const FinanceDraft d = draftFromTx(t);
    EXPECT_EQ(d.date, QStringLiteral("2025-03-05"));
    EXPECT_EQ(d.description, QStringLiteral("午饭"));
    EXPECT_EQ(d.amount, -12.5);
    EXPECT_EQ(d.spender, QStringLiteral("Selka"));

    const FinanceDraft blank = defaultDraft(QDate(2026, 3, 5));
    // The amount of a new draft is unset rather than 0, so a form can tell "not entered yet" from
    // a real number.
    EXPECT_FALSE(blank.amount);
    EXPECT_EQ(blank.currency, QStringLiteral("AUD"));
    EXPECT_EQ(blank.category, QStringLiteral("餐饮"));
    EXPECT_EQ(blank.spender, QStringLiteral("Arvel"));
    EXPECT_EQ(blank.date, QStringLiteral("2026-03-05"));
    EXPECT_EQ(blank.description, QString());

    // A single draft needs no queue heading; it appears from the second one on.
    EXPECT_FALSE(draftQueueHeader(1));
    EXPECT_EQ(draftQueueHeader(2), QStringLiteral("CC 草稿队列 · 2"));
    // The offer is decided from the message text alone. Both token messages, the missing one and
    // the expired one, must go on being recognised if their wording changes.
    EXPECT_TRUE(offersRelayTokenSetup(QStringLiteral("brellin token 还没设置。点右上角 ⋯ → 配置 Brellin Token 粘贴一次。")));
    EXPECT_TRUE(offersRelayTokenSetup(QStringLiteral("brellin token 失效。点右上角 ⋯ → 配置 Brellin Token 重新粘贴。")));
    EXPECT_FALSE(offersRelayTokenSetup(QStringLiteral("草稿字段不全")));
}

TEST(TransactionRowTexts, NamedCases)
{
    FinanceCategory group;
    group.name = QStringLiteral("餐饮");
    group.group_name = QStringLiteral("生活");
    group.nature = QStringLiteral("必要");
    // Here the group has the same name as the category, so the breadcrumb shows the name once
    // instead of "餐饮 › 餐饮".
    FinanceCategory flat = group;
    flat.group_name = QStringLiteral("餐饮");
    flat.nature.reset();
    // The year decides the form of the date: a day in 2025 is shown as month and day, while 31
    // December 2024 is written out with its year.
    const QDate today(2025, 6, 1);

    struct Case {
        const char* name;
        Transaction tx;
        std::optional<FinanceCategory> category;
        const char* primary;
        std::optional<const char*> secondary;
        const char* breadcrumb;
        const char* date;
        const char* amount;
        std::optional<const char*> second;
    };
    Transaction both = tx(1, "07/03/2025", -12.5, {}, "餐饮", "AUD");
    both.desc_cn = QStringLiteral("午饭");
    both.desc = QStringLiteral("Lunch");
    // Two equal descriptions are shown once; the second line stays unset.
    Transaction same = both;
    same.desc = QStringLiteral("午饭");
    Transaction onlyEn = tx(2, "2024-12-31", 12.5, {}, std::nullopt, "CNY");
    onlyEn.desc_cn = QString();
    onlyEn.desc = QStringLiteral("Lunch");
    onlyEn.amount_aud = 2.6;
    // An unreadable date is displayed as it was stored. For the second amount, amount_cny comes
    // before amount_aud, and it is shown without sign or decimals, so -888.4 becomes ¥888.
    Transaction cny = tx(3, "garbage", 5, {}, "餐饮", "USD");
    cny.amount_cny = -888.4;
    cny.amount_aud = 7.5;
    // Without a currency the main amount is shown in A$, yet amount_aud still yields a second
    // amount, even though both read the same here.
    Transaction noCurrency = tx(4, "2025-01-02", 3);
    noCurrency.amount_aud = 3;
    const Case cases[] = {
        {"two descriptions", both, group, "午饭", "Lunch", "生活 › 餐饮", "3月7日", "-A$12.50", std::nullopt},
        {"equal descriptions", same, flat, "午饭", std::nullopt, "餐饮", "3月7日", "-A$12.50", std::nullopt},
        {"only English, other year, CNY", onlyEn, std::nullopt, "Lunch", std::nullopt, "未分类", "2024.12.31", "¥12.50", "A$2.60"},
        {"amount_cny wins and loses its sign", cny, std::nullopt, "—", std::nullopt, "餐饮", "garbage", "$5.00", "¥888"},
        {"no currency with amount_aud", noCurrency, std::nullopt, "—", std::nullopt, "未分类", "1月2日", "A$3.00", "A$3.00"},
    };
    for (const Case& c : cases) {
        const TransactionRowModel m = TransactionRowModel::make(c.tx, c.category, today);
        EXPECT_EQ(m.primaryDesc, QString::fromUtf8(c.primary)) << c.name;
        // The marker text keeps an unset value apart from an empty one and makes a mismatch
        // readable in the output.
        EXPECT_EQ(m.secondaryDesc.value_or(QStringLiteral("<none>")), c.secondary ? QString::fromUtf8(*c.secondary) : QStringLiteral("<none>")) << c.name;
        EXPECT_EQ(m.categoryBreadcrumb, QString::fromUtf8(c.breadcrumb)) << c.name;
        EXPECT_EQ(m.displayDate, QString::fromUtf8(c.date)) << c.name;
        EXPECT_EQ(m.mainAmount, QString::fromUtf8(c.amount)) << c.name;
        EXPECT_EQ(m.secondAmount.value_or(QStringLiteral("<none>")), c.second ? QString::fromUtf8(*c.second) : QStringLiteral("<none>")) << c.name;
    }
    Transaction income = both;
    // Only the exact lower-case "income" counts as income.
    income.direction = QStringLiteral("Income");
    EXPECT_FALSE(TransactionRowModel::make(income, group, today).isIncome);
    income.direction = QStringLiteral("income");
    EXPECT_TRUE(TransactionRowModel::make(income, group, today).isIncome);
    EXPECT_EQ(TransactionRowModel::make(both, group, today).nature, QStringLiteral("必要"));
    // Zero items give no badge, the same as if there were nothing to show.
    income.items_count = 0;
    EXPECT_FALSE(TransactionRowModel::make(income, group, today).itemsBadge);
    income.items_count = 3;
    EXPECT_EQ(TransactionRowModel::make(income, group, today).itemsBadge, 3);
}

TEST(TransactionListRows, TheFirstTwoHundredWithTheirFirstCategoryAndAccount)
{
    FinanceCategory dining{1, QStringLiteral("餐饮"), QStringLiteral("#F97316"), 1, QStringLiteral("生活"), QStringLiteral("必要"), std::nullopt};
    FinanceCategory diningAgain{2, QStringLiteral("餐饮"), QStringLiteral("#000000"), 2, std::nullopt, std::nullopt, std::nullopt};
    FinanceCategory blank{3, QStringLiteral("交通"), QString(), 3, std::nullopt, std::nullopt, std::nullopt};
    // Both accounts have the id 5, and 餐饮 is defined twice above. In either case the first entry
    // must win, so the lookup may not let later ones overwrite it.
    Account wallet;
    wallet.id = 5;
    wallet.name = QStringLiteral("钱包");
    wallet.color = QStringLiteral("#22C55E");
    Account sameId = wallet;
    sameId.name = QStringLiteral("另一个");
    std::vector<Transaction> filtered;
    // Even rows are 交通 and odd rows 餐饮. The account cycles through three cases: 5, which exists,
    // 6, which does not, and none. Row 0 therefore has a category with an empty colour and a known
    // account, and row 1 a coloured category and an unknown account.
    for (int i = 0; i < 201; ++i) {
        Transaction t = tx(1000 - i, "2025-03-01", 1, "Arvel", i % 2 ? "餐饮" : "交通");
        if (i % 3 == 0)
            t.account_id = 5;
        else if (i % 3 == 1)
            t.account_id = 6;
        t.owner = QStringLiteral("shared");
        t.direction = QStringLiteral("income");
        filtered.push_back(t);
    }
    TransactionListModel model;
    model.setRows(filtered, {dining, diningAgain, blank}, {wallet, sameId}, QStringLiteral("arvel"), QDate(2025, 3, 12));
    // The row with id 800 is the 201st and is cut off; the others keep the order they were given
    // in, with ids from 1000 down to 801.
    ASSERT_EQ(model.rowCount(), 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(model.index(i).data(TransactionListModel::TransactionIdRole).toLongLong(), 1000 - i);
    const TransactionListModel::Row& travel = model.row(0);
    EXPECT_FALSE(travel.categoryColorHex) << "an empty colour paints gray400";
    EXPECT_FALSE(travel.nature);
    ASSERT_TRUE(travel.account);
    EXPECT_EQ(travel.account->name, QStringLiteral("钱包")) << "the first account of an id";
    EXPECT_EQ(travel.account->colorHex, QStringLiteral("#22C55E"));
    const TransactionListModel::Row& meal = model.row(1);
    EXPECT_EQ(meal.categoryColorHex, QStringLiteral("#F97316")) << "the first category of a name";
    EXPECT_EQ(meal.nature, natureTag(QStringLiteral("必要")));
    EXPECT_EQ(meal.texts.categoryBreadcrumb, QStringLiteral("生活 › 餐饮"));
    EXPECT_FALSE(meal.account) << "an id no account has";
    EXPECT_EQ(meal.owner, ownerTag(QStringLiteral("shared"), QStringLiteral("arvel"), std::nullopt));
    EXPECT_EQ(meal.direction, directionTag(QStringLiteral("income")));
    EXPECT_EQ(model.index(1).data(Qt::DisplayRole).toString(), meal.texts.primaryDesc);

    // The same rows again change nothing; a changed row starts the list afresh.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setRows(filtered, {dining, diningAgain, blank}, {wallet, sameId}, QStringLiteral("arvel"), QDate(2025, 3, 12));
    EXPECT_EQ(resets.count(), 0);
    filtered[5].amount = 2;
    model.setRows(filtered, {dining, diningAgain, blank}, {wallet, sameId}, QStringLiteral("arvel"), QDate(2025, 3, 12));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.row(5).tx.amount, 2);

    // The same transactions under another category, account, user or day: the rows are those a
    // new list makes of them.
    FinanceCategory recoloured = dining;
    recoloured.color = QStringLiteral("#2563EB");
    Account renamed = wallet;
    renamed.name = QStringLiteral("新钱包");
    // Each case keeps the changes of the one before and adds a single new one, so the name of a
    // failing case points to the input that was overlooked.
    const struct {
        const char* name;
        std::vector<FinanceCategory> categories;
        std::vector<Account> accounts;
        QString username;
        QDate today;
    } others[] = {
        {"category", {recoloured, diningAgain, blank}, {wallet, sameId}, QStringLiteral("arvel"), QDate(2025, 3, 12)},
        {"account", {recoloured, diningAgain, blank}, {renamed, sameId}, QStringLiteral("arvel"), QDate(2025, 3, 12)},
        {"user", {recoloured, diningAgain, blank}, {renamed, sameId}, QStringLiteral("selka"), QDate(2025, 3, 12)},
        {"day", {recoloured, diningAgain, blank}, {renamed, sameId}, QStringLiteral("selka"), QDate(2026, 1, 2)},
    };
    // The reused model is compared with one that has never held rows. A model that only looked at
    // the transactions when deciding whether to rebuild would keep the old colour, account name or
    // date text here.
    for (const auto& c : others) {
        model.setRows(filtered, c.categories, c.accounts, c.username, c.today);
        TransactionListModel fresh;
        fresh.setRows(filtered, c.categories, c.accounts, c.username, c.today);
        EXPECT_EQ(model.rows(), fresh.rows()) << c.name;
    }
    // One reset came from the changed amount, and at least three more follow from the category,
    // the account and the day. The count is a lower bound because changing the user need not alter
    // a row.
    EXPECT_GE(resets.count(), 4) << "the category, the account and the day show in the rows";
}

} // namespace
} // namespace kovalt
