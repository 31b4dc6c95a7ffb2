// SPDX-License-Identifier: MIT
// Numbers inside sentences, diet figures, paging and chat session ids from a hostile client: each
// is refused with a 4xx and a detail (never a 500 or a crash), and nothing is stored.
#include "tests/standin/HostileFixture.h"

#include <cstdint>

namespace kovalt::standin::test {
namespace {

// Sends numbers, nutrition figures, page numbers and session ids that are too large, negative or
// badly formed, and checks that each is refused without a trace. Small builders make valid cards,
// lines and messages, so a case spoils one value. Attempts are closures that the fixture runs one
// by one, reading a chosen state around each. Two of the tests then send the nearest acceptable
// value to pin the limit from the other side. The constant has far more digits than a 64-bit
// integer or a double can hold.
const std::string kDigits400(400, '9');

class HostileInputTest : public HostileFixture {
protected:
    // Everything is captured by copy, since the arguments are mostly temporaries that are gone
    // when the fixture calls the closure.
    Attempt send(const std::string& name, const std::string& method, const std::string& path, const Json& body, int status)
    {
        return {name, [=, this] { return call(method, path, owner, body.dump()); }, status};
    }

    // Covers the day of the existing entry, the day the cards are dated, and both pending lists,
    // so a value stored through any of these routes shows up.
    Json dietState()
    {
        return answers({"/body/diet?date=2025-03-11", "/body/diet?date=2025-03-12", "/body/diet/dashboard?date=2025-03-12",
                        "/body/diet/summary?from=2025-03-01&to=2025-03-12", "/pending?status=pending", "/finance/pending"},
                       owner);
    }

    // Only the calories vary; the other figures stay small and valid so that they cannot cause a
    // refusal.
    static Json nutrition(double kcal)
    {
        return {{"calories_kcal", kcal}, {"protein_g", 1}, {"carb_g", 1}, {"fat_g", 1}, {"fiber_g", 0}, {"sodium_mg", 0}};
    }

    static Json cardLine(const std::string& id, double kcal)
    {
        return {{"id", id}, {"food_name", "食物" + id}, {"quantity_desc", "1份"}, {"nutrition", nutrition(kcal)},
                {"source", "manual"}, {"confidence", 0.5}};
    }

    // The id must match the one in the commit path, so that a mismatch cannot be the reason for a
    // refusal.
    static Json card(const std::string& id, const Json& lines)
    {
        return {{"id", id},         {"date", "2025-03-12"}, {"meal", "lunch"},           {"raw_text", "午饭"},
                {"status", "pending"}, {"confidence", 0.5}, {"line_items", lines},       {"missing_fields", Json::array()},
                {"safety_note", ""}};
    }

    static Json message()
    {
        return {{"id", "m1"}, {"role", "user"}, {"kind", "text"}, {"content", "hi"}, {"ts", "2025-03-12T01:00:00Z"}};
    }
};

TEST_F(HostileInputTest, NumbersPastTheBoundInSentencesAreRefused)
{
    // The 400 digits overflow any built-in number, while the 1e13 in the next body fits both a
    // 64-bit integer and a double, so only the bound can stop it.
    const Json intent{{"text", "午饭 " + kDigits400}, {"section", "finance"}};
    const Json bigIntent{{"text", "午饭 10000000000000"}, {"section", "finance"}};
    // The same kind of sentence goes in by five routes, so none of them may skip the check. In the
    // case of 1000000000000 eggs the count is exactly 1e12, and it is the calories worked out from
    // it that go too far.
    expectRefusedAndNothingStored(
        {
            {"relay intent with 400 digits", [&] { return relay("POST", "/intent", "relay-secret-1", intent.dump()); }, 400},
            {"relay intent of 1e13", [&] { return relay("POST", "/intent", "relay-secret-1", bigIntent.dump()); }, 400},
            send("agent turn with 400 digits", "POST", "/agent/chat", {{"message", "午饭 " + kDigits400}}, 400),
            send("agent turn eating 400 digits of eggs", "POST", "/agent/chat", {{"message", "早餐吃了" + kDigits400 + "个鸡蛋"}}, 400),
            send("voice entry with 400 digits", "POST", "/finance/voice/text",
                 {{"text", "午饭 " + kDigits400}, {"currency", ""}, {"spender", ""}}, 400),
            send("diet parse with 400 digits", "POST", "/body/diet/parse", {{"raw_text", kDigits400 + "个鸡蛋"}, {"date", "2025-03-12"}}, 400),
            send("diet parse whose calories pass the bound", "POST", "/body/diet/parse",
                 {{"raw_text", "1000000000000个鸡蛋"}, {"date", "2025-03-12"}}, 400),
            send("diet estimate with 400 digits", "POST", "/body/diet/estimate", {{"food_name", "鸡蛋"}, {"quantity_desc", kDigits400 + "个"}}, 400),
        },
        [this] { return dietState(); });
}

TEST_F(HostileInputTest, NegativeCaloriesAreRefusedHoweverTheyArrive)
{
    const Json day = get("/body/diet?date=2025-03-11", owner).json();
    // The test needs an existing entry on this day; without this stop, reading element 0 of an
    // empty array would be undefined.
    ASSERT_FALSE(day["entries"].empty()) << day.dump();
    const std::int64_t entry = day["entries"][0]["id"];
    // The item is accepted with its -300 and must be refused at commit. It is created before the
    // fixture's first snapshot, so it has to be still pending after each attempt.
    const Reply created = post("/pending",
                               Json{{"domain", "diet"},
                                    {"payload", {{"date", "2025-03-12"}, {"meal", "lunch"},
                                                 {"line_items", {{{"food_name", "x"}, {"quantity_desc", "1份"}, {"nutrition", nutrition(-300)}}}}}}},
                               owner);
    ASSERT_EQ(created.status, 200) << created.text;
    const std::string pendingId = created.json()["id"];
    // The card with lines of 500 and -100 adds up to 400, which looks fine as a total, so each
    // line has to be checked by itself.
    expectRefusedAndNothingStored(
        {
            send("entry changed to negative calories", "PATCH", "/body/diet/" + std::to_string(entry), {{"calories_kcal", -50}}, 422),
            send("card with a negative line", "POST", "/body/diet/pending/card-neg/commit",
                 {{"card", card("card-neg", Json::array({cardLine("a", -300)}))}}, 422),
            send("card whose negative line a larger one hides", "POST", "/body/diet/pending/card-mix/commit",
                 {{"card", card("card-mix", Json::array({cardLine("a", 500), cardLine("b", -100)}))}}, 422),
            send("pending diet item with a negative line", "POST", "/pending/" + pendingId + "/commit", Json::object(), 422),
        },
        [this] { return dietState(); });
}

TEST_F(HostileInputTest, MailPagesWhoseFirstRowCannotBeCountedAreRefused)
{
    // Returns a closure with its own copy of the number, because the string passed in does not
    // outlive the call.
    const auto page = [this](const std::string& number) {
        return [this, number] { return get("/mail?include_ads=true&page=" + number, owner); };
    };
    // INT64_MAX / 20 is 461168601842738790. Times 20 that still fits in 64 bits, but the next page
    // times 20 does not, so it is the first to be refused.
    expectRefusedAndNothingStored({{"the largest 64-bit page", page(std::to_string(INT64_MAX)), 400},
                                   {"the first page past the count", page(std::to_string(INT64_MAX / 20 + 1)), 400}},
                                  [this] { return answers({"/mail?include_ads=true&page=1"}, owner); });
    // The last page that can be counted is a valid request with nothing on it: 200 and an empty
    // list, not an error.
    const Reply last = get("/mail?include_ads=true&page=" + std::to_string(INT64_MAX / 20), owner);
    EXPECT_EQ(last.status, 200) << last.text;
    EXPECT_TRUE(last.json()["items"].empty());
}

TEST_F(HostileInputTest, ChatSessionIdsTheClientCannotKeepAreRefused)
{
    const std::size_t membersOwn = count("/chat/sessions", member);
    // The id goes into the path as given, so callers percent-encode it themselves: %2F is a slash,
    // %00 a NUL and %20 a space.
    const auto posted = [this](const std::string& rawId) {
        return [this, rawId] { return post("/chat/sessions/" + rawId + "/messages", message(), owner); };
    };
    expectRefusedAndNothingStored(
        {
            {"a message to ..%2Fx", posted("..%2Fx"), 422},
            {"a message to %00", posted("%00"), 422},
            {"a message to a blank", posted("a%20b"), 422},
            {"a message to a Chinese id", posted("%E4%BC%9A%E8%AF%9D"), 422},
            {"a message to 129 characters", posted(std::string(129, 'a')), 422},
            send("a session named ../x", "POST", "/chat/sessions", {{"id", "../x"}}, 422),
            send("a session named with a dot", "POST", "/chat/sessions", {{"id", "a.b"}}, 422),
        },
        [this] { return answers({"/chat/sessions"}, owner); });

    // Six characters and 122 more make 128, the longest id accepted, against 129 refused above.
    // The prefix uses each permitted kind: upper and lower case, digits, underscore and hyphen.
    const std::string longest = "Az09_-" + std::string(122, 'x');
    EXPECT_EQ(post("/chat/sessions/" + longest + "/messages", message(), owner).status, 200);
    EXPECT_EQ(post("/chat/sessions", Json{{"id", "S_1-b"}}, owner).status, 200);
    // Two sessions were just written as the owner, so a changed count here would mean they leaked
    // into the member's list.
    EXPECT_EQ(count("/chat/sessions", member), membersOwn) << "the owner's sessions stay the owner's";
}

} // namespace
} // namespace kovalt::standin::test
