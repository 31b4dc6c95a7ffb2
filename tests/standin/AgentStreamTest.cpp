// SPDX-License-Identifier: MIT
#include "tests/standin/StandinFixture.h"

#include <sstream>

namespace kovalt::standin::test {
namespace {

struct Event {
    std::string name;
    Json data;
};

//! Reads a reply as the client does: "event: " sets the name, each "data: " line is one JSON object.
struct Stream {
    std::vector<Event> events;
    bool done = false;
    bool pinged = false;
    bool wellFramed = true;
};

Stream readStream(const std::string& body)
{
    Stream s;
    std::istringstream lines(body);
    std::string line;
    std::optional<std::string> name;
    while (std::getline(lines, line)) {
        if (s.done) {
            s.wellFramed = s.wellFramed && line.empty(); // no event may follow [DONE]
            continue;
        }
        if (line == ": ping")
            s.pinged = true;
        if (line.rfind("event: ", 0) == 0) {
            name = line.substr(7);
        } else if (line.rfind("data: ", 0) == 0) {
            const std::string data = line.substr(6);
            if (data == "[DONE]") {
                s.done = true;
                continue;
            }
            const Json parsed = Json::parse(data, nullptr, false);
            if (!parsed.is_object() || !name)
                s.wellFramed = false;
            s.events.push_back({name.value_or(""), parsed});
            name.reset();
        }
    }
    return s;
}

class AgentStreamTest : public StandinFixture {
protected:
    Stream chat(const std::string& message, const std::string& token)
    {
        const Reply r = post("/agent/chat", {{"message", message}, {"chat_session_id", "CHAT-1"}}, token);
        EXPECT_EQ(r.status, 200) << r.text;
        EXPECT_EQ(r.contentType.rfind("text/event-stream", 0), 0u) << r.contentType;
        return readStream(r.text);
    }
    static std::vector<std::string> names(const Stream& s)
    {
        std::vector<std::string> out;
        for (const auto& e : s.events)
            out.push_back(e.name);
        return out;
    }
    static const Json& find(const Stream& s, const std::string& name)
    {
        for (const auto& e : s.events)
            if (e.name == name)
                return e.data;
        static const Json none;
        ADD_FAILURE() << "no " << name << " event";
        return none;
    }
};

TEST_F(AgentStreamTest, EachKindOfSentenceGivesTheEventsTheClientExpects)
{
    using Names = std::vector<std::string>;
    const Names card{"session", "text_delta", "tool_call_start", "tool_result", "pending_card", "result"};
    const struct {
        const char* message;
        Names expected;
        const char* domain; // of the card, deletion or query
    } cases[] = {
        {"午饭 25", card, "finance"},
        {"9:00-10:30 写代码", card, "time"},
        {"早餐吃了两个鸡蛋和一杯牛奶", card, "diet"},
        {"这个月花了多少", {"session", "tool_call_start", "tool_result", "query_result", "text_delta", "result"}, "finance"},
        {"删除刚才那笔午饭", {"session", "tool_call_start", "tool_result", "proposed_delete", "text_delta", "result"}, "finance"},
        {"你好", {"session", "text_delta", "result"}, ""},
    };
    for (const auto& c : cases) {
        const Stream s = chat(c.message, owner);
        EXPECT_TRUE(s.pinged) << c.message;
        EXPECT_TRUE(s.done) << c.message;
        EXPECT_TRUE(s.wellFramed) << c.message;
        EXPECT_EQ(names(s), c.expected) << c.message;
        for (const auto& e : s.events) {
            if (e.name == "pending_card" || e.name == "proposed_delete" || e.name == "query_result") {
                EXPECT_EQ(e.data["domain"], c.domain) << c.message;
            }
        }
        const Json& start = find(s, "session");
        EXPECT_TRUE(start["session_id"].is_string());
    }
}

TEST_F(AgentStreamTest, AFinanceCardIsStoredBeforeItIsSentAndCommittingBooksIt)
{
    const Stream s = chat("午饭 25", owner);
    const Json& card = find(s, "pending_card");
    const std::string id = card["pending_id"];
    EXPECT_EQ(card["payload"]["_kind"], "create");
    const Json item = get("/pending/" + id, owner).json();
    EXPECT_EQ(item["status"], "pending");
    EXPECT_EQ(item["source_session"], "CHAT-1");
    EXPECT_EQ(item["source_text"], "午饭 25");
    EXPECT_DOUBLE_EQ(item["payload"]["amount"].get<double>(), 25.0);
    EXPECT_EQ(item["payload"]["category"], "餐饮");
    bool listed = false;
    for (const auto& open : get("/pending?status=pending", owner).json())
        listed = listed || open["id"] == id;
    EXPECT_TRUE(listed);

    const Json committed = post("/pending/" + id + "/commit", Json::object(), owner).json();
    EXPECT_EQ(committed["status"], "committed");
    EXPECT_TRUE(committed["committed_at"].is_string());
    const std::string ref = committed["committed_ref"];
    ASSERT_EQ(ref.rfind("transactions/", 0), 0u) << ref;
    const std::string txId = ref.substr(std::string("transactions/").size());
    bool booked = false;
    for (const auto& tx : get("/finance/transactions?start_date=2025-03-12", member).json())
        booked = booked || (std::to_string(tx["id"].get<std::int64_t>()) == txId && tx["amount"] == 25.0 &&
                            tx["description_cn"] == "午饭" && tx["spender"] == "Arvel");
    EXPECT_TRUE(booked);
    EXPECT_EQ(post("/pending/" + id + "/commit", Json::object(), owner).json(), committed) << "a second commit changes nothing";
    EXPECT_EQ(post("/pending/" + id + "/reject", Json::object(), owner).status, 409);
}

TEST_F(AgentStreamTest, TimeAndDietCardsBecomeRecordsWhenCommitted)
{
    const std::string timeId = find(chat("9:00-10:30 写代码", owner), "pending_card")["pending_id"];
    ASSERT_EQ(post("/pending/" + timeId + "/commit", Json::object(), owner).status, 200);
    bool entered = false;
    for (const auto& e : get("/time/list?date=2025-03-12&limit=100&confirmed=1", owner).json())
        entered = entered || (e["activity"] == "写代码" && e["start_time"] == "09:00" && e["end_time"] == "10:30" &&
                              e["category_id"] == 1 && e["duration_min"] == 90);
    EXPECT_TRUE(entered);

    const std::string dietId = find(chat("早餐吃了两个鸡蛋和一杯牛奶", member), "pending_card")["pending_id"];
    const std::size_t before = get("/body/diet?date=2025-03-12", member).json()["entries"].size();
    ASSERT_EQ(post("/pending/" + dietId + "/commit", Json::object(), member).status, 200);
    const Json day = get("/body/diet?date=2025-03-12", member).json();
    ASSERT_EQ(day["entries"].size(), before + 1);
    const Json& meal = day["entries"].back();
    EXPECT_EQ(meal["meal"], "breakfast");
    EXPECT_DOUBLE_EQ(meal["calories_kcal"].get<double>(), 2 * 78 + 160);
}

TEST_F(AgentStreamTest, RejectingACardLeavesNoRecord)
{
    const std::size_t before = count("/finance/transactions", owner);
    const std::string id = find(chat("打车 18.5", owner), "pending_card")["pending_id"];
    const Json rejected = post("/pending/" + id + "/reject", Json::object(), owner).json();
    EXPECT_EQ(rejected["status"], "rejected");
    EXPECT_TRUE(rejected["rejected_at"].is_string());
    EXPECT_EQ(post("/pending/" + id + "/commit", Json::object(), owner).status, 409);
    EXPECT_EQ(count("/finance/transactions", owner), before);
}

TEST_F(AgentStreamTest, AProposedDeletionIsCarriedOutByItsEndpoint)
{
    ASSERT_EQ(post("/finance/transactions",
                   {{"date", "2025-03-12"}, {"amount", 9.9}, {"description", "Noodles"}, {"description_cn", "拉面"},
                    {"category", "餐饮"}, {"spender", "Arvel"}, {"note", ""}, {"reviewed", 1}, {"currency", "AUD"}},
                   owner).status,
              200);
    const Json proposal = find(chat("删除刚才那笔拉面", owner), "proposed_delete");
    EXPECT_NE(proposal["preview"].get<std::string>().find("拉面"), std::string::npos);
    const std::string endpoint = proposal["delete_endpoint"];
    const std::int64_t target = proposal["target_id"];
    EXPECT_EQ(post(endpoint, Json::object(), member).status, 200) << "the ledger is the household's";
    for (const auto& tx : get("/finance/transactions", owner).json())
        EXPECT_NE(tx["id"], target);
    EXPECT_EQ(post(endpoint, Json::object(), owner).status, 404);
}

TEST_F(AgentStreamTest, ImagesAndBadTokensAreRefusedBeforeTheStream)
{
    const Json withImage{{"message", "这是什么"}, {"images", Json::array({{{"base64", "aGk="}, {"media_type", "image/png"}}})}};
    Reply r = post("/agent/chat", withImage, owner);
    EXPECT_EQ(r.status, 422);
    EXPECT_FALSE(r.detail().empty());
    r = post("/agent/chat", {{"message", "午饭 25"}}, "wrong");
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.contentType, "application/json");
    EXPECT_EQ(post("/agent/chat", {{"text", "午饭 25"}}, owner).status, 422);
}

} // namespace
} // namespace kovalt::standin::test
