// SPDX-License-Identifier: MIT
// The review inbox of prepared ledger rows, statement import, and bank reconciliation.
#include "standin/ApiError.h"
#include "standin/Bounds.h"
#include "standin/CsvText.h"
#include "standin/Dates.h"
#include "standin/Ledger.h"
#include "standin/Money.h"
#include "standin/Router.h"
#include "standin/Routes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace kovalt::standin {

namespace {

// Works on its own copy, so the stored row keeps these bookkeeping fields. Erasing a key the row
// lacks does nothing.
Json reviewView(Json row)
{
    row.erase("state");
    row.erase("transaction_id");
    row.erase("bank_ref");
    return row;
}

// Confirming and skipping both fetch their row through here, so a row can be settled only once; a
// second attempt ends in 409.
Json openRow(Services& s, std::int64_t household, std::int64_t id)
{
    Json row = s.reviewRows.get(household, id, "待审核记录");
    if (row["state"] != "open")
        fail(409, "该记录已处理");
    return row;
}

// Turns an open review row into a ledger entry and returns the new entry's id. The single route
// passes the user's edits, the batch route an empty object.
std::int64_t confirmRow(Services& s, const User& user, std::int64_t id, const Json& edits)
{
    Json row = openRow(s, user.household, id);
    if (row.value("origin", std::string()) == "reconcile_gap")
        badInput("余额差额请用“处理差额”完成");
    // Values in edits win over those in the row, and the fields below are then read from the
    // merged result.
    row.update(edits);
    // Each field has a fallback for rows that lack it: today for the date, AUD for the currency,
    // the plain description for description_cn, the confirming user for the spender. The row's
    // origin becomes the entry's source.
    Json fields{{"date", row.value("date", dates::dayText(s.clock.today()))},
                {"amount", row.value("amount", 0.0)},
                {"currency", row.value("currency", std::string("AUD"))},
                {"description", row.value("description", std::string())},
                {"description_cn", row.value("description_cn", row.value("description", std::string()))},
                {"category", row.value("category", std::string("日用"))},
                {"spender", row.value("spender", user.ledgerName)},
                {"note", row.value("note", std::string())},
                {"reviewed", 1},
                {"source", row.value("origin", std::string("import"))}};
    if (row.contains("account_id"))
        fields["account_id"] = row["account_id"];
    // Carries the bank reference over as the reconciliation link, so that a later statement match
    // recognises this entry by reference, without comparing amounts.
    if (row.contains("bank_ref"))
        fields["reconciled_with"] = row["bank_ref"];
    // The entry is booked before the row is marked. If booking throws, the row stays open and can
    // be confirmed again; in the other order it would count as confirmed with no entry behind it.
    const std::int64_t txId = Ledger(s).addTransaction(user.household, fields);
    row["state"] = "confirmed";
    row["transaction_id"] = txId;
    s.reviewRows.replace(user.household, id, row);
    return txId;
}

// The row is marked, not deleted. The import looks for its bank reference among rows of every
// state, so a skipped line does not come back with the next import.
void skipRow(Services& s, std::int64_t household, std::int64_t id)
{
    Json row = openRow(s, household, id);
    row["state"] = "skipped";
    s.reviewRows.replace(household, id, row);
}

// Returns the raw content of the uploaded statement. Only the ending of the file name is tested
// here, not the content.
std::string statementText(const Call& c)
{
    if (!c.request.has_file("file"))
        badInput("缺少账单文件 file");
    const auto file = c.request.get_file_value("file");
    std::string name = file.filename;
    // Lower-casing makes ".XLSX" match as well. The unsigned char parameter matters because
    // tolower is undefined for negative values, which the bytes of non-ASCII names can have.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    // The length test comes first because size() - 5 would wrap around for a shorter name.
    if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".xlsx") == 0)
        badInput("暂不支持 xlsx 账单，请导出为 CSV 再导入");
    return file.content;
}

// Text fields of the multipart form are read through the same calls as uploaded files. A field
// that is present but empty passes and returns an empty string.
std::string formField(const Call& c, const char* name)
{
    if (!c.request.has_file(name))
        badInput(std::string("缺少表单字段 ") + name);
    return c.request.get_file_value(name).content;
}

// Because the signs are opposite, a matching pair adds up to about 0: a ledger amount of 25.50 and
// a bank amount of -25.50 give 0. Currency is not compared here; the caller picks entries of the
// right one.
bool txMatchesBank(const Json& tx, const csv::StatementRow& row, double tolerance)
{
    // The bank shows money out as negative; the ledger books expenses as positive.
    return std::fabs(tx.value("amount", 0.0) + row.amount) <= tolerance;
}

void addInboxRoutes(Router& router, Services& s)
{
    router.get("/finance/pending", [&s](Call& c) -> std::optional<Json> {
        Json items = Json::array();
        // Settled rows stay in the collection, so the state filter is what keeps them out of the
        // inbox.
        for (const auto& row : s.reviewRows.list(c.me().household, {"state = 'open'", {}, "id DESC"}))
            items.push_back(reviewView(row));
        return Json{{"items", items}, {"count", items.size()}};
    });
    router.post("/finance/pending/confirm-batch", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{anyValue("ids")};
        const Json body = c.body(shape);
        if (!body["ids"].is_array())
            badInput("字段 \"ids\" 应为整数数组");
        // Ids are handled in the order given. An id listed twice ends in 409 at its second turn,
        // since the first turn closed the row.
        for (const auto& id : body["ids"]) {
            if (!id.is_number_integer())
                badInput("字段 \"ids\" 应为整数数组");
            confirmRow(s, c.me(), id.get<std::int64_t>(), Json::object());
        }
        return Json{{"ok", true}};
    });
    router.post("/finance/pending/skip-batch", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{anyValue("ids")};
        const Json body = c.body(shape);
        if (!body["ids"].is_array())
            badInput("字段 \"ids\" 应为整数数组");
        // Follows the confirm batch, but needs only the household, as nothing is booked in a
        // user's name.
        for (const auto& id : body["ids"]) {
            if (!id.is_number_integer())
                badInput("字段 \"ids\" 应为整数数组");
            skipRow(s, c.me().household, id.get<std::int64_t>());
        }
        return Json{{"ok", true}};
    });
    router.post("/finance/pending/{n}/confirm", [&s](Call& c) -> std::optional<Json> {
        // Only these three fields can be edited on confirming; date, amount and currency come from
        // the row.
        static const BodyShape shape{text("category").opt(), text("spender").opt(), text("note").opt()};
        confirmRow(s, c.me(), c.id(0), c.body(shape));
        return Json{{"ok", true}};
    });
    router.post("/finance/pending/{n}/skip", [&s](Call& c) -> std::optional<Json> {
        c.body();
        skipRow(s, c.me().household, c.id(0));
        return Json{{"ok", true}};
    });
}

// Sorts each statement line one of three ways: already known and skipped, booked directly, or put
// in the inbox for review. The form fields are all checked before the first line is handled.
void addImportRoutes(Router& router, Services& s)
{
    router.upload("/finance/import", [&s](Call& c) -> std::optional<Json> {
        const std::string content = statementText(c);
        const std::string spender = formField(c, "spender");
        bounds::text("spender", spender);
        const std::string currency = formField(c, "currency");
        Ledger ledger(s);
        if (!ledger.knownCurrency(currency))
            badInput("不支持的币种 " + currency);
        // Stays empty when the form has no fx_rate; the household's own rate for the currency is
        // then used for review rows.
        std::optional<double> rate;
        if (c.request.has_file("fx_rate")) {
            rate = bounds::parse("fx_rate", c.request.get_file_value("fx_rate").content);
            if (!rate || *rate <= 0)
                badInput("fx_rate 应为大于 0 的数字");
            bounds::rate("fx_rate", *rate);
        }
        const std::int64_t household = c.me().household;
        std::int64_t inserted = 0, skipped = 0, review = 0;
        for (const auto& row : csv::statement(content)) {
            // Changes from the bank's sign to the ledger's: a payment of -42.10 becomes an expense
            // of 42.10.
            const double amount = -row.amount;
            // A line is known if the ledger has an entry with the same day, amount and
            // description, or if a review row in any state carries its reference. The query runs
            // per line, so it also sees what this import has just added.
            const bool known = !s.transactions.list(household, {"day = ? AND json_extract(doc, '$.amount') = ? AND "
                                                               "json_extract(doc, '$.description') = ?",
                                                               {row.date, amount, row.description}}).empty()
                || !s.reviewRows.list(household, {"json_extract(doc, '$.bank_ref') = ?", {row.reference}}).empty();
            if (known) {
                ++skipped;
                continue;
            }
            // A description booked before keeps its category: it goes straight into the ledger.
            const auto earlier = s.transactions.list(household, {"json_extract(doc, '$.description') = ?", {row.description},
                                                                 "id DESC", 1});
            Json fields{{"date", row.date},       {"amount", amount},          {"currency", currency},
                        {"description", row.description}, {"description_cn", row.description},
                        {"spender", spender},     {"note", ""},                {"reviewed", 0},
                        {"source", "import"}};
            if (rate)
                fields["fx_rate"] = *rate;
            // Lines without a description are excluded, or they would all inherit the category of
            // the last entry that had none.
            if (!earlier.empty() && !row.description.empty()) {
                fields["category"] = earlier.front()["category"];
                ledger.addTransaction(household, fields);
                ++inserted;
            } else {
                fields["category"] = "日用";
                // A review row is not in the ledger yet, so its rate and AUD amount are worked out
                // here: 100 at a rate of 1.5 gives 150.00.
                fields["fx_rate"] = rate ? *rate : ledger.audPerUnit(household, currency);
                fields["amount_aud"] = cents(amount * fields["fx_rate"].get<double>());
                fields["raw_text"] = row.description;
                fields["created_at"] = s.clock.stamp();
                fields["origin"] = "import";
                fields["bank_ref"] = row.reference;
                fields["state"] = "open";
                // Both belong to a booked entry. confirmRow sets them itself, reviewed to 1 and
                // source from the origin stored above.
                fields.erase("reviewed");
                fields.erase("source");
                s.reviewRows.insert(household, fields);
                ++review;
            }
        }
        return Json{{"inserted", inserted}, {"skipped", skipped}, {"pending_review", review}};
    });
}

// Puts each statement row in exactly one list, trying in turn a manual ignore, an ignore rule, an
// existing link or equal amount, and a close amount; what is left is unmatched. Only a new match
// with an equal amount changes the ledger.
Json matchStatement(Services& s, std::int64_t household, const std::vector<csv::StatementRow>& rows)
{
    Json matched = Json::array(), unmatched = Json::array(), ignored = Json::array(), fuzzy = Json::array();
    // Read once and ordered by id, so the oldest rule wins when several fit.
    const auto rules = s.reconcileRules.list(household, {"", {}, "id"});
    // Ledger entries already matched in this run, so that no later row is paired with or offered
    // the same one by amount.
    std::set<std::int64_t> used;
    for (const auto& row : rows) {
        const std::string currency = row.currency.empty() ? "AUD" : row.currency;
        // Rows are reported in the ledger's sign (money out positive): the client books and fixes
        // amounts above 0 only.
        const double ledgerAmount = -row.amount;
        const Json bankFields{{"bank_ref", row.reference}, {"amount", ledgerAmount}, {"currency", currency},
                              {"description", row.description}, {"date", row.date}};
        // Looked up by the exact bank reference and before the rules, so a decision made by hand
        // gives the reason shown.
        if (const auto manual = s.reconcileIgnores.findKey(household, row.reference)) {
            Json r = bankFields;
            r["rule_reason"] = (*manual)["reason"];
            ignored.push_back(r);
            continue;
        }
        const Json* rule = nullptr;
        for (const auto& candidate : rules) {
            const std::string pattern = candidate["pattern"];
            // rfind with position 0 can only find the pattern at the very start, which makes it a
            // prefix test. Both kinds are case-sensitive.
            const bool hit = candidate["match_type"] == "prefix" ? row.description.rfind(pattern, 0) == 0
                                                                  : row.description.find(pattern) != std::string::npos;
            if (hit) {
                rule = &candidate;
                break;
            }
        }
        if (rule) {
            Json r = bankFields;
            r["rule_id"] = (*rule)["id"];
            r["rule_reason"] = (*rule).value("reason", std::string());
            r["pattern"] = (*rule)["pattern"];
            ignored.push_back(r);
            continue;
        }
        // Relies on csv::statement delivering only dates that parseDay accepts, as the result is
        // dereferenced at once.
        const auto day = *dates::parseDay(row.date);
        // Candidates lie within three days either side, as banks often book later than the
        // purchase: a row of 10 March looks at 7 to 13 March. Day and id order decides which
        // candidate comes first.
        const auto near = s.transactions.list(household, {"day >= ? AND day <= ? AND json_extract(doc, '$.currency') = ?",
                                                          {dates::dayText(day.addDays(-3)), dates::dayText(day.addDays(3)), currency},
                                                          "day, id"});
        // An entry already linked to this reference is found whatever its date or amount, so
        // matching the same statement again gives the same pairs.
        const auto linked = s.transactions.list(household, {"reconciled_with = ?", {row.reference}, "id", 1});
        std::vector<Json> exact;
        // Half a cent of tolerance absorbs floating-point error while still telling apart amounts
        // that differ by a cent. Entries linked to another reference are passed over.
        for (const auto& tx : near)
            if (!used.count(tx["id"]) && !tx.contains("reconciled_with") && txMatchesBank(tx, row, 0.005))
                exact.push_back(tx);
        // An existing link goes before any equal amount. Among several equal amounts the earliest
        // day wins, then the lowest id.
        const Json* pick = !linked.empty() ? &linked.front() : exact.empty() ? nullptr : &exact.front();
        if (pick) {
            const std::int64_t txId = (*pick)["id"];
            used.insert(txId);
            // The link is written only for a new pair; an entry found by its link already has it.
            if (linked.empty()) {
                Json tx = *pick;
                tx["reconciled_with"] = row.reference;
                s.transactions.replace(household, txId, tx);
            }
            // "amount-pair" tells the client that several free entries had this amount, so the
            // chosen one may need a second look.
            matched.push_back({{"csv_idx", row.index}, {"bank_ref", row.reference}, {"bank_desc", row.description},
                               {"amount", ledgerAmount}, {"currency", currency}, {"voice_id", txId},
                               {"voice_desc", (*pick).value("description", std::string())},
                               {"voice_date", (*pick)["date"]},
                               {"via", exact.size() > 1 ? "amount-pair" : "amount-unique"}});
            continue;
        }
        const Json* close = nullptr;
        for (const auto& tx : near) {
            // Allows 10 percent of the amount but at least 1: a row of -250 accepts entries from
            // 225 to 275, a row of -8 accepts 7 to 9.
            const double tolerance = std::max(1.0, std::fabs(row.amount) * 0.1);
            if (!used.count(tx["id"]) && !tx.contains("reconciled_with") && txMatchesBank(tx, row, tolerance)) {
                // Takes the first entry in day order that is close enough, not the nearest amount.
                // It is not added to used, so several rows may be offered the same entry; nothing
                // is stored for a suggestion.
                close = &tx;
                break;
            }
        }
        if (close) {
            fuzzy.push_back({{"bank_ref", row.reference}, {"bank_amount", ledgerAmount}, {"bank_currency", currency},
                             {"bank_desc", row.description}, {"bank_date", row.date}, {"voice_id", (*close)["id"]},
                             {"voice_amount", (*close)["amount"]},
                             {"voice_desc", (*close).value("description", std::string())},
                             {"voice_date", (*close)["date"]}, {"voice_spender", (*close).value("spender", std::string())},
                             {"note", "金额接近，日期相差不超过 3 天"}});
            continue;
        }
        Json r = bankFields;
        r.erase("bank_ref");
        r["csv_idx"] = row.index;
        r["bank_ref"] = row.reference;
        r["reason"] = "账本里没有金额相同的记录";
        unmatched.push_back(r);
    }
    // Every row ends in one list, so the four counts add up to total_csv_rows.
    return Json{{"total_csv_rows", rows.size()},  {"matched_count", matched.size()},
                {"unmatched_count", unmatched.size()}, {"auto_ignored_count", ignored.size()},
                {"fuzzy_count", fuzzy.size()},   {"llm_calls", 0},
                {"matched", matched},            {"unmatched", unmatched},
                {"auto_ignored", ignored},       {"fuzzy_suggestions", fuzzy}};
}

void addReconcileRoutes(Router& router, Services& s)
{
    router.upload("/finance/reconcile/match", [&s](Call& c) -> std::optional<Json> {
        const std::string content = statementText(c);
        // The value is not used; the call only insists that the field is present.
        formField(c, "spender");
        return matchStatement(s, c.me().household, csv::statement(content));
    });
    router.post("/finance/reconcile/fix-amount", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{integer("tx_id"), text("bank_ref"), number("new_amount")};
        const Json body = c.body(shape);
        const std::int64_t household = c.me().household;
        Json tx = s.transactions.get(household, body["tx_id"], "交易");
        const std::string ref = body["bank_ref"];
        // Keeps entries and bank references one to one: the entry must have no link yet, and no
        // other entry may hold this reference.
        if (!tx.value("reconciled_with", std::string()).empty()
            || !s.transactions.list(household, {"reconciled_with = ?", {ref}, "id", 1}).empty())
            fail(409, "已对账");
        tx["amount"] = body["new_amount"];
        // The direction has to follow the sign of the new amount: -20 is income, while 20 and 0
        // are expenses.
        tx["direction"] = body["new_amount"].get<double>() < 0 ? "income" : "expense";
        // Stored together with the amount, so the next match finds the entry by its link.
        tx["reconciled_with"] = ref;
        s.transactions.replace(household, body["tx_id"], tx);
        return Json{{"ok", true}, {"tx_id", body["tx_id"]}, {"new_amount", body["new_amount"]}};
    });
    router.post("/finance/reconcile/create-from-bank", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("bank_ref"), text("date"),     number("amount"), text("currency"),
                                     text("description"), text("description_cn"), text("category"), text("spender"),
                                     text("note")};
        Json body = c.body(shape);
        const std::string ref = body["bank_ref"];
        // Refuses a bank row that already has an entry, so sending the same request twice does not
        // book it twice.
        if (!s.transactions.list(c.me().household, {"reconciled_with = ?", {ref}, "id", 1}).empty())
            fail(409, "已对账");
        // The ledger keeps the reference under reconciled_with, so the request's own name for it
        // is removed first.
        body.erase("bank_ref");
        body["reconciled_with"] = ref;
        body["reviewed"] = 1;
        body["source"] = "bank";
        const std::int64_t id = Ledger(s).addTransaction(c.me().household, body);
        return Json{{"ok", true}, {"id", id}, {"bank_ref", ref}};
    });
    // Shared by the ignore and unignore handlers. Being static, both shapes outlive this function
    // and can be used in the lambdas without capture.
    static const BodyShape ignoreItem{text("bank_ref"), text("date"), number("amount"), text("currency"), text("description")};
    static const BodyShape ignoreShape{shapes("items", ignoreItem), text("reason")};
    router.post("/finance/reconcile/ignore", [&s](Call& c) -> std::optional<Json> {
        const Json body = c.body(ignoreShape);
        std::int64_t ignored = 0;
        for (const auto& item : body["items"]) {
            // References already ignored keep their first reason and are not counted, so "ignored"
            // is the number of new ones. A reference repeated within one request counts once.
            if (s.reconcileIgnores.findKey(c.me().household, item["bank_ref"]))
                continue;
            Json doc = item;
            doc["reason"] = body["reason"];
            doc["created_at"] = s.clock.stamp();
            s.reconcileIgnores.insert(c.me().household, doc, item["bank_ref"]);
            ++ignored;
        }
        return Json{{"ok", true}, {"ignored", ignored}};
    });
    router.post("/finance/reconcile/unignore", [&s](Call& c) -> std::optional<Json> {
        // Takes the same body as ignore, so a client can send the items back unchanged, but only
        // bank_ref is used.
        const Json body = c.body(ignoreShape);
        std::int64_t removed = 0;
        // A reference that was not ignored adds 0 and is no error.
        for (const auto& item : body["items"])
            removed += s.reconcileIgnores.eraseKey(c.me().household, item["bank_ref"]) ? 1 : 0;
        return Json{{"ok", true}, {"removed", removed}};
    });
    router.get("/finance/reconcile/rules", [&s](Call& c) -> std::optional<Json> {
        return Json{{"items", s.reconcileRules.list(c.me().household, {"", {}, "id"})}};
    });
    router.post("/finance/reconcile/rules", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("pattern"), text("match_type").among({"prefix", "substring"}), text("reason")};
        Json body = c.body(shape);
        // An empty pattern is found in every description, so such a rule would ignore every row
        // that reaches the rules.
        if (body["pattern"].get<std::string>().empty())
            badInput("关键词不能为空");
        body["created_at"] = s.clock.stamp();
        s.reconcileRules.insert(c.me().household, body);
        return Json{{"ok", true}};
    });
    router.del("/finance/reconcile/rules/{n}", [&s](Call& c) -> std::optional<Json> {
        // Erasing is limited to the caller's household, so the id of another household's rule is
        // reported as not found.
        if (!s.reconcileRules.erase(c.me().household, c.id(0)))
            notFound("规则");
        return Json{{"ok", true}};
    });
}

} // namespace

// The only function here visible to other files; the three groups it registers share the review
// rows and ledger entries in s.
void addReviewRoutes(Router& router, Services& s)
{
    addInboxRoutes(router, s);
    addImportRoutes(router, s);
    addReconcileRoutes(router, s);
}

} // namespace kovalt::standin
