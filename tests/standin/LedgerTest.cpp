// SPDX-License-Identifier: MIT
#include "standin/Database.h"
#include "standin/Dates.h"
#include "tests/standin/StandinFixture.h"

#include <cmath>
#include <functional>

namespace kovalt::standin::test {
namespace {

using LedgerTest = StandinFixture;

// A valid transaction body dated 2025-03-12. A positive amount means money spent. The text goes
// into both descriptions, since findByDescription looks a row up by description_cn.
Json expense(const std::string& cn, double amount, const std::string& currency = "AUD")
{
    return {{"date", "2025-03-12"}, {"amount", amount},      {"description", cn}, {"description_cn", cn},
            {"category", "餐饮"},   {"spender", "Arvel"},    {"note", ""},        {"reviewed", 1},
            {"currency", currency}};
}

// Returns a copy of the first match, or nothing. Descriptions have to be unique within a test, or
// an earlier row hides the one meant.
std::optional<Json> findByDescription(const Json& list, const std::string& cn)
{
    // value() with a default lets rows without the key pass as not matching instead of throwing.
    for (const auto& tx : list)
        if (tx.value("description_cn", std::string()) == cn)
            return tx;
    return std::nullopt;
}

// Each of the two writes a row and both must see both. Unbinding is not symmetric: the member
// loses sight of the owner's row, while the member's row stays in the owner's ledger.
TEST_F(LedgerTest, OwnerAndMemberShareTheLedgerUntilUnbound)
{
    ASSERT_EQ(post("/finance/transactions", expense("主人的午饭", 18), owner).status, 200);
    ASSERT_EQ(post("/finance/transactions", expense("成员的奶茶", 22, "CNY"), member).status, 200);
    for (const auto& token : {owner, member}) {
        const Json list = get("/finance/transactions", token).json();
        EXPECT_TRUE(findByDescription(list, "主人的午饭")) << "missing for one of the two";
        EXPECT_TRUE(findByDescription(list, "成员的奶茶"));
    }
    // Read before the tie is cut, as the delete is addressed by this id.
    const std::int64_t memberId = get("/auth/me", member).json()["id"];
    ASSERT_EQ(del("/auth/relations/" + std::to_string(memberId), owner).status, 200);
    EXPECT_FALSE(findByDescription(get("/finance/transactions", member).json(), "主人的午饭"));
    EXPECT_TRUE(findByDescription(get("/finance/transactions", owner).json(), "成员的奶茶"));
}

TEST_F(LedgerTest, TransactionsCarryTheirConvertedAmountsAndFilterByEitherDateForm)
{
    ASSERT_EQ(post("/finance/transactions", expense("人民币午饭", 100, "CNY"), owner).status, 200);
    const auto tx = findByDescription(get("/finance/transactions?start_date=2025-03-12&end_date=2025-03-12", owner).json(), "人民币午饭");
    ASSERT_TRUE(tx);
    // 100 CNY at the market rate of 0.2105 AUD per CNY is 21.05 AUD; the CNY amount stays as
    // entered.
    EXPECT_DOUBLE_EQ((*tx)["amount_aud"].get<double>(), 21.05);
    EXPECT_DOUBLE_EQ((*tx)["amount_cny"].get<double>(), 100.0);
    EXPECT_EQ((*tx)["direction"], "expense");
    Json dayFirst = expense("日期在前的午饭", 10);
    // Could be read as 10 March or 3 October; the filter for 2025-03-10 finds it only if the day
    // was taken first.
    dayFirst["date"] = "10/03/2025";
    ASSERT_EQ(post("/finance/transactions", dayFirst, owner).status, 200);
    EXPECT_TRUE(findByDescription(get("/finance/transactions?start_date=2025-03-10&end_date=2025-03-10", owner).json(), "日期在前的午饭"));
    const Json old = get("/finance/transactions?start_date=2025-02-11&end_date=2025-02-18", owner).json();
    // An empty list would let the loop below pass without checking a row.
    ASSERT_FALSE(old.empty());
    for (const auto& t : old) {
        const auto day = dates::parseDay(t["date"]);
        // Both ends of the range count as inside, and a date that does not parse fails as well.
        EXPECT_TRUE(day && *day >= QDate(2025, 2, 11) && *day <= QDate(2025, 2, 18)) << t["date"];
    }
    // A filter must be written year first; the day-first form is taken in bodies, not here.
    EXPECT_EQ(get("/finance/transactions?start_date=12-03-2025", owner).status, 422);
}

// Each case writes through one route, then the row is found by its description and its stored date
// compared.
TEST_F(LedgerTest, EveryRouteThatTakesATransactionDateStoresItYearFirst)
{
    // A missing row gives a text that matches no date, so the comparison fails with a clear
    // message instead of reading an empty optional.
    const auto stored = [this](const std::string& cn) {
        const auto tx = findByDescription(get("/finance/transactions", owner).json(), cn);
        return tx ? (*tx)["date"].get<std::string>() : "(missing)";
    };
    // An ASSERT inside a write leaves only that lambda. The loop then still looks the row up, and
    // a row that was not written shows as "(missing)".
    const struct {
        const char* name;
        std::function<void()> write;
        const char* cn;
        const char* day;
    } cases[] = {
        {"a new transaction written day first",
         [&] {
             Json tx = expense("日期在前", 9);
             // No month 28 exists, so this can be read in one way only.
             tx["date"] = "28/02/2025";
             ASSERT_EQ(post("/finance/transactions", tx, owner).status, 200);
         },
         "日期在前", "2025-02-28"},
        {"a new transaction written year first", [&] { ASSERT_EQ(post("/finance/transactions", expense("年份在前", 9), owner).status, 200); },
         "年份在前", "2025-03-12"},
        {"a day-first date in an update",
         [&] {
             const Reply created = post("/finance/transactions", expense("改了日期", 9), owner);
             ASSERT_EQ(created.status, 200);
             const std::string path = "/finance/transactions/" + std::to_string(created.json()["id"].get<std::int64_t>());
             // The row was created with 2025-03-12 and the update sends the date alone. Day and
             // month swapped would give 2025-01-03, so a wrong reading is caught.
             ASSERT_EQ(put(path, {{"date", "01/03/2025"}}, owner).status, 200);
         },
         "改了日期", "2025-03-01"},
        {"an agent's proposal dated day first",
         [&] {
             // The payload sits in a pending entry first; the row is looked up after the commit
             // that books it. The pending id is text, unlike the numeric transaction ids.
             const Reply proposed = post("/pending",
                                         {{"domain", "finance"},
                                          {"payload", {{"amount", 9}, {"currency", "AUD"}, {"description_cn", "提议的"}, {"date", "27/02/2025"}}}},
                                         owner);
             ASSERT_EQ(proposed.status, 200) << proposed.text;
             ASSERT_EQ(post("/pending/" + proposed.json()["id"].get<std::string>() + "/commit", Json::object(), owner).status, 200);
         },
         "提议的", "2025-02-27"},
        {"a bank row booked day first",
         [&] {
             // 26 cannot be a month, and the row goes in directly, with no pending step.
             const Json row{{"bank_ref", "REF-DAY"}, {"date", "26/02/2025"}, {"amount", 9},         {"currency", "AUD"},
                            {"description", "SHOP"},  {"description_cn", "补录的"}, {"category", "购物"}, {"spender", "Arvel"},
                            {"note", ""}};
             ASSERT_EQ(post("/finance/reconcile/create-from-bank", row, owner).status, 200);
         },
         "补录的", "2025-02-26"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        EXPECT_EQ(stored(c.cn), c.day);
    }
    // Covers the whole ledger, so the demo rows must be stored year first as well as those written
    // above.
    for (const auto& tx : get("/finance/transactions", owner).json())
        EXPECT_TRUE(dates::parseDay(tx["date"])) << tx["date"] << " is not yyyy-MM-dd";
}

// Stores an old-style date behind the server's back, restarts it, and checks the row both in a
// plain read and in the changes since a cursor from before.
TEST_F(LedgerTest, DayFirstDatesStoredByAnEarlierRunAreRewrittenAndSentAsChanges)
{
    // With since the answer is an object holding cursor, full and transactions; without it the
    // list comes bare. The cursor is taken before the row exists and must still be good after the
    // restart.
    const std::string cursor = get("/finance/transactions?since=none", owner).json()["cursor"];
    const Reply created = post("/finance/transactions", expense("旧的写法", 9), owner);
    ASSERT_EQ(created.status, 200);
    const std::int64_t id = created.json()["id"];
    // The server is stopped before its database is opened here, so the two do not work on the file
    // at once.
    server.stop();
    {
        // As a stand-in that kept dates as they came left it.
        Database db(dir.path().toStdString() + "/orvane-standin.sqlite3");
        // Changes the date inside the stored JSON and nothing else in the document.
        db.run("UPDATE transactions SET doc = json_set(doc, '$.date', '12/03/2025') WHERE id = ?", {id});
        // user_version is a number SQLite keeps for the application; a new file has 0. It is put
        // back so that the next start does not take the dates for already rewritten.
        db.script("PRAGMA user_version = 0");
    }
    // No write request comes between this start and the read below, so the rewrite has to happen
    // without one.
    server.start(options());
    const auto tx = findByDescription(get("/finance/transactions", owner).json(), "旧的写法");
    ASSERT_TRUE(tx);
    // 12/03/2025 read month first would come out as 2025-12-03.
    EXPECT_EQ((*tx)["date"], "2025-03-12");
    const Json changes = get("/finance/transactions?since=" + cursor, owner).json();
    // A full answer would hold the row in any case, so the lookup below means something only when
    // full is false. The dump is cut to 300 characters to keep a failure readable.
    ASSERT_EQ(changes["full"], false) << changes.dump().substr(0, 300);
    const auto changed = findByDescription(changes["transactions"], "旧的写法");
    ASSERT_TRUE(changed) << "a client's copy hears of the rewritten row";
    EXPECT_EQ((*changed)["date"], "2025-03-12");
}

// Follows one rate through market, manual and back to market, on the two routes that report it.
// They face opposite ways: latest gives AUD for one CNY, live is asked here for CNY for one AUD.
TEST_F(LedgerTest, TheRateInForceAndItsSourceFollowAManualRate)
{
    const Json market = get("/finance/fx-rate/latest", owner).json();
    EXPECT_EQ(market["source"], "market");
    EXPECT_DOUBLE_EQ(market["rate"].get<double>(), 0.2105);
    EXPECT_EQ(get("/fx/live?from=AUD&to=CNY", owner).json()["source"], "market");

    ASSERT_EQ(put("/finance/settings/fx-rate", Json{{"rate", 0.22}}, owner).status, 200);
    // The member shares the household's rate.
    for (const auto& token : {owner, member}) {
        const Json latest = get("/finance/fx-rate/latest", token).json();
        EXPECT_DOUBLE_EQ(latest["rate"].get<double>(), 0.22);
        EXPECT_EQ(latest["source"], "manual");
        const Json live = get("/fx/live?from=AUD&to=CNY", token).json();
        // The inverse of the manual rate: 1 / 0.22 = 4.54545..., given to four places as 4.5455.
        EXPECT_DOUBLE_EQ(live["rate"].get<double>(), 4.5455);
        EXPECT_EQ(live["source"], "manual");
    }
    EXPECT_EQ(get("/fx/live?from=AUD&to=USD", owner).json()["source"], "market") << "no CNY, no manual rate";

    // An empty body takes the manual rate away, and the market rate of 0.2105 is in force again.
    ASSERT_EQ(put("/finance/settings/fx-rate", Json::object(), owner).status, 200);
    EXPECT_EQ(get("/finance/fx-rate/latest", owner).json()["source"], "market");
    EXPECT_DOUBLE_EQ(get("/finance/fx-rate/latest", owner).json()["rate"].get<double>(), 0.2105);
}

// Adds the month up from its rows and compares the sums with the two summaries the server
// computes.
TEST_F(LedgerTest, MonthFiguresAgreeWithTheLedgerRows)
{
    const Json rows = get("/finance/transactions?start_date=2025-03-01&end_date=2025-03-31", owner).json();
    // out and in are cash flow; expense is narrower and is what the analysis reports.
    double in = 0, out = 0, expense = 0;
    for (const auto& tx : rows) {
        const std::string category = tx["category"];
        const double aud = tx["amount_aud"];
        // Transfers (转账) count in no sum, as they move money between accounts. For the rest the
        // sign decides: money out is positive, money in negative, so fabs makes both sums
        // positive.
        if (category != "转账")
            (aud >= 0 ? out : in) += std::fabs(aud);
        // Balance adjustments (余额调整) are left out here but not above: an adjustment of 20 adds 20
        // to the outflow and nothing to the expense.
        if (category != "转账" && category != "余额调整" && aud >= 0)
            expense += aud;
    }
    const Json flow = get("/finance/cash-flow?month=2025-03", owner).json();
    EXPECT_NEAR(flow["outflow"].get<double>(), out, 0.01);
    EXPECT_NEAR(flow["inflow"].get<double>(), in, 0.01);
    EXPECT_NEAR(flow["net"].get<double>(), in - out, 0.01);
    // Asked as the member although the rows were read as the owner, so it also relies on the two
    // sharing one ledger.
    const Json analysis = get("/analysis/finance?start=2025-03-01&end=2025-03-31", member).json();
    EXPECT_NEAR(analysis["total_expense"].get<double>(), expense, 0.01);
    double natures = 0;
    for (const auto& n : analysis["by_nature"])
        natures += n["amount"].get<double>();
    // The split by nature must cover every expense once. The tolerance is wider than for a single
    // total because several figures are added.
    EXPECT_NEAR(natures, expense, 0.05);
    // The demo ledger books only the two of them and shared rows; shared rows count half for each.
    EXPECT_NEAR(analysis["arvel_expense"].get<double>() + analysis["selka_expense"].get<double>(), expense, 0.05);
}

// Rebuilds the cash part from the accounts; the other parts are compared with the amounts in the
// demo data.
TEST_F(LedgerTest, NetWorthAddsAccountsHoldingsAndItems)
{
    const Json worth = get("/finance/net-worth", owner).json();
    double cash = 0;
    // CNY balances are converted with the rate from the answer itself, so both sides use the same
    // one. Any other currency counts as AUD, so a demo account in a third currency would need its
    // own rate here.
    for (const auto& a : get("/finance/accounts", owner).json())
        cash += a["system_balance"].get<double>() * (a["currency"] == "CNY" ? worth["fx_cny_aud"].get<double>() : 1.0);
    EXPECT_NEAR(worth["cash_aud"].get<double>(), cash, 0.02);
    EXPECT_DOUBLE_EQ(worth["financial_aud"].get<double>(), 12500);
    // 3450 in all.
    EXPECT_DOUBLE_EQ(worth["physical_aud"].get<double>(), 2100 + 950 + 400); // the disposed reader does not count
    EXPECT_NEAR(worth["net_worth_aud"].get<double>(),
                worth["cash_aud"].get<double>() + worth["financial_aud"].get<double>() + worth["physical_aud"].get<double>(), 0.01);
}

TEST_F(LedgerTest, SettlingAGapBalancesTheAccount)
{
    Json gapped;
    // Keeps the last account whose two balances differ by a cent or more; smaller differences
    // count as floating-point noise. If none is found gapped stays null, which the ASSERT below
    // catches.
    for (const auto& a : get("/finance/accounts", owner).json())
        if (std::fabs(a["system_balance"].get<double>() - a["baseline"].get<double>()) >= 0.01)
            gapped = a;
    ASSERT_TRUE(gapped.is_object()) << "the demo wallet should be off by 37.50";
    // Signed: positive when the system balance is above the baseline, as with the 37.50 here.
    const double gap = gapped["system_balance"].get<double>() - gapped["baseline"].get<double>();
    EXPECT_NEAR(gap, 37.5, 0.001);
    const std::string path = "/finance/accounts/" + std::to_string(gapped["id"].get<std::int64_t>());
    // The gap is sent with its sign and in the account's own currency. The member settles an
    // account read as the owner, so this needs the shared household too.
    const Reply r = post(path + "/settle", {{"gap_amount", gap}, {"currency", gapped["currency"]}, {"note", ""}}, member);
    ASSERT_EQ(r.status, 200) << r.text;
    // The gap is closed by booking a transaction, whose id comes back.
    EXPECT_TRUE(r.json()["transaction_id"].is_number_integer());
    const Json after = get(path, owner).json();
    EXPECT_NEAR(after["system_balance"].get<double>(), after["baseline"].get<double>(), 0.001);
}

// The balances read before the transfer are the reference for those in the reply.
TEST_F(LedgerTest, ATransferMovesMoneyBetweenAccounts)
{
    const Json accounts = get("/finance/accounts", owner).json();
    // Both are references into accounts, chosen by position in the demo data, which must keep at
    // least five accounts in this order.
    const Json& from = accounts[0];
    const Json& to = accounts[4];
    // Only from_amount is sent, so the same 40 is expected on both sides; that holds only if the
    // currencies are the same, hence the two checks.
    ASSERT_EQ(from["currency"], "AUD");
    ASSERT_EQ(to["currency"], "AUD");
    const Reply r = post("/finance/accounts/transfer",
                         {{"from_account_id", from["id"]}, {"to_account_id", to["id"]}, {"from_amount", 40.0}}, owner);
    ASSERT_EQ(r.status, 200) << r.text;
    const Json reply = r.json();
    EXPECT_NEAR(reply["from_balance"].get<double>(), from["system_balance"].get<double>() - 40, 0.001);
    EXPECT_NEAR(reply["to_balance"].get<double>(), to["system_balance"].get<double>() + 40, 0.001);
    // An account cannot be both source and target.
    EXPECT_EQ(post("/finance/accounts/transfer", {{"from_account_id", from["id"]}, {"to_account_id", from["id"]}, {"from_amount", 1}},
                   owner).status,
              422);
}

TEST_F(LedgerTest, StatementImportQueuesNewRowsAndSkipsThemTheSecondTime)
{
    // The dates are day first, and the quoted description holds a comma that must not split the
    // field.
    const std::string csv = "Date,Amount,Description\n11/03/2025,-12.50,NEW CAFE CARLTON\n10/03/2025,-3.20,\"PARKING, LOT 4\"\n";
    const httplib::MultipartFormDataItems items{{"file", csv, "statement.csv", "text/csv"},
                                                {"spender", "Arvel", "", ""},
                                                {"currency", "AUD", "", ""}};
    // The queue may hold entries already, so the test checks for two more, not for a fixed count.
    const std::size_t queued = get("/finance/pending", owner).json()["count"];
    Reply r = upload("/finance/import", owner, items);
    ASSERT_EQ(r.status, 200) << r.text;
    // Nothing is inserted yet: both rows wait for review.
    EXPECT_EQ(r.json(), Json({{"inserted", 0}, {"skipped", 0}, {"pending_review", 2}}));
    EXPECT_EQ(get("/finance/pending", owner).json()["count"], queued + 2);
    r = upload("/finance/import", owner, items);
    // Neither row has been approved in between, so the duplicate check has to look at waiting rows
    // as well as at booked ones.
    EXPECT_EQ(r.json(), Json({{"inserted", 0}, {"skipped", 2}, {"pending_review", 0}}));
    // An .xlsx name with content that is no statement is refused as a whole.
    const httplib::MultipartFormDataItems sheet{{"file", "x", "book.xlsx", "application/octet-stream"},
                                                {"spender", "Arvel", "", ""},
                                                {"currency", "AUD", "", ""}};
    EXPECT_EQ(upload("/finance/import", owner, sheet).status, 422);
}

// The statement holds one row for each outcome: matched, unmatched and ignored. The tests after it
// show that the matching itself leaves marks on the ledger.
TEST_F(LedgerTest, ReconcileMatchesAStatementRowToItsTransactionOnce)
{
    // Same day as REF-1 and the same size, but 33.3 here against -33.30 there: the bank writes
    // spending as negative, the ledger as positive.
    ASSERT_EQ(post("/finance/transactions", expense("对账用的晚饭", 33.3), owner).status, 200);
    const auto tx = findByDescription(get("/finance/transactions", owner).json(), "对账用的晚饭");
    ASSERT_TRUE(tx);
    const std::string csv = "Date,Amount,Description,Reference\n2025-03-12,-33.30,DINNER PLACE,REF-1\n"
                            "2025-03-12,-999.99,UNKNOWN SHOP,REF-2\n2025-03-12,-60.00,PAYPAL *STEAM GAMES,REF-3\n";
    const httplib::MultipartFormDataItems items{{"file", csv, "bank.csv", "text/csv"}, {"spender", "Arvel", "", ""}};
    const Reply r = upload("/finance/reconcile/match", owner, items);
    ASSERT_EQ(r.status, 200) << r.text;
    const Json m = r.json();
    EXPECT_EQ(m["total_csv_rows"], 3);
    // An ASSERT, because matched[0] is read next.
    ASSERT_EQ(m["matched_count"], 1);
    EXPECT_EQ(m["matched"][0]["voice_id"], (*tx)["id"]);
    EXPECT_EQ(m["matched"][0]["bank_ref"], "REF-1");
    EXPECT_EQ(m["unmatched_count"], 1);
    EXPECT_EQ(m["auto_ignored_count"], 1);
    // The pattern covers only the start of the description, which goes on with "GAMES".
    EXPECT_EQ(m["auto_ignored"][0]["pattern"], "PAYPAL *STEAM");
    const Reply fix = post("/finance/reconcile/fix-amount", {{"tx_id", (*tx)["id"]}, {"bank_ref", "REF-9"}, {"new_amount", 34.0}}, owner);
    // No step confirmed the match, so the upload alone already made the row count as reconciled,
    // even for another bank_ref.
    EXPECT_EQ(fix.status, 409) << "a reconciled row is not corrected again";
    // Takes up REF-2, the row left unmatched above, now with a positive amount as the ledger keeps
    // spending.
    const Json row{{"bank_ref", "REF-2"}, {"date", "2025-03-12"}, {"amount", 999.99}, {"currency", "AUD"},
                   {"description", "UNKNOWN SHOP"}, {"description_cn", ""}, {"category", "购物"}, {"spender", "Arvel"}, {"note", ""}};
    EXPECT_EQ(post("/finance/reconcile/create-from-bank", row, owner).status, 200);
    // The same row sent again is a conflict, so a repeated request cannot book it twice.
    EXPECT_EQ(post("/finance/reconcile/create-from-bank", row, owner).status, 409);
}

// Follows a photo from upload through its address to the asset list, read with the member's token
// after the owner's upload.
TEST_F(LedgerTest, AssetPhotosAreServedToTheHouseholdUnderAnUnguessableAddress)
{
    const Json asset{{"name", "相机"}, {"category", "相机"}, {"purchase_price", 900}, {"valuation", 600}, {"currency", "AUD"},
                     {"location", "墨尔本"}, {"status", "in_use"}, {"note", ""}};
    const Reply created = post("/finance/physical-assets", asset, owner);
    ASSERT_EQ(created.status, 200);
    const std::string id = std::to_string(created.json()["id"].get<std::int64_t>());
    // The length is given by hand: 8 bytes up to the last \n and 12 of text. It must change with
    // the literal.
    const std::string png("\x89PNG\r\n\x1a\n-image-bytes", 20);
    const Reply image = upload("/finance/physical-assets/" + id + "/images", owner,
                               {{"file", png, "upload.png", "image/png"}, {"kind", "photo", "", ""}});
    ASSERT_EQ(image.status, 200) << image.text;
    const std::string url = image.json()["url"];
    // rfind with position 0 tests whether the address starts with /photos/.
    EXPECT_EQ(url.rfind("/photos/", 0), 0u);
    // At least 32 characters must follow the prefix.
    EXPECT_GE(url.size(), std::string("/photos/").size() + 32);
    // Knowing the address is not enough without a token.
    EXPECT_EQ(get(url, "").status, 401);
    const Reply photo = get(url, member);
    EXPECT_EQ(photo.status, 200);
    EXPECT_EQ(photo.text, png);
    EXPECT_EQ(photo.contentType, "image/png");
    // Refused for its content; the count of images below shows that it was not attached either.
    EXPECT_EQ(upload("/finance/physical-assets/" + id + "/images", owner, {{"file", "text", "a.txt", "text/plain"}}).status, 422);
    const Json listed = get("/finance/physical-assets", member).json();
    bool found = false;
    for (const auto& a : listed)
        found = found || (a["name"] == "相机" && a["images"].size() == 1);
    EXPECT_TRUE(found);
}

} // namespace
} // namespace kovalt::standin::test
