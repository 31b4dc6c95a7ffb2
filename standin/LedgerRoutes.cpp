// SPDX-License-Identifier: MIT
// The finance ledger: rates, categories, transactions and their split lines, budgets, the rate
// setting, the database connection setting, voice entry and the month figures.
#include "standin/ApiError.h"
#include "standin/Bounds.h"
#include "standin/Dates.h"
#include "standin/Ledger.h"
#include "standin/Money.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/Secrets.h"
#include "standin/SentenceParser.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

namespace kovalt::standin {

namespace {

//! "yyyy-MM" of the query, the current month for an empty value.
QDate monthParam(const Call& c, const ServerClock& clock, const std::string& key)
{
    const std::string text = c.requireParam(key);
    // The first of the month matters: summary finds the last day by adding a month and stepping
    // back one day, and the budget key is built from the same date.
    if (text.empty())
        return QDate(clock.today().year(), clock.today().month(), 1);
    const auto month = dates::parseMonth(text);
    if (!month)
        badInput(key + " 应为 yyyy-MM");
    return *month;
}

// Both sums are held as non-negative magnitudes in AUD, whichever sign the rows carry, so net is
// income minus expense. The count takes in rows of zero amount too.
struct Flows {
    double expense = 0;
    double income = 0;
    int count = 0;
};

// Walks the household's rows once and sorts each by sign. Callers pass the last day itself as the
// end: the same day twice for a daily point, the first and last of a month for a monthly one.
Flows flowsBetween(const Ledger& ledger, std::int64_t household, const QDate& from, const QDate& to)
{
    Flows f;
    for (const auto& tx : ledger.between(household, from, to)) {
        // Internal rows are left out before anything is added, so they change neither the sums nor
        // the count.
        if (Ledger::isInternal(tx))
            continue;
        const double aud = ledger.aud(tx);
        // A positive amount is money spent and a negative one is money received. Rows of 30, 12.5
        // and -100 AUD give expense 42.5, income 100 and count 3.
        if (aud >= 0)
            f.expense += aud;
        else
            f.income -= aud;
        ++f.count;
    }
    // Rounded once on the finished sums rather than at each addition here, so this loop does not
    // pile up rounding differences over many rows.
    f.expense = cents(f.expense);
    f.income = cents(f.income);
    return f;
}

// Categories belong to a household, and ledger rows point at them by name, not by id. That is why
// both writing routes refuse a name already taken and why a rename has to reach the transactions
// table.
void addLedgerCategoryRoutes(Router& router, Services& s)
{
    router.get("/finance/categories", [&s](Call& c) -> std::optional<Json> {
        return s.financeCategories.list(c.me().household, {"", {}, "sort_order, id"});
    });
    router.post("/finance/categories", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("name"), text("color")};
        Json body = c.body(shape);
        const std::int64_t household = c.me().household;
        // Normalised before the lookup below, so the duplicate check and the stored row use the
        // same spelling.
        body["name"] = bounds::name("分类名称", body["name"]);
        if (!s.financeCategories.list(household, {"name = ?", {body["name"].get<std::string>()}}).empty())
            fail(409, "分类已存在");
        // A new category goes to the end of the list: with orders 1, 2 and 5 it gets 6, and in an
        // empty household COALESCE makes it 1.
        const auto top = s.db.query("SELECT COALESCE(MAX(sort_order), 0) FROM finance_categories WHERE scope = ?", {household});
        body["sort_order"] = top.front().integer(0) + 1;
        // Set after the body is read, so the server's value stands whatever the client sent.
        body["kind"] = "expense";
        s.financeCategories.insert(household, body);
        return Json{{"ok", true}};
    });
    router.put("/finance/categories/{n}", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("name").opt(), text("color").opt(), integer("sort_order").opt()};
        Json body = c.body(shape);
        const std::int64_t household = c.me().household;
        // The stored row is read before the merge because its old name is needed to find the
        // ledger rows to rename.
        Json category = s.financeCategories.get(household, c.id(0), "分类");
        // The name is written into every ledger row of the category: trimmed and bounded first.
        if (body.contains("name"))
            body["name"] = bounds::name("分类名称", body["name"]);
        // Only a real change of name goes through the duplicate check. A client that sends the
        // current name back along with a new colour would otherwise collide with the category
        // itself and get a 409.
        if (body.contains("name") && body["name"] != category["name"]) {
            if (!s.financeCategories.list(household, {"name = ?", {body["name"].get<std::string>()}}).empty())
                fail(409, "分类已存在");
            // The ledger refers to categories by name: carry the rename over to its rows.
            s.db.run("UPDATE transactions SET doc = json_set(doc, '$.category', ?) "
                     "WHERE scope = ? AND json_extract(doc, '$.category') = ?",
                     {body["name"].get<std::string>(), household, category["name"].get<std::string>()});
        }
        // Merges only the keys the body carries, so a field left out of the request keeps its
        // stored value.
        category.update(body);
        s.financeCategories.replace(household, c.id(0), category);
        return Json{{"ok", true}};
    });
    router.del("/finance/categories/{n}", [&s](Call& c) -> std::optional<Json> {
        if (!s.financeCategories.erase(c.me().household, c.id(0)))
            notFound("分类");
        return Json{{"ok", true}};
    });
}

//! Where a client's copy of the ledger stands: this database, the household, the last change it
//! holds, and the CNY rate its amounts were converted at (a new rate changes every row's amount).
struct LedgerCursor {
    // Read from the ledger_epoch table. Once that value differs, changesFrom turns down each
    // cursor made under the old one, and the client gets the full ledger again.
    std::string epoch;
    std::int64_t household = 0;
    // The highest number in the whole change log, not just this household's part. Another
    // household's write moves it on too, which costs nothing because ledgerChanges filters by
    // scope.
    std::int64_t seq = 0;
    std::string rate;

    // For example "e1:7:42:0.21" is epoch e1, household 7, change 42 and rate 0.21. changesFrom
    // takes the parts in this same order, so the two must be changed together.
    std::string text() const { return epoch + ":" + std::to_string(household) + ":" + std::to_string(seq) + ":" + rate; }
};

// Takes the position from the database as it is now. The rate is passed in rather than looked up,
// so the cursor carries the very number the rows of the same reply are converted with.
LedgerCursor ledgerCursor(Services& s, std::int64_t household, double audPerCny)
{
    LedgerCursor now;
    now.epoch = s.db.query("SELECT value FROM ledger_epoch").front().text(0);
    now.household = household;
    now.seq = s.db.query("SELECT COALESCE(MAX(seq), 0) FROM ledger_changes").front().integer(0);
    char rate[32];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double, so comparing two rate texts compares the rates. It adds no terminating zero, hence
    // the assignment by pointer range.
    const auto written = std::to_chars(rate, rate + sizeof rate, audPerCny);
    now.rate.assign(rate, written.ptr);
    return now;
}

//! The change `since` stands at, when it is a cursor of this database, household and rate and not
//! ahead of `now`; otherwise changes alone cannot bring that copy up to date.
std::optional<std::int64_t> changesFrom(const std::string& since, const LedgerCursor& now)
{
    // The closing colon keeps household 1 from matching a cursor of household 12: "e1:1:" is no
    // prefix of "e1:12:42:0.21".
    const std::string prefix = now.epoch + ":" + std::to_string(now.household) + ":";
    // A text shorter than the prefix compares unequal as well, so the substr below starts within
    // the string.
    if (since.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string rest = since.substr(prefix.size());
    const std::size_t colon = rest.find(':');
    // What is left is the change number and the rate, as in "42:0.21". A different rate ends the
    // comparison here, because rows that were never touched would still show amounts at the old
    // one.
    if (colon == std::string::npos || rest.substr(colon + 1) != now.rate)
        return std::nullopt;
    std::int64_t seq = -1;
    const auto parsed = std::from_chars(rest.data(), rest.data() + colon, seq);
    // The number must fill the whole stretch up to the colon, so an empty part or "4x" is refused.
    // A number equal to the present one is accepted and leads to an empty list of changes.
    if (parsed.ec != std::errc() || parsed.ptr != rest.data() + colon || seq < 0 || seq > now.seq)
        return std::nullopt;
    return seq;
}

//! The rows written after change `from`, and the ids of those deleted since.
Json ledgerChanges(Services& s, const Ledger& ledger, std::int64_t household, double audPerCny,
                   const LedgerCursor& now, std::int64_t from)
{
    // The change log's index names the rows touched; when it names none (the usual answer to a
    // window coming to the front), no ledger row is read: the rows' query walks the household's
    // whole ledger.
    std::vector<std::int64_t> touched;
    // A row written several times since the cursor is logged several times; DISTINCT names it
    // once, so a deleted id is reported once too.
    for (const Row& row : s.db.query("SELECT DISTINCT transaction_id FROM ledger_changes WHERE scope = ? AND seq > ? "
                                     "ORDER BY transaction_id",
                                     {household, from}))
        touched.push_back(row.integer(0));
    Json rows = Json::array();
    std::set<std::int64_t> listed;
    if (!touched.empty()) {
        const Collection::Filter changed{"id IN (SELECT transaction_id FROM ledger_changes WHERE scope = ? AND seq > ?)",
                                         {household, from}, "id DESC"};
        // Rows that no longer exist do not come back from this query; the ids that do are noted so
        // the rest can be told apart below.
        for (const Ledger::StoredRow& row : ledger.rowsWithCounts(household, changed)) {
            rows.push_back(Ledger::view(row, audPerCny));
            listed.insert(row.id);
        }
    }
    Json deleted = Json::array();
    // Touched but not found means deleted. With 3, 5 and 8 touched and 3 and 8 listed, the reply
    // names 5. A row both added and deleted since the cursor also lands here, so a client may be
    // told to drop an id it never held.
    for (const std::int64_t id : touched)
        if (!listed.contains(id))
            deleted.push_back(id);
    // The new cursor is the position read before the rows, so the next request starts from there.
    // The false flag marks this as a set of changes to merge, not a ledger to replace the copy
    // with.
    return Json{{"cursor", now.text()}, {"full", false}, {"transactions", std::move(rows)}, {"deleted", std::move(deleted)}};
}

void addTransactionRoutes(Router& router, Services& s)
{
    router.get("/finance/transactions", [&s](Call& c) -> std::optional<Json> {
        Collection::Filter filter{"", {}, "day DESC, id DESC"};
        // Each bound that is present adds one condition and one parameter, in step, so both dates
        // give "day >= ? AND day <= ?" with the values in that order.
        for (const auto& [key, op] : {std::pair{"start_date", ">="}, std::pair{"end_date", "<="}}) {
            if (const auto value = c.param(key)) {
                // The parsed date is only a check. The text itself is bound and compared, which
                // works because yyyy-MM-dd sorts as text in date order.
                if (!dates::parseDay(*value))
                    badInput(std::string(key) + " 应为 yyyy-MM-dd");
                filter.where += (filter.where.empty() ? "day " : " AND day ") + std::string(op) + " ?";
                filter.params.emplace_back(*value);
            }
        }
        const Ledger ledger(s);
        const std::int64_t household = c.me().household;
        // Looked up once for the whole reply, so the rows and the cursor that describes them share
        // one rate.
        const double audPerCny = ledger.audPerUnit(household, "CNY");
        // The whole ledger, or what changed in it, for a client that says where its copy stands.
        std::string before;
        std::string after;
        // A cursor speaks for the whole ledger, so with a date filter it is ignored and the reply
        // is the plain array of matching rows.
        if (const auto since = c.param("since"); since && filter.where.empty()) {
            const LedgerCursor now = ledgerCursor(s, household, audPerCny);
            if (const auto from = changesFrom(*since, now))
                return ledgerChanges(s, ledger, household, audPerCny, now, *from);
            // These two pieces wrap the streamed array into an object of the same shape as
            // ledgerChanges returns, with full set to true. Without a cursor in the request both
            // stay empty and the client gets a bare array.
            before = R"({"cursor":)" + Json(now.text()).dump() + R"(,"full":true,"deleted":[],"transactions":)";
            after = "}";
        }
        // Read in one go inside the request's transaction; replies are built as the pages leave.
        auto rows = std::make_shared<const std::vector<Ledger::StoredRow>>(ledger.rowsWithCounts(household, filter));
        // The handler returns before the pages are sent, so the row callback holds its own shared
        // pointer; a reference to the local would dangle by then.
        Router::streamJsonArray(
            c.response, rows->size(), [rows, audPerCny](std::size_t i) { return Ledger::view((*rows)[i], audPerCny); },
            [total = rows->size()](std::size_t built) {
                if (built < total)
                    std::fprintf(stderr, "orvane-standin: GET /finance/transactions: the client left after %zu of %zu rows\n",
                                 built, total);
            },
            std::move(before), std::move(after));
        // The response is already set up for streaming, so there is no JSON value to hand back.
        return std::nullopt;
    });
    router.post("/finance/transactions", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape item{text("name"), number("amount"), integer("sort_order").opt()};
        static const BodyShape shape{text("date"),     number("amount"),  text("description"), text("description_cn"),
                                     text("category"), text("spender"),   text("note"),        integer("reviewed"),
                                     text("currency"), shapes("items", item).opt()};
        Json body = c.body(shape);
        const std::int64_t household = c.me().household;
        const Json items = body.value("items", Json::array());
        // The split lines are taken out before the transaction is stored: they live in a
        // collection of their own and point back to it by transaction_id.
        body.erase("items");
        // The transaction comes first because each line needs its id.
        const std::int64_t id = Ledger(s).addTransaction(household, body);
        // The line's position serves as its sort order when it brings none. It counts every line,
        // so lines sent with none, 7 and none are stored as 0, 7 and 2.
        std::int64_t order = 0;
        for (const auto& line : items) {
            const double amount = line["amount"];
            // The whole-cent copy is rounded, not cut off: 0.29 * 100 comes out just under 29 in
            // binary floating point, and truncation would store 28.
            s.transactionItems.insert(household, Json{{"transaction_id", id},
                                                      {"name", line["name"]},
                                                      {"amount", amount},
                                                      {"amount_cents", std::llround(amount * 100)},
                                                      {"sort_order", line.value("sort_order", order)},
                                                      {"created_at", s.clock.stamp()}});
            ++order;
        }
        Json reply{{"ok", true}, {"id", id}};
        if (!items.empty())
            reply["items_created"] = std::int64_t(items.size());
        return reply;
    });
    router.put("/finance/transactions/{n}", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("category").opt(), text("spender").opt(),     text("note").opt(),
                                     integer("reviewed").opt(), text("date").opt(),      number("amount").opt(),
                                     text("description").opt(), text("description_cn").opt(),
                                     text("confirmation_status").opt()};
        Json body = c.body(shape);
        Json tx = s.transactions.get(c.me().household, c.id(0), "交易");
        // A new date is brought to the stored form before the merge, so the row never takes the
        // client's raw text.
        if (body.contains("date"))
            body["date"] = Ledger::storedDay(body["date"]);
        tx.update(body);
        // Worked out again from the merged row, not from the body, so it follows the amount
        // whether or not this request changed it. An amount of -20 is income; zero counts as
        // expense.
        tx["direction"] = tx["amount"].get<double>() < 0 ? "income" : "expense";
        s.transactions.replace(c.me().household, c.id(0), tx);
        return Json{{"ok", true}};
    });
    router.del("/finance/transactions/{n}", [&s](Call& c) -> std::optional<Json> {
        if (!s.transactions.erase(c.me().household, c.id(0)))
            notFound("交易");
        // The split lines go only after the transaction itself was found and erased, and in the
        // same household, so a request for an unknown id removes nothing.
        s.db.run("DELETE FROM transaction_items WHERE scope = ? AND transaction_id = ?", {c.me().household, c.id(0)});
        return Json{{"ok", true}};
    });
    router.get("/finance/transactions/{n}/items", [&s](Call& c) -> std::optional<Json> {
        s.transactions.get(c.me().household, c.id(0), "交易");
        return Json{{"items", s.transactionItems.list(c.me().household, {"transaction_id = ?", {c.id(0)},
                                                                          "json_extract(doc, '$.sort_order'), id"})}};
    });
    router.post("/finance/transactions/{n}/items", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("name"), number("amount"), integer("sort_order").opt()};
        const Json body = c.body(shape);
        const std::int64_t household = c.me().household;
        s.transactions.get(household, c.id(0), "交易");
        const auto count = s.db.query("SELECT COUNT(*) FROM transaction_items WHERE scope = ? AND transaction_id = ?",
                                      {household, c.id(0)});
        const double amount = body["amount"];
        s.transactionItems.insert(household, Json{{"transaction_id", c.id(0)},
                                                  {"name", body["name"]},
                                                  {"amount", amount},
                                                  {"amount_cents", std::llround(amount * 100)},
                                                  {"sort_order", body.value("sort_order", count.front().integer(0))},
                                                  {"created_at", s.clock.stamp()}});
        return Json{{"ok", true}};
    });
    router.del("/finance/transactions/{n}/items/{n}", [&s](Call& c) -> std::optional<Json> {
        const auto item = s.transactionItems.find(c.me().household, c.id(1));
        // The path names the transaction first and the line second. A line of another transaction
        // gets the same answer as one that does not exist, and stays where it is.
        if (!item || (*item)["transaction_id"] != c.id(0))
            notFound("明细");
        s.transactionItems.erase(c.me().household, c.id(1));
        return Json{{"ok", true}};
    });
}

void addSettingRoutes(Router& router, Services& s)
{
    router.get("/fx/live", [&s](Call& c) -> std::optional<Json> {
        const std::string from = c.requireParam("from");
        const std::string to = c.requireParam("to");
        // The rate the ledger books with: the household's manual CNY rate while one is set.
        const Ledger ledger(s);
        const std::int64_t household = c.me().household;
        // Both currencies are priced in AUD and divided. At 1.5 AUD for one unit of the first and
        // 0.2 for one of the second, the rate is 7.5.
        const double rate = ledger.audPerUnit(household, from) / ledger.audPerUnit(household, to);
        // One manual side is enough to call the result manual, since the quotient then no longer
        // rests on market rates alone.
        const bool manual = ledger.rateSource(household, from) == "manual" || ledger.rateSource(household, to) == "manual";
        return Json{{"from", from}, {"to", to}, {"rate", std::round(rate * 10000) / 10000},
                    {"date", dates::dayText(s.clock.today())}, {"source", manual ? "manual" : "market"},
                    {"as_of", s.clock.stamp()}};
    });
    router.get("/finance/budgets", [&s](Call& c) -> std::optional<Json> {
        const QDate month = monthParam(c, s.clock, "month");
        return s.docs.getOr(c.me().household, "budgets/" + dates::monthText(month), Json::object());
    });
    router.put("/finance/budgets", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("month"), object("budgets")};
        const Json body = c.body(shape);
        if (!dates::parseMonth(body["month"]))
            badInput("month 应为 yyyy-MM");
        // Built from the body alone, with nothing merged in from the month's stored budgets, so a
        // name left out of the request is not in the new document.
        Json budgets = Json::object();
        for (const auto& [key, value] : body["budgets"].items()) {
            const std::string name = bounds::name("预算名称", key);
            // Two different keys can become one name once normalised, such as one with a leading
            // space and one without. That is refused, as the later would otherwise silently
            // overwrite the earlier.
            if (budgets.contains(name))
                badInput("预算名称 " + name + " 重复");
            // The type is tested first because get<double> throws on a value that is not a number.
            // Zero is a valid budget. Summary relies on this check when it adds the values up.
            if (!value.is_number() || value.get<double>() < 0)
                badInput("预算 " + name + " 应为不小于 0 的数字");
            bounds::number("预算 " + name, value.get<double>());
            budgets[name] = value;
        }
        s.docs.put(c.me().household, "budgets/" + body["month"].get<std::string>(), budgets);
        return Json{{"ok", true}};
    });
    // Shared by the reading and the writing route so both answer alike; the rate key is there only
    // while a manual rate is set. The handlers capture it by copy, because this local is gone once
    // the routes are registered.
    const auto setting = [&s](std::int64_t household) {
        const auto manual = Ledger(s).manualCnyRate(household);
        Json out{{"manual", manual.has_value()}};
        if (manual)
            out["rate"] = *manual;
        return out;
    };
    router.get("/finance/settings/fx-rate", [setting](Call& c) -> std::optional<Json> { return setting(c.me().household); });
    router.put("/finance/settings/fx-rate", [&s, setting](Call& c) -> std::optional<Json> {
        static const BodyShape shape{number("rate").opt()};
        const Json body = c.body(shape);
        if (body.contains("rate") && body["rate"].get<double>() <= 0)
            badInput("汇率应大于 0");
        if (body.contains("rate"))
            bounds::rate("汇率", body["rate"].get<double>());
        // A body without a rate clears the manual rate, so leaving the field out is the way back
        // to the unset state.
        Ledger(s).setManualCnyRate(c.me().household,
                                   body.contains("rate") ? std::optional(body["rate"].get<double>()) : std::nullopt);
        return setting(c.me().household);
    });
    router.get("/finance/fx-rate/latest", [&s](Call& c) -> std::optional<Json> {
        const Ledger ledger(s);
        return Json{{"rate", ledger.audPerUnit(c.me().household, "CNY")},
                    {"source", ledger.rateSource(c.me().household, "CNY")}};
    });
    // The ledger database's connection: only the household's admin may change it, and the token is
    // kept only as a digest.
    router.post("/finance/config/turso", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("url"), text("token")};
        const Json body = c.body(shape);
        if (!s.users.isAdmin(c.me().id))
            fail(403, "只有管理员可以修改数据库连接");
        const std::string url = body["url"];
        // rfind from position 0 tests the start of the string only. The scheme is 9 characters
        // long, so something must follow it.
        if (url.rfind("libsql://", 0) != 0 || url.size() <= 9)
            badInput("地址应以 libsql:// 开头");
        if (body["token"].get<std::string>().empty())
            badInput("token 不能为空");
        s.docs.put(c.me().household, "turso",
                   Json{{"url", url}, {"token_sha256", secrets::hex(secrets::sha256(body["token"]))}, {"updated_at", s.clock.stamp()}});
        return Json{{"ok", true}, {"message", "已保存，后端重启后生效"}};
    });
}

void addFigureRoutes(Router& router, Services& s)
{
    // Turns a spoken sentence into an open review row. Nothing is added to the transactions here;
    // the reply's pending_id names the row that waits for review.
    router.post("/finance/voice/text", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("text"), text("currency"), text("spender")};
        const Json body = c.body(shape);
        const auto a = sentence::amount(body["text"]);
        if (!a)
            badInput("没有识别出金额");
        // A currency sent by the client wins over the one found in the sentence; the spender falls
        // back in the same way to the caller's ledger name.
        const std::string currency = body["currency"].get<std::string>().empty() ? a->currency : body["currency"].get<std::string>();
        const Ledger ledger(s);
        // Follows the ledger's signs, with income negative: 100 received at a rate of 0.2 is
        // stored as amount -100 and amount_aud -20.
        const double amount = a->income ? -a->amount : a->amount;
        const double rate = ledger.audPerUnit(c.me().household, currency);
        const std::string spender = body["spender"].get<std::string>().empty() ? c.me().ledgerName : body["spender"].get<std::string>();
        const std::int64_t id = s.reviewRows.insert(c.me().household, Json{{"date", dates::dayText(s.clock.today())},
                                                                          {"amount", amount},
                                                                          {"amount_aud", cents(amount * rate)},
                                                                          {"currency", currency},
                                                                          {"fx_rate", rate},
                                                                          {"description", a->label},
                                                                          {"description_cn", a->label},
                                                                          {"category", a->category},
                                                                          {"spender", spender},
                                                                          {"note", ""},
                                                                          {"raw_text", body["text"]},
                                                                          {"created_at", s.clock.stamp()},
                                                                          {"origin", "voice"},
                                                                          {"state", "open"}});
        return Json{{"ok", true}, {"pending_id", id}, {"amount", amount}, {"currency", currency},
                    {"category", a->category}, {"description", a->label}};
    });
    router.get("/finance/summary", [&s](Call& c) -> std::optional<Json> {
        const QDate month = monthParam(c, s.clock, "month");
        // One month on and one day back gives the right length for any month: from 1 February 2024
        // to 1 March to 29 February.
        const QDate last = month.addMonths(1).addDays(-1);
        const Ledger ledger(s);
        const std::int64_t household = c.me().household;
        std::map<std::string, double> byCategory;
        for (const auto& tx : ledger.between(household, month, last))
            if (!Ledger::isInternal(tx) && tx.value("amount", 0.0) > 0)
                byCategory[tx.value("category", std::string("未分类"))] += ledger.aud(tx);
        Json categories = Json::array();
        for (const auto& [name, amount] : byCategory)
            categories.push_back({{"name", name}, {"amount", cents(amount)}});
        std::sort(categories.begin(), categories.end(),
                  [](const Json& a, const Json& b) { return a["amount"].get<double>() > b["amount"].get<double>(); });
        double budget = 0;
        // Named: items() of a temporary would outlive the object it walks.
        const Json budgets = s.docs.getOr(household, "budgets/" + dates::monthText(month), Json::object());
        for (const auto& [name, value] : budgets.items())
            budget += value.get<double>();
        const Flows f = flowsBetween(ledger, household, month, last);
        return Json{{"month", dates::monthText(month)}, {"currency", "AUD"}, {"total_expense", f.expense},
                    {"total_income", f.income}, {"net", cents(f.income - f.expense)}, {"transaction_count", f.count},
                    {"budget_total", cents(budget)}, {"by_category", categories}};
    });
    router.get("/finance/months", [&s](Call& c) -> std::optional<Json> {
        Json out = Json::array();
        // The first seven characters of "2024-05-17" are "2024-05", and their text order is date
        // order, so the newest month comes first. Months without rows are not listed.
        for (const auto& row : s.db.query("SELECT DISTINCT substr(day, 1, 7) AS m FROM transactions "
                                          "WHERE scope = ? AND day IS NOT NULL ORDER BY m DESC",
                                          {c.me().household}))
            out.push_back(row.text(0));
        return out;
    });
    router.get("/finance/trend", [&s](Call& c) -> std::optional<Json> {
        const std::string granularity = c.requireParam("granularity");
        const auto monthText = c.param("month");
        // Here the month may be missing altogether as well as empty; either way the current month
        // stands.
        QDate month(s.clock.today().year(), s.clock.today().month(), 1);
        if (monthText && !monthText->empty()) {
            const auto parsed = dates::parseMonth(*monthText);
            if (!parsed)
                badInput("month 应为 yyyy-MM");
            month = *parsed;
        }
        const Ledger ledger(s);
        Json points = Json::array();
        // Adds one point per call and reads the ledger for that span alone, so the order of calls
        // is the order of the chart.
        const auto point = [&](const std::string& period, const QDate& from, const QDate& to) {
            const Flows f = flowsBetween(ledger, c.me().household, from, to);
            points.push_back({{"period", period}, {"expense", f.expense}, {"income", f.income},
                              {"net", cents(f.income - f.expense)}});
        };
        if (granularity == "month") {
            // Twelve months ending with the chosen one, oldest first: for 2024-05 they run from
            // 2023-06 to 2024-05.
            for (int back = 11; back >= 0; --back) {
                const QDate first = month.addMonths(-back);
                point(dates::monthText(first), first, first.addMonths(1).addDays(-1));
            }
        } else if (granularity == "day") {
            // Runs until the date leaves the month, so its length needs no working out. A day
            // without rows still gets a point, with zeros.
            for (QDate d = month; d.month() == month.month(); d = d.addDays(1))
                point(dates::dayText(d), d, d);
        } else {
            badInput("granularity 只能是 month 或 day");
        }
        return Json{{"granularity", granularity}, {"currency", "AUD"}, {"points", points}};
    });
}

} // namespace

// The handlers registered here keep a reference to the services, so that object must outlive the
// router's use of them.
void addLedgerRoutes(Router& router, Services& s)
{
    addLedgerCategoryRoutes(router, s);
    addTransactionRoutes(router, s);
    addSettingRoutes(router, s);
    addFigureRoutes(router, s);
}

} // namespace kovalt::standin
