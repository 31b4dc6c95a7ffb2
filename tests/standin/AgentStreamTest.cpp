// SPDX-License-Identifier: MIT
#include "tests/standin/EventStream.h"
#include "tests/standin/StandinFixture.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace kovalt::standin::test {
namespace {

bool unreservedOnly(const std::string& id)
{
    // The empty check is needed because all_of is true for an empty range. The lambda takes
    // unsigned char since isalnum is undefined for negative values, which the bytes of a UTF-8
    // character can be where char is signed. Ids that pass can be joined to "/pending/" without
    // escaping, as the tests below do.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    });
}

// Helpers for a complete turn. Tests that must act while the stream is still open build their own
// request instead, because chat() returns only after the response has ended.
class AgentStreamTest : public StandinFixture {
protected:
    //! One turn sent as the client sends it: compact JSON, keys sorted, the three headers.
    EventStream chat(const std::string& message, const std::string& token)
    {
        httplib::Client client = standinClient(server.port());
        const httplib::Headers headers{{"Accept", "text/event-stream"}, {"Authorization", "Bearer " + token}};
        // The session id is fixed, and cards made through this helper are expected to carry it as
        // source_session.
        const Json body{{"chat_session_id", "CHAT-1"}, {"message", message}};
        const auto res = client.Post("/agent/chat", headers, body.dump(), "application/json");
        // A function that returns a value cannot use ASSERT, so a transport failure is recorded
        // here and an empty stream goes back to the caller.
        if (!res) {
            ADD_FAILURE() << "no answer to " << message;
            return {};
        }
        EXPECT_EQ(res->status, 200) << res->body;
        // rfind with position 0 tests only the start of the value, so a charset parameter after
        // the media type is accepted.
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/event-stream", 0), 0u);
        EXPECT_FALSE(res->has_header("Content-Length")) << "events are flushed as they come, not sized up front";
        return readEventStream(res->body);
    }
    static std::vector<std::string> names(const EventStream& s)
    {
        std::vector<std::string> out;
        for (const auto& e : s.events)
            out.push_back(e.name);
        return out;
    }
    // Returns the first event of that name, as a reference into s. The stream must outlive the
    // reference: a caller that passes chat(...) directly has to copy what it needs within the same
    // statement, while a caller that keeps the stream in a local may hold the reference.
    static const Json& find(const EventStream& s, const std::string& name)
    {
        for (const auto& e : s.events)
            if (e.name == name)
                return e.data;
        // Gives the miss something valid to refer to after the function returns.
        static const Json none;
        ADD_FAILURE() << "no " << name << " event";
        return none;
    }
};

// Each row is one turn whose event names must match exactly and in order, so an extra, missing or
// swapped event fails it. The rows share one server and run as the owner.
TEST_F(AgentStreamTest, EachKindOfSentenceGivesTheEventsTheClientExpects)
{
    using Names = std::vector<std::string>;
    // The sequence shared by the rows that end in a card: some text first, then one tool call with
    // its result, then the card.
    const Names card{"session", "text_delta", "tool_call_start", "tool_result", "pending_card", "result"};
    // Rows with an empty domain produce none of the three events that carry one, so the empty
    // string is never compared.
    const struct {
        const char* message;
        Names expected;
        const char* domain; // of the card, deletion or query
    } cases[] = {
        {"午饭 25", card, "finance"},
        {"午饭 25\u2028加蛋", card, "finance"},
        {"9:00-10:30 写代码", card, "time"},
        {"早餐吃了两个鸡蛋和一杯牛奶", card, "diet"},
        {"这个月花了多少", {"session", "tool_call_start", "tool_result", "query_result", "text_delta", "result"}, "finance"},
        {"今天记录了多少时间", {"session", "tool_call_start", "tool_result", "query_result", "text_delta", "result"}, "time"},
        {"删除刚才那笔午饭", {"session", "tool_call_start", "tool_result", "proposed_delete", "text_delta", "result"}, "finance"},
        {"你好", {"session", "text_delta", "result"}, ""},
        {"转账 100", card, "transfer"},
        {"从招商银行转 2000 到支付宝", card, "transfer"},
        {"新建一个储蓄账户", card, "account"},
        {"开始计时：写代码", {"session", "tool_call_start", "tool_result", "time_effect", "text_delta", "result"}, ""},
        {"结束计时", {"session", "tool_call_start", "tool_result", "time_effect", "result"}, ""},
        {"帮我调研一下露营装备", {"session", "text_delta", "tool_call_start", "tool_result", "text_delta", "result"}, ""},
        {"模拟一次限流", {"session", "rate_limit", "result"}, ""},
        {"模拟一下服务器出错", {"session", "error", "result"}, ""},
        // Only an explicit request simulates a failure.
        {"昨天的账好像出错了", {"session", "text_delta", "result"}, ""},
    };
    // Event names that count as something to show. The session, tool and result events are left
    // out, so a turn made of those alone would fail the any_of check below; the sentence that
    // stops the timer passes through its time_effect.
    const std::set<std::string> output{"text_delta", "pending_card", "proposed_delete", "query_result", "time_effect",
                                       "rate_limit", "error"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const EventStream s = chat(c.message, owner);
        // This also covers the message holding U+2028, a line separator: the card repeats it in
        // source_text, and it must not split an event in two.
        EXPECT_EQ(s.framingFaults, std::vector<std::string>{});
        // Pings are counted apart from the named events, which is why the expected lists do not
        // mention them.
        EXPECT_GE(s.pings, 1u);
        EXPECT_TRUE(s.done) << "[DONE] follows the closing event";
        EXPECT_EQ(names(s), c.expected);
        // The client shows nothing for a turn whose closing result comes without any output.
        EXPECT_TRUE(std::any_of(s.events.begin(), s.events.end(), [&](const StreamEvent& e) { return output.count(e.name); }));
        // Holds the id of the latest tool_call_start. A tool_result that comes before its call
        // meets the empty string or an older id and fails the comparison.
        std::string openTool;
        for (const auto& e : s.events) {
            EXPECT_EQ(memberFaults(e), std::vector<std::string>{}) << e.data.dump();
            if (e.name == "tool_call_start")
                openTool = e.data.value("tool_use_id", "");
            if (e.name == "tool_result") {
                EXPECT_EQ(e.data.value("tool_use_id", ""), openTool) << "a result closes the call before it";
            }
            if (e.name == "pending_card" || e.name == "proposed_delete" || e.name == "query_result") {
                EXPECT_EQ(e.data["domain"], c.domain);
            }
            if (e.name == "pending_card") {
                EXPECT_TRUE(unreservedOnly(e.data.value("pending_id", ""))) << e.data["pending_id"];
                // The card quotes the whole sentence unchanged, including the part after a line
                // separator.
                EXPECT_EQ(e.data["source_text"], c.message);
                EXPECT_EQ(e.data["payload"]["_kind"], "create");
            }
        }
    }
}

// The client reads up to the closing event and hangs up; the card it saw must already be stored.
TEST_F(AgentStreamTest, ACardCanBeFetchedWhileItsTurnStreamsAndAHangUpIsTolerated)
{
    // Built by hand because a content receiver is needed to look at the stream while it is still
    // arriving.
    httplib::Client client = standinClient(server.port());
    httplib::Request request;
    request.method = "POST";
    request.path = "/agent/chat";
    request.headers = {{"Accept", "text/event-stream"}, {"Authorization", "Bearer " + owner}};
    request.body = Json{{"chat_session_id", "CHAT-2"}, {"message", "打车 18.5"}}.dump();
    request.set_header("Content-Type", "application/json");
    std::string received;
    std::string cardId;
    // Stays 0 when no card is seen, so the later comparison with 200 fails in that case too.
    int fetched = 0;
    bool closed = false;
    // Runs for each piece of the body. A piece may end in the middle of an event, so the text is
    // collected and parsed again from the start each time.
    request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
        received.append(data, length);
        const EventStream sofar = readEventStream(received);
        for (const auto& e : sofar.events) {
            // Parsing from the start meets the same card again on later pieces; the empty check
            // keeps the fetch to the first time.
            if (e.name == "pending_card" && cardId.empty()) {
                cardId = e.data["pending_id"];
                // A second request while this response is still open, so the server has to answer
                // it without first finishing the turn. Only the status is kept, to be checked once
                // the stream is over.
                fetched = get("/pending/" + cardId, owner).status;
            }
            closed = closed || e.name == "result";
        }
        // Returning false makes httplib drop the connection, which is the hang-up under test. It
        // happens on the piece that completes the result event, whether or not [DONE] has arrived.
        return !closed;
    };
    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    // The cancelled transfer is reported as an error, so neither the return value nor error is
    // checked; closed tells whether the turn got far enough.
    client.send(request, response, error);
    ASSERT_TRUE(closed) << received;
    EXPECT_EQ(fetched, 200) << "the card's item exists before the card is read";

    const Json item = get("/pending/" + cardId, owner).json();
    EXPECT_EQ(item["status"], "pending");
    // Differs from the id chat() sends, which shows that the item took the session of this very
    // request.
    EXPECT_EQ(item["source_session"], "CHAT-2");
    const EventStream next = chat("你好", owner);
    EXPECT_TRUE(next.done) << "the server streams on after a hang-up";
}

// Follows one card from the stream to the pending item, then through commit to the booked
// transaction, and checks that a settled card cannot be settled differently.
TEST_F(AgentStreamTest, AFinanceCardIsStoredBeforeItIsSentAndCommittingBooksIt)
{
    const EventStream s = chat("午饭 25", owner);
    // Refers into s, which lives to the end of the test.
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
    // Looks for the card by id instead of expecting a list of one, so other open items do not
    // matter.
    for (const auto& open : get("/pending?status=pending", owner).json())
        listed = listed || open["id"] == id;
    EXPECT_TRUE(listed);

    const Json committed = post("/pending/" + id + "/commit", Json::object(), owner).json();
    EXPECT_EQ(committed["status"], "committed");
    EXPECT_TRUE(committed["committed_at"].is_string());
    const std::string ref = committed["committed_ref"];
    // An ASSERT, because the id below is cut out at the length of this prefix.
    ASSERT_EQ(ref.rfind("transactions/", 0), 0u) << ref;
    // The reference is a collection and an id: "transactions/42" leaves "42", which is compared
    // with the transaction's numeric id written as text.
    const std::string txId = ref.substr(std::string("transactions/").size());
    bool booked = false;
    // Read with the member's token although the owner committed the card: both see the same
    // ledger, and the spender tells whose entry it is.
    for (const auto& tx : get("/finance/transactions?start_date=2025-03-12", member).json())
        booked = booked || (std::to_string(tx["id"].get<std::int64_t>()) == txId && tx["amount"] == 25.0 &&
                            tx["description_cn"] == "午饭" && tx["spender"] == "Arvel");
    EXPECT_TRUE(booked);
    // The whole body is compared, so committed_at and committed_ref must stay those of the first
    // commit.
    EXPECT_EQ(post("/pending/" + id + "/commit", Json::object(), owner).json(), committed) << "a second commit changes nothing";
    // A committed card answers 409 to a rejection and keeps its record.
    EXPECT_EQ(post("/pending/" + id + "/reject", Json::object(), owner).status, 409);
}

TEST_F(AgentStreamTest, TimeAndDietCardsBecomeRecordsWhenCommitted)
{
    // The stream is a temporary that ends with this statement, so the id is copied into a string
    // here.
    const std::string timeId = find(chat("9:00-10:30 写代码", owner), "pending_card")["pending_id"];
    ASSERT_EQ(post("/pending/" + timeId + "/commit", Json::object(), owner).status, 200);
    bool entered = false;
    // The sentence's 9:00-10:30 must come back as 09:00 to 10:30, zero-padded, with a duration of
    // 90 minutes.
    for (const auto& e : get("/time/list?date=2025-03-12&limit=100&confirmed=1", owner).json())
        entered = entered || (e["activity"] == "写代码" && e["start_time"] == "09:00" && e["end_time"] == "10:30" &&
                              e["category_id"] == 1 && e["duration_min"] == 90);
    EXPECT_TRUE(entered);

    const std::string dietId = find(chat("早餐吃了两个鸡蛋和一杯牛奶", member), "pending_card")["pending_id"];
    // Counted after the card was made and before it is committed, so the extra entry below can
    // only come from the commit.
    const std::size_t before = get("/body/diet?date=2025-03-12", member).json()["entries"].size();
    ASSERT_EQ(post("/pending/" + dietId + "/commit", Json::object(), member).status, 200);
    const Json day = get("/body/diet?date=2025-03-12", member).json();
    ASSERT_EQ(day["entries"].size(), before + 1);
    // The new entry is expected at the end of the day's list.
    const Json& meal = day["entries"].back();
    EXPECT_EQ(meal["meal"], "breakfast");
    // Comes to 316. A calculation that missed the 两个 in the sentence would give 238.
    EXPECT_DOUBLE_EQ(meal["calories_kcal"].get<double>(), 2 * 78 + 160);
}

// Checks which accounts a transfer card picks when the sentence names both sides, one side or
// neither.
TEST_F(AgentStreamTest, TransferCardsTakeTheAccountsTheSentenceNames)
{
    std::map<std::string, std::int64_t> ids;
    // Ids are looked up by name, so the table below does not depend on the numbers the server gave
    // out.
    for (const auto& a : get("/finance/accounts", owner).json())
        ids[a["name"]] = a["id"];
    // An unnamed source is the CommBank account. An unnamed target is CommBank when the money
    // leaves another account, and the ANZ card when it leaves CommBank itself, so in these rows
    // the two sides never coincide.
    const struct {
        const char* message;
        const char* from;
        const char* to;
        double amount;
    } cases[] = {
        {"从招商银行转 2000 到支付宝", "招商银行", "支付宝", 2000},
        {"从支付宝转 200", "支付宝", "CommBank 日常账户", 200},
        {"往现金转账 50", "CommBank 日常账户", "现金", 50},
        {"把 300 转到 ANZ 信用卡", "CommBank 日常账户", "ANZ 信用卡", 300},
        {"转账 100", "CommBank 日常账户", "ANZ 信用卡", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Json card = find(chat(c.message, owner), "pending_card");
        EXPECT_EQ(card["domain"], "transfer");
        // at() throws for a name the server does not list, where operator[] would quietly insert
        // id 0.
        EXPECT_EQ(card["payload"]["from_account_id"], ids.at(c.from));
        EXPECT_EQ(card["payload"]["to_account_id"], ids.at(c.to));
        EXPECT_DOUBLE_EQ(card["payload"]["from_amount"].get<double>(), c.amount);
    }

    // The cards from the loop stay open; only this one is committed, and its reference must point
    // into transfers.
    const std::string id = find(chat("从招商银行转 2000 到支付宝", owner), "pending_card")["pending_id"];
    const Reply committed = post("/pending/" + id + "/commit", Json::object(), owner);
    ASSERT_EQ(committed.status, 200) << committed.text;
    EXPECT_EQ(committed.json()["committed_ref"].get<std::string>().rfind("transfers/", 0), 0u);
}

// Checks what is read out of the sentence: 叫 introduces a name, otherwise the account's own
// description serves as one; 信用卡 makes it credit instead of bank; 人民币 makes it CNY instead of AUD.
TEST_F(AgentStreamTest, AccountCardsNameTheAccountAndCommitIt)
{
    const struct {
        const char* message;
        const char* name;
        const char* kind;
        const char* currency;
    } cases[] = {
        {"新建一个储蓄账户", "储蓄账户", "bank", "AUD"},
        {"帮我开个人民币账户叫旅行基金", "旅行基金", "bank", "CNY"},
        {"添加一个信用卡账户", "信用卡账户", "credit", "AUD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Json card = find(chat(c.message, owner), "pending_card");
        EXPECT_EQ(card["domain"], "account");
        EXPECT_EQ(card["payload"]["name"], c.name);
        EXPECT_EQ(card["payload"]["kind"], c.kind);
        EXPECT_EQ(card["payload"]["currency"], c.currency);
    }

    // Taken after the loop, whose uncommitted cards must not add accounts. The count may then rise
    // by exactly one.
    const std::size_t before = count("/finance/accounts", owner);
    const std::string id = find(chat("帮我开个人民币账户叫旅行基金", owner), "pending_card")["pending_id"];
    const Reply committed = post("/pending/" + id + "/commit", Json::object(), owner);
    ASSERT_EQ(committed.status, 200) << committed.text;
    EXPECT_EQ(committed.json()["committed_ref"].get<std::string>().rfind("accounts/", 0), 0u);
    EXPECT_EQ(count("/finance/accounts", owner), before + 1);
    bool listed = false;
    for (const auto& a : get("/finance/accounts", owner).json())
        listed = listed || (a["name"] == "旅行基金" && a["currency"] == "CNY");
    EXPECT_TRUE(listed);
}

// Runs the timer through stop, start, stop and one stop too many. The order matters, since each
// sentence depends on the state the one before it left.
TEST_F(AgentStreamTest, TimerSentencesStopAndStartTheTimerAndReportTheEffect)
{
    // Running for an hour, so that stopping it records an entry.
    ASSERT_EQ(post("/time/start", {{"activity", "读书"}, {"source", "manual"}, {"start_time", "2025-03-12T11:00:00+11:00"}},
                   owner).status,
              200);
    // The timer was started at 11:00+11:00, which is 00:00Z, and the server's time is 01:00Z: that
    // gives the 60 minutes in the preview and an entry from 11:00 to 12:00 local time.
    const EventStream first = chat("结束计时", owner);
    const Json& stopped = find(first, "time_effect");
    EXPECT_EQ(stopped["kind"], "stopped");
    EXPECT_EQ(stopped["activity"], "读书");
    EXPECT_EQ(stopped["timestamp"], "2025-03-12T01:00:00Z");
    EXPECT_EQ(find(first, "tool_result")["preview"], "已记入 60 分钟");
    EXPECT_EQ(get("/time/current", owner).json()["active"], false);
    bool entered = false;
    for (const auto& e : get("/time/list?date=2025-03-12&limit=100&confirmed=1", owner).json())
        entered = entered || (e["activity"] == "读书" && e["start_time"] == "11:00" && e["end_time"] == "12:00");
    EXPECT_TRUE(entered);

    const Json started = find(chat("帮我开始计时，写代码", owner), "time_effect");
    EXPECT_EQ(started["kind"], "started");
    EXPECT_EQ(started["activity"], "写代码");
    EXPECT_EQ(started["timestamp"], "2025-03-12T01:00:00Z");
    const Json current = get("/time/current", owner).json();
    EXPECT_EQ(current["activity"], "写代码");
    EXPECT_EQ(current["category_id"], 1) << "the category its keywords suggest";

    // The start above carries the same 01:00:00Z as the first stop, so no time has passed on the
    // server's clock. The timer still stops, but nothing is recorded.
    const EventStream second = chat("结束计时", owner);
    EXPECT_EQ(find(second, "time_effect")["kind"], "stopped");
    EXPECT_EQ(find(second, "tool_result")["preview"], "不足一分钟，没有记入");
    EXPECT_EQ(get("/time/current", owner).json()["active"], false);
    // With no timer running the answer is plain text.
    EXPECT_EQ(find(chat("结束计时", owner), "text_delta")["text"], "现在没有在计时。");
}

TEST_F(AgentStreamTest, AResearchRequestRunsASubagentOverTheUsersRecords)
{
    // Gives the research something to find: a transaction whose Chinese description contains 露营,
    // the topic of the sentence below.
    ASSERT_EQ(post("/finance/transactions",
                   {{"date", "2025-03-10"}, {"amount", 120}, {"description", "Tent"}, {"description_cn", "露营帐篷"},
                    {"category", "日用"}, {"spender", "Arvel"}, {"note", ""}, {"reviewed", 1}, {"currency", "AUD"}},
                   owner).status,
              200);
    const EventStream s = chat("帮我调研一下露营", owner);
    const Json& call = find(s, "tool_call_start");
    EXPECT_EQ(call["tool"], "spawn_subagent");
    EXPECT_EQ(call["input"]["kind"], "research");
    EXPECT_EQ(call["input"]["task"], "帮我调研一下露营");
    const Json& result = find(s, "tool_result");
    EXPECT_EQ(result["ok"], true);
    // One match of 120 must be reported as one transaction totalling A$120.00, so a second match
    // would change the text and fail.
    EXPECT_NE(result["preview"].get<std::string>().find("账目 1 笔，合计 A$120.00"), std::string::npos) << result["preview"];

    EXPECT_EQ(find(chat("帮我调研一下", owner), "tool_result")["ok"], false) << "nothing to research is a failed run";
}

// A rejected card books nothing, and a later attempt to commit it is refused with 409.
TEST_F(AgentStreamTest, RejectingACardLeavesNoRecord)
{
    // Taken before the card exists, so the final comparison covers the proposal, the rejection and
    // the refused commit together.
    const std::size_t before = count("/finance/transactions", owner);
    const std::string id = find(chat("打车 18.5", owner), "pending_card")["pending_id"];
    const Json rejected = post("/pending/" + id + "/reject", Json::object(), owner).json();
    EXPECT_EQ(rejected["status"], "rejected");
    EXPECT_TRUE(rejected["rejected_at"].is_string());
    EXPECT_EQ(post("/pending/" + id + "/commit", Json::object(), owner).status, 409);
    EXPECT_EQ(count("/finance/transactions", owner), before);
}

// The stream only proposes a deletion; the record goes when the endpoint named in the event is
// called.
TEST_F(AgentStreamTest, AProposedDeletionIsCarriedOutByItsEndpoint)
{
    // Adds the record that the sentence will refer to by its Chinese description.
    ASSERT_EQ(post("/finance/transactions",
                   {{"date", "2025-03-12"}, {"amount", 9.9}, {"description", "Noodles"}, {"description_cn", "拉面"},
                    {"category", "餐饮"}, {"spender", "Arvel"}, {"note", ""}, {"reviewed", 1}, {"currency", "AUD"}},
                   owner).status,
              200);
    const Json proposal = find(chat("删除刚才那笔拉面", owner), "proposed_delete");
    EXPECT_NE(proposal["preview"].get<std::string>().find("拉面"), std::string::npos);
    // The path is used just as the event gives it, so it must be one the server really serves.
    const std::string endpoint = proposal["delete_endpoint"];
    const std::int64_t target = proposal["target_id"];
    // The proposal was made to the owner and is carried out by the member. The 200 also shows that
    // proposing removed nothing, because a record that is already gone answers 404, as the last
    // line checks.
    EXPECT_EQ(post(endpoint, Json::object(), member).status, 200) << "the ledger is the household's";
    for (const auto& tx : get("/finance/transactions", owner).json())
        EXPECT_NE(tx["id"], target);
    EXPECT_EQ(post(endpoint, Json::object(), owner).status, 404);
}

// Refusals have to come as ordinary statuses, because once a stream has begun with 200 the status
// can no longer change.
TEST_F(AgentStreamTest, ImagesAndBadTokensAreRefusedBeforeTheStream)
{
    // The nested braces make an array holding one image object with two members.
    const Json withImage{{"message", "这是什么"}, {"images", Json::array({{{"base64", "aGk="}, {"media_type", "image/png"}}})}};
    Reply r = post("/agent/chat", withImage, owner);
    EXPECT_EQ(r.status, 422);
    EXPECT_FALSE(r.detail().empty());
    r = post("/agent/chat", {{"message", "午饭 25"}}, "wrong");
    EXPECT_EQ(r.status, 401);
    // The refusal is JSON even though the route normally answers with an event stream.
    EXPECT_EQ(r.contentType, "application/json");
    // A body without the message member is refused as invalid, although the token is good.
    EXPECT_EQ(post("/agent/chat", {{"text", "午饭 25"}}, owner).status, 422);
}

} // namespace
} // namespace kovalt::standin::test
