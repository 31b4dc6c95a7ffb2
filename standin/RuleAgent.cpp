// SPDX-License-Identifier: MIT
#include "standin/RuleAgent.h"

#include "standin/Dates.h"
#include "standin/Ledger.h"
#include "standin/Money.h"
#include "standin/NutritionGuess.h"
#include "standin/PendingBook.h"
#include "standin/Secrets.h"
#include "standin/SentenceParser.h"
#include "standin/TimeLog.h"

#include <algorithm>
#include <cstdio>

namespace kovalt::standin {

namespace {

// Formats take doubles only, which is why counts and minutes are printed with %.0f; an int
// argument is converted on the way in. `b` is always passed, and printf ignores an argument the
// format does not use. Text beyond 159 bytes is cut off.
std::string formatted(const char* format, double a, double b = 0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// Removes each word wherever it occurs, in list order, searching from the start again after every
// removal. Longer phrases therefore belong before the shorter ones they contain. A word must not
// be empty: find() would match it for ever.
void erase(std::string& s, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        for (auto at = s.find(w); at != std::string::npos; at = s.find(w))
            s.erase(at, std::char_traits<char>::length(w));
}

} // namespace

std::string sseFrame(const AgentEvent& event)
{
    // The compact dump keeps the data on one line, since JSON escapes line breaks inside strings;
    // a raw one would split the frame.
    std::string data = event.second.dump(-1, ' ', false, Json::error_handler_t::replace);
    // JSON allows U+2028 and U+2029 raw; some line readers do not.
    for (const auto& [raw, escapedForm] : {std::pair<std::string, std::string>{"\xE2\x80\xA8", "\\u2028"},
                                           std::pair<std::string, std::string>{"\xE2\x80\xA9", "\\u2029"}})
        for (auto at = data.find(raw); at != std::string::npos; at = data.find(raw, at))
            data.replace(at, raw.size(), escapedForm);
    return "event: " + event.first + "\ndata: " + data + "\n\n";
}

// Turns one message into the full list of events for the turn. Each turn opens with "session" and
// closes with "result", also when the branch between them reports a rate limit or an error. A
// session id that came with the turn is handed back unchanged; otherwise a random one is made.
std::vector<AgentEvent> RuleAgent::run(const AgentTurn& turn)
{
    std::vector<AgentEvent> out;
    out.push_back({"session", {{"session_id", turn.sessionId.value_or("agent-" + secrets::randomHex(8))},
                               {"model", turn.model.value_or("standin-rules")}}});
    const std::string& m = turn.message;
    // Rate limits and agent failures cannot happen here; asking for one shows how the app takes it.
    const bool simulate = sentence::mentions(m, {"模拟", "演示"});
    // The first branch that fits takes the message, so their order is part of the rules: a
    // sentence with both "删除" and an amount is a deletion, not an expense. transferCard(),
    // timeCard() and dietCard() are called inside the conditions; they write their own events, and
    // when they return false they must have added nothing, because a later branch then answers.
    // Bare amounts come last since many other sentences hold numbers too.
    if (simulate && sentence::mentions(m, {"限流", "繁忙"}))
        out.push_back({"rate_limit", {{"retry_after_sec", 30}}});
    else if (simulate && sentence::mentions(m, {"出错", "报错", "故障"}))
        out.push_back({"error", {{"code", "agent_error"}, {"message", "代理出错了，请稍后再试"}}});
    else if (sentence::mentions(m, {"开始计时"}))
        startTimer(turn, out);
    else if (sentence::mentions(m, {"结束计时", "停止计时"}))
        stopTimer(out);
    else if (sentence::mentions(m, {"调研", "研究一下"}))
        subagent(turn, out);
    else if (sentence::mentions(m, {"删除", "删掉", "删了", "撤销"}))
        proposeDelete(turn, out);
    else if (sentence::mentions(m, {"转"}) && sentence::amount(m) && transferCard(turn, out))
        ;
    else if (sentence::mentions(m, {"账户"}) && sentence::mentions(m, {"新建", "新开", "开个", "开一个", "建一个", "添加", "加一个"}))
        accountCard(turn, out);
    else if (sentence::mentions(m, {"多少", "几", "查", "统计", "?", "？"}))
        answer(turn, out);
    else if (timeCard(turn, out) || dietCard(turn, out))
        ;
    else if (sentence::amount(m))
        financeCard(turn, out);
    else
        out.push_back({"text_delta", {{"text", "我可以帮你记账（“午饭 25”）、记时间（“9:00-10:30 写代码”）、记饮食（“早餐吃了两个鸡蛋”），"
                                               "也可以查账（“这个月花了多少”）或删除记录（“删除刚才那笔”）。"}}});
    out.push_back({"result", {{"reason", "end_turn"}, {"iterations", 1}, {"cost_usd", 0.0}}});
    return out;
}

// Only reports a call; the caller does the work itself. Both events carry the same id so the
// reader can pair them, and the counter is a member, so ids go on counting over the turns of one
// agent.
void RuleAgent::tool(std::vector<AgentEvent>& out, const std::string& name, const Json& input, const std::string& preview)
{
    const std::string id = "tu-" + std::to_string(++m_tools);
    out.push_back({"tool_call_start", {{"tool_use_id", id}, {"tool", name}, {"input", input}}});
    out.push_back({"tool_result", {{"tool_use_id", id}, {"ok", true}, {"preview", preview}}});
}

void RuleAgent::card(const AgentTurn& turn, const std::string& domain, const Json& payload, std::vector<AgentEvent>& out)
{
    // The pending item is created first because the event needs its id. The event shows the
    // payload as the book returned it, not the one passed in.
    const Json item = PendingBook(s).create(m_user.id, domain, payload, turn.chatSessionId, turn.message);
    out.push_back({"pending_card", {{"pending_id", item["id"]}, {"domain", domain}, {"payload", item["payload"]},
                                    {"source_text", turn.message}}});
}

void RuleAgent::financeCard(const AgentTurn& turn, std::vector<AgentEvent>& out)
{
    // run() comes here only after sentence::amount() found something in the same message, so the
    // result is dereferenced without a test.
    const auto a = *sentence::amount(turn.message);
    // Spending is positive and income negative in the payload: an income of 5000 is proposed as
    // -5000, while the text shows 5000.00. answer() relies on this sign when it adds up spending.
    const double amount = a.income ? -a.amount : a.amount;
    out.push_back({"text_delta", {{"text", (a.income ? "记一笔收入：" : "记一笔支出：") + a.label + " " + a.currency +
                                               formatted(" %.2f", a.amount)}}});
    const Json payload{{"amount", amount},          {"currency", a.currency},
                       {"category", a.category},    {"description", a.label},
                       {"description_cn", a.label}, {"date", dates::dayText(s.clock.today())},
                       {"spender", m_user.ledgerName}, {"note", ""}};
    tool(out, "propose_transaction", {{"text", turn.message}}, a.category + " · " + a.label);
    card(turn, "finance", payload, out);
}

bool RuleAgent::timeCard(const AgentTurn& turn, std::vector<AgentEvent>& out)
{
    const auto r = sentence::timeRange(turn.message);
    // Returns before any event is added, so run() can still try the message as a meal or an
    // expense.
    if (!r)
        return false;
    // Counts on timeRange() to give only start and end texts that spanMinutes() can read.
    const int minutes = *dates::spanMinutes(r->start, r->end);
    // dayOffset moves the entry off today: -1 dates it yesterday.
    Json payload{{"activity", r->activity},   {"date", dates::dayText(s.clock.today().addDays(r->dayOffset))},
                 {"start_time", r->start},    {"end_time", r->end},
                 {"duration_min", minutes}};
    // The category is a guess from the activity's wording, so it is set only when this user really
    // has it; otherwise the payload carries no category_id at all.
    if (const auto category = sentence::timeCategory(r->activity); category && TimeLog(s).category(m_user.id, *category))
        payload["category_id"] = *category;
    out.push_back({"text_delta", {{"text", "记一段时间：" + r->start + "–" + r->end + " " + r->activity}}});
    tool(out, "propose_time_entry", {{"text", turn.message}}, r->activity + formatted(" · %.0f 分钟", minutes));
    card(turn, "time", payload, out);
    return true;
}

bool RuleAgent::dietCard(const AgentTurn& turn, std::vector<AgentEvent>& out)
{
    if (!sentence::mentions(turn.message, {"吃了", "喝了"}))
        return false;
    const NutritionGuess guess(s, m_user.id);
    const auto foods = guess.sentence(turn.message);
    // No food recognised means no meal: run() goes on, and a sentence that also holds an amount
    // can still become an expense.
    if (foods.empty())
        return false;
    Json lines = Json::array();
    double kcal = 0;
    // Each food keeps its own nutrition in the payload; the sum is only for the text shown. The
    // figure is read without a default, so every guess must carry a numeric calories_kcal.
    for (const auto& f : foods) {
        lines.push_back({{"food_name", f.name}, {"quantity_desc", f.quantity}, {"nutrition", f.nutrition}, {"source", f.source}});
        kcal += f.nutrition["calories_kcal"].get<double>();
    }
    const Json payload{{"date", dates::dayText(s.clock.today())},
                       {"meal", NutritionGuess::meal(turn.message, s.clock.local())},
                       {"line_items", lines}};
    out.push_back({"text_delta", {{"text", formatted("记一餐饮食：约 %.0f kcal", kcal)}}});
    tool(out, "estimate_nutrition", {{"text", turn.message}}, formatted("%.0f 种食物", double(foods.size())));
    card(turn, "diet", payload, out);
    return true;
}

// Deletes nothing: it looks up one record and sends a proposal with the endpoint that would remove
// it.
void RuleAgent::proposeDelete(const AgentTurn& turn, std::vector<AgentEvent>& out)
{
    std::string query = turn.message;
    // What remains is the search text. "删除刚才那笔午饭" leaves "午饭", while "删除刚才那笔" leaves nothing and
    // so means the latest record.
    erase(query, {"删除", "删掉", "删了", "撤销", "刚才", "刚刚", "那笔", "这笔", "那条", "这条", "最后", "一笔", "记录", "的", "时间"});
    query = sentence::trimmed(query);
    // Tested on the full message, because the word "时间" has just been erased from the query.
    const bool timeDomain = sentence::mentions(turn.message, {"时间", "计时"});
    Json target;
    if (timeDomain) {
        // Time entries belong to the user, and the latest is the one with the last date and start
        // time. An empty query leaves out both the condition and its value, which must go
        // together.
        const auto found = s.timeEntries.list(m_user.id, {query.empty() ? "" : "json_extract(doc, '$.activity') LIKE ?",
                                                          query.empty() ? std::vector<SqlValue>{} : std::vector<SqlValue>{"%" + query + "%"},
                                                          "date DESC, start_time DESC, id DESC", 1});
        if (!found.empty())
            target = found.front();
    } else {
        // Transactions are searched across the household, and the highest id counts as the latest,
        // whatever date it bears. Both description fields are tried, so the pattern is bound
        // twice.
        const auto found = s.transactions.list(m_user.household,
                                               {query.empty() ? "" : "json_extract(doc, '$.description_cn') LIKE ? OR json_extract(doc, '$.description') LIKE ?",
                                                query.empty() ? std::vector<SqlValue>{} : std::vector<SqlValue>{"%" + query + "%", "%" + query + "%"},
                                                "id DESC", 1});
        if (!found.empty())
            target = found.front();
    }
    const std::string domain = timeDomain ? "time" : "finance";
    tool(out, timeDomain ? "find_time_entry" : "find_transaction", {{"query", query}},
         target.is_null() ? "没有找到" : "找到 1 条");
    // The search has already been reported as a tool call, so here only the text follows and no
    // proposal is sent.
    if (target.is_null()) {
        out.push_back({"text_delta", {{"text", "没有找到要删除的记录。"}}});
        return;
    }
    const std::int64_t id = target["id"];
    // Date, start time and activity must be present as text, or get() throws; the other
    // transaction fields fall back to defaults.
    const std::string preview = timeDomain
        ? target["date"].get<std::string>() + " " + target["start_time"].get<std::string>() + " " + target["activity"].get<std::string>()
        : target["date"].get<std::string>() + " " + target.value("description_cn", std::string()) + " " +
              target.value("currency", std::string("AUD")) + formatted(" %.2f", target.value("amount", 0.0));
    out.push_back({"proposed_delete", {{"domain", domain}, {"target_id", id}, {"preview", preview},
                                       {"delete_endpoint", "/agent/delete/" + domain + "/" + std::to_string(id)}}});
    out.push_back({"text_delta", {{"text", "确认后会删除这条记录。"}}});
}

void RuleAgent::answer(const AgentTurn& turn, std::vector<AgentEvent>& out)
{
    const QDate today = s.clock.today();
    // Questions about time are answered for today alone; the period words further down apply to
    // spending only.
    if (sentence::mentions(turn.message, {"时间", "小时", "分钟", "多久"})) {
        Json rows = Json::array();
        double total = 0;
        const auto categories = TimeLog(s).categoryMap(m_user.id);
        for (const auto& e : TimeLog(s).entries(m_user.id, today, today, true)) {
            // An entry without a duration adds 0 minutes but still gets its row.
            const double minutes = e.value("duration_min", 0.0);
            total += minutes;
            std::string category = "未分类";
            // An entry without a category, or with one that is not in the user's map, stays under
            // "未分类".
            if (e.contains("category_id"))
                if (const auto it = categories.find(e["category_id"]); it != categories.end())
                    category = it->second["name"];
            rows.push_back({{"时间", e["start_time"].get<std::string>() + "–" + e.value("end_time", std::string())},
                            {"活动", e["activity"]}, {"分类", category}, {"分钟", minutes}});
        }
        // 135 minutes give floor(2.25) = 2 hours and a remainder of 15 minutes.
        const std::string summary = formatted("今天记录了 %.0f 小时 %.0f 分钟", std::floor(total / 60), std::fmod(total, 60));
        tool(out, "query_time", {{"date", dates::dayText(today)}}, summary);
        out.push_back({"query_result", {{"domain", "time"}, {"title", "今天的时间"}, {"summary", summary}, {"rows", rows},
                                        {"id_hint", "time"}}});
        out.push_back({"text_delta", {{"text", summary + "。"}}});
        return;
    }
    // Without a period word the range runs from the first of this month to today. The tests below
    // go from "今天" on, and the first that fits wins.
    QDate from(today.year(), today.month(), 1);
    QDate to = today;
    std::string label = "本月";
    if (sentence::mentions(turn.message, {"今天"})) {
        from = today;
        label = "今天";
    } else if (sentence::mentions(turn.message, {"本周", "这周", "这个星期"})) {
        // Qt numbers the days from Monday = 1 to Sunday = 7, so on a Thursday this goes back 3
        // days to Monday.
        from = today.addDays(1 - today.dayOfWeek());
        label = "本周";
    } else if (sentence::mentions(turn.message, {"上个月", "上月"})) {
        // `from` is already the first of this month, and `to` is worked out from its new value, so
        // this line has to come first. In March it gives 1 February, then 1 March less one day,
        // which is right for any month length.
        from = from.addMonths(-1);
        to = from.addMonths(1).addDays(-1);
        label = "上个月";
    }
    const Ledger ledger(s);
    std::map<std::string, std::pair<double, int>> byCategory;
    double total = 0;
    int count = 0;
    for (const auto& tx : ledger.between(m_user.household, from, to)) {
        // Leaves out internal movements, and income with them, since income has a negative amount.
        // A transaction without an amount counts as 0 and is skipped as well.
        if (Ledger::isInternal(tx) || tx.value("amount", 0.0) <= 0)
            continue;
        // A category seen for the first time starts at zero in both figures. The map keeps its
        // keys sorted, so the rows come out in order of category text and not of size.
        auto& c = byCategory[tx.value("category", std::string("未分类"))];
        c.first += ledger.aud(tx);
        c.second += 1;
        // Totals use the value from Ledger::aud(), so amounts in different currencies can be
        // added.
        total += ledger.aud(tx);
        ++count;
    }
    Json rows = Json::array();
    for (const auto& [category, figures] : byCategory)
        rows.push_back({{"分类", category}, {"金额", cents(figures.first)}, {"笔数", figures.second}});
    const std::string summary = label + formatted("支出 A$%.2f，共 %.0f 笔", cents(total), count);
    tool(out, "query_finance", {{"start", dates::dayText(from)}, {"end", dates::dayText(to)}}, summary);
    out.push_back({"query_result", {{"domain", "finance"}, {"title", label + "支出"}, {"summary", summary}, {"rows", rows},
                                    {"id_hint", "category"}}});
    out.push_back({"text_delta", {{"text", summary + "。"}}});
}

namespace {

//! What is left of a sentence once its command words are gone.
std::string afterWords(std::string text, std::initializer_list<const char*> words, const char* fallback)
{
    erase(text, words);
    const std::string rest = sentence::trimmed(text);
    // The fallback also stands in when only blanks are left; callers that want to handle that case
    // themselves pass an empty one.
    return rest.empty() ? fallback : rest;
}

} // namespace

void RuleAgent::startTimer(const AgentTurn& turn, std::vector<AgentEvent>& out)
{
    // "开始计时写报告" gives "写报告"; the bare command gives the fallback name.
    const std::string activity = afterWords(turn.message, {"开始计时", "帮我", "请", "一下"}, "未命名活动");
    // Taken once, so the stored start, the update time and the event agree exactly.
    const std::string now = s.clock.stamp();
    Json timer{{"activity", activity}, {"source", "agent"}, {"start_time", now}, {"updated_at", now}};
    TimeLog log(s);
    if (const auto category = sentence::timeCategory(activity); category && log.category(m_user.id, *category))
        timer["category_id"] = *category;
    // Takes effect at once: unlike the card methods, this leaves nothing for the user to confirm.
    log.startTimer(m_user.id, timer);
    tool(out, "start_timer", {{"activity", activity}}, "计时开始");
    out.push_back({"time_effect", {{"kind", "started"}, {"activity", activity}, {"timestamp", now}}});
    out.push_back({"text_delta", {{"text", "已开始计时：" + activity + "。说“结束计时”就停下。"}}});
}

void RuleAgent::stopTimer(std::vector<AgentEvent>& out)
{
    TimeLog log(s);
    const auto running = log.runningTimer(m_user.id);
    // With no timer running there is only a text, without a tool call or a time_effect.
    if (!running) {
        out.push_back({"text_delta", {{"text", "现在没有在计时。"}}});
        return;
    }
    const Json stopped = log.stopTimer(m_user.id, *running, s.clock.now(), std::nullopt);
    tool(out, "stop_timer", Json::object(),
         stopped.value("discarded", false) ? "不足一分钟，没有记入"
                                           : formatted("已记入 %.0f 分钟", stopped["duration_min"].get<double>()));
    // The activity comes from the timer as read before the stop, so it is there even when the
    // result was discarded.
    out.push_back({"time_effect", {{"kind", "stopped"}, {"activity", (*running)["activity"]}, {"timestamp", s.clock.stamp()}}});
}

// The stand-in has no web access: its sub-agent can only look through the user's own records.
void RuleAgent::subagent(const AgentTurn& turn, std::vector<AgentEvent>& out)
{
    const std::string topic = afterWords(turn.message, {"帮我", "请", "调研", "研究", "一下"}, "");
    out.push_back({"text_delta", {{"text", "这个要花点时间，我请一个子代理去调研。"}}});
    // Draws on the same counter as tool(), so the ids stay distinct. The events are built by hand
    // because this call can end with ok = false, which tool() never sends.
    const std::string id = "tu-" + std::to_string(++m_tools);
    out.push_back({"tool_call_start", {{"tool_use_id", id}, {"tool", "spawn_subagent"},
                                       {"input", {{"kind", "research"}, {"task", turn.message}}}}});
    std::string summary;
    if (topic.empty()) {
        summary = "没有说要调研什么。";
    } else {
        const std::string like = "%" + topic + "%";
        // Transactions are the household's, time entries the user's own, as in proposeDelete().
        // Each match counts, whatever its date or sign, unlike the spending sum in answer().
        const auto spent = s.transactions.list(m_user.household, {"json_extract(doc, '$.description_cn') LIKE ? OR "
                                                                  "json_extract(doc, '$.description') LIKE ?",
                                                                  {like, like}, "id", -1});
        const auto spans = s.timeEntries.list(m_user.id, {"json_extract(doc, '$.activity') LIKE ?", {like}, "id", -1});
        const Ledger ledger(s);
        double total = 0;
        for (const auto& tx : spent)
            total += ledger.aud(tx);
        summary = "本地替身不能联网，只查了你的记录：与“" + topic + "”有关的账目 " + std::to_string(spent.size()) +
                  formatted(" 笔，合计 A$%.2f；", cents(total)) + "时间记录 " + std::to_string(spans.size()) + " 段。";
    }
    // Sent for an empty topic too, so the call opened above always gets its result.
    out.push_back({"tool_result", {{"tool_use_id", id}, {"ok", !topic.empty()}, {"preview", summary}}});
    out.push_back({"text_delta", {{"text", "子代理回来了：" + summary}}});
}

// False means the sentence is no transfer and `out` is untouched, so run() tries its later
// branches. True means it has been dealt with, even when the answer is only that there are too few
// accounts.
bool RuleAgent::transferCard(const AgentTurn& turn, std::vector<AgentEvent>& out)
{
    // `named`, `from` and `to` point into this list, so it must not change until the payload is
    // built.
    const auto accounts = s.accounts.list(m_user.household, {"archived = 0", {}, "sort_order, id", -1});
    // Accounts the sentence names, in the order it names them; "到/转入/往" before a name marks the receiver.
    std::vector<std::pair<std::size_t, const Json*>> named;
    for (const auto& account : accounts)
        if (const auto at = turn.message.find(account["name"].get<std::string>()); at != std::string::npos)
            named.emplace_back(at, &account);
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // "转" alone is a transfer only between accounts the sentence names.
    if (named.empty() && !sentence::mentions(turn.message, {"转账"}))
        return false;
    const Json* from = nullptr;
    const Json* to = nullptr;
    // With two names or more, the order alone decides: the first pays, the second receives, and
    // further ones are ignored.
    if (named.size() >= 2) {
        from = named[0].second;
        to = named[1].second;
    } else if (named.size() == 1) {
        // Only the text before the single name is examined: "转 50 到储蓄" makes 储蓄 the receiver, "储蓄转
        // 50" the payer.
        const std::string before = turn.message.substr(0, named[0].first);
        const bool receiver = sentence::mentions(before, {"到", "往", "转入", "转给"});
        // The other side is the first account in list order that is not the named one. Comparing
        // addresses works because `named` holds pointers to these same elements. With just one
        // account the side stays null and is caught below.
        for (const auto& account : accounts)
            if (&account != named[0].second) {
                (receiver ? from : to) = &account;
                break;
            }
        (receiver ? to : from) = named[0].second;
    } else if (accounts.size() >= 2) {
        from = &accounts[0];
        to = &accounts[1];
    }
    if (!from || !to) {
        out.push_back({"text_delta", {{"text", "至少要有两个账户才能转账。"}}});
        return true;
    }
    // Present for sure: run() tests the amount in the same condition, before it calls this method.
    const auto a = *sentence::amount(turn.message);
    const Json payload{{"from_account_id", (*from)["id"]}, {"to_account_id", (*to)["id"]},
                       {"from_amount", a.amount}, {"date", dates::dayText(s.clock.today())}};
    const std::string route = (*from)["name"].get<std::string>() + " → " + (*to)["name"].get<std::string>();
    out.push_back({"text_delta", {{"text", "记一笔转账：" + route + " " + (*from)["currency"].get<std::string>() +
                                               formatted(" %.2f", a.amount)}}});
    tool(out, "propose_transfer", {{"text", turn.message}}, route);
    card(turn, "transfer", payload, out);
    return true;
}

void RuleAgent::accountCard(const AgentTurn& turn, std::vector<AgentEvent>& out)
{
    std::string name;
    // The step past "叫" is its length in bytes, so the name starts on a whole character.
    if (const auto at = turn.message.find("叫"); at != std::string::npos)
        name = sentence::trimmed(turn.message.substr(at + std::string("叫").size()));
    // Without "叫" the name is what the command words leave: "新建旅行账户" gives "旅行账户". "开一个" stands
    // before "一个" in the list so that it goes as a whole.
    if (name.empty())
        name = afterWords(turn.message, {"帮我", "请", "新建", "新开", "添加", "开一个", "开个", "建一个", "加一个", "一个"}, "");
    // "帮我新建账户" leaves just "账户", which names nothing, so a default takes its place.
    if (name.empty() || name == "账户")
        name = "新账户";
    // Judged by the name alone, and the first hit wins: "微信信用卡" is a credit card, not a wallet. A
    // name without any of these words makes a bank account.
    const char* kind = sentence::mentions(name, {"信用卡"}) ? "credit"
                     : sentence::mentions(name, {"现金"})   ? "cash"
                     : sentence::mentions(name, {"钱包", "支付宝", "微信"}) ? "wallet"
                                                                       : "bank";
    // Looked for in the whole message, since the currency may stand outside the name.
    const std::string currency = sentence::mentions(turn.message, {"人民币", "CNY", "cny"}) ? "CNY" : "AUD";
    const Json payload{{"name", name}, {"kind", kind}, {"currency", currency}, {"owner", m_user.ledgerName}};
    out.push_back({"text_delta", {{"text", "新建账户：" + name + "（" + currency + "）"}}});
    tool(out, "propose_account", {{"name", name}}, name);
    card(turn, "account", payload, out);
}

} // namespace kovalt::standin
