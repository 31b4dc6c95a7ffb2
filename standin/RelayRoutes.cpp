// SPDX-License-Identifier: MIT
// The relay `brellin`: a health probe and the parsing of one line for a section of the application.
#include "standin/ApiError.h"
#include "standin/Dates.h"
#include "standin/Ledger.h"
#include "standin/Money.h"
#include "standin/RelayLimits.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/Secrets.h"
#include "standin/SentenceParser.h"
#include "standin/TimeLog.h"

#include <cstdio>

namespace kovalt::standin {

namespace {

// The reply uses the ledger's sign, expenses above 0 and income below, so an income of 50 is
// answered as -50. A text without an amount gives an error with confidence 0 instead of an
// exception.
Json financeIntent(const std::string& text, const User& user, const std::string& today)
{
    const auto a = sentence::amount(text);
    if (!a)
        return Json{{"error", "没有找到金额"}, {"confidence", 0.0}};
    return Json{{"amount", a->income ? -a->amount : a->amount},
                {"currency", a->currency},
                {"category", a->category},
                {"spender", user.ledgerName},
                {"date", today},
                {"description", a->label},
                {"confidence", 0.9}};
}

// Tries the readings from most to least specific: a full time range, then a stop word, then a
// start word. The first that fits decides the action.
Json timeIntent(const std::string& text, const QDate& today)
{
    if (const auto r = sentence::timeRange(text)) {
        // spanMinutes has to accept every start and end that timeRange returns, because its result
        // is dereferenced here without a test.
        return Json{{"action", "manual"},
                    {"activity", r->activity},
                    {"date", dates::dayText(today.addDays(r->dayOffset))},
                    {"start_time", r->start},
                    {"end_time", r->end},
                    {"duration_min", *dates::spanMinutes(r->start, r->end)},
                    {"confidence", 0.9}};
    }
    // Tested before the start words, so a line that passes both tests stops the activity.
    if (sentence::mentions(text, {"结束", "停止", "停了", "不做了"}))
        return Json{{"action", "stop"}, {"confidence", 0.8}};
    if (sentence::mentions(text, {"开始", "现在在", "正在"})) {
        std::string activity = text;
        // Removes every occurrence of the start words, so "开始看书" leaves "看书". Each erase shortens
        // the text, which ends the loop; a line made of start words alone leaves an empty
        // activity.
        for (const char* w : {"开始", "现在在", "正在"})
            for (auto at = activity.find(w); at != std::string::npos; at = activity.find(w))
                activity.erase(at, std::string(w).size());
        return Json{{"action", "start"}, {"activity", sentence::trimmed(activity)}, {"confidence", 0.8}};
    }
    return Json{{"action", "unknown"}, {"error", "没有听懂要记录的时间"}, {"confidence", 0.0}};
}

// Mixes two scopes: the spending is that of the whole household, the minutes are the user's own.
// The text the user sent plays no part in the answer.
Json stewardAnswer(Services& s, const User& user)
{
    const QDate today = s.clock.today();
    const Ledger ledger(s);
    double spent = 0;
    // Runs from the first of the month through today. Internal entries and amounts of 0 or less,
    // such as income, are left out, and the rest is summed in AUD.
    for (const auto& tx : ledger.between(user.household, QDate(today.year(), today.month(), 1), today))
        if (!Ledger::isInternal(tx) && tx.value("amount", 0.0) > 0)
            spent += ledger.aud(tx);
    double minutes = 0;
    for (const auto& e : TimeLog(s).entries(user.id, today, today, true))
        minutes += e.value("duration_min", 0.0);
    char buf[160];
    // int() drops a fraction of a minute, so 12.7 shows as 12.
    std::snprintf(buf, sizeof buf, "本月到今天支出 A$%.2f；今天已记录 %d 分钟。", cents(spent), int(minutes));
    return Json{{"answer", buf}};
}

} // namespace

// The handlers keep a reference to s, so the services must outlive the router.
void addRelayRoutes(Router& router, Services& s)
{
    // Without a token the probe only tells the relay is up; with one, the token must be valid.
    router.get("/health", [&s](Call& c) -> std::optional<Json> {
        if (c.request.has_header("Authorization") && !s.users.byRelayToken(bearerToken(c.request)))
            fail(401, "relay token 无效");
        return Json{{"ok", true}};
    }, Router::Access::Open);

    router.post("/intent", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("text"), text("section").among({"finance", "time", "steward"}),
                                     text("ts").opt(), text("model").opt()};
        const Json body = c.body(shape);
        const std::string input = body["text"];
        const std::string section = body["section"];
        // Must come before any parsing: admit throws when the call is refused, and it counts calls
        // of all three sections.
        relaylimits::admit(s, c.me(), input);
        const QDate today = s.clock.today();
        Json parsed;
        if (section == "finance")
            parsed = financeIntent(input, c.me(), dates::dayText(today));
        else if (section == "time")
            parsed = timeIntent(input, today);
        else
            parsed = stewardAnswer(s, c.me());
        // "ok" is true even when "parsed" holds an error; the client has to look inside. The
        // replace handler puts U+FFFD in place of invalid UTF-8, where a plain dump would throw.
        return Json{{"ok", true},
                    {"parsed", parsed},
                    {"raw_result", parsed.dump(-1, ' ', false, Json::error_handler_t::replace)},
                    {"cost_usd", 0.0},
                    {"duration_ms", 1},
                    {"session_id", "relay-" + secrets::randomHex(6)}};
    });
}

} // namespace kovalt::standin
