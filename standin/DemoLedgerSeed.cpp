// SPDX-License-Identifier: MIT
// The demo household's ledger: categories, accounts, a month of AUD and CNY spending and income
// (optionally years of everyday spending more, to try the client at size), budgets, assets, the
// review inbox and reconcile rules.
#include "standin/Dates.h"
#include "standin/DemoSeedParts.h"
#include "standin/Ledger.h"
#include "standin/Money.h"
#include "standin/Secrets.h"

namespace kovalt::standin::demo {

namespace {

// Seeds a two-person household's ledger from fixed tables and random draws. seedLedger first
// stores categories and accounts, then books a month of entries, optionally adds older ones up to
// a requested total, and only then records today's balances from the result. Budgets, assets,
// review rows and reconcile rules follow. The tables refer to accounts by position and to
// categories by name, so their order and spelling tie them together.
struct Category {
    const char* name;
    const char* color;
    const char* group;
    const char* nature;
    const char* kind;
};

// The position in this table becomes the sort order. Income and system categories have an empty
// nature, which is left out of the stored document.
constexpr Category kCategories[] = {
    {"餐饮", "#F97316", "生活", "必要", "expense"},  {"买菜", "#84CC16", "生活", "必要", "expense"},
    {"交通", "#0EA5E9", "出行", "必要", "expense"},  {"房租", "#6366F1", "居住", "必要", "expense"},
    {"水电网", "#14B8A6", "居住", "必要", "expense"}, {"日用", "#A3A3A3", "生活", "必要", "expense"},
    {"娱乐", "#EC4899", "休闲", "享受", "expense"},  {"购物", "#F43F5E", "休闲", "享受", "expense"},
    {"订阅", "#8B5CF6", "休闲", "享受", "expense"},  {"医疗", "#EF4444", "健康", "必要", "expense"},
    {"教育", "#3B82F6", "成长", "投资", "expense"},  {"旅行", "#F59E0B", "休闲", "享受", "expense"},
    {"工资", "#22C55E", "收入", "", "income"},       {"兼职", "#10B981", "收入", "", "income"},
    {"余额调整", "#9CA3AF", "系统", "", "system"},   {"转账", "#9CA3AF", "系统", "", "system"},
};

struct Habit {
    const char* cn;
    const char* en;
    const char* category;
    // Bounds for the random amount, in the habit's own currency.
    double low, high;
    const char* currency;
    int account; // index into the accounts made below
    // The probability that the habit occurs on a given day of the recent month. The older history
    // does not use it.
    double chance;
};

// Each currency must be that of the account at the given index: 1 is the credit card, 3 the wallet
// and 4 cash. The chances add up to 2.34, so thirty days give about seventy rows.
constexpr Habit kDaily[] = {
    {"午饭", "Lunch", "餐饮", 12, 22, "AUD", 1, 0.7},
    {"咖啡", "Flat white", "餐饮", 4.5, 6, "AUD", 1, 0.6},
    {"晚饭外卖", "Dinner delivery", "餐饮", 25, 45, "AUD", 1, 0.3},
    {"打车", "Uber trip", "交通", 12, 30, "AUD", 1, 0.25},
    {"奶茶", "Bubble tea", "餐饮", 15, 25, "CNY", 3, 0.2},
    {"淘宝购物", "Taobao order", "购物", 50, 300, "CNY", 3, 0.1},
    {"电影票", "Cinema tickets", "娱乐", 22, 40, "AUD", 1, 0.07},
    {"Myki 充值", "Myki top-up", "交通", 20, 30, "AUD", 4, 0.12},
};

constexpr std::int64_t kHistoryDays = 3 * 365;

} // namespace

void seedLedger(Services& s, const User& owner, const User& member, const QDate& today, std::int64_t totalTransactions,
                Random& random)
{
    const std::int64_t household = owner.household;
    Ledger ledger(s);
    std::int64_t order = 0;
    for (const auto& c : kCategories) {
        // The counter is raised before use, so sort orders start at 1.
        Json doc{{"name", c.name}, {"color", c.color}, {"sort_order", ++order}, {"group_name", c.group}, {"kind", c.kind}};
        if (*c.nature)
            doc["nature"] = c.nature;
        s.financeCategories.insert(household, doc);
    }

    struct AccountSeed {
        const char* name;
        const char* kind;
        const char* currency;
        const char* owner;
        const char* icon;
        const char* color;
        const char* hint;
        // A negative opening balance is money owed, as on the credit card.
        double opening;
    };
    constexpr AccountSeed kAccounts[] = {
        {"CommBank 日常账户", "bank", "AUD", "Arvel", "🏦", "#F59E0B", "sms", 4200},
        {"ANZ 信用卡", "credit", "AUD", "Arvel", "💳", "#3B82F6", "sms", -350},
        {"招商银行", "bank", "CNY", "Selka", "🏦", "#EF4444", "screenshot", 12500},
        {"支付宝", "wallet", "CNY", "split", "💰", "#0EA5E9", "screenshot", 2300},
        {"现金", "cash", "AUD", "split", "💵", "#22C55E", "manual", 180},
    };
    // Holds the new ids in the order of kAccounts. The habits and the fixed bookings below pick
    // accounts by this index, so inserting a seed in the middle would shift them to other
    // accounts.
    std::vector<std::int64_t> accounts;
    // The recent month's oldest entry is 29 days back, so an opening 35 days back comes before all
    // of that month.
    const std::string openingDay = dates::dayText(today.addDays(-35));
    for (const auto& a : kAccounts) {
        const std::int64_t id = ledger.createAccount(household, Json{{"name", a.name}, {"kind", a.kind}, {"currency", a.currency},
                                                                     {"owner", a.owner}, {"icon", a.icon}, {"color", a.color},
                                                                     {"capture_hint", a.hint}});
        accounts.push_back(id);
        // The balance is stored both as a decimal and as whole cents; llround keeps a product such
        // as 11.99 * 100 from being cut to the cent below.
        s.snapshots.insert(household, Json{{"account_id", id}, {"balance", a.opening}, {"balance_cents", std::llround(a.opening * 100)},
                                           {"as_of_date", openingDay}, {"as_of_ts", openingDay + "T09:00:00Z"},
                                           {"source", "manual"}, {"note", "开户余额"}});
    }

    // Books one entry and returns its id. Amounts are positive for spending and negative for
    // income. The source follows from the account: entries on the credit card count as captured by
    // sms, the others as entered by hand.
    const auto book = [&](const QDate& day, const std::string& cn, const std::string& en, const std::string& category,
                          double amount, const std::string& currency, std::int64_t account, const std::string& spender) {
        Json row{{"date", dates::dayText(day)}, {"amount", amount}, {"currency", currency},
                 {"category", category}, {"spender", spender}, {"description", en},
                 {"description_cn", cn}, {"note", ""}, {"reviewed", 1},
                 {"account_id", account}, {"source", account == accounts[1] ? "sms" : "manual"}};
        // The ledger side: a split is both people's, the partner's rows are hers; the account
        // holder's own rows carry no side, as the sheets write them.
        if (spender == "split")
            row["owner"] = "shared";
        else if (spender == member.ledgerName)
            row["owner"] = member.ledgerName;
        return ledger.addTransaction(household, std::move(row));
    };
    // One of these three is drawn with equal odds, so about a third of the random rows are shared.
    const std::string people[] = {owner.ledgerName, member.ledgerName, "split"};
    // Runs from 29 days ago to today, thirty days in all.
    for (int back = 29; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        for (const auto& h : kDaily)
            if (chance(random, h.chance))
                book(day, h.cn, h.en, h.category, between(random, h.low, h.high), h.currency, accounts[std::size_t(h.account)],
                     people[std::uniform_int_distribution<int>(0, 2)(random)]);
        // Groceries fall on days 29, 25, 21, 17, 13, 5 and 1 back. Day 9 would fit the pattern
        // too, but is skipped because the itemised purchase below takes its place.
        if (back % 4 == 1 && back != 9)
            book(day, "超市买菜", "Coles groceries", "买菜", between(random, 35, 120), "AUD", accounts[0], "split");
    }
    const auto at = [&](int back) { return today.addDays(-back); };
    book(at(25), "房租", "Rent", "房租", 1950, "AUD", accounts[0], "split");
    book(at(20), "网费", "Internet", "水电网", 75, "AUD", accounts[0], "split");
    book(at(18), "手机话费", "Phone plan", "水电网", 35, "AUD", accounts[1], owner.ledgerName);
    book(at(15), "Spotify 订阅", "Spotify", "订阅", 11.99, "AUD", accounts[1], owner.ledgerName);
    book(at(12), "电费", "Electricity bill", "水电网", 165.3, "AUD", accounts[0], "split");
    book(at(10), "iCloud 订阅", "iCloud", "订阅", 21, "CNY", accounts[3], member.ledgerName);
    book(at(8), "看牙", "Dentist", "医疗", 120, "AUD", accounts[1], member.ledgerName);
    book(at(5), "网课", "Online course", "教育", 299, "CNY", accounts[3], member.ledgerName);
    // Income carries a minus sign, the reverse of the spending rows around it.
    book(at(27), "工资", "Salary", "工资", -3850, "AUD", accounts[0], owner.ledgerName);
    book(at(13), "工资", "Salary", "工资", -3850, "AUD", accounts[0], owner.ledgerName);
    book(at(16), "稿费", "Writing fee", "兼职", -3000, "CNY", accounts[2], member.ledgerName);
    // The id is kept for the receipt lines below, which add up to this amount: 4.5 + 6.2 + 3.8 +
    // 12.0 = 26.5.
    const std::int64_t groceries = book(at(9), "超市买菜", "Coles groceries", "买菜", 26.5, "AUD", accounts[0], "split");
    std::int64_t line = 0;
    for (const auto& [name, amount] : {std::pair{"牛奶", 4.5}, std::pair{"鸡蛋", 6.2}, std::pair{"面包", 3.8}, std::pair{"蔬菜", 12.0}})
        s.transactionItems.insert(household, Json{{"transaction_id", groceries}, {"name", name}, {"amount", amount},
                                                  {"amount_cents", std::llround(amount * 100)}, {"sort_order", line++},
                                                  {"created_at", s.clock.stamp()}});
    // Only the amount sent is given, although the money moves from an AUD account to a CNY one.
    ledger.transfer(household, Json{{"from_account_id", accounts[0]}, {"to_account_id", accounts[3]}, {"from_amount", 500.0},
                                    {"date", dates::dayText(at(6))}, {"note", "给支付宝充值"}},
                    owner.ledgerName);

    // Years of everyday spending: the habits above, spread evenly over the three years up to today,
    // until the ledger holds `totalTransactions` rows. Booked before today's balances, which agree.
    const auto booked = s.db.query("SELECT COUNT(*) FROM transactions WHERE scope = ?", {household}).front().integer(0);
    // The rows already booked count towards the total. A total below that number gives 0, and then
    // the loop does not run, so its division by extra never meets a zero.
    const std::int64_t extra = std::max<std::int64_t>(0, totalTransactions - booked);
    for (std::int64_t i = 0; i < extra; ++i) {
        // Habits are drawn evenly here, whatever their daily chance.
        const auto& h = kDaily[std::uniform_int_distribution<std::size_t>(0, std::size(kDaily) - 1)(random)];
        // Integer division spreads the rows from the oldest day forward. With 2190 extra rows, i =
        // 0 and 1 give 1094 days back, and i = 2189 gives 1094 - 1094 = 0, which is today: two
        // rows a day.
        const int back = int(kHistoryDays - 1 - i * kHistoryDays / extra);
        book(today.addDays(-back), h.cn, h.en, h.category, between(random, h.low, h.high), h.currency,
             accounts[std::size_t(h.account)], people[std::uniform_int_distribution<int>(0, 2)(random)]);
    }

    // Today's reported balances: all agree with the ledger except the wallet, which is 37.50 short.
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const Json account = s.accounts.get(household, accounts[i], "账户");
        // Index 3 is the wallet's place in kAccounts, so reordering that table would move the
        // shortfall to another account.
        const double real = ledger.systemBalance(household, account) - (i == 3 ? 37.5 : 0.0);
        s.snapshots.insert(household, Json{{"account_id", accounts[i]}, {"balance", real}, {"balance_cents", std::llround(real * 100)},
                                           {"as_of_date", dates::dayText(today)}, {"as_of_ts", s.clock.stamp()},
                                           {"source", "manual"}, {"note", ""}});
    }

    // Last month and this month get the same budget, each under its own key such as
    // "budgets/2025-03". The keys inside are category names and have to match the table at the
    // top.
    for (const QDate& month : {today.addMonths(-1), today}) {
        s.docs.put(household, "budgets/" + dates::monthText(month),
                   Json{{"餐饮", 800}, {"买菜", 600}, {"交通", 250}, {"娱乐", 150}, {"购物", 300}, {"订阅", 60}});
    }

    struct AssetSeed {
        const char* name;
        const char* category;
        double price;
        double value;
        const char* status;
        const char* platform;
        // Days before today on which the item was bought; this one date fills both the acquired
        // and the purchase date.
        int ageDays;
    };
    constexpr AssetSeed kAssets[] = {
        {"MacBook Pro 14", "笔记本电脑", 2899, 2100, "in_use", "Apple Store", 420},
        {"iPhone 15", "手机", 1499, 950, "in_use", "JB Hi-Fi", 300},
        {"捷安特自行车", "自行车", 680, 400, "idle", "Gumtree", 600},
        {"Kindle Paperwhite", "阅读器", 239, 0, "disposed", "Amazon", 1500},
    };
    std::int64_t laptop = 0;
    for (const auto& a : kAssets) {
        const std::string bought = dates::dayText(today.addDays(-a.ageDays));
        const std::int64_t id = s.physicalAssets.insert(household, Json{{"name", a.name}, {"category", a.category}, {"purchase_price", a.price},
                                                {"valuation", a.value}, {"currency", "AUD"}, {"location", "墨尔本"},
                                                {"status", a.status}, {"note", ""}, {"acquired_date", bought},
                                                {"purchase_platform", a.platform}, {"purchase_date", bought},
                                                {"created_at", s.clock.stamp()}});
        // Keeps the first id only, so the photo belongs to the first row of kAssets, the laptop.
        // Another row placed before it would receive the picture instead.
        if (!laptop)
            laptop = id;
    }
    // One photo, so the ledger shows a thumbnail: a 48 × 48 PNG of a laptop.
    static constexpr char kLaptopPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x30\x00\x00\x00\x30"
    "\x08\x02\x00\x00\x00\xd8\x60\x6e\xd0\x00\x00\x00\x5b\x49\x44\x41\x54\x78\xda\xed\xd7\xa1\x0d\x80"
    "\x30\x14\x45\xd1\x4e\x57\xcb\x94\x6c\xc0\x22\x08\x54\x75\x83\x60\x85\x8a\x6a\xfc\x4f\xd3\xfc\x9c"
    "\xe4\x0e\x70\xe4\x7b\xe5\xa8\x7d\xab\x0a\x10\x10\x10\x10\x10\x50\x28\xe8\x7e\x5a\x78\x19\x41\xe7"
    "\x35\x42\x02\x02\x02\x02\x02\x02\x02\xda\x15\x64\x0f\xfd\xeb\xef\xb7\x2c\xa0\x9c\x20\xbf\x0c\x08"
    "\x08\x08\x08\x08\x28\x15\x68\x02\x89\x2f\xc9\x3a\x40\x60\xa7\x48\x00\x00\x00\x00\x49\x45\x4e\x44"
    "\xae\x42\x60\x82";
    // The size of the array includes the literal's terminating zero, which is not part of the
    // image.
    const Blob photo(kLaptopPng, kLaptopPng + sizeof kLaptopPng - 1);
    // The photo key is drawn at random, so it differs between seedings and cannot be relied on as
    // a fixed name.
    s.db.run("INSERT INTO asset_images(scope, asset_id, photo_key, kind, content_type, bytes, sort_order, created_at) "
             "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
             {household, laptop, secrets::randomHex(16), "photo", "image/png", photo, std::int64_t{0}, s.clock.stamp()});
    s.docs.put(household, "financial_assets",
               Json{{"value", 12500.0}, {"currency", "AUD"}, {"updated", dates::dayText(today.addDays(-3)) + "T10:00:00Z"}});

    const double rate = ledger.audPerUnit(household, "AUD");
    for (const auto& [raw, amount] : {std::pair{"WOOLWORTHS 3142 MELBOURNE", 48.2}, std::pair{"NETFLIX.COM", 18.99},
                                      std::pair{"7-ELEVEN 4021 CARLTON", 9.5}}) {
        // These rows wait in the review inbox and are not booked in the ledger. The raw text fills
        // both descriptions as well, and the category is a placeholder that is the same for each
        // row.
        s.reviewRows.insert(household, Json{{"date", dates::dayText(today.addDays(-2))}, {"amount", amount},
                                            {"amount_aud", cents(amount * rate)}, {"currency", "AUD"}, {"fx_rate", rate},
                                            {"description", raw}, {"description_cn", raw}, {"category", "日用"},
                                            {"spender", owner.ledgerName}, {"note", ""}, {"raw_text", raw},
                                            {"created_at", s.clock.stamp()}, {"origin", "import"}, {"state", "open"}});
    }
    // The two rules cover both kinds of matching, by prefix here and by substring below.
    s.reconcileRules.insert(household, Json{{"pattern", "PAYPAL *STEAM"}, {"match_type", "prefix"},
                                            {"reason", "游戏充值不记账"}, {"created_at", s.clock.stamp()}});
    s.reconcileRules.insert(household, Json{{"pattern", "Transfer to"}, {"match_type", "substring"},
                                            {"reason", "账户间转账"}, {"created_at", s.clock.stamp()}});
}

} // namespace kovalt::standin::demo
