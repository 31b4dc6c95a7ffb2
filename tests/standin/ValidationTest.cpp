// SPDX-License-Identifier: MIT
#include "tests/standin/StandinFixture.h"

namespace kovalt::standin::test {
namespace {

using ValidationTest = StandinFixture;

// A complete transaction from which the cases below each spoil one field, so that a refusal can
// only come from that field. It has to stay valid itself, or those cases would pass for the wrong
// reason.
Json transaction()
{
    return {{"date", "2025-03-12"}, {"amount", 25.0},     {"description", "Lunch"}, {"description_cn", "午饭"},
            {"category", "餐饮"},   {"spender", "Arvel"}, {"note", ""},           {"reviewed", 1},
            {"currency", "AUD"}};
}

// Returns a changed copy and leaves the caller's object alone. A null value removes the key, so
// this helper cannot produce a body that holds an explicit null.
Json with(Json base, const std::string& key, const Json& value)
{
    if (value.is_null())
        base.erase(key);
    else
        base[key] = value;
    return base;
}

// Each case must give 422 with a detail and leave the matching list as long as it was, which
// catches a route that stores first and validates afterwards.
TEST_F(ValidationTest, MalformedBodiesAreRefusedWithDetailAndStoreNothing)
{
    // Valid as it stands. The batch case puts it ahead of a spoiled copy, so a route that stored
    // metrics one by one would leave this one behind and change the count.
    const Json metric{{"date", "2025-03-12"}, {"metric_type", "steps"}, {"value", 900}, {"unit", "步"}};
    // The body is kept as text, not as Json, so that input which does not parse can be sent too.
    // The list is the path whose entries are counted before and after; its filters and limit must
    // not hide an entry the case might store.
    const struct {
        const char* name;
        const char* method;
        const char* path;
        std::string body;
        const char* list;
    } cases[] = {
        {"missing amount", "POST", "/finance/transactions", with(transaction(), "amount", nullptr).dump(), "/finance/transactions"},
        {"amount as text", "POST", "/finance/transactions", with(transaction(), "amount", "25").dump(), "/finance/transactions"},
        {"fractional review flag", "POST", "/finance/transactions", with(transaction(), "reviewed", 0.5).dump(), "/finance/transactions"},
        {"unreadable date", "POST", "/finance/transactions", with(transaction(), "date", "2025/03/12").dump(), "/finance/transactions"},
        {"bad split line", "POST", "/finance/transactions",
         with(transaction(), "items", Json::array({{{"name", "a"}, {"amount", 1}}, {{"name", "b"}, {"amount", "2"}}})).dump(),
         "/finance/transactions"},
        {"not JSON", "POST", "/finance/transactions", "{oops", "/finance/transactions"},
        {"array body", "POST", "/finance/transactions", "[1, 2]", "/finance/transactions"},
        {"blank account name", "POST", "/finance/accounts",
         Json{{"name", "  "}, {"kind", "wallet"}, {"currency", "CNY"}, {"owner", "Arvel"}, {"icon", ""}, {"color", "#6366F1"},
              {"capture_hint", "manual"}}.dump(),
         "/finance/accounts"},
        {"clock time out of range", "POST", "/time/manual",
         Json{{"date", "2025-03-12"}, {"start_time", "25:00"}, {"end_time", "26:00"}, {"activity", "x"}, {"source", "manual"}}.dump(),
         "/time/list?limit=5000"},
        {"unknown meal", "POST", "/body/diet",
         Json{{"date", "2025-03-12"}, {"meal", "brunch"}, {"food_name", "x"}, {"calories_kcal", 1}}.dump(),
         "/body/diet?date=2025-03-12"},
        {"one bad metric in a batch", "POST", "/body/metrics/batch",
         Json{{"metrics", Json::array({metric, with(metric, "value", "many")})}}.dump(), "/body/metrics?limit=5000"},
        {"unknown deadline kind", "POST", "/ddl", Json{{"title", "x"}, {"due_at", "2025-03-20"}, {"kind", "deadline"}}.dump(), "/ddl"},
        {"payload not an object", "POST", "/pending", Json{{"domain", "finance"}, {"payload", Json::array()}}.dump(),
         "/pending?status=pending"},
        {"message without ts", "POST", "/chat/sessions/S1/messages",
         Json{{"id", "m1"}, {"role", "user"}, {"kind", "user_message"}, {"content", "{}"}}.dump(), "/chat/sessions"},
    };
    for (const auto& c : cases) {
        // Counted afresh for each case, so one that does store something does not make the
        // following ones fail as well.
        const std::size_t before = count(c.list, owner);
        const Reply r = call(c.method, c.path, owner, c.body);
        EXPECT_EQ(r.status, 422) << c.name << ": " << r.text;
        EXPECT_FALSE(r.detail().empty()) << c.name;
        EXPECT_EQ(count(c.list, owner), before) << c.name << " stored something";
    }
}

// Covers unknown ids and an unknown route alike: both must answer 404 with a detail.
TEST_F(ValidationTest, UnknownIdsAreNotFound)
{
    // Each row is method, path and body. An id that is not a number counts as unknown too, so it
    // gives 404 and not the 422 of a malformed body.
    const char* cases[][3] = {
        {"GET", "/pending/p-unknown", ""},
        {"PUT", "/finance/transactions/999999", R"({"note":"x"})"},
        {"DELETE", "/finance/transactions/999999", ""},
        {"GET", "/finance/transactions/999999/items", ""},
        {"PATCH", "/time/999999", R"({"activity":"x"})"},
        {"PATCH", "/time/not-a-number", R"({"activity":"x"})"},
        {"GET", "/mail/999999", ""},
        {"PATCH", "/ddl/manual-unknown", R"({"title":"x"})"},
        {"GET", "/finance/accounts/999999", ""},
        {"PATCH", "/body/metrics/999999", "{}"},
        {"PATCH", "/chat/sessions/NOPE", R"({"title":"x"})"},
        {"DELETE", "/finance/categories/999999", ""},
        {"GET", "/assets/no-such-page", ""},
        {"POST", "/finance/pending/999999/confirm", "{}"},
        {"DELETE", "/body/fitness/999999", ""},
        {"GET", "/no/such/route", ""},
    };
    for (const auto& c : cases) {
        const Reply r = call(c[0], c[1], owner, c[2]);
        EXPECT_EQ(r.status, 404) << c[0] << " " << c[1] << ": " << r.text;
        EXPECT_FALSE(r.detail().empty()) << c[1];
    }
}

// The batch is all or nothing. Both the pending count and the ledger are compared, since a
// half-done confirmation could show in either one.
TEST_F(ValidationTest, ABatchWithOneUnknownIdChangesNothing)
{
    const Json open = get("/finance/pending", owner).json();
    // Reading items[0] of a const array is undefined when it is empty, so the test stops here if
    // nothing is pending.
    ASSERT_GE(open["count"].get<int>(), 1);
    const std::int64_t id = open["items"][0]["id"];
    const std::size_t ledger = count("/finance/transactions", owner);
    // The valid id comes first, so a route that confirmed ids as it met them would already have
    // booked it on reaching 999999.
    const Reply r = post("/finance/pending/confirm-batch", {{"ids", Json::array({id, 999999})}}, owner);
    EXPECT_EQ(r.status, 404) << r.text;
    EXPECT_EQ(get("/finance/pending", owner).json()["count"], open["count"]);
    EXPECT_EQ(count("/finance/transactions", owner), ledger);
    // The same id confirmed alone now succeeds and adds one transaction, which shows that the
    // refused batch left it pending and that the 404 came from the other id.
    ASSERT_EQ(post("/finance/pending/confirm-batch", {{"ids", Json::array({id})}}, owner).status, 200);
    EXPECT_EQ(count("/finance/transactions", owner), ledger + 1);
}

} // namespace
} // namespace kovalt::standin::test
