// SPDX-License-Identifier: MIT
#include "standin/PendingBook.h"

#include "standin/ApiError.h"
#include "standin/Dates.h"
#include "standin/DietBook.h"
#include "standin/DietShapes.h"
#include "standin/Ledger.h"
#include "standin/Secrets.h"
#include "standin/TimeLog.h"

namespace kovalt::standin {

namespace {

// Keeps proposals per user and moves each from pending to committed or rejected, neither of which
// can change to the other. create and updatePayload store the payload after withKind has marked it
// "create", unless it already names a kind. Its fields are not checked at that point: commit calls
// apply, which checks them against the shape of the item's domain, fills in defaults and hands
// them to Ledger, TimeLog or DietBook. apply returns a reference such as "time/12", which commit
// stores on the item along with the new status.
Json withKind(Json payload)
{
    if (!payload.contains("_kind"))
        payload["_kind"] = "create";
    return payload;
}

// Proposals name the account as the user sees it; the ledger books by id. Only the household's
// open accounts count, so a name never reaches another household's account.
std::int64_t accountNamed(const Services& s, std::int64_t household, const std::string& name)
{
    // The name must match exactly. If two open accounts share it, the first by sort order and then
    // id is used.
    for (const auto& account : s.accounts.list(household, {"archived = 0", {}, "sort_order, id"}))
        if (account.value("name", std::string()) == name)
            return account["id"].get<std::int64_t>();
    badInput("账户「" + name + "」不存在或已归档");
}

// Without an account the card promises the currency's default one, "→ CommBank" for AUD and
// "→ 微信钱包" for CNY: the row goes there when the household has such an open account in that
// currency, named so or beginning with that name and a blank ("CommBank 日常账户"); else on none.
std::optional<std::int64_t> defaultAccount(const Services& s, std::int64_t household, const std::string& currency)
{
    // Any other currency leaves the name empty, and the row is then booked without an account, not
    // on a guessed one.
    const std::string name = currency == "AUD" ? "CommBank" : currency == "CNY" ? "微信钱包" : "";
    if (name.empty())
        return std::nullopt;
    const auto open = s.accounts.list(household, {"archived = 0", {}, "sort_order, id"});
    // Two full passes, so an account named exactly "CommBank" wins even when "CommBank 日常账户" is
    // listed before it. The blank in the second test keeps a name such as "CommBankX" from
    // matching.
    for (const bool exact : {true, false})
        for (const auto& account : open) {
            const std::string shown = account.value("name", std::string());
            if (account.value("currency", std::string()) == currency &&
                (exact ? shown == name : shown.rfind(name + " ", 0) == 0))
                return account["id"].get<std::int64_t>();
        }
    return std::nullopt;
}

} // namespace

Json PendingBook::create(std::int64_t user, const std::string& domain, Json payload,
                         const std::optional<std::string>& session, const std::optional<std::string>& sourceText)
{
    Json item{{"domain", domain}, {"payload", withKind(std::move(payload))}, {"status", "pending"},
              {"created_at", s.clock.stamp()}};
    // Keys that were not given are left out, not stored as null; apply relies on this when it
    // reads source_text with a fallback for a missing key.
    if (session)
        item["source_session"] = *session;
    if (sourceText)
        item["source_text"] = *sourceText;
    const std::string id = "p-" + secrets::randomHex(8);
    s.pending.insert(user, item, id);
    return s.pending.getKey(user, id, "待确认项");
}

Json PendingBook::get(std::int64_t user, const std::string& id) const
{
    return s.pending.getKey(user, id, "待确认项");
}

std::vector<Json> PendingBook::list(std::int64_t user, const std::optional<std::string>& status,
                                    const std::optional<std::string>& domain) const
{
    Collection::Filter filter{"", {}, "id DESC"};
    if (status) {
        filter.where = "status = ?";
        filter.params.emplace_back(*status);
    }
    if (domain) {
        // "AND" is needed only after a status condition. The parameters are bound by position, so
        // they must be added in the order of their question marks: "status = ? AND domain = ?"
        // takes the status first.
        filter.where += filter.where.empty() ? "domain = ?" : " AND domain = ?";
        filter.params.emplace_back(*domain);
    }
    return s.pending.list(user, filter);
}

Json PendingBook::updatePayload(std::int64_t user, const std::string& id, Json payload)
{
    Json item = get(user, id);
    // Once committed, the payload describes a record already made, so changing it here would leave
    // the two at odds.
    if (item["status"] != "pending")
        fail(409, "该项已处理，不能再修改");
    // The new payload replaces the old one whole; fields missing from it are not carried over.
    item["payload"] = withKind(std::move(payload));
    s.pending.replaceKey(user, id, item);
    return get(user, id);
}

Json PendingBook::commit(const User& user, const std::string& id)
{
    Json item = get(user.id, id);
    // Returning before apply keeps a repeated commit from booking a second record.
    if (item["status"] == "committed")
        return item;
    if (item["status"] == "rejected")
        fail(409, "该项已被拒绝");
    // The record is made before the status changes. If apply throws, nothing has been written to
    // the item: it stays pending and can be corrected with updatePayload and committed again.
    item["committed_ref"] = apply(user, item);
    item["status"] = "committed";
    item["committed_at"] = s.clock.stamp();
    s.pending.replaceKey(user.id, id, item);
    return get(user.id, id);
}

Json PendingBook::reject(std::int64_t user, const std::string& id)
{
    Json item = get(user, id);
    // Rejecting twice returns the item as it is, with its first rejected_at. A committed item is
    // refused, since its record exists and nothing here takes it back.
    if (item["status"] == "rejected")
        return item;
    if (item["status"] == "committed")
        fail(409, "该项已确认，不能再拒绝");
    item["status"] = "rejected";
    item["rejected_at"] = s.clock.stamp();
    s.pending.replaceKey(user, id, item);
    return get(user, id);
}

std::string PendingBook::apply(const User& user, const Json& item)
{
    const std::string domain = item["domain"];
    const Json& payload = item["payload"];
    if (payload.value("_kind", std::string("create")) != "create")
        badInput("只支持新建类的待确认项");
    const std::string today = dates::dayText(s.clock.today());

    if (domain == "finance") {
        static const BodyShape shape{number("amount"),         text("currency").opt(),    text("category").opt(),
                                     text("description").opt(), text("description_cn").opt(), text("date").opt(),
                                     text("spender").opt(),     text("note").opt(),        integer("account_id").opt(),
                                     text("account").opt()};
        Json fields = shape.check(payload, "payload");
        // A name takes precedence: it overwrites any account_id in the payload. The key is then
        // removed, as the ledger is given the id only.
        if (fields.contains("account")) {
            fields["account_id"] = accountNamed(s, user.household, fields["account"]);
            fields.erase("account");
        }
        // The default is sought only when the payload names a currency but no account; if none is
        // found, account_id stays absent and the check below is skipped.
        if (!fields.contains("account_id") && fields.contains("currency"))
            if (const auto account = defaultAccount(s, user.household, fields["currency"]))
                fields["account_id"] = *account;
        // The agent may name any number; the row must land on an account of this household.
        if (fields.contains("account_id"))
            Ledger(s).activeAccount(user.household, fields["account_id"].get<std::int64_t>());
        fields["date"] = fields.value("date", today);
        fields["spender"] = fields.value("spender", user.ledgerName);
        fields["category"] = fields.value("category", std::string("日用"));
        // Each description fills in for the other, and this line must come first because the next
        // one reads its result. With only description_cn "咖啡", both become "咖啡"; with neither,
        // both are empty.
        fields["description"] = fields.value("description", fields.value("description_cn", std::string()));
        fields["description_cn"] = fields.value("description_cn", fields["description"].get<std::string>());
        fields["note"] = fields.value("note", std::string());
        // Assigned outright and not as fallbacks, so the payload cannot choose these values.
        fields["reviewed"] = 1;
        fields["source"] = "agent";
        return "transactions/" + std::to_string(Ledger(s).addTransaction(user.household, fields));
    }
    if (domain == "time") {
        static const BodyShape shape{text("activity"), text("date"), text("start_time"), text("end_time"),
                                     integer("category_id").opt(), text("raw_note").opt()};
        Json entry = shape.check(payload, "payload");
        entry["source"] = "agent";
        entry["confirmed"] = 1;
        return "time/" + std::to_string(TimeLog(s).addEntry(user.id, entry));
    }
    if (domain == "diet") {
        static const BodyShape line{name("food_name"), text("quantity_desc"), shape("nutrition", diet::nutrition()),
                                    text("source").opt()};
        static const BodyShape shape{day("date"), diet::meal("meal"), shapes("line_items", line)};
        const Json fields = shape.check(payload, "payload");
        // The card carries the pending item's own id and the text it came from, neither of which
        // is part of the payload.
        Json card{{"id", item["id"]}, {"date", fields["date"]}, {"meal", fields["meal"]},
                  {"raw_text", item.value("source_text", std::string())}, {"line_items", Json::array()}};
        for (const auto& l : fields["line_items"]) {
            Json cardLine = l;
            // A line that does not name its source is marked as an estimate.
            cardLine["source"] = l.value("source", std::string("llm_estimate"));
            card["line_items"].push_back(cardLine);
        }
        return "diet/" + std::to_string(DietBook(s).commitCard(user.id, card)["id"].get<std::int64_t>());
    }
    if (domain == "transfer") {
        static const BodyShape shape{integer("from_account_id"), integer("to_account_id"), number("from_amount"),
                                     number("to_amount").opt(),  number("rate").opt(),     text("date").opt(),
                                     text("note").opt()};
        // Optional fields are passed on as given, with no defaults filled in here; the user's
        // ledger name goes along as a separate argument.
        const Json reply = Ledger(s).transfer(user.household, shape.check(payload, "payload"), user.ledgerName);
        return "transfers/" + reply["transfer_group_id"].get<std::string>();
    }
    if (domain == "account") {
        static const BodyShape shape{text("name"),        text("kind"),         text("currency"),
                                     text("owner"),       text("icon").opt(),   text("color").opt(),
                                     text("capture_hint").opt()};
        Json fields = shape.check(payload, "payload");
        // The optional fields are filled in before the call, so createAccount receives all seven.
        fields["icon"] = fields.value("icon", std::string());
        fields["color"] = fields.value("color", std::string("#6366F1"));
        fields["capture_hint"] = fields.value("capture_hint", std::string("manual"));
        return "accounts/" + std::to_string(Ledger(s).createAccount(user.household, fields));
    }
    // create accepts any domain text, so an unknown one is first refused here, and the item stays
    // pending.
    badInput("不支持的领域 " + domain);
}

} // namespace kovalt::standin
