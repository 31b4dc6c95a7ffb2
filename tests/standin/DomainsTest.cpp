// SPDX-License-Identifier: MIT
#include "tests/standin/StandinFixture.h"
#include "tests/support/DeviceZone.h"

#include <QTimeZone>

#include <algorithm>

namespace kovalt::standin::test {
namespace {

using kovalt::test::DeviceZone;
using DomainsTest = StandinFixture;

TEST_F(DomainsTest, AParsedMealCardIsWrittenOnceHoweverOftenItIsCommitted)
{
    const Reply parsed = post("/body/diet/parse", {{"raw_text", "两个鸡蛋，一杯牛奶"}, {"date", "2025-03-11"},
                                                   {"timezone", "Australia/Melbourne"}},
                              owner);
    ASSERT_EQ(parsed.status, 200) << parsed.text;
    const Json card = parsed.json();
    ASSERT_EQ(card["line_items"].size(), 2u);
    EXPECT_EQ(card["status"], "pending");
    const std::string path = "/body/diet/pending/" + card["id"].get<std::string>() + "/commit";
    // Counted before the first commit, because the day may already hold entries; only the
    // difference of one matters.
    const std::size_t before = get("/body/diet?date=2025-03-11", owner).json()["entries"].size();
    const Reply first = post(path, {{"card", card}}, owner);
    ASSERT_EQ(first.status, 200) << first.text;
    // Two eggs at 78 kcal and one glass of milk at 160 make 316.
    EXPECT_DOUBLE_EQ(first.json()["calories_kcal"].get<double>(), 2 * 78 + 160);
    // The repeated commit answers with the entry already written, so a client may retry after a
    // lost reply without doubling the meal.
    const Reply again = post(path, {{"card", card}}, owner);
    EXPECT_EQ(again.json()["id"], first.json()["id"]);
    EXPECT_EQ(get("/body/diet?date=2025-03-11", owner).json()["entries"].size(), before + 1);
    // The id in the path must agree with the id inside the card.
    EXPECT_EQ(post("/body/diet/pending/card-other/commit", {{"card", card}}, owner).status, 422);
}

TEST_F(DomainsTest, AMealSentenceIsSplitAtItsSeparatorsAndMealWords)
{
    // The sentence mixes full-width and ASCII separators, a joining word and a closing full stop.
    // Meal words such as 早餐吃了 and 中午, and the amounts, must not end up in the food names, and the
    // order of the sentence is kept.
    const Reply parsed = post("/body/diet/parse", {{"raw_text", "早餐吃了两个鸡蛋和一杯牛奶；中午一碗米饭,一根香蕉。"}, {"date", "2025-03-11"}},
                              owner);
    ASSERT_EQ(parsed.status, 200) << parsed.text;
    const Json card = parsed.json();
    std::vector<std::string> foods;
    for (const Json& line : card["line_items"])
        foods.push_back(line["food_name"]);
    EXPECT_EQ(foods, (std::vector<std::string>{"鸡蛋", "牛奶", "米饭", "香蕉"}));
}

TEST_F(DomainsTest, ChatMessagesGetGrowingSequenceNumbersOnceEach)
{
    // The message goes to a session that has not been created yet, which the server accepts. The
    // content is itself JSON carried as a string and has to come back unchanged.
    const Json first{{"id", "m1"}, {"role", "user"}, {"kind", "user_message"}, {"content", "{\"text\":\"hi\"}"},
                     {"ts", "2025-03-12T01:00:00Z"}};
    Reply r = post("/chat/sessions/S-NEW/messages", first, owner);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.json(), Json({{"ok", true}, {"seq", 1}}));
    // The message id makes the post repeatable: the same id gets its first number again and takes
    // no new one.
    EXPECT_EQ(post("/chat/sessions/S-NEW/messages", first, owner).json()["seq"], 1);
    Json second = first;
    second["id"] = "m2";
    second["ts"] = "2025-03-12T01:00:05Z";
    EXPECT_EQ(post("/chat/sessions/S-NEW/messages", second, owner).json()["seq"], 2);

    // Creating the session after its messages fills in its title and keeps what it already holds,
    // as the list below shows.
    const Json session = post("/chat/sessions", {{"id", "S-NEW"}, {"title", "新会话"}, {"model", "haiku"}}, owner).json();
    EXPECT_EQ(session["title"], "新会话");
    EXPECT_EQ(session["is_pinned"], false);
    const Json all = get("/chat/sessions/S-NEW/messages?limit=400", owner).json();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["id"], "m1");
    EXPECT_EQ(all[1]["content"], second["content"]);
    // A limit keeps the newest messages, not the oldest: of numbers 1 and 2, number 2 remains.
    const Json newest = get("/chat/sessions/S-NEW/messages?limit=1", owner).json();
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0]["seq"], 2);
    EXPECT_TRUE(get("/chat/sessions", member).json().empty()) << "chats are per person";

    // Clearing removes the messages but not the session's counter. If numbering began again at 1,
    // new messages would share numbers with ones a client has already seen.
    ASSERT_EQ(del("/chat/sessions/S-NEW/messages", owner).status, 200);
    second["id"] = "m3";
    EXPECT_EQ(post("/chat/sessions/S-NEW/messages", second, owner).json()["seq"], 3) << "numbers are not reused";
}

// Path ids are percent-decoded exactly once: an id sent escaped twice does not name the food.
// (Chat session ids cannot show this: they hold neither blanks nor slashes.)
TEST_F(DomainsTest, PathIdsAreDecodedOnce)
{
    // The id holds a slash and a blank, so it can only travel in a path when escaped.
    Json food{{"id", "food/a b"},  {"name", "测试食物"}, {"aliases", Json::array()}, {"serving_desc", "1 份"},
              {"per_serving", {{"calories_kcal", 100}, {"protein_g", 1}, {"carb_g", 1}, {"fat_g", 1}, {"fiber_g", 0}, {"sodium_mg", 0}}},
              {"source", "manual"}, {"confidence", 1}, {"status", "verified"}};
    ASSERT_EQ(post("/body/diet/foods", {{"item", food}}, owner).status, 200);
    food["note"] = "改过";
    const Reply r = patch("/body/diet/foods/food%2Fa%20b", {{"item", food}}, owner);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.json()["note"], "改过");
    // Decoded once, %252F becomes %2F, so the server looks for food%2Fa%20b and finds none. A
    // second decoding would reach the real food and answer 200.
    EXPECT_EQ(patch("/body/diet/foods/food%252Fa%2520b", {{"item", food}}, owner).status, 404);
}

TEST_F(DomainsTest, OnlyManualDeadlinesMayBeRewrittenButAnyMayBeMarkedDone)
{
    // From the fixture's day, 12 March, to the 20th is 8 days.
    const Reply created = post("/ddl", {{"title", "交作业"}, {"due_at", "2025-03-20"}, {"kind", "assignment"}}, owner);
    ASSERT_EQ(created.status, 200) << created.text;
    const Json item = created.json();
    // rfind with position 0 tests for a prefix: it matches at the very start or not at all.
    EXPECT_EQ(item["id"].get<std::string>().rfind("manual-", 0), 0u);
    EXPECT_EQ(item["days_left"], 8);
    EXPECT_EQ(item["status"], "open");
    const Json done = patch("/ddl/" + item["id"].get<std::string>(), {{"status", "done"}}, owner).json();
    EXPECT_EQ(done["status"], "done");
    // An inbox deadline comes from elsewhere, so only its status may change, in either direction.
    const Reply inboxDone = patch("/ddl/inbox-canvas-101", {{"status", "done"}}, owner);
    ASSERT_EQ(inboxDone.status, 200) << inboxDone.text;
    EXPECT_EQ(inboxDone.json()["status"], "done");
    EXPECT_EQ(patch("/ddl/inbox-canvas-101", {{"status", "open"}}, owner).json()["status"], "open");
    // A patch that mixes an allowed field with a forbidden one is refused as a whole.
    EXPECT_EQ(patch("/ddl/inbox-canvas-101", {{"status", "done"}, {"title", "改名"}}, owner).status, 403);
    EXPECT_EQ(patch("/ddl/inbox-canvas-101", {{"title", "改名"}}, owner).status, 403);
    // Another person gets 404 and not 403, so the reply does not tell that the item exists.
    EXPECT_EQ(patch("/ddl/inbox-canvas-101", {{"status", "done"}}, member).status, 404) << "another person's item";
    EXPECT_EQ(del("/ddl/inbox-canvas-101", owner).status, 403);
    EXPECT_EQ(del("/ddl/" + item["id"].get<std::string>(), owner).status, 200);
    const Json list = get("/ddl", owner).json();
    ASSERT_TRUE(list.contains("items")) << list.dump();
    const auto& items = list["items"];
    const auto inbox = std::find_if(items.begin(), items.end(), [](const Json& d) { return d["id"] == "inbox-canvas-99"; });
    ASSERT_NE(inbox, items.end()) << "the seeded inbox deadline is listed";
    // An overdue deadline stays in the list and counts below zero: three days past is -3.
    EXPECT_EQ((*inbox)["days_left"], -3);
}

TEST_F(DomainsTest, ReportPagesAreWrittenFromTheDataWithItsTextEscaped)
{
    // The category carries markup, so the page can show whether text from the data is escaped.
    ASSERT_EQ(post("/finance/transactions",
                   {{"date", "2025-03-11"}, {"amount", 5.0}, {"description", "x"}, {"description_cn", "零食"},
                    {"category", "<script>alert(1)</script>"}, {"spender", "Arvel"}, {"note", ""}, {"reviewed", 1},
                    {"currency", "AUD"}},
                   owner).status,
              200);
    // The page is rebuilt after the transaction was added; otherwise it need not contain the
    // category.
    const Reply regen = post("/reports/regenerate/daily/2025-03-11", Json::object(), owner);
    ASSERT_EQ(regen.status, 200) << regen.text;
    EXPECT_GT(regen.json()["bytes"].get<std::int64_t>(), 0);
    // This request asks for HTML through a client of its own, since the headers are part of what
    // is tested.
    httplib::Client client = standinClient(server.port());
    const auto page = client.Get("/reports/daily/2025-03-11?no_llm=1",
                                 httplib::Headers{{"Accept", "text/html"}, {"Authorization", "Bearer " + owner}});
    // The result is empty when no response came back, so it has to be checked before it is
    // dereferenced.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    // Both checks are needed: the escaped form shows that the category reached the page, and the
    // absence of the raw tag shows that it was not written unescaped as well.
    EXPECT_NE(page->body.find("&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(page->body.find("<script>alert"), std::string::npos);
    // A well-formed day without a report is 404, while a key that is not a date is 422.
    EXPECT_EQ(get("/reports/daily/2031-01-01?no_llm=1", owner).status, 404);
    EXPECT_EQ(post("/reports/regenerate/daily/yesterday", Json::object(), owner).status, 422);
    bool listed = false;
    for (const auto& r : get("/reports/?limit=100", owner).json())
        listed = listed || (r["period"] == "daily" && r["key"] == "2025-03-11");
    EXPECT_TRUE(listed);
}

TEST_F(DomainsTest, TheRelayAnswersWithItsOwnToken)
{
    // An empty optional sends no token, which differs from sending a wrong one: health answers
    // without a token but refuses one it does not know. The backend's token counts as wrong here,
    // since the relay accepts only its own.
    const struct {
        const char* name;
        const char* method;
        const char* path;
        std::optional<std::string> token;
        std::string body;
        int status;
    } cases[] = {
        {"health without a token", "GET", "/health", std::nullopt, "", 200},
        {"health with the relay token", "GET", "/health", "relay-secret-1", "", 200},
        {"health with a wrong token", "GET", "/health", "nope", "", 401},
        {"health with the backend token", "GET", "/health", owner, "", 401},
        {"intent without a token", "POST", "/intent", std::nullopt, R"({"text":"咖啡 5","section":"finance"})", 401},
        {"intent for an unknown section", "POST", "/intent", "relay-secret-1", R"({"text":"x","section":"sport"})", 422},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relay(c.method, c.path, c.token, c.body).status, c.status) << c.name;
    EXPECT_EQ(relay("GET", "/health", std::nullopt).json(), Json({{"ok", true}}));

    // The amount, the currency and the category are all read from the text: 5, 澳元 as AUD, and
    // coffee as 餐饮.
    Reply r = relay("POST", "/intent", "relay-secret-1", R"({"text":"咖啡 5 澳元","section":"finance","ts":"2025-03-12T01:00:00Z"})");
    ASSERT_EQ(r.status, 200) << r.text;
    Json parsed = r.json()["parsed"];
    EXPECT_EQ(r.json()["ok"], true);
    EXPECT_DOUBLE_EQ(parsed["amount"].get<double>(), 5.0);
    EXPECT_EQ(parsed["currency"], "AUD");
    EXPECT_EQ(parsed["category"], "餐饮");
    // 9点 becomes 09:00 and 10点半 becomes 10:30, which gives 90 minutes. What is left after the
    // times is the activity.
    r = relay("POST", "/intent", "relay-secret-1", R"({"text":"9点到10点半 开会","section":"time","model":"haiku"})");
    parsed = r.json()["parsed"];
    EXPECT_EQ(parsed["action"], "manual");
    EXPECT_EQ(parsed["start_time"], "09:00");
    EXPECT_EQ(parsed["end_time"], "10:30");
    EXPECT_EQ(parsed["duration_min"], 90);
    EXPECT_EQ(parsed["activity"], "开会");
}

TEST_F(DomainsTest, MailListsPageAndKeepAdvertisementsApart)
{
    const Json plain = get("/mail?page=1&include_ads=false", owner).json();
    const Json all = get("/mail?page=1&include_ads=true", owner).json();
    EXPECT_LT(plain["total"].get<int>(), all["total"].get<int>());
    for (const auto& m : plain["items"])
        EXPECT_EQ(m["is_ad"], false);
    // Taken from the list without advertisements, so this message is known not to be one yet.
    const std::int64_t id = plain["items"][0]["id"];
    ASSERT_EQ(post("/mail/" + std::to_string(id) + "/status", {{"status", "done"}}, owner).status, 200);
    ASSERT_EQ(post("/mail/" + std::to_string(id) + "/ad", {{"is_ad", true}}, owner).status, 200);
    const Json detail = get("/mail/" + std::to_string(id), owner).json();
    EXPECT_EQ(detail["status"], "done");
    EXPECT_EQ(detail["is_ad"], true);
    // Marking the message as an advertisement takes it out of this list, so the total falls by
    // exactly one against the count taken at the start.
    EXPECT_EQ(get("/mail?page=1&include_ads=false", owner).json()["total"], plain["total"].get<int>() - 1);
    EXPECT_EQ(post("/mail/" + std::to_string(id) + "/status", {{"status", "deleted"}}, owner).status, 422);
}

TEST_F(DomainsTest, TheServerOverviewIsComputedFromItsHosts)
{
    const Json o = get("/servers/overview", owner).json();
    ASSERT_EQ(o["available"], true);
    // The summary and the costs are compared with sums over the listed hosts, so the figures must
    // follow the host list instead of being fixed numbers.
    EXPECT_EQ(o["summary"]["total"], o["hosts"].size());
    EXPECT_EQ(o["summary"]["online"], 2);
    double monthly = 0;
    for (const auto& h : o["hosts"])
        monthly += h["cost_aud_month"].get<double>();
    EXPECT_DOUBLE_EQ(o["cost"]["monthly_total_aud"].get<double>(), monthly);
    EXPECT_DOUBLE_EQ(o["cost"]["yearly_aud"].get<double>(), monthly * 12);
    // A person without servers gets a normal reply that says so, not an error.
    EXPECT_EQ(get("/servers/overview", member).json()["available"], false);
    const Json health = get("/servers/health", owner).json();
    EXPECT_FALSE(health["results"].empty());
}

TEST_F(DomainsTest, BodyFiguresFollowTheRecordedMetrics)
{
    // Added on top of whatever steps the day already has, so the expected value is summed from the
    // list instead of being assumed to be 1000.
    const Reply created = post("/body/metrics", {{"date", "2025-03-12"}, {"metric_type", "steps"}, {"value", 1000}, {"unit", "步"}}, owner);
    ASSERT_EQ(created.status, 200) << created.text;
    double steps = 0;
    for (const auto& m : get("/body/metrics?limit=100&metric_type=steps&from=2025-03-12&to=2025-03-12", owner).json())
        steps += m["value"].get<double>();
    // Steps add up within a day, unlike weight, where a day's value is its latest reading. The
    // list, the day's bucket and the overview must agree on the sum.
    const Json series = get("/body/metrics/series?metric_type=steps&from=2025-03-12&to=2025-03-12&bucket=day", owner).json();
    ASSERT_EQ(series["points"].size(), 1u);
    EXPECT_DOUBLE_EQ(series["points"][0]["value"].get<double>(), steps);
    EXPECT_DOUBLE_EQ(get("/body/overview?date=2025-03-12", owner).json()["today_metrics"]["steps"].get<double>(), steps);
    const std::string id = std::to_string(created.json()["id"].get<std::int64_t>());
    // Done after the comparisons, because it changes the day's sum.
    EXPECT_DOUBLE_EQ(patch("/body/metrics/" + id, {{"value", 1500}}, owner).json()["value"].get<double>(), 1500);
    // The weight goal is not sent, and the reply leaves it out instead of giving a null or a zero.
    // Member sets the targets, so owner's are not touched.
    const Json targets = put("/body/targets", {{"calorie_target_kcal", 1800}, {"protein_target_g", 120}, {"carb_target_g", 200},
                                               {"fat_target_g", 60}, {"step_target", 10000}, {"exercise_target_min", 45}},
                             member).json();
    EXPECT_EQ(get("/body/targets", member).json(), targets);
    EXPECT_FALSE(targets.contains("weight_goal_kg"));
}

// 13:00 in UTC, the device's zone here, is already the next day in Melbourne.
class DomainsTestAcrossZones : public DomainsTest {
protected:
    StandinOptions options() const override
    {
        // Starts from the base options and replaces only the clock, so everything else matches the
        // other tests.
        StandinOptions o = DomainsTest::options();
        o.clock = [] { return QDateTime(QDate(2025, 3, 12), QTime(13, 0), QTimeZone::utc()); };
        return o;
    }
    // A member of the fixture, so it is built before SetUp and the test body run and lasts for the
    // whole test.
    DeviceZone zone{"UTC"};
};

TEST_F(DomainsTestAcrossZones, TheDemoBodyDataEndsOnTheDevicesDayAndAWeightEnteredNowIsTheLatest)
{
    const Json latest = get("/body/metrics/latest", owner).json()["metrics"];
    ASSERT_FALSE(latest.empty());
    const Json overview = get("/body/overview?date=2025-03-12", owner).json()["today_metrics"];
    for (const auto& m : latest) {
        EXPECT_EQ(m["date"], "2025-03-12") << m.dump();
        // Comparing as text works because both times are in UTC and in the same fixed-width form,
        // where text order is time order. No demo reading may lie after the clock's now.
        EXPECT_LE(m["recorded_at"].get<std::string>(), "2025-03-12T13:00:00Z") << m.dump();
        const std::string type = m["metric_type"];
        // The overview holds only some of the metric types; those it has must show the same value
        // as the latest reading.
        if (overview.contains(type)) {
            EXPECT_DOUBLE_EQ(overview[type].get<double>(), m["value"].get<double>()) << m.dump();
        }
    }
    // No recorded time is sent, so the reading is taken at the server's now. It is filed under the
    // 12th, although Melbourne is already on the 13th, and must still win.
    const Reply weighed = post("/body/metrics",
                               {{"date", "2025-03-12"}, {"metric_type", "weight_kg"}, {"value", 70.15}, {"unit", "kg"}, {"source", "manual"}},
                               owner);
    ASSERT_EQ(weighed.status, 200) << weighed.text;
    // Without this flag the loop would pass silently if no weight were listed at all.
    bool found = false;
    const Json after = get("/body/metrics/latest", owner).json();
    for (const auto& m : after["metrics"])
        if (m["metric_type"] == "weight_kg") {
            found = true;
            EXPECT_DOUBLE_EQ(m["value"].get<double>(), 70.15);
        }
    EXPECT_TRUE(found);
}

// "Latest" is the reading taken last: by the moment it was recorded, compared in UTC, whatever
// day it was filed under and whatever offset its time was written with.
TEST_F(DomainsTestAcrossZones, TheLatestReadingIsTheOneTakenLastWhateverItsDayAndOffset)
{
    struct Reading {
        const char* date;
        double value;
        const char* recordedAt; //!< none: the server's now, as the weight sheet sends it
    };
    // The two readings are sent in this order, before and then after; latest is the value expected
    // once both are stored.
    struct Case {
        const char* name;
        const char* metric;
        Reading before;
        Reading after;
        double latest;
    };
    // Now is 13:00 UTC on 12 March, already the 13th in Melbourne.
    const Case cases[] = {
        {"a weight entered now after one filed under the backend's later day", "weight_kg",
         {"2025-03-13", 71.5, "2025-03-12T23:30:00+11:00"}, {"2025-03-12", 70.2, nullptr}, 70.2},
        {"a later moment written with a smaller offset", "waist_cm", {"2025-03-12", 80, "2025-03-12T23:50:00+11:00"},
         {"2025-03-12", 79, "2025-03-12T12:55:00Z"}, 79},
        {"an earlier moment sent later", "neck_cm", {"2025-03-12", 40, "2025-03-12T12:55:00Z"},
         {"2025-03-12", 41, "2025-03-12T20:00:00+11:00"}, 40},
    };
    // In UTC the weights are at 12:30 and 13:00, so the second wins despite its earlier date. The
    // waist readings are at 12:50 and 12:55, though as text 23:50 looks later. The neck readings
    // are at 12:55 and 09:00, so the first stays the latest even though the other arrived after
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Reading& r : {c.before, c.after}) {
            Json m{{"date", r.date}, {"metric_type", c.metric}, {"value", r.value}, {"unit", "x"}};
            // The field is left out entirely when there is no time, rather than sent as null.
            if (r.recordedAt)
                m["recorded_at"] = r.recordedAt;
            const Reply stored = post("/body/metrics", m, owner);
            ASSERT_EQ(stored.status, 200) << stored.text;
        }
        // Stays empty when the metric is not listed, and an empty value does not equal the
        // expected one, so a missing metric fails too.
        std::optional<double> latest;
        const Json metrics = get("/body/metrics/latest", owner).json()["metrics"];
        for (const auto& m : metrics)
            if (m["metric_type"] == c.metric)
                latest = m["value"].get<double>();
        EXPECT_EQ(latest, c.latest);
        // One side is made a string so that the texts are compared and not the pointers. The
        // weight case is skipped, since its readings lie on two days and neither day holds both.
        if (std::string(c.before.date) == c.after.date) {
            const Json day = get(std::string("/body/metrics/series?metric_type=") + c.metric + "&from=" + c.after.date +
                                     "&to=" + c.after.date + "&bucket=day",
                                 owner)
                                 .json();
            ASSERT_EQ(day["points"].size(), 1u) << day.dump();
            EXPECT_DOUBLE_EQ(day["points"][0]["value"].get<double>(), c.latest) << "the day's value is its latest reading";
        }
    }
}

TEST_F(DomainsTest, TheOverviewsWeightTrendHoldsTheFourteenDaysUpToTheDay)
{
    // Counting back from 12 March, the 12 days of March plus 28 and 27 February make fourteen. The
    // 27th is therefore the first day inside and the 26th the last one outside, which pins the
    // edge from both sides.
    for (const char* date : {"2025-02-26", "2025-02-27"}) {
        const Reply stored =
            post("/body/metrics", {{"date", date}, {"metric_type", "weight_kg"}, {"value", 72}, {"unit", "kg"}}, owner);
        ASSERT_EQ(stored.status, 200) << stored.text;
    }
    const Json series = get("/body/overview?date=2025-03-12", owner).json()["weight_series"];
    ASSERT_FALSE(series.empty());
    std::vector<std::string> days;
    for (const auto& point : series)
        days.push_back(point["date"]);
    // An upper bound only, because a day without a reading may have no point.
    EXPECT_LE(days.size(), 14u);
    EXPECT_EQ(days.front(), "2025-02-27") << "the first of the fourteen days";
    EXPECT_EQ(days.back(), "2025-03-12");
    // Dates written as year, month and day sort as text in calendar order.
    EXPECT_TRUE(std::is_sorted(days.begin(), days.end()));
}

} // namespace
} // namespace kovalt::standin::test
