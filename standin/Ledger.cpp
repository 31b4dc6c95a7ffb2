// SPDX-License-Identifier: MIT
#include "standin/Ledger.h"

#include "standin/ApiError.h"
#include "standin/Bounds.h"
#include "standin/Dates.h"
#include "standin/Money.h"
#include "standin/Secrets.h"

#include <map>

namespace kovalt::standin {

namespace {

// The automatic market rates: AUD for one unit.
const std::map<std::string, double>& marketRates()
{
    // Built on the first call and read-only afterwards, so callers on several threads can share
    // it. A currency added here is at once accepted by knownCurrency() and priced by
    // marketAudPerUnit(); codes match by exact case.
    static const std::map<std::string, double> rates{
        {"AUD", 1.0}, {"CNY", 0.2105}, {"USD", 1.5230}, {"EUR", 1.6540}, {"HKD", 0.1950}, {"JPY", 0.0101},
    };
    return rates;
}

// Falls back when the key is absent and also when it holds something other than a string, so a
// wrongly typed field does not throw here.
std::string textOr(const Json& doc, const char* key, const std::string& fallback = {})
{
    const auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : fallback;
}

} // namespace

bool Ledger::knownCurrency(const std::string& currency) const
{
    return marketRates().count(currency) > 0;
}

double Ledger::marketAudPerUnit(const std::string& currency) const
{
    const auto it = marketRates().find(currency);
    // badInput() has to leave by exception: the line after it dereferences the iterator, which
    // must not be end().
    if (it == marketRates().end())
        badInput("不支持的币种 " + currency);
    return it->second;
}

// Empty when the household has set no rate of its own; audPerUnit() and rateSource() both take
// that as "use the market".
std::optional<double> Ledger::manualCnyRate(std::int64_t household) const
{
    const auto doc = s.docs.get(household, "fx/manual");
    if (!doc || !doc->contains("rate"))
        return std::nullopt;
    return (*doc)["rate"].get<double>();
}

void Ledger::setManualCnyRate(std::int64_t household, std::optional<double> rate)
{
    // Clearing erases the document rather than storing an empty rate, which is what puts CNY back
    // on the market rate.
    if (rate)
        s.docs.put(household, "fx/manual", Json{{"rate", *rate}, {"updated_at", s.clock.stamp()}});
    else
        s.docs.erase(household, "fx/manual");
}

std::string Ledger::rateSource(std::int64_t household, const std::string& currency) const
{
    // Must test the same condition as audPerUnit(), or the source shown would not match the rate
    // applied.
    return currency == "CNY" && manualCnyRate(household) ? "manual" : "market";
}

double Ledger::audPerUnit(std::int64_t household, const std::string& currency) const
{
    if (currency == "CNY")
        if (const auto manual = manualCnyRate(household))
            return *manual;
    return marketAudPerUnit(currency);
}

std::string Ledger::storedDay(const std::string& text)
{
    const auto day = dates::parseLedgerDay(text);
    if (!day)
        badInput("日期应为 yyyy-MM-dd 或 dd/MM/yyyy");
    return dates::dayText(*day);
}

std::int64_t Ledger::addTransaction(std::int64_t household, Json fields)
{
    const std::string currency = textOr(fields, "currency", "AUD");
    const double amount = fields.value("amount", 0.0);
    // One form in the ledger, whichever the client wrote: rows are listed and searched as stored.
    fields["date"] = storedDay(textOr(fields, "date"));
    fields["currency"] = currency;
    // The rate is frozen into the row, so a later change of the manual rate leaves the AUD value
    // of booked rows alone: 100 CNY booked at 0.2105 stays 21.05 AUD.
    if (!fields.contains("fx_rate"))
        fields["fx_rate"] = audPerUnit(household, currency);
    // Derived from the sign and written over whatever the caller sent, so the two cannot disagree;
    // an amount of zero counts as an expense.
    fields["direction"] = amount < 0 ? "income" : "expense";
    if (!fields.contains("confirmation_status"))
        fields["confirmation_status"] = "confirmed";
    if (!fields.contains("source"))
        fields["source"] = "manual";
    fields["created_at"] = s.clock.stamp();
    return s.transactions.insert(household, fields);
}

double Ledger::aud(const Json& tx) const
{
    // A row without a rate is read as already being in AUD.
    return tx.value("amount", 0.0) * tx.value("fx_rate", 1.0);
}

std::vector<Ledger::StoredRow> Ledger::rowsWithCounts(std::int64_t household, const Collection::Filter& filter) const
{
    // The count comes from the index on (scope, transaction_id), not from a query per row.
    std::string sql = "SELECT t.id, t.doc, (SELECT COUNT(*) FROM transaction_items i WHERE i.scope = t.scope AND "
                      "i.transaction_id = t.id) FROM transactions t WHERE t.scope = ?";
    // The parentheses keep an OR inside the filter from reaching past the scope condition into
    // other households. `where` and `order` become SQL text, so values from a request belong in
    // `params`.
    if (!filter.where.empty())
        sql += " AND (" + filter.where + ")";
    sql += " ORDER BY " + filter.order + " LIMIT ?";
    // Same order as the placeholders: the scope, then the filter's own values, then the limit.
    std::vector<SqlValue> params{household};
    params.insert(params.end(), filter.params.begin(), filter.params.end());
    params.emplace_back(filter.limit);
    std::vector<StoredRow> rows;
    for (const Row& row : s.db.query(sql, params))
        rows.push_back(StoredRow{row.integer(0), row.text(1), row.integer(2)});
    return rows;
}

Json Ledger::view(const StoredRow& row, double audPerCny)
{
    Json out = Json::parse(row.doc);
    out.erase("created_at");
    out.erase("reviewed");
    out["id"] = row.id;
    const double inAud = out.value("amount", 0.0) * out.value("fx_rate", 1.0);
    out["amount_aud"] = cents(inAud);
    out["amount_cny"] = cents(inAud / audPerCny);
    out["items_count"] = row.itemsCount;
    return out;
}

std::vector<Json> Ledger::between(std::int64_t household, const QDate& from, const QDate& to) const
{
    // Days compare as text; this matches calendar order only because storedDay() writes every date
    // as yyyy-MM-dd.
    return s.transactions.list(household, {"day >= ? AND day <= ?", {dates::dayText(from), dates::dayText(to)}, "day, id"});
}

bool Ledger::isInternal(const Json& tx)
{
    const std::string category = textOr(tx, "category");
    return category == "转账" || category == "余额调整";
}

std::optional<Json> Ledger::lastSnapshot(std::int64_t household, std::int64_t accountId) const
{
    // Ordered by the day reported, not by insertion, so a backdated balance entered later does not
    // become the latest; on equal `as_of` the higher id wins.
    const auto rows = s.snapshots.list(household, {"account_id = ?", {accountId}, "as_of DESC, id DESC", 1});
    return rows.empty() ? std::nullopt : std::optional(rows.front());
}

std::optional<Json> Ledger::firstSnapshot(std::int64_t household, std::int64_t accountId) const
{
    const auto rows = s.snapshots.list(household, {"account_id = ?", {accountId}, "as_of, id", 1});
    return rows.empty() ? std::nullopt : std::optional(rows.front());
}

double Ledger::systemBalance(std::int64_t household, const Json& account) const
{
    const std::int64_t id = account["id"];
    const double accountRate = audPerUnit(household, account["currency"]);
    const auto opening = firstSnapshot(household, id);
    // With no reported balance the account starts from zero and all its transactions count.
    double balance = opening ? (*opening)["balance"].get<double>() : 0.0;
    Collection::Filter filter{"account_id = ?", {id}, "id"};
    if (opening) {
        // Strictly later: the opening balance is taken to include its own day, so rows of that day
        // would otherwise be counted twice.
        filter.where += " AND day > ?";
        filter.params.emplace_back((*opening)["as_of_date"].get<std::string>());
    }
    // A booked expense (positive) lowers the balance, income (negative) raises it.
    for (const auto& tx : s.transactions.list(household, filter))
        balance -= aud(tx) / accountRate;
    return cents(balance);
}

Json Ledger::accountView(std::int64_t household, const Json& account) const
{
    Json out = account;
    out["system_balance"] = systemBalance(household, account);
    const auto baseline = lastSnapshot(household, account["id"]);
    out["has_baseline"] = baseline.has_value();
    // Without a snapshot both baseline keys stay out of the reply, and `has_baseline` tells the
    // client so.
    if (baseline) {
        out["baseline"] = (*baseline)["balance"];
        out["baseline_date"] = (*baseline)["as_of_date"];
    }
    return out;
}

Json Ledger::activeAccount(std::int64_t household, std::int64_t id) const
{
    Json account = s.accounts.get(household, id, "账户");
    // The presence of the key is what counts, whatever its value.
    if (account.contains("archived_at"))
        fail(409, "账户已归档");
    return account;
}

std::int64_t Ledger::createAccount(std::int64_t household, Json fields)
{
    if (!knownCurrency(fields["currency"]))
        badInput("不支持的币种 " + fields["currency"].get<std::string>());
    // An aggregate without GROUP BY returns one row even for no accounts, so front() is valid; the
    // -1 then gives the first account position 0.
    const auto top = s.db.query("SELECT COALESCE(MAX(sort_order), -1) FROM accounts WHERE scope = ?", {household});
    fields["sort_order"] = top.front().integer(0) + 1;
    fields["created_at"] = s.clock.stamp();
    return s.accounts.insert(household, fields);
}

Json Ledger::transfer(std::int64_t household, const Json& request, const std::string& spender)
{
    const std::int64_t fromId = request["from_account_id"];
    const std::int64_t toId = request["to_account_id"];
    if (fromId == toId)
        badInput("转出和转入账户不能相同");
    // Both accounts are checked before anything is written, so a refusal here leaves no single leg
    // behind.
    const Json from = activeAccount(household, fromId);
    const Json to = activeAccount(household, toId);
    const double fromAmount = request["from_amount"];
    if (fromAmount <= 0)
        badInput("转账金额应大于 0");
    double toAmount = 0;
    // An explicit amount wins over a rate, and a rate (target units per source unit) over the
    // household's own rates. With neither, 100 AUD into a CNY account at 0.2105 becomes about
    // 475.06 CNY.
    if (request.contains("to_amount"))
        toAmount = request["to_amount"];
    else if (request.contains("rate"))
        toAmount = cents(fromAmount * request["rate"].get<double>());
    else
        toAmount = cents(fromAmount * audPerUnit(household, from["currency"]) / audPerUnit(household, to["currency"]));
    // Also catches a given `to_amount` or `rate` that is zero or negative.
    if (toAmount <= 0)
        badInput("转入金额应大于 0");
    // Computed from two numbers within the bound, the other leg can still pass it.
    bounds::number("转入金额", toAmount);
    const std::string date = request.value("date", dates::dayText(s.clock.today()));
    const std::string note = request.value("note", std::string());
    const std::string group = "tr-" + secrets::randomHex(8);
    // No `fx_rate` is passed, so addTransaction() gives each leg the household's rate for its
    // account's currency. The category is one isInternal() recognises, and the shared group id
    // ties the legs together.
    const auto leg = [&](const Json& account, double amount, const std::string& description) {
        return addTransaction(household, Json{{"date", date},
                                              {"amount", amount},
                                              {"currency", account["currency"]},
                                              {"category", "转账"},
                                              {"spender", spender},
                                              {"description", description},
                                              {"description_cn", description},
                                              {"note", note},
                                              {"reviewed", 1},
                                              {"account_id", account["id"]},
                                              {"source", "transfer"},
                                              {"transfer_group_id", group}});
    };
    const std::int64_t fromTx = leg(from, fromAmount, "转出到 " + to["name"].get<std::string>());
    // The minus sign makes this leg income, which systemBalance() adds to the receiving account.
    const std::int64_t toTx = leg(to, -toAmount, "从 " + from["name"].get<std::string>() + " 转入");
    // Balances are computed after both inserts, so they include the transfer, unless its date is
    // not after an account's opening day.
    return Json{{"ok", true},
                {"transfer_group_id", group},
                {"from_tx_id", fromTx},
                {"to_tx_id", toTx},
                {"from_balance", systemBalance(household, from)},
                {"to_balance", systemBalance(household, to)}};
}

} // namespace kovalt::standin
