// SPDX-License-Identifier: MIT
// Accounts, reported balances, balance gaps and transfers between accounts.
#include "standin/ApiError.h"
#include "standin/Dates.h"
#include "standin/Ledger.h"
#include "standin/Money.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/SentenceParser.h"

#include <cmath>

namespace kovalt::standin {

namespace {

// Registers the HTTP handlers for accounts, balance snapshots, transfers, balance gaps and
// exchange rates, each working within the caller's household. A gap between the ledger and the
// real balance can be booked at once as an adjusting transaction, or parked as an open review row
// that a later request settles, ignores or leaves for an import. Both ways of booking share one
// helper, so they produce the same kind of transaction. Handlers validate before they write, and
// count on badInput and fail not returning, since nothing after those calls checks again.
std::int64_t settleGap(Services& s, const User& user, std::int64_t accountId, double gap, const std::string& currency,
                       const std::string& note)
{
    Ledger ledger(s);
    const Json account = ledger.activeAccount(user.household, accountId);
    // Less than half a cent either way counts as no gap: 0.004 and -0.004 are refused, 0.01 and
    // -0.01 are booked.
    if (std::fabs(gap) < 0.005)
        badInput("差额为 0，无需平账");
    // A ledger that shows more than the real balance lacks an expense of the gap, and the other way round.
    return ledger.addTransaction(user.household, Json{{"date", dates::dayText(s.clock.today())},
                                                      {"amount", gap},
                                                      {"currency", currency},
                                                      {"category", "余额调整"},
                                                      {"spender", user.ledgerName},
                                                      {"description", "平账：" + account["name"].get<std::string>()},
                                                      {"description_cn", "平账：" + account["name"].get<std::string>()},
                                                      {"note", note},
                                                      {"reviewed", 1},
                                                      {"account_id", accountId},
                                                      {"source", "settle"}});
}

// Handlers that change an account read the stored row, alter it in memory and write the whole row
// back, so a field must be carried along to survive.
void addAccountCrud(Router& router, Services& s)
{
    router.get("/finance/accounts", [&s](Call& c) -> std::optional<Json> {
        // Only the exact text "true" includes archived accounts; "1", "TRUE" or a missing
        // parameter leaves them out.
        const bool archived = c.param("include_archived") == std::optional<std::string>("true");
        const Ledger ledger(s);
        Json out = Json::array();
        // The id settles ties between accounts with the same sort_order, which keeps the listing
        // in a stable order.
        for (const auto& a : s.accounts.list(c.me().household, {archived ? "" : "archived = 0", {}, "sort_order, id"}))
            out.push_back(ledger.accountView(c.me().household, a));
        return out;
    });
    router.post("/finance/accounts/transfer", [&s](Call& c) -> std::optional<Json> {
        // Only the two accounts and the amount that leaves are required. The received amount and
        // the rate may be left out, and the body goes on to the ledger as it was sent, without
        // defaults filled in here.
        static const BodyShape shape{integer("from_account_id"), integer("to_account_id"), number("from_amount"),
                                     number("to_amount").opt(),  number("rate").opt(),     text("date").opt(),
                                     text("note").opt()};
        const Json body = c.body(shape);
        // The date is optional, so its format is checked only when one was sent.
        if (body.contains("date") && !dates::parseDay(body["date"]))
            badInput("日期应为 yyyy-MM-dd");
        return Ledger(s).transfer(c.me().household, body, c.me().ledgerName);
    });
    router.get("/finance/accounts/{n}", [&s](Call& c) -> std::optional<Json> {
        return Ledger(s).accountView(c.me().household, s.accounts.get(c.me().household, c.id(0), "账户"));
    });
    router.post("/finance/accounts", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("name"),  text("kind"),  text("currency"),    text("owner"),
                                     text("icon"),  text("color"), text("capture_hint")};
        Json body = c.body(shape);
        // Trimming comes before the empty check and goes back into the body: a name of spaces
        // alone is refused, and " Cash " is stored as "Cash".
        body["name"] = sentence::trimmed(body["name"]);
        if (body["name"].get<std::string>().empty())
            badInput("账户名称不能为空");
        return Json{{"ok", true}, {"id", Ledger(s).createAccount(c.me().household, body)}};
    });
    router.put("/finance/accounts/{n}", [&s](Call& c) -> std::optional<Json> {
        // Every field is optional, so a client can change one property without repeating the
        // others.
        static const BodyShape shape{text("name").opt(),  text("kind").opt(),         text("currency").opt(),
                                     text("owner").opt(), text("icon").opt(),         text("color").opt(),
                                     text("capture_hint").opt(), integer("sort_order").opt()};
        const Json body = c.body(shape);
        // The row is read before the checks but altered only after them, so a refused currency or
        // name leaves the stored account as it was.
        Json account = s.accounts.get(c.me().household, c.id(0), "账户");
        if (body.contains("currency") && !Ledger(s).knownCurrency(body["currency"]))
            badInput("不支持的币种 " + body["currency"].get<std::string>());
        if (body.contains("name") && sentence::trimmed(body["name"]).empty())
            badInput("账户名称不能为空");
        // Merges by key: fields missing from the body keep their stored values. Sending only a
        // colour, for instance, leaves the name and the currency alone.
        account.update(body);
        s.accounts.replace(c.me().household, c.id(0), account);
        return Json{{"ok", true}, {"id", c.id(0)}};
    });
    // Archive and delete are the same request; it archives, so the history stays.
    router.del("/finance/accounts/{n}", [&s](Call& c) -> std::optional<Json> {
        Json account = s.accounts.get(c.me().household, c.id(0), "账户");
        // Archiving again still answers ok but keeps the first time stamp, so a repeated request
        // does not move the archive date.
        if (!account.contains("archived_at")) {
            account["archived_at"] = s.clock.stamp();
            s.accounts.replace(c.me().household, c.id(0), account);
        }
        return Json{{"ok", true}, {"id", c.id(0)}};
    });
}

// A gap can take two paths here. The settle route books it directly; gap-to-review stores an open
// row, and resolve-gap later decides what becomes of it. Only booking adds a transaction to the
// ledger.
void addBalanceRoutes(Router& router, Services& s)
{
    router.get("/finance/accounts/{n}/snapshots", [&s](Call& c) -> std::optional<Json> {
        // The result is dropped: the lookup is there so that the account itself is checked in this
        // household before its snapshots are listed.
        s.accounts.get(c.me().household, c.id(0), "账户");
        // Newest first, with the higher id ahead when two snapshots carry the same time.
        return s.snapshots.list(c.me().household, {"account_id = ?", {c.id(0)}, "as_of DESC, id DESC"});
    });
    router.post("/finance/accounts/{n}/snapshots", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{number("balance"), text("as_of_date"), text("source"), text("note")};
        const Json body = c.body(shape);
        // Recording a balance asks for an active account, while reading the snapshots above uses
        // the plain lookup.
        Ledger(s).activeAccount(c.me().household, c.id(0));
        if (!dates::parseDay(body["as_of_date"]))
            badInput("as_of_date 应为 yyyy-MM-dd");
        const double balance = body["balance"];
        // The balance is kept both as sent and in whole cents. Rounding matters because 19.99 *
        // 100 comes out just below 1999 in floating point, and plain truncation would store 1998.
        // The as_of_date is the day the client names; as_of_ts is the clock's time when the
        // request arrived.
        const std::int64_t id = s.snapshots.insert(c.me().household, Json{{"account_id", c.id(0)},
                                                                          {"balance", balance},
                                                                          {"balance_cents", std::llround(balance * 100)},
                                                                          {"as_of_date", body["as_of_date"]},
                                                                          {"as_of_ts", s.clock.stamp()},
                                                                          {"source", body["source"]},
                                                                          {"note", body["note"]}});
        return Json{{"ok", true}, {"id", id}};
    });
    router.post("/finance/accounts/{n}/settle", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{number("gap_amount"), text("currency"), text("note")};
        const Json body = c.body(shape);
        return Json{{"ok", true}, {"transaction_id", settleGap(s, c.me(), c.id(0), body["gap_amount"], body["currency"], body["note"])}};
    });
    // Nothing is booked yet. The row holds what settling needs later: the account, the signed gap,
    // its currency and the note.
    router.post("/finance/accounts/{n}/gap-to-review", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{number("gap_amount"), text("currency"), text("note"), integer("baseline_id").opt()};
        const Json body = c.body(shape);
        const Json account = Ledger(s).activeAccount(c.me().household, c.id(0));
        const double gap = body["gap_amount"];
        // The rate is stored in the row next to the converted amount, so the two stay consistent
        // if rates change before the row is resolved. A gap of 50 at a rate of 0.2 converts to 10.
        const double rate = Ledger(s).audPerUnit(c.me().household, body["currency"]);
        Json meta{{"account_name", account["name"]}};
        // The key is left out when no baseline was sent, so whoever reads origin_meta must allow
        // for its absence. The object is stored as JSON text and has to be parsed again.
        if (body.contains("baseline_id"))
            meta["baseline_id"] = body["baseline_id"];
        const std::string description = "余额差额：" + account["name"].get<std::string>();
        const std::int64_t id = s.reviewRows.insert(c.me().household, Json{{"date", dates::dayText(s.clock.today())},
                                                                          {"amount", gap},
                                                                          {"amount_aud", cents(gap * rate)},
                                                                          {"currency", body["currency"]},
                                                                          {"fx_rate", rate},
                                                                          {"description", description},
                                                                          {"description_cn", description},
                                                                          {"category", "余额调整"},
                                                                          {"spender", c.me().ledgerName},
                                                                          {"note", body["note"]},
                                                                          {"created_at", s.clock.stamp()},
                                                                          {"account_id", c.id(0)},
                                                                          {"origin", "reconcile_gap"},
                                                                          {"origin_meta", meta.dump()},
                                                                          {"state", "open"}});
        return Json{{"ok", true}, {"pending_id", id}};
    });
    // The action decides the row's next state: settle makes it resolved, ignore makes it skipped,
    // and import_csv leaves it open, so it can still be settled or ignored afterwards.
    router.post("/finance/pending/{n}/resolve-gap", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("action").among({"settle", "import_csv", "ignore"})};
        const std::string action = c.body(shape)["action"];
        Json row = s.reviewRows.get(c.me().household, c.id(0), "待审核记录");
        // The default makes a row without an origin fail this test in the ordinary way, with the
        // same message as a row from another source.
        if (row.value("origin", std::string()) != "reconcile_gap")
            badInput("这不是余额差额记录");
        // A row is closed only once. Without this check, a repeated settle would book the same gap
        // a second time.
        if (row["state"] != "open")
            fail(409, "该记录已处理");
        const std::int64_t accountId = row["account_id"];
        Json reply{{"ok", true}, {"action", action}};
        if (action == "settle") {
            // Booking comes before the row changes state, so if it is refused the stored row is
            // still open. The amount comes from the row, not from the request, so what is booked
            // is the gap that was put up for review.
            const std::int64_t tx = settleGap(s, c.me(), accountId, row["amount"], row["currency"], row.value("note", std::string()));
            row["state"] = "resolved";
            row["transaction_id"] = tx;
            reply["transaction_id"] = tx;
        } else if (action == "ignore") {
            // The row is kept and marked rather than deleted, and no transaction is made.
            row["state"] = "skipped";
        } else {
            // The row stays open until the statement import explains the gap.
            reply["redirect_account_id"] = accountId;
        }
        // Shared by all three actions; for import_csv it writes the row back unchanged.
        s.reviewRows.replace(c.me().household, c.id(0), row);
        return reply;
    });
    router.get("/finance/fx/rate", [&s](Call& c) -> std::optional<Json> {
        const std::string from = c.requireParam("from");
        const std::string to = c.requireParam("to");
        // Today stands in when the request names no date; a date that was sent must parse before
        // it replaces this.
        std::string date = dates::dayText(s.clock.today());
        if (const auto d = c.param("date")) {
            if (!dates::parseDay(*d))
                badInput("date 应为 yyyy-MM-dd");
            date = *d;
        }
        const Ledger ledger(s);
        // Both rates are in AUD per unit, so dividing them gives units of `to` for one unit of
        // `from`. With `from` at 1.5 and `to` at 0.2 the result is 7.5.
        const double rate = ledger.audPerUnit(c.me().household, from) / ledger.audPerUnit(c.me().household, to);
        // Rounded to six decimals: two thirds is sent as 0.666667.
        return Json{{"from", from}, {"to", to}, {"date", date}, {"rate", std::round(rate * 1000000) / 1000000}};
    });
}

} // namespace

// The handlers hold `s` by reference, so the services must live as long as the router can still
// call them.
void addAccountRoutes(Router& router, Services& s)
{
    addAccountCrud(router, s);
    addBalanceRoutes(router, s);
}

} // namespace kovalt::standin
