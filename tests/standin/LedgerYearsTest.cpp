// SPDX-License-Identifier: MIT
// A demo ledger seeded at size: years of the demo's everyday entries, listed in one streamed
// reply with their split-line counts, while the demo's month and its balances stay as they were.
#include "standin/Dates.h"
#include "tests/standin/StandinFixture.h"

#include <QTimeZone>

#include <cmath>
#include <set>

namespace kovalt::standin::test {
namespace {

class LedgerYearsTest : public StandinFixture {
protected:
    static constexpr std::size_t kRows = 3000;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        StandinOptions o = options();
        o.demoTransactions = kRows;
        server.start(o);
        owner = login("owner");
        member = login("member");
    }
};

TEST_F(LedgerYearsTest, TheLedgerHoldsThatManyRowsOverThreeYearsInTheDemosCategoriesAndAccounts)
{
    httplib::Client client = standinClient(server.port());
    const auto reply = client.Get("/finance/transactions", httplib::Headers{{"Authorization", "Bearer " + owner}});
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    // Sent a page at a time, so a long list starts arriving at once.
    EXPECT_EQ(reply->get_header_value("Transfer-Encoding"), "chunked");
    const Json rows = Json::parse(reply->body);
    ASSERT_EQ(rows.size(), kRows);
    EXPECT_EQ(get("/finance/transactions", member).json(), rows) << "the household shares the ledger";

    std::set<std::string> categories;
    for (const auto& c : get("/finance/categories", owner).json())
        categories.insert(c["name"].get<std::string>());
    std::set<std::int64_t> accounts;
    for (const auto& a : get("/finance/accounts", owner).json())
        accounts.insert(a["id"].get<std::int64_t>());
    // The pinned instant is 01:00 UTC, converted back to noon in Melbourne, so today is 2025-03-12
    // whatever zone the machine runs in.
    const QDate today = pinnedNow().toTimeZone(QTimeZone(QByteArrayLiteral("Australia/Melbourne"))).date();
    QDate oldest = today;
    std::int64_t withItems = 0;
    for (const auto& tx : rows) {
        const std::string date = tx["date"];
        const std::optional<QDate> day = dates::parseDay(date);
        ASSERT_TRUE(day) << date << " is not stored year first";
        EXPECT_LE(*day, today);
        oldest = std::min(oldest, *day);
        EXPECT_TRUE(categories.count(tx["category"].get<std::string>())) << tx["category"];
        if (tx.contains("account_id")) {
            EXPECT_TRUE(accounts.count(tx["account_id"].get<std::int64_t>())) << tx["account_id"];
        }
        // Rounding to a whole cent moves a product by at most 0.005, which the tolerance of 0.006
        // just covers.
        EXPECT_NEAR(tx["amount_aud"].get<double>(), tx["amount"].get<double>() * tx["fx_rate"].get<double>(), 0.006);
        withItems += tx["items_count"].get<std::int64_t>() > 0;
    }
    // The span is 1095 days with today as the last of them, so the oldest row lies 1094 days back,
    // on 2022-03-14.
    EXPECT_EQ(oldest, today.addDays(-(3 * 365 - 1)));
    EXPECT_EQ(withItems, 1) << "only the demo's groceries have split lines";
    const Json groceries = get("/finance/transactions?start_date=" + dates::dayText(today.addDays(-9)) +
                                   "&end_date=" + dates::dayText(today.addDays(-9)),
                               owner)
                               .json();
    // An empty reply would skip the loop below without a failure; this flag makes a missing row
    // fail.
    bool found = false;
    for (const auto& tx : groceries)
        if (tx["description"] == "Coles groceries" && tx["amount"] == 26.5) {
            found = true;
            EXPECT_EQ(tx["items_count"], 4);
        }
    EXPECT_TRUE(found);
}

TEST_F(LedgerYearsTest, TheAccountsStillAgreeWithTheirBalancesButTheWallet)
{
    int gaps = 0;
    for (const auto& a : get("/finance/accounts", owner).json()) {
        const double gap = a["system_balance"].get<double>() - a["baseline"].get<double>();
        // Differences under a cent pass as rounding noise. One account must stand 37.5 above its
        // baseline, and a second gap fails the count even at the same amount.
        if (std::fabs(gap) >= 0.01) {
            ++gaps;
            EXPECT_NEAR(gap, 37.5, 0.001) << a["name"];
        }
    }
    EXPECT_EQ(gaps, 1);
}

} // namespace
} // namespace kovalt::standin::test
