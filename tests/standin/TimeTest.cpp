// SPDX-License-Identifier: MIT
#include "tests/standin/StandinFixture.h"

#include <numeric>

namespace kovalt::standin::test {
namespace {

using TimeTest = StandinFixture;

// Each check reads the log back through the list route as both people, because a 200 on the write
// alone would not show whose log the entry went to.
TEST_F(TimeTest, EachPersonKeepsTheirOwnTimeLog)
{
    // The activity text works as a marker, so it must match no other entry the member could see.
    // The times span 13:00 to 14:15, which is where the 75 minutes expected below come from.
    const Json entry{{"date", "2025-03-12"}, {"start_time", "13:00"}, {"end_time", "14:15"}, {"activity", "只属于主人"},
                     {"source", "manual"}, {"category_id", 2}};
    const Reply r = post("/time/manual", entry, owner);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.json()["duration_min"], 75);
    const auto has = [](const Json& list) {
        for (const auto& e : list)
            if (e["activity"] == "只属于主人")
                return true;
        return false;
    };
    EXPECT_TRUE(has(get("/time/list?date=2025-03-12&limit=100&confirmed=1", owner).json()));
    EXPECT_FALSE(has(get("/time/list?date=2025-03-12&limit=100&confirmed=1", member).json()));
    // Asked again without the date and confirmed filters, so that the entry cannot be missing
    // merely because a filter hid it.
    EXPECT_FALSE(has(get("/time/list?limit=5000", member).json()));
}

// Follows one timer through idle, running, stopped and idle again. The steps share the member's
// single timer, so their order matters: the last stop is refused only because the one before it
// ended the timer.
TEST_F(TimeTest, ATimerStartedAndStoppedBecomesAConfirmedEntry)
{
    // Compares the whole object: an idle answer holds nothing but the flag, with no activity or
    // start time beside it.
    EXPECT_EQ(get("/time/current", member).json(), Json({{"active", false}}));
    ASSERT_EQ(post("/time/start", {{"activity", "写论文"}, {"source", "app"}, {"category_id", 2},
                                   {"start_time", "2025-03-12T10:30:00+11:00"}},
                   member).status,
              200);
    const Json current = get("/time/current", member).json();
    EXPECT_EQ(current["active"], true);
    EXPECT_EQ(current["activity"], "写论文");
    EXPECT_EQ(current["category_id"], 2);
    EXPECT_EQ(current["start_time"], "2025-03-12T10:30:00+11:00");
    // The stop names no end time, so the server supplies it. With a start at 10:30, both the 90
    // minutes and the 12:00 end below depend on the server's clock standing at 12:00 in the +11:00
    // zone.
    const Reply stop = post("/time/stop", Json::object(), member);
    ASSERT_EQ(stop.status, 200) << stop.text;
    EXPECT_EQ(stop.json()["duration_min"], 90);
    EXPECT_EQ(get("/time/current", member).json()["active"], false);
    // Filtering on confirmed=1 shows that the stop itself confirms the entry, since no patch was
    // sent. The list must be non-empty before day[0] is read, and the new entry must come first in
    // it.
    const Json day = get("/time/list?date=2025-03-12&limit=100&confirmed=1", member).json();
    ASSERT_FALSE(day.empty());
    EXPECT_EQ(day[0]["start_time"], "10:30");
    EXPECT_EQ(day[0]["end_time"], "12:00");
    const Reply again = post("/time/stop", Json::object(), member);
    EXPECT_EQ(again.status, 400) << "nothing runs: the one 400 of this route";
    EXPECT_FALSE(again.detail().empty());
}

// Works through the unconfirmed queue in a fixed order: the first confirmation must not learn a
// habit and the second must, so swapping the two patches breaks the expected answers.
TEST_F(TimeTest, ConfirmingCapturedSegmentsLearnsTheHabit)
{
    const Json queue = get("/time/list?confirmed=0&limit=200", owner).json();
    ASSERT_FALSE(queue.empty());
    // Ids are looked up by activity, so the three activities used below must each be in the queue:
    // at() throws for one that is not. If an activity occurred twice, the later entry's id would
    // win.
    std::map<std::string, std::int64_t> ids;
    for (const auto& e : queue) {
        EXPECT_EQ(e["source"], "tarnix");
        ids[e["activity"]] = e["id"];
    }
    Reply r = patch("/time/" + std::to_string(ids.at("Xcode")), {{"confirmed", 1}, {"category_id", 1}}, owner);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.json(), Json({{"ok", true}, {"habit_learned", false}}));
    // This patch also renames the entry, so both confirmed entries now share the activity Xcode
    // and category 1, and the answer reports the habit.
    r = patch("/time/" + std::to_string(ids.at("Visual Studio Code")), {{"confirmed", 1}, {"category_id", 1}, {"activity", "Xcode"}}, owner);
    EXPECT_EQ(r.json(), Json({{"ok", true}, {"habit_learned", true}}));
    // A patch that does not confirm gets an answer without habit_learned, and the entry stays in
    // the queue. That is why the queue shrinks by two after three patches.
    r = patch("/time/" + std::to_string(ids.at("YouTube")), {{"rest_quality", "lost"}}, owner);
    EXPECT_EQ(r.json(), Json({{"ok", true}}));
    EXPECT_EQ(get("/time/list?confirmed=0&limit=200", owner).json().size(), queue.size() - 2);
    // The entry exists but the category does not: a bad reference in the body gives 422, not the
    // 404 of an unknown id in the path.
    EXPECT_EQ(patch("/time/" + std::to_string(ids.at("YouTube")), {{"confirmed", 1}, {"category_id", 999}}, owner).status, 422);
}

// Checks the sums against each other instead of against fixed figures, so the owner's entries may
// change as long as these two days hold some minutes.
TEST_F(TimeTest, TheSummaryAddsUpTheConfirmedEntries)
{
    // Both ends of the range are included, hence two days. A range whose end lies before its start
    // is refused with 422 below.
    const Json summary = get("/time/summary?from=2025-03-10&to=2025-03-11", owner).json();
    const double total = summary["total_min"].get<double>();
    EXPECT_GT(total, 0);
    ASSERT_EQ(summary["days"].size(), 2u);
    double fromDays = 0, fromCategories = 0;
    for (const auto& d : summary["days"]) {
        fromDays += d["total_min"].get<double>();
        EXPECT_LE(d["total_min"].get<double>(), 1440) << "a day holds at most its own minutes";
    }
    for (const auto& c : summary["category_totals"])
        fromCategories += c["minutes"].get<double>();
    EXPECT_DOUBLE_EQ(fromDays, total);
    EXPECT_DOUBLE_EQ(fromCategories, total);
    EXPECT_EQ(get("/time/summary?from=2025-03-11&to=2025-03-10", owner).status, 422);
}

// An entry that runs past midnight counts on each day for its part of it, as the day page counts
// the entries it holds: the night's sleep from 23:30 to 01:15 gives its day 30 minutes and the
// next 75.
TEST_F(TimeTest, TheSummaryCountsEachDayTheMinutesInsideIt)
{
    // An end earlier than its start falls on the next day. The last entry leaves out category_id
    // on purpose, to reach the uncategorised row.
    const Json entries[] = {
        {{"date", "2025-03-20"}, {"start_time", "23:30"}, {"end_time", "01:15"}, {"category_id", 10}},
        {{"date", "2025-03-21"}, {"start_time", "09:00"}, {"end_time", "09:48"}, {"category_id", 1}},
        {{"date", "2025-03-21"}, {"start_time", "23:50"}, {"end_time", "00:00"}, {"category_id", 6}},
        {{"date", "2025-03-21"}, {"start_time", "12:00"}, {"end_time", "12:30"}},
    };
    // Taken by value because the table is const and each entry still needs the fields they all
    // share.
    for (Json e : entries) {
        e.update({{"activity", "记录"}, {"source", "manual"}});
        ASSERT_EQ(post("/time/manual", e, member).status, 200);
    }
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        std::vector<double> days;
        std::map<std::int64_t, double> categories;
        double uncategorised;
        std::int64_t count;
    };
    // The second day adds 75 + 48 + 10 + 30 = 163 minutes from four entries, one of them dated the
    // day before. Over both days the night counts once, so the count stays 4 while category 10
    // gets 30 + 75 = 105. The member must have no other entries on these days.
    const Case cases[] = {
        {"the day the night begins", "2025-03-20", "2025-03-20", {30}, {{10, 30}}, 0, 1},
        {"the day the night ends", "2025-03-21", "2025-03-21", {75 + 48 + 10 + 30}, {{10, 75}, {1, 48}, {6, 10}}, 30, 4},
        {"both days", "2025-03-20", "2025-03-21", {30, 75 + 48 + 10 + 30}, {{10, 105}, {1, 48}, {6, 10}}, 30, 4},
        {"an end at midnight reaches no further", "2025-03-22", "2025-03-22", {0}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json summary = get(std::string("/time/summary?from=") + c.from + "&to=" + c.to, member).json();
        std::vector<double> days;
        for (const auto& d : summary["days"])
            days.push_back(d["total_min"].get<double>());
        EXPECT_EQ(days, c.days);
        std::map<std::int64_t, double> categories;
        double withoutCategory = 0;
        for (const auto& row : summary["category_totals"]) {
            // The row for entries without a category leaves the key out altogether. A null there
            // would pass contains() and make the get below throw.
            if (row.contains("category_id"))
                categories[row["category_id"].get<std::int64_t>()] = row["minutes"].get<double>();
            else
                withoutCategory += row["minutes"].get<double>();
        }
        EXPECT_EQ(categories, c.categories);
        EXPECT_DOUBLE_EQ(withoutCategory, c.uncategorised) << "the lunch has no category";
        EXPECT_DOUBLE_EQ(summary["total_min"].get<double>(), std::accumulate(c.days.begin(), c.days.end(), 0.0));
        EXPECT_EQ(summary["entry_count"], c.count);
    }
}

// Ids are part of the contract here: a category must keep its number, and one that was deleted
// comes back under its old one.
TEST_F(TimeTest, CategoriesKeepTheClientsFixedIdsAndReviveByName)
{
    const Json categories = get("/time/categories", owner).json();
    std::map<std::int64_t, std::string> names;
    for (const auto& c : categories)
        names[c["id"]] = c["name"];
    for (const auto& [id, name] : std::map<std::int64_t, std::string>{{1, "工作"}, {2, "学习"}, {3, "吃饭"}, {6, "休息"},
                                                                        {7, "娱乐"}, {9, "通勤"}, {14, "学校"}, {29, "杂务"}})
        EXPECT_EQ(names[id], name) << id;
    const Json body{{"name", "冥想"}, {"color", "#22D3EE"}, {"keywords", ""}, {"sort_order", 100}};
    const Json created = post("/time/categories", body, owner).json();
    // The delete path and the revived answer below repeat this id, so the three must change
    // together.
    EXPECT_EQ(created["id"], 30);
    // The name is still in use, so the same body is a conflict. Only after the delete does it
    // revive the category instead.
    EXPECT_EQ(post("/time/categories", body, owner).status, 409);
    ASSERT_EQ(del("/time/categories/30", owner).status, 200);
    EXPECT_EQ(post("/time/categories", body, owner).json(), Json({{"ok", true}, {"id", 30}, {"revived", true}}));
}

} // namespace
} // namespace kovalt::standin::test
