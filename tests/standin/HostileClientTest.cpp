// SPDX-License-Identifier: MIT
// Bodies a hostile client could send: each is refused with a 4xx and a detail, stores nothing, and
// the server goes on answering.
#include "standin/Limits.h"
#include "tests/standin/HostileFixture.h"

namespace kovalt::standin::test {
namespace {

// Each test sends JSON over HTTP as the owner and judges the outcome by status, detail and a fresh
// read of the ledger. One test walks a table of bad bodies, each a valid transaction or pending
// item spoiled in one place, and compares the ledger with a snapshot taken before the first.
// Another shows that a pending item may hold an excessive amount until its commit is refused. The
// last sends values on the accepted side of the limits, so the refusals cannot come from rules
// that are too strict.
class HostileClientTest : public HostileFixture {
protected:
    static Json transaction(const Json& amount = 25.0)
    {
        return {{"date", "2025-03-12"}, {"amount", amount}, {"description", "Lunch"}, {"description_cn", "午饭"},
                {"category", "餐饮"},   {"spender", "Arvel"}, {"note", ""},           {"reviewed", 1},
                {"currency", "AUD"}};
    }

    // Brackets are balanced, so nested(3) gives [[[]]] and a refusal is about depth, not broken
    // syntax.
    static std::string nested(std::size_t levels)
    {
        return std::string(levels, '[') + std::string(levels, ']');
    }
};

TEST_F(HostileClientTest, HostileBodiesAreRefusedAndStoreNothing)
{
    // Left open on purpose: the case adds the value and then "}}" to close payload and the outer
    // object, so nested(n) ends up n + 2 levels deep.
    const std::string pendingBody = R"({"domain":"finance","payload":{"x":)";
    const std::string bigText(10u * 1024u * 1024u, 'x');
    const struct {
        const char* name;
        const char* method;
        const char* path;
        std::string body;
        int status;
    } cases[] = {
        {"200,000 levels deep", "POST", "/pending", pendingBody + nested(200000) + "}}", 400},
        {"2,000 levels deep", "POST", "/pending", pendingBody + nested(2000) + "}}", 400},
        {"deep body of a transaction", "POST", "/finance/transactions", nested(100000), 400},
        {"number beyond double", "POST", "/finance/transactions", R"({"date":"2025-03-12","amount":1e400})", 400},
        {"amount of 1.8e308", "POST", "/finance/transactions",
         [] {
             // Edited as text because a double cannot hold 1.8e308. The search text is 13
             // characters long and relies on the default amount being dumped as 25.0; if that
             // changes, find returns npos and replace throws.
             std::string body = transaction().dump();
             const auto at = body.find(R"("amount":25.0)");
             return body.replace(at, 13, R"("amount":1.8e308)");
         }(),
         400},
        {"integer of 2^63", "POST", "/finance/transactions",
         [] {
             // 2^63 is one more than the largest signed 64-bit integer. The piece replaced,
             // "reviewed":1 with its quotes, is 12 characters.
             std::string body = transaction().dump();
             const auto at = body.find(R"("reviewed":1)");
             return body.replace(at, 12, R"("reviewed":9223372036854775808)");
         }(),
         400},
        {"amount near the double limit", "POST", "/finance/transactions", transaction(1.7e308).dump(), 400},
        {"negative amount beyond the bound", "POST", "/finance/transactions", transaction(-1e15).dump(), 400},
        {"split line amount beyond the bound", "POST", "/finance/transactions",
         [] {
             // The transaction's own amount stays at 25.0, so only the split line can cause the
             // refusal.
             Json tx = transaction();
             tx["items"] = Json::array({{{"name", "a"}, {"amount", 1e300}}});
             return tx.dump();
         }(),
         400},
        {"10 MB description", "POST", "/finance/transactions",
         [&] {
             Json tx = transaction();
             tx["description"] = bigText;
             return tx.dump();
         }(),
         413},
        {"200 KB description", "POST", "/finance/transactions",
         [] {
             // 204,800 characters are expected to get 400, while the 10 MB bodies are expected to
             // get 413, so the two sizes cover two different refusals.
             Json tx = transaction();
             tx["description"] = std::string(200u * 1024u, 'y');
             return tx.dump();
         }(),
         400},
        {"10 MB pending payload", "POST", "/pending",
         Json{{"domain", "finance"}, {"payload", {{"note", bigText}}}}.dump(), 413},
        {"NUL inside the body", "POST", "/finance/transactions", std::string(R"({"date":"2025-03-12")") + '\0' + "}",
         422},
    };
    // Taken once and compared after each case, so if one body is stored, the cases after it fail
    // too; the first failure names the culprit.
    const Json before = ledgerState();
    for (const auto& c : cases) {
        const Reply r = call(c.method, c.path, owner, c.body);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.text.substr(0, 200);
        EXPECT_FALSE(r.detail().empty()) << c.name << ": " << r.text.substr(0, 200);
        // Still answering, and nothing changed.
        EXPECT_EQ(ledgerState(), before) << c.name << " stored something";
    }
}

TEST_F(HostileClientTest, APendingAmountBeyondTheBoundIsNotCommitted)
{
    // Creating the item must succeed even with 1.7e308, because this test is about the check made
    // at commit.
    const Reply created =
        post("/pending", Json{{"domain", "finance"}, {"payload", {{"amount", 1.7e308}, {"currency", "AUD"}}}}, owner);
    ASSERT_EQ(created.status, 200) << created.text;
    const Json before = get("/finance/transactions", owner).json();

    const Reply commit = post("/pending/" + created.json()["id"].get<std::string>() + "/commit", Json::object(), owner);
    EXPECT_EQ(commit.status, 400) << commit.text;
    EXPECT_FALSE(commit.detail().empty());
    EXPECT_EQ(get("/finance/transactions", owner).json(), before);
    // 1.7e308 is finite, but adding two such amounts gives infinity, which the JSON library writes
    // as null. Searching the text finds that in any field.
    const Json summary = get("/finance/summary?month=2025-03", owner).json();
    EXPECT_EQ(summary.dump().find("null"), std::string::npos) << summary.dump();
}

TEST_F(HostileClientTest, ValuesWithinTheLimitsAreStillAccepted)
{
    Json tx = transaction(limits::kMaxNumber);
    tx["description"] = std::string(limits::kMaxText, 'z');
    EXPECT_EQ(post("/finance/transactions", tx, owner).status, 200);
    // The object and its payload add two levels to the arrays, so the body is kMaxDepth - 1 levels
    // deep.
    const std::string deepButAllowed = R"({"domain":"finance","payload":{"x":)" + nested(limits::kMaxDepth - 3) + "}}";
    EXPECT_EQ(call("POST", "/pending", owner, deepButAllowed).status, 200);
    // A small negative amount passes, so the -1e15 in the table above is refused for its size and
    // not its sign.
    EXPECT_EQ(post("/finance/transactions", transaction(-12.5), owner).status, 200);
}

} // namespace
} // namespace kovalt::standin::test
