// SPDX-License-Identifier: MIT
// Rates, budgets, transfers and the agent's pending finance items from a hostile client: each value
// the JSON routes bound stays bound when it is computed or arrives through a pending commit.
#include "tests/standin/HostileFixture.h"

namespace kovalt::standin::test {
namespace {

// Tries to push rates, budgets, transfers, names and bookings past their limits, both directly and
// through pending items that are committed later. Helpers open a pending item or wrap a request as
// an attempt, and the fixture runs the attempts with the finance state read before and after each.
// Pending items must be opened before that run, so that they belong to the first snapshot. Two
// tests also make successful changes, and they do so after their refusals, because the snapshots
// would otherwise shift. The last test sends only values that lie on the bounds.
class HostileLedgerTest : public HostileFixture {
protected:
    //! The id of the household's first account in `currency`.
    std::int64_t accountIn(const std::string& currency)
    {
        for (const auto& a : get("/finance/accounts", owner).json())
            if (a["currency"] == currency)
                return a["id"];
        // Records the failure and returns 0 instead of stopping, since a gtest ASSERT cannot be
        // used in a function that returns a value.
        ADD_FAILURE() << "no " << currency << " account";
        return 0;
    }

    //! A pending item of the owner, still open.
    std::string pending(const std::string& domain, const Json& payload)
    {
        // The payload is not expected to be judged here: even one that cannot be committed must be
        // accepted with 200.
        const Reply r = post("/pending", Json{{"domain", domain}, {"payload", payload}}, owner);
        EXPECT_EQ(r.status, 200) << r.text;
        return r.json().value("id", std::string());
    }

    //! What a rate, budget, transfer or booking would change.
    Json financeState()
    {
        // Includes the open pending items, so a refused commit must also leave its item open.
        return answers({"/finance/transactions", "/pending?status=pending", "/finance/accounts", "/finance/summary?month=2025-03",
                        "/finance/budgets?month=2025-03", "/finance/settings/fx-rate"},
                       owner);
    }

    Attempt commit(const std::string& name, const std::string& id, int status)
    {
        return {name, [this, id] { return post("/pending/" + id + "/commit", Json::object(), owner); }, status};
    }

    Attempt send(const std::string& name, const std::string& method, const std::string& path, const Json& body, int status)
    {
        return {name, [=, this] { return call(method, path, owner, body.dump()); }, status};
    }

    // Takes the id as Json so that a plain number and an id taken straight from a reply both fit.
    // The other fields are valid, leaving the account as the only reason to refuse.
    static Json booking(const Json& accountId)
    {
        return {{"amount", 12.5}, {"currency", "AUD"}, {"description", "x"}, {"account_id", accountId}};
    }
};

TEST_F(HostileLedgerTest, RatesBudgetsTransfersAndPendingItemsPastTheLimitsAreRefused)
{
    const std::int64_t aud = accountIn("AUD");
    const std::int64_t cny = accountIn("CNY");
    // The amount sent is exactly at the bound and so allowed; it is the leg worked out for the
    // other account that passes it. With a rate of 5 that leg is 5e12.
    const Json atTheBound{{"from_account_id", aud}, {"to_account_id", cny}, {"from_amount", 1e12}};
    Json byRate = atTheBound;
    byRate["rate"] = 5;
    // The same two transfers are also sent directly below, so the computed leg has to be checked
    // on both routes.
    const std::string viaMarket = pending("transfer", atTheBound);
    const std::string viaRate = pending("transfer", byRate);
    const std::string noAccount = pending("finance", booking(987654));

    // Values beyond a bound expect 400, while a booking on an account that cannot be found expects
    // 404. The 200 KB budget name tests the key of the map, not its amount.
    expectRefusedAndNothingStored(
        {
            send("CNY rate of 1e-300", "PUT", "/finance/settings/fx-rate", {{"rate", 1e-300}}, 400),
            send("CNY rate of 2e6", "PUT", "/finance/settings/fx-rate", {{"rate", 2e6}}, 400),
            send("budget of 1e300", "PUT", "/finance/budgets", {{"month", "2025-03"}, {"budgets", {{"餐饮", 1e300}}}}, 400),
            send("budget of 1e13", "PUT", "/finance/budgets", {{"month", "2025-03"}, {"budgets", {{"餐饮", 1e13}}}}, 400),
            send("budget named with 200 KB", "PUT", "/finance/budgets",
                 {{"month", "2025-03"}, {"budgets", {{std::string(200u * 1024u, 'b'), 10}}}}, 400),
            send("transfer whose market leg passes the bound", "POST", "/finance/accounts/transfer", atTheBound, 400),
            send("transfer whose rate leg passes the bound", "POST", "/finance/accounts/transfer", byRate, 400),
            commit("pending transfer whose market leg passes the bound", viaMarket, 400),
            commit("pending transfer whose rate leg passes the bound", viaRate, 400),
            commit("pending booking on an account that does not exist", noAccount, 404),
        },
        [this] { return financeState(); });
}

TEST_F(HostileLedgerTest, CategoryAndBudgetNamesAreTrimmedAndBounded)
{
    // A category that rows of the ledger carry.
    const Json rows = get("/finance/transactions", owner).json();
    ASSERT_FALSE(rows.empty());
    // The category comes from an existing row so that the rename further down has rows to carry
    // over. Its id is then looked up by name to build the path.
    const std::string oldName = rows[0]["category"];
    std::string path;
    for (const auto& c : get("/finance/categories", owner).json())
        if (c["name"] == oldName)
            path = "/finance/categories/" + std::to_string(c["id"].get<std::int64_t>());
    ASSERT_FALSE(path.empty()) << oldName;
    // The character takes three bytes in UTF-8, so this name is 200 characters but 600 bytes. A
    // limit counted in bytes would wrongly refuse it.
    std::string longest;
    for (int i = 0; i < 200; ++i)
        longest += "名";
    const std::string tooLong = longest + "字";
    // The JSON library turns a braced list of pairs that start with a string into an object, so
    // {{"x", 10}} passed here becomes {"x": 10}.
    const auto budgets = [](const Json& map) { return Json{{"month", "2025-03"}, {"budgets", map}}; };

    // Names that are empty once trimmed expect 422 and names that are too long expect 400. The two
    // budget keys that differ only in blanks are distinct in JSON but become one name after
    // trimming, so one amount would silently replace the other.
    expectRefusedAndNothingStored(
        {
            send("category renamed to 90 KB", "PUT", path, {{"name", std::string(90u * 1024u, 'x')}}, 400),
            send("category renamed to 201 characters", "PUT", path, {{"name", tooLong}}, 400),
            send("category renamed to blanks", "PUT", path, {{"name", " \t "}}, 422),
            send("category made with blanks", "POST", "/finance/categories", {{"name", "  "}, {"color", "#22C55E"}}, 422),
            send("category made with 201 characters", "POST", "/finance/categories", {{"name", tooLong}, {"color", "#22C55E"}}, 400),
            send("budget with an empty name", "PUT", "/finance/budgets", budgets({{"", 10}}), 422),
            send("budget with a blank name", "PUT", "/finance/budgets", budgets({{"  ", 10}}), 422),
            send("budget named with 201 characters", "PUT", "/finance/budgets", budgets({{tooLong, 10}}), 400),
            send("budget names that meet once trimmed", "PUT", "/finance/budgets", budgets({{"餐饮", 10}, {" 餐饮 ", 20}}), 422),
            send("time category renamed to 201 characters", "PATCH", "/time/categories/1", {{"name", tooLong}}, 400),
        },
        [this] {
            // The finance state does not list categories, so both category lists are merged in;
            // otherwise a stored rename or new category could go unnoticed.
            Json state = financeState();
            state.update(answers({"/finance/categories", "/time/categories"}, owner));
            return state;
        });

    // Within the bounds: blanks around a name go, here and in the rows that carry it.
    ASSERT_EQ(put(path, {{"name", " 外卖 "}}, owner).status, 200);
    // At least one row must carry the trimmed name, and no row may keep the old name or the one
    // with blanks.
    bool renamed = false, stale = false;
    for (const auto& tx : get("/finance/transactions", owner).json()) {
        renamed = renamed || tx.value("category", std::string()) == "外卖";
        stale = stale || tx.value("category", std::string()) == oldName || tx.value("category", std::string()) == " 外卖 ";
    }
    EXPECT_TRUE(renamed);
    EXPECT_FALSE(stale);
    EXPECT_EQ(put(path, {{"name", longest}}, owner).status, 200) << "200 characters are a name";
    ASSERT_EQ(put("/finance/budgets", budgets({{" 外卖 ", 50}}), owner).status, 200);
    // The whole map is compared, so the key must be stored trimmed and no other budget may remain
    // for the month. The extra parentheses keep the comma inside the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(get("/finance/budgets?month=2025-03", owner).json(), (Json{{"外卖", 50}}));
}

TEST_F(HostileLedgerTest, APendingBookingLandsOnlyOnAnAccountOfItsHousehold)
{
    // The member leaves and opens an account in a ledger of their own.
    const Reply me = get("/auth/me", member);
    ASSERT_EQ(me.status, 200) << me.text;
    // The owner removes the member from the household first, so the account opened next is outside
    // the owner's ledger.
    const Reply left = del("/auth/relations/" + std::to_string(me.json()["id"].get<std::int64_t>()), owner);
    ASSERT_EQ(left.status, 200) << left.text;
    const Reply opened = post("/finance/accounts",
                              Json{{"name", "自己的卡"}, {"kind", "bank"}, {"currency", "AUD"}, {"owner", "Selka"},
                                   {"icon", ""}, {"color", "#22C55E"}, {"capture_hint", "manual"}},
                              member);
    ASSERT_EQ(opened.status, 200) << opened.text;
    // The owner's item names an account that does exist, but in another ledger. It must get the
    // same 404 as an id that does not exist.
    const std::string foreign = pending("finance", booking(opened.json()["id"]));
    expectRefusedAndNothingStored({commit("booking on the former member's account", foreign, 404)},
                                  [this] { return financeState(); });

    // The same booking on an account of the household goes through, so the 404 above is due to the
    // account alone.
    const std::int64_t aud = accountIn("AUD");
    const Reply booked = post("/pending/" + pending("finance", booking(aud)) + "/commit", Json::object(), owner);
    ASSERT_EQ(booked.status, 200) << booked.text;
    const std::string ref = booked.json()["committed_ref"];
    // The row id is whatever follows the first slash, so "x/42" gives 42. Without a slash find
    // returns npos, adding 1 wraps to 0, and the whole text is parsed.
    const std::int64_t id = std::stoll(ref.substr(ref.find('/') + 1));
    // Id and account must match on the same row; a booking stored under a different account would
    // not count.
    bool onItsAccount = false;
    for (const auto& tx : get("/finance/transactions", owner).json())
        onItsAccount = onItsAccount || (tx["id"] == id && tx["account_id"] == aud);
    EXPECT_TRUE(onItsAccount) << ref;
}

TEST_F(HostileLedgerTest, ValuesWithinTheLimitsAreStillTaken)
{
    const std::int64_t aud = accountIn("AUD");
    const std::int64_t cny = accountIn("CNY");
    // Each value sits on its bound: rates of 1e-6 and 1e6, a budget of 1e12, and a transfer whose
    // second leg is 2e11 times 5, exactly 1e12.
    const struct {
        const char* name;
        const char* method;
        const char* path;
        Json body;
    } cases[] = {
        {"smallest CNY rate", "PUT", "/finance/settings/fx-rate", {{"rate", 1e-6}}},
        {"largest CNY rate", "PUT", "/finance/settings/fx-rate", {{"rate", 1e6}}},
        {"budget at the bound", "PUT", "/finance/budgets", {{"month", "2025-03"}, {"budgets", {{"餐饮", 1e12}}}}},
        {"transfer whose leg reaches the bound", "POST", "/finance/accounts/transfer",
         {{"from_account_id", aud}, {"to_account_id", cny}, {"from_amount", 2e11}, {"rate", 5}}},
    };
    // The cases build on each other: the CNY rate is left at 1e6 when the budget and the transfer
    // are made.
    for (const auto& c : cases) {
        const Reply r = call(c.method, c.path, owner, c.body.dump());
        EXPECT_EQ(r.status, 200) << c.name << ": " << r.text.substr(0, 200);
    }
    // With the largest rate, budget and transfer in place, no figure may overflow to infinity,
    // which would be written as null.
    EXPECT_EQ(financeState().dump().find("null"), std::string::npos);
}

} // namespace
} // namespace kovalt::standin::test
