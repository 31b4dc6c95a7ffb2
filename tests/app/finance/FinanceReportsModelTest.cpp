// SPDX-License-Identifier: MIT
// The spending report without widgets: the five ranges at month and year ends, the category and
// day totals, the order of the five largest, the amount texts and key figures, and the model
// following its range, the store and the device's zone.
#include "app/finance/reports/FinanceReportsModel.h"
#include "tests/app/finance/FinanceAccountsFixture.h"
#include "tests/support/TestClock.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

using report::CatAgg;
using report::DailyAgg;
using report::KpiTile;

//! A transaction with only what a case needs.
struct ReportTx {
    std::int64_t id = 1;
    // Day first, so this is 5 March 2025. Cases that leave the date alone rely on it: seen from 10
    // March 2025 it lies inside the current month, the last 7 and 30 days and the year.
    QString date = QStringLiteral("05/03/2025");
    double amount = 10;
    // With AUD and no rate or amount_aud, a row counts at its plain amount, so cases that are not
    // about currency can expect round totals.
    std::optional<QString> currency = QStringLiteral("AUD");
    std::optional<QString> category = QStringLiteral("餐饮");
    // Empty unless a case sets it. A CNY row without a rate is converted at 0.21, so leaving this
    // out is itself a tested input.
    std::optional<double> fxRate;
    // When set, this value is what the totals and the ranking count, in place of the amount: a row
    // of 30 with 22 here adds 22.
    std::optional<double> amountAud;
    std::optional<QString> desc;
    std::optional<QString> descCn;

    // Copies the case's fields into a Transaction and leaves its other members as they are
    // constructed, so a case can only vary what is listed above.
    Transaction make() const
    {
        Transaction t;
        t.id = id;
        t.date = date;
        t.amount = amount;
        t.currency = currency;
        t.category = category;
        t.fx_rate = fxRate;
        t.amount_aud = amountAud;
        t.desc = desc;
        t.desc_cn = descCn;
        return t;
    }
};

// Keeps the order of the list, which stands for the store's order in the cases about ties.
std::vector<Transaction> reportRows(const std::vector<ReportTx>& rows)
{
    std::vector<Transaction> out;
    for (const ReportTx& r : rows)
        out.push_back(r.make());
    return out;
}

// Reduces a result to its ids, so that one comparison checks which rows were kept, how many, and
// in what order.
std::vector<std::int64_t> reportIds(const std::vector<Transaction>& list)
{
    std::vector<std::int64_t> ids;
    for (const Transaction& t : list)
        ids.push_back(t.id);
    return ids;
}

// The default hour of 15 puts the start of a rolling range in mid-afternoon, which cuts off the
// day it falls on. Passing hour 0 puts it exactly at a day's start, so that day still counts.
QDateTime melbourneAt(int y, int m, int d, int hour = 15, int minute = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute), QTimeZone(QByteArrayLiteral("Australia/Melbourne")));
}

// Reads the literal as UTF-8, which the Chinese category names need. An empty literal gives a
// present but empty string, not nullopt; several cases depend on that difference.
std::optional<QString> optText(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(FinanceReportRules, EachRangeAdmitsItsDaysWithoutUpperBound)
{
    using R = ReportRange;
    // Each case brings its own clock reading, since the same row can be in or out of a range
    // depending on the hour.
    struct Case {
        const char* name;
        QDateTime now;
        R range;
        const char* date;
        bool kept;
    };
    // The rolling ranges count back from the moment, not from the day: 10 May 15:00 less 7 days is
    // 3 May 15:00, so a row on the 3rd, taken at its midnight, is out and the 4th is in. From 10
    // May 00:00 the start is 3 May 00:00 and the 3rd is in. The month and year ranges compare
    // calendar periods instead, so a later day of the same month or year counts.
    const std::vector<Case> cases{
        {"7 days at 15:00 on the 10th keep the 4th", melbourneAt(2025, 5, 10), R::last7d, "04/05/2025", true},
        {"7 days at 15:00 on the 10th drop the 3rd", melbourneAt(2025, 5, 10), R::last7d, "2025-05-03", false},
        {"7 days keep a later day", melbourneAt(2025, 5, 10), R::last7d, "12/05/2025", true},
        {"7 days at midnight keep the seventh day back", melbourneAt(2025, 5, 10, 0), R::last7d, "03/05/2025", true},
        {"7 days at midnight drop the eighth day back", melbourneAt(2025, 5, 10, 0), R::last7d, "02/05/2025", false},
        {"7 days reach over a month end", melbourneAt(2025, 3, 2), R::last7d, "24/02/2025", true},
        {"30 days at 15:00 drop the thirtieth day back", melbourneAt(2025, 5, 10), R::last30d, "10/04/2025", false},
        {"30 days at 15:00 keep the twenty-ninth day back", melbourneAt(2025, 5, 10), R::last30d, "11/04/2025", true},
        {"30 days reach into last year", melbourneAt(2025, 1, 15), R::last30d, "20/12/2024", true},
        {"last month on 31 March counts February's last day", melbourneAt(2025, 3, 31), R::lastMonth, "28/02/2025", true},
        {"last month on 31 March counts February's first day", melbourneAt(2025, 3, 31), R::lastMonth, "01/02/2025", true},
        {"last month on 31 March leaves March out", melbourneAt(2025, 3, 31), R::lastMonth, "01/03/2025", false},
        {"last month on 31 March leaves January out", melbourneAt(2025, 3, 31), R::lastMonth, "31/01/2025", false},
        {"last month in January is last December", melbourneAt(2026, 1, 15), R::lastMonth, "2025-12-31", true},
        {"last month in January is not this December", melbourneAt(2026, 1, 15), R::lastMonth, "2026-12-01", false},
        {"this month counts a later day of the month", melbourneAt(2025, 3, 10), R::thisMonth, "2025-03-28", true},
        {"this month leaves out the last day of the month before", melbourneAt(2025, 3, 1, 0), R::thisMonth, "28/02/2025", false},
        {"this month on New Year's Eve counts its first day", melbourneAt(2025, 12, 31, 23, 59), R::thisMonth, "01/12/2025", true},
        {"this month leaves out the same month a year before", melbourneAt(2025, 12, 31), R::thisMonth, "05/12/2024", false},
        {"this year on 1 January leaves out New Year's Eve", melbourneAt(2025, 1, 1, 0), R::ytd, "31/12/2024", false},
        {"this year on 1 January counts a later day of the year", melbourneAt(2025, 1, 1, 0), R::ytd, "2025-11-30", true},
        {"a two-digit year reads as 20yy", melbourneAt(2025, 5, 10), R::thisMonth, "3/5/25", true},
        {"a day that does not exist counts nowhere", melbourneAt(2025, 2, 10), R::ytd, "2025-02-30", false},
        {"an unreadable day counts nowhere", melbourneAt(2025, 2, 10), R::ytd, "someday", false},
    };
    for (const Case& c : cases) {
        ReportTx row;
        row.date = QString::fromUtf8(c.date);
        // A single row per call makes the size a yes or no: 1 when the range admits the date, 0
        // when it does not or when the date cannot be read.
        const std::vector<Transaction> kept = report::filteredTx({row.make()}, c.range, c.now);
        EXPECT_EQ(kept.size(), c.kept ? 1u : 0u) << c.name;
    }
}

// Transfers and balance adjustments are dropped by their exact category name, whatever the sign of
// the amount. A longer name that merely begins with 转账 stays, as do rows without a category and
// income.
TEST(FinanceReportRules, BookkeepingCountsNowhereWhateverElseTheRowIs)
{
    struct Case {
        const char* name;
        std::optional<QString> category;
        double amount;
        bool kept;
    };
    const std::vector<Case> cases{
        {"a transfer", optText("转账"), 500, false},
        {"a balance adjustment", optText("余额调整"), -20, false},
        {"a category that only starts like a transfer", optText("转账费"), 3, true},
        {"no category", std::nullopt, 3, true},
        {"income, a negative amount", optText("工资"), -3850, true},
    };
    for (const Case& c : cases) {
        ReportTx row;
        row.category = c.category;
        row.amount = c.amount;
        // The row's day, 5 March, lies in these four ranges when seen from 10 March, so a dropped
        // row can only be due to its category. Last month is left out because it would reject the
        // row by date.
        for (const ReportRange range : {ReportRange::thisMonth, ReportRange::last7d, ReportRange::last30d, ReportRange::ytd})
            EXPECT_EQ(report::filteredTx({row.make()}, range, melbourneAt(2025, 3, 10)).size(), c.kept ? 1u : 0u)
                << c.name << " in " << report::rawValue(range).toStdString();
    }
}

TEST(FinanceReportRules, TheFilterKeepsTheStoresOrder)
{
    // The days run 1, 9, 2, 5, which is sorted neither way, so a filter that reordered by date
    // would fail. The transfer in the middle shows that dropping a row leaves its neighbours in
    // sequence.
    const std::vector<Transaction> all = reportRows({{.id = 9, .date = QStringLiteral("2025-03-01")},
                                               {.id = 8, .date = QStringLiteral("09/03/2025")},
                                               {.id = 7, .date = QStringLiteral("02/03/2025"), .category = optText("转账")},
                                               {.id = 6, .date = QStringLiteral("05/03/2025")}});
    EXPECT_EQ(reportIds(report::filteredTx(all, ReportRange::thisMonth, melbourneAt(2025, 3, 10))), (std::vector<std::int64_t>{9, 8, 6}));
    // A default QDateTime is invalid. The filter must answer with an empty list then, even though
    // the rows themselves have readable dates.
    EXPECT_TRUE(report::filteredTx(all, ReportRange::thisMonth, QDateTime()).empty()) << "no clock, no period";
}

TEST(FinanceReportRules, CategoryTotals)
{
    struct Case {
        const char* name;
        std::vector<ReportTx> rows;
        std::vector<CatAgg> totals;
    };
    // Sums are taken per category before anything is dropped: 40 and -40 make 0, and a total at or
    // below 0 gets no slice. In the currency case 100 at 0.5 gives 50, 100 at the fallback 0.21
    // gives 21, and the row with amount_aud counts 22 rather than 30, which puts it between the
    // two.
    const std::vector<Case> cases{
        {"largest first, a category summed over its rows",
         {{.amount = 10, .category = optText("餐饮")}, {.amount = 25, .category = optText("交通")}, {.amount = 20, .category = optText("餐饮")}},
         {{QStringLiteral("餐饮"), 30}, {QStringLiteral("交通"), 25}}},
        {"no category groups under 未分类, an empty one is its own slice",
         {{.amount = 4, .category = std::nullopt}, {.amount = 6, .category = optText("")}, {.amount = 1, .category = std::nullopt}},
         {{QString(), 6}, {QStringLiteral("未分类"), 5}}},
        {"a category whose refunds cancel its spending has no slice",
         {{.amount = 40, .category = optText("购物")}, {.amount = -40, .category = optText("购物")}, {.amount = 3, .category = optText("交通")}},
         {{QStringLiteral("交通"), 3}}},
        {"every category at or below 0: no slice at all",
         {{.amount = -3850, .category = optText("工资")}, {.amount = 0, .category = optText("餐饮")}},
         {}},
        {"CNY counts by its AUD value, the rate given or 0.21",
         {{.amount = 100, .currency = optText("CNY"), .category = optText("购物"), .fxRate = 0.5},
          {.amount = 100, .currency = optText("CNY"), .category = optText("网课")},
          {.amount = 30, .category = optText("餐饮"), .amountAud = 22}},
         {{QStringLiteral("购物"), 50}, {QStringLiteral("餐饮"), 22}, {QStringLiteral("网课"), 21}}},
    };
    for (const Case& c : cases) {
        const std::vector<CatAgg> got = report::aggregateByCategory(reportRows(c.rows));
        // Must be fatal: the loop below indexes both lists by the size of the result, and a
        // shorter expected list would be read past its end.
        ASSERT_EQ(got.size(), c.totals.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // QString's equality treats a null and an empty string alike, so the expected
            // QString() matches the category given as an empty text.
            EXPECT_EQ(got[i].category, c.totals[i].category) << c.name << " #" << i;
            // Products such as 100 times 0.21 need not be exact in binary floating point, hence a
            // tolerance instead of plain equality.
            EXPECT_NEAR(got[i].total, c.totals[i].total, 1e-9) << c.name << " #" << i;
        }
    }
}

TEST(FinanceReportRules, DayTotals)
{
    struct Case {
        const char* name;
        std::vector<ReportTx> rows;
        std::vector<DailyAgg> days;
    };
    // Rows are grouped by the parsed date, not by its text, so 03/05/2025 and 2025-05-03 add up to
    // 15. The floor at 0 applies to the day's sum: 12 less 3850 is -3838 and shows as 0. Unlike a
    // category at or below 0, such a day keeps its entry.
    const std::vector<Case> cases{
        {"both day forms share one bar",
         {{.date = QStringLiteral("03/05/2025"), .amount = 10}, {.date = QStringLiteral("2025-05-03"), .amount = 5}},
         {{QDate(2025, 5, 3), 15}}},
        {"earliest first, only days with rows",
         {{.date = QStringLiteral("09/05/2025"), .amount = 2}, {.date = QStringLiteral("01/05/2025"), .amount = 7}},
         {{QDate(2025, 5, 1), 7}, {QDate(2025, 5, 9), 2}}},
        {"a day whose net sum is negative stands at 0",
         {{.date = QStringLiteral("04/05/2025"), .amount = 12}, {.date = QStringLiteral("04/05/2025"), .amount = -3850},
          {.date = QStringLiteral("05/05/2025"), .amount = 8}},
         {{QDate(2025, 5, 4), 0}, {QDate(2025, 5, 5), 8}}},
        {"an unreadable day has no bar", {{.date = QStringLiteral("soon"), .amount = 9}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report::aggregateDaily(reportRows(c.rows)), c.days) << c.name;
}

TEST(FinanceReportRules, TheFiveLargestByAudValueInStoreOrderOnTies)
{
    struct Case {
        const char* name;
        std::vector<ReportTx> rows;
        std::vector<std::int64_t> top;
    };
    // Ranking uses the AUD value: 128 CNY at 0.5 is 64 and beats 50, but at the fallback 0.21 it
    // is 26.88 and falls behind 27. In the tie case ids 9, 5 and 4 are all worth 20, the last as
    // 100 at 0.2, and must stay in the order they came in. With six rows the smallest, id 6, falls
    // off.
    const std::vector<Case> cases{
        {"a CNY row ranks by its own rate",
         {{.id = 3, .amount = 50}, {.id = 2, .amount = 128, .currency = optText("CNY"), .fxRate = 0.5}},
         {2, 3}},
        {"a CNY row without a rate ranks at 0.21",
         {{.id = 3, .amount = 27}, {.id = 2, .amount = 128, .currency = optText("CNY")}},
         {3, 2}}, // 26.88 below 27
        {"amount_aud wins over the rate",
         {{.id = 3, .amount = 27}, {.id = 2, .amount = 10, .currency = optText("USD"), .amountAud = 40}},
         {2, 3}},
        {"equal values keep the store's order, higher id first",
         {{.id = 9, .amount = 20}, {.id = 7, .amount = 35}, {.id = 5, .amount = 20}, {.id = 4, .amount = 100, .currency = optText("CNY"), .fxRate = 0.2}},
         {7, 9, 5, 4}},
        {"no more than five",
         {{.id = 6, .amount = 1}, {.id = 5, .amount = 2}, {.id = 4, .amount = 3}, {.id = 3, .amount = 4}, {.id = 2, .amount = 5},
          {.id = 1, .amount = 6}},
         {1, 2, 3, 4, 5}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reportIds(report::topFive(reportRows(c.rows))), c.top) << c.name;
}

TEST(FinanceReportRules, AmountTextsShowTheRowsOwnAmountAndCurrency)
{
    struct Case {
        const char* name;
        double amount;
        std::optional<QString> currency;
        std::optional<double> amountAud;
        const char* shown;
    };
    // The text takes the row's own amount and code, so an amount_aud of 26.88 beside 128 CNY must
    // not show. Codes are compared with case, which sends cny down the path for other codes. 0.125
    // is exact in binary and therefore a true tie: it goes to the even digit, 0.12, where rounding
    // half up would give 0.13.
    const std::vector<Case> cases{
        {"CNY in yuan, not its AUD value", 128, optText("CNY"), 26.88, "¥128.00"},
        {"another code and a blank", 12.3, optText("EUR"), std::nullopt, "EUR 12.30"},
        {"the minus after the prefix", -5, optText("AUD"), std::nullopt, "A$-5.00"},
        {"no currency counts as AUD", 7, std::nullopt, std::nullopt, "A$7.00"},
        {"USD", 3.5, optText("USD"), std::nullopt, "$3.50"},
        {"a lower-case code is another code", 1, optText("cny"), std::nullopt, "cny 1.00"},
        {"rounded as printf rounds the stored value", 0.125, optText("AUD"), std::nullopt, "A$0.12"},
    };
    for (const Case& c : cases) {
        ReportTx row;
        row.amount = c.amount;
        row.currency = c.currency;
        row.amountAud = c.amountAud;
        EXPECT_EQ(report::formatAmount(row.make()), QString::fromUtf8(c.shown)) << c.name;
    }
}

TEST(FinanceReportRules, KeyFigures)
{
    // Builds the expected tiles from label and value pairs in display order; the order counts,
    // because whole vectors are compared.
    const auto tiles = [](std::initializer_list<std::pair<const char*, const char*>> list) {
        std::vector<KpiTile> out;
        for (const auto& [label, value] : list)
            out.push_back({QString::fromUtf8(label), QString::fromUtf8(value)});
        return out;
    };
    struct Case {
        const char* name;
        std::vector<ReportTx> rows;
        std::vector<KpiTile> shown;
    };
    // In the CNY case the total is 100 + 26.88 + 10 = 136.88, shown as 137, and the average 45.63
    // shows as 46, taken from the unrounded total. The fourth tile appears only when there are CNY
    // rows. Without rows the average reads A$0 instead of dividing by zero. Two rows of 2.5
    // average 2.5, a tie that goes to the even 2.
    const std::vector<Case> cases{
        {"no rows", {}, tiles({{"总支出 (A$)", "A$0"}, {"笔数", "0"}, {"均价", "A$0"}})},
        {"CNY rows by their AUD value, counted in their own tile",
         {{.amount = 100}, {.amount = 128, .currency = optText("CNY")}, {.amount = 50, .currency = optText("CNY"), .fxRate = 0.2}},
         tiles({{"总支出 (A$)", "A$137"}, {"笔数", "3"}, {"均价", "A$46"}, {"含 CNY", "2 笔"}})},
        {"a lower-case cny raises no CNY tile", {{.amount = 10, .currency = optText("cny")}},
         tiles({{"总支出 (A$)", "A$10"}, {"笔数", "1"}, {"均价", "A$10"}})},
        {"income pulls the total below zero, the minus kept",
         {{.amount = 20}, {.amount = -3850}},
         tiles({{"总支出 (A$)", "A$-3830"}, {"笔数", "2"}, {"均价", "A$-1915"}})},
        {"whole dollars rounded as printf rounds, half to even", {{.amount = 2.5}, {.amount = 2.5}},
         tiles({{"总支出 (A$)", "A$5"}, {"笔数", "2"}, {"均价", "A$2"}})},
    };
    // A missing or additional CNY tile fails here too, since the lists must match in length as
    // well as in content.
    for (const Case& c : cases)
        EXPECT_EQ(report::keyFigures(reportRows(c.rows)), c.shown) << c.name;
}

TEST(FinanceReportRules, TopRowTexts)
{
    struct Case {
        const char* name;
        std::optional<QString> desc;
        std::optional<QString> descCn;
        std::optional<QString> category;
        const char* title;
        std::optional<QString> tag;
    };
    // The two descriptions treat empty text differently: an empty Chinese one is passed over,
    // while an empty plain one is shown as it is. The dash needs both to be absent. The tag
    // depends only on whether a category is present, so an empty category still yields the dot and
    // blank.
    const std::vector<Case> cases{
        {"the Chinese description first", optText("Dentist"), optText("看牙"), optText("医疗"), "看牙", optText("· 医疗")},
        {"an empty Chinese one falls back", optText("Dentist"), optText(""), std::nullopt, "Dentist", std::nullopt},
        {"an empty description is shown empty", optText(""), std::nullopt, optText(""), "", optText("· ")},
        {"neither: a dash", std::nullopt, std::nullopt, optText("购物"), "—", optText("· 购物")},
    };
    for (const Case& c : cases) {
        ReportTx row;
        row.desc = c.desc;
        row.descCn = c.descCn;
        row.category = c.category;
        EXPECT_EQ(report::titleOf(row.make()), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(report::categoryTag(row.make()), c.tag) << c.name;
    }
    // Month first and without leading zeros, the reverse of the day-first dates in the rows: 7
    // March is 3/7.
    EXPECT_EQ(report::dayLabel(QDate(2025, 3, 7)), QStringLiteral("3/7"));
    QStringList labels;
    // Walks the list of ranges itself, so this fixes both the wording and the order of the five
    // labels.
    for (const ReportRange range : kReportRanges)
        labels << report::rawValue(range);
    EXPECT_EQ(labels, (QStringList{"本月", "上月", "近 7 天", "近 30 天", "今年"}));
}

// ---- the model over a store ----------------------------------------------------------------------

QJsonObject reportRow(int id, const char* date, double amount, const char* category)
{
    return QJsonObject{{"id", id}, {"date", date}, {"amount", amount}, {"currency", "AUD"},
                       {"category", QString::fromUtf8(category)}, {"description", "row"}};
}

class FinanceReportsState : public FinanceScreenTest {
protected:
    // Sets the replies first and then refreshes, because the refresh requests them. Calling it
    // again with other rows stands for a change on the server. It returns void because
    // GoogleTest's fatal assertions require that.
    void load(const QJsonArray& rows)
    {
        server.on("GET", "/finance/categories", FakeReply::json("[]"));
        server.on("GET", "/finance/transactions", FakeReply::json(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
        server.on("GET", "/finance/accounts", FakeReply::json("[]"));
        await(store->refreshAll());
        // The store holds transfers as well, so its count equals the rows sent; leaving out
        // bookkeeping is the report's work, not the store's.
        ASSERT_EQ(store->transactions().size(), std::size_t(rows.size()));
    }

    // 1 April 01:00 in Melbourne, still 31 March in UTC.
    TestClock clock{QDateTime(QDate(2025, 3, 31), QTime(14, 0), QTimeZone::utc())};
};

TEST_F(FinanceReportsState, FollowsTheRangeAndTheStore)
{
    // One row each for March, February and January. The January row is a transfer, so it would
    // count in no range at all.
    load({reportRow(3, "2025-03-30", 40, "餐饮"), reportRow(2, "15/02/2025", 25, "交通"), reportRow(1, "01/01/2025", 5, "转账")});
    // In UTC the clock still reads 31 March, which makes March the current month and February the
    // last one.
    FinanceReportsModel model(*store, clock, QTimeZone::utc());
    // Attached after construction, so the counts below cover only signals sent from here on.
    QSignalSpy changed(&model, &FinanceReportsModel::changed);
    EXPECT_EQ(model.range(), ReportRange::thisMonth);
    EXPECT_EQ(reportIds(model.filtered()), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(model.keyFigures().front().value, QStringLiteral("A$40"));

    // The one signal must cover the whole report: the rows, the category totals, the day totals
    // and the largest rows are all read again afterwards and must show February.
    model.setRange(ReportRange::lastMonth);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(reportIds(model.filtered()), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(model.categories(), (std::vector<CatAgg>{{QStringLiteral("交通"), 25}}));
    EXPECT_EQ(model.days(), (std::vector<DailyAgg>{{QDate(2025, 2, 15), 25}}));
    EXPECT_EQ(reportIds(model.top()), (std::vector<std::int64_t>{2}));
    model.setRange(ReportRange::lastMonth);
    EXPECT_EQ(changed.count(), 1) << "the same range again changes nothing";

    // A row added elsewhere shows at once.
    load({reportRow(4, "20/02/2025", 60, "购物"), reportRow(3, "2025-03-30", 40, "餐饮"), reportRow(2, "15/02/2025", 25, "交通")});
    // One signal came from the range change, so a second proves that the refresh reached the
    // model. How many signals one refresh sends is left open, hence at least rather than exactly.
    EXPECT_GE(changed.count(), 2);
    // The range set earlier survives the reload: the new February row joins row 2, and the March
    // row stays out.
    EXPECT_EQ(reportIds(model.filtered()), (std::vector<std::int64_t>{4, 2}));
    EXPECT_EQ(reportIds(model.top()), (std::vector<std::int64_t>{4, 2}));
}

TEST_F(FinanceReportsState, MonthsTurnInTheDevicesZone)
{
    // One row on either side of the month's turn, so exactly one of them belongs to the current
    // month in each zone.
    load({reportRow(3, "2025-03-30", 40, "餐饮"), reportRow(2, "01/04/2025", 25, "交通")});
    FinanceReportsModel utc(*store, clock, QTimeZone::utc());
    EXPECT_EQ(reportIds(utc.filtered()), (std::vector<std::int64_t>{3}));
    // Shares the store and the clock with the first model and differs only in its zone. At the
    // same instant it is already 1 April here, so the current month holds row 2 instead of row 3.
    FinanceReportsModel melbourne(*store, clock, QTimeZone(QByteArrayLiteral("Australia/Melbourne")));
    EXPECT_EQ(reportIds(melbourne.filtered()), (std::vector<std::int64_t>{2}));
    // Last month is worked out in the model's zone as well: from April it is March, which brings
    // back row 3.
    melbourne.setRange(ReportRange::lastMonth);
    EXPECT_EQ(reportIds(melbourne.filtered()), (std::vector<std::int64_t>{3}));
}

} // namespace
} // namespace kovalt::test
