// SPDX-License-Identifier: MIT
// The demo people's days: time entries (confirmed, and captured segments waiting to be confirmed),
// body metrics, workouts, meals and the diet workbench.
#include "standin/Dates.h"
#include "standin/DemoSeedParts.h"
#include "standin/DietBook.h"
#include "standin/Money.h"
#include "standin/TimeLog.h"

#include <algorithm>

namespace kovalt::standin::demo {

namespace {

// One planned activity of a day. seedTime moves start and end by the same offset, so a slot keeps
// its length, and writes category as the entry's category_id. Two category values also change the
// entry there: 7 adds rest_quality and 8 adds a place.
struct Slot {
    int start; // minutes since midnight
    int end;
    const char* activity;
    std::int64_t category;
};

// A weekday and a weekend day of the owner; the member studies.
const std::vector<Slot> kWorkday{
    {7 * 60 + 30, 8 * 60, "洗漱", 13},          {8 * 60, 8 * 60 + 30, "早饭", 3},
    {8 * 60 + 45, 9 * 60 + 15, "通勤", 9},       {9 * 60 + 15, 12 * 60, "写代码", 1},
    {12 * 60, 12 * 60 + 45, "午饭", 3},           {12 * 60 + 45, 13 * 60 + 15, "午休", 6},
    {13 * 60 + 15, 17 * 60 + 30, "开会和评审代码", 1}, {17 * 60 + 30, 18 * 60, "通勤", 9},
    {18 * 60 + 30, 19 * 60 + 15, "做饭", 12},     {19 * 60 + 15, 19 * 60 + 45, "晚饭", 3},
    {20 * 60, 21 * 60, "看书", 11},               {21 * 60, 22 * 60 + 30, "刷视频", 7},
};
// The hour from 13:00 to 14:00 has to stay empty, because seedTime puts a gym segment from 13:05
// to 13:55 there. The first slot likewise leaves room for a segment at home from 8:20 to 8:50.
const std::vector<Slot> kWeekend{
    {9 * 60, 9 * 60 + 30, "洗漱", 13},  {9 * 60 + 30, 10 * 60, "早午饭", 3}, {10 * 60, 12 * 60, "打扫和洗衣", 4},
    {12 * 60, 13 * 60, "午饭", 3},      {14 * 60, 17 * 60, "和朋友聚会", 5}, {17 * 60 + 30, 18 * 60 + 30, "跑步", 8},
    {19 * 60, 20 * 60, "做饭吃饭", 12}, {20 * 60, 22 * 60, "看电影", 7},
};
// Used on all seven days of the week, since the student check in seedTime comes before the weekend
// check.
const std::vector<Slot> kStudent{
    {8 * 60, 8 * 60 + 30, "洗漱", 13}, {9 * 60, 11 * 60, "上课", 14},    {11 * 60, 12 * 60 + 30, "图书馆复习", 2},
    {12 * 60 + 30, 13 * 60, "午饭", 3}, {14 * 60, 16 * 60, "写作业", 2}, {18 * 60, 19 * 60, "晚饭", 3},
    {20 * 60, 21 * 60 + 30, "追剧", 7},
};

// The arguments are positional and all doubles, so a swapped pair compiles silently. Fiber and the
// macros are in grams, but sodium is in milligrams: an egg is nutrition(78, 6.3, 0.6, 5.3, 0, 62).
Json nutrition(double kcal, double protein, double carb, double fat, double fiber, double sodium)
{
    return {{"calories_kcal", kcal}, {"protein_g", protein}, {"carb_g", carb}, {"fat_g", fat}, {"fiber_g", fiber}, {"sodium_mg", sodium}};
}

// A dish that seedDiet can log as one meal entry. The numbers cover the whole quantity text, so
// two eggs with two slices of bread is 316 kcal in total, and they are copied without scaling.
struct Dish {
    const char* meal;
    const char* name;
    const char* quantity;
    double kcal, protein, carb, fat, fiber, sodium;
};

// Each meal name that seedDiet loops over needs at least one row here. It draws an index from 0 to
// the number of matches minus 1, and with no match that range would be invalid. Adding or removing
// rows also changes which dishes a given random sequence picks.
constexpr Dish kDishes[] = {
    {"breakfast", "燕麦牛奶", "1 碗", 310, 13.5, 39, 11.5, 4, 112},
    {"breakfast", "两个鸡蛋和全麦面包", "2 个 + 2 片", 316, 18.6, 29, 12.6, 3.6, 424},
    {"lunch", "牛肉拉面", "1 碗", 620, 32, 78, 18, 4, 1800},
    {"lunch", "鸡肉三明治", "1 个", 430, 28, 40, 16, 4, 900},
    {"lunch", "叉烧饭", "1 份", 720, 30, 95, 24, 2, 1400},
    {"dinner", "番茄炒蛋配米饭", "1 份", 560, 20, 70, 20, 3, 900},
    {"dinner", "清蒸鱼和青菜", "1 份", 420, 38, 20, 18, 5, 700},
    {"dinner", "咖喱鸡", "1 份", 650, 35, 60, 28, 4, 1100},
    {"snack", "希腊酸奶", "1 杯", 120, 15, 6, 3, 0, 60},
    {"snack", "拿铁", "1 杯", 190, 10, 15, 9.5, 0, 150},
    {"snack", "苹果", "1 个", 95, 0.5, 25, 0.3, 4.4, 2},
};

// Builds one food library document. The nutrition in per belongs to one serving of the given
// grams, not to 100 g: the yogurt is 120 kcal for its 170 g serving.
Json foodItem(const char* id, const char* type, const char* name, const char* serving, double grams, const Json& per,
              const char* source, const char* status, double confidence, Json aliases)
{
    return {{"id", id},           {"name", name},     {"aliases", std::move(aliases)}, {"serving_desc", serving},
            {"serving_grams", grams}, {"per_serving", per}, {"source", source},      {"confidence", confidence},
            {"status", status},   {"tags", Json::array({"常备"})}, {"type", type}};
}

} // namespace

// Writes the history from the oldest day up to yesterday, then the unconfirmed segments, and for
// the owner an open entry and a running timer. The generator is shared by reference, so adding,
// removing or reordering draws here changes everything seeded after it from the same generator.
void seedTime(Services& s, const User& user, const QDate& today, int days, bool student, Random& random)
{
    TimeLog log(s);
    // Turns minutes since midnight into a stored entry. The confirmed history and the captured
    // segments both go through here, differing in source, confirmed and the extra fields.
    const auto add = [&](const QDate& day, int start, int end, const std::string& activity, std::optional<std::int64_t> category,
                         const char* source, int confirmed, const Json& extra) {
        Json entry{{"date", dates::dayText(day)}, {"start_time", dates::clockText(start)}, {"end_time", dates::clockText(end)},
                   {"activity", activity}, {"source", source}, {"confirmed", confirmed}};
        // Without a category the key is left out altogether rather than stored as null.
        if (category)
            entry["category_id"] = *category;
        // Merged last, so a key in extra would replace a field of the same name set above.
        entry.update(extra);
        log.addEntry(user.id, entry);
    };
    // Stops at 1, so today gets no confirmed entries from this loop. With days at 0 the loop
    // writes nothing.
    for (int back = days; back >= 1; --back) {
        const QDate day = today.addDays(-back);
        // Qt numbers the days from Monday as 1 to Sunday as 7, so 6 and above is Saturday and
        // Sunday.
        const bool weekend = day.dayOfWeek() >= 6;
        const auto& plan = student ? kStudent : weekend ? kWeekend : kWorkday;
        // One offset for the whole day, from -10 to +10 minutes in steps of 5. Because every slot
        // moves together, the gaps in the plan survive: at -10 the workday's 7:30 to 8:00 slot
        // becomes 7:20 to 7:50 and its 8:00 slot starts at 7:50.
        const int shift = std::uniform_int_distribution<int>(-2, 2)(random) * 5;
        for (const auto& slot : plan) {
            Json extra = Json::object();
            if (slot.category == 7) {
                // Monday evenings always get lost, so every past week has a lost hour to show.
                const bool active = chance(random, 0.6);
                // The condition groups as (active and not Monday). The chance is drawn on Mondays
                // too, although its result cannot matter then, so each day makes the same draws
                // whatever its weekday.
                extra["rest_quality"] = active && day.dayOfWeek() != 1 ? "active" : "lost";
            }
            // Only the weekend plan has a slot of this category, so the student and the owner's
            // workdays never get a place from here.
            if (slot.category == 8)
                extra["place"] = "gym";
            add(day, slot.start + shift, slot.end + shift, slot.activity, slot.category, "app", 1, extra);
        }
        // Away from the screen on the last two days, confirmed, with where the phone was: at home
        // before leaving, then at the gym in the afternoon's free hour.
        if (!student && back <= 2) {
            const Json home{{"place", "home"}};
            const Json gym{{"place", "gym"}};
            if (weekend) {
                // These times fit the gaps of the weekend plan, before 9:00 and between 13:00 and
                // 14:00. They carry the day's shift as well; without it a slot moved by 10 minutes
                // would overlap them.
                add(day, 8 * 60 + 20 + shift, 8 * 60 + 50 + shift, "离屏", std::nullopt, "tarnix", 1, home);
                add(day, 13 * 60 + 5 + shift, 13 * 60 + 55 + shift, "离屏", std::nullopt, "tarnix", 1, gym);
            } else {
                // The workday gaps are 8:30 to 8:45, between breakfast and the commute, and 18:00
                // to 18:30, between the commute home and cooking. Changing those slots in kWorkday
                // means changing these times too.
                add(day, 8 * 60 + 30 + shift, 8 * 60 + 45 + shift, "离屏", std::nullopt, "tarnix", 1, home);
                add(day, 18 * 60 + 2 + shift, 18 * 60 + 28 + shift, "离屏", std::nullopt, "tarnix", 1, gym);
            }
        }
        // Bedtime falls between 23:00 and 23:50 in steps of ten minutes. It must stay before
        // midnight, because the sleep entry is dated by the day it starts.
        const int bed = 23 * 60 + std::uniform_int_distribution<int>(0, 5)(random) * 10;
        const int wake = 6 * 60 + 50 + std::uniform_int_distribution<int>(0, 6)(random) * 10;
        // The end is a smaller clock time than the start, for example 23:20 to 07:10, and stands
        // for the next morning. The entry is not split at midnight.
        add(day, bed, wake, "睡觉", 10, "app", 1, Json::object());
    }
    // An entry left open last night (no end time): the day pages show it as still running.
    if (!student) {
        // Goes to the log directly because the add helper always writes an end_time, and leaving
        // that key out is what makes the entry open.
        log.addEntry(user.id, Json{{"date", dates::dayText(today.addDays(-1))}, {"start_time", dates::clockText(22 * 60 + 35)},
                                   {"activity", "读论文"}, {"category_id", 11}, {"source", "app"}, {"confirmed", 1}});
    }
    // Segments the capture agent recorded and the user has not confirmed yet: a few ordinary days of
    // what it sends, with the noise it also sends (the laptop asleep overnight, the login window,
    // this application in front, a segment sent twice) and, where it has learned a habit, a category.
    struct Captured {
        // Days before today: 0 is today, 1 yesterday.
        int back;
        int start;
        int end;
        const char* activity;
        // Text of a JSON object giving each application's share of the segment. The shares in a
        // row add up to 100, except for the empty object. It is stored in raw_note as a string,
        // not as nested JSON.
        const char* note;
        std::optional<std::int64_t> category;
    };
    const auto at = [](int h, int m) { return h * 60 + m; };
    // Fixed rows with no shift and no random draws, the same for the owner and the student. They
    // are not sorted by time: today's 8:20 row comes last. The repeated 11:02 Terminal row is the
    // segment sent twice and should not be tidied away.
    const Captured captured[] = {
        // Two days ago: only noise is left of it.
        {2, at(0, 30), at(7, 10), "离屏", R"({})", std::nullopt},
        {2, at(7, 10), at(7, 12), "loginwindow", R"({"loginwindow": 100})", std::nullopt},
        {2, at(7, 12), at(7, 15), "Kovalt", R"({"Kovalt": 100})", std::nullopt},
        {2, at(12, 50), at(13, 2), "离屏", R"({})", std::nullopt},
        // Yesterday.
        {1, at(14, 0), at(14, 40), "Xcode", R"({"Xcode": 62, "Safari": 30, "Slack": 8})", std::nullopt},
        {1, at(14, 40), at(14, 55), "离屏", R"({})", std::nullopt},
        {1, at(14, 55), at(15, 0), "", R"({})", std::nullopt},
        {1, at(15, 0), at(15, 25), "微信", R"({"微信": 80, "Safari": 20})", std::nullopt},
        {1, at(16, 10), at(16, 18), "微信", R"({"微信": 100})", std::nullopt},
        {1, at(16, 30), at(16, 34), "Google Chrome", R"({"Google Chrome": 100})", std::nullopt},
        {1, at(16, 40), at(16, 43), "Google Chrome", R"({"Google Chrome": 100})", std::nullopt},
        {1, at(17, 0), at(17, 2), "Finder", R"({"Finder": 100})", std::nullopt},
        {1, at(17, 5), at(17, 8), "Preview", R"({"Preview": 100})", std::nullopt},
        {1, at(17, 10), at(17, 13), "Notes", R"({"Notes": 100})", std::nullopt},
        {1, at(19, 0), at(19, 48), "Microsoft Word · MGMT90141 essay.docx", R"({"Microsoft Word": 88, "Safari": 12})", std::nullopt},
        {1, at(19, 50), at(20, 6), "Microsoft Word", R"({"Microsoft Word": 100})", std::nullopt},
        {1, at(21, 30), at(21, 42), "抖音", R"({"抖音": 96, "空闲": 4})", 7},
        {1, at(21, 50), at(22, 4), "抖音", R"({"抖音": 91, "微信": 9})", 7},
        {1, at(22, 10), at(22, 25), "Safari · 抖音", R"({"抖音": 95, "空闲": 5})", 7},
        // Today.
        {0, at(9, 10), at(9, 50), "Visual Studio Code", R"({"Visual Studio Code": 71, "Terminal": 29})", std::nullopt},
        {0, at(9, 50), at(10, 5), "YouTube", R"({"Safari": 100})", std::nullopt},
        {0, at(10, 5), at(10, 35), "Xcode · Kovalt.xcodeproj", R"({"Xcode": 93, "Terminal": 7})", 1},
        {0, at(10, 36), at(11, 0), "Xcode · Kovalt.xcodeproj", R"({"Xcode": 97, "Terminal": 3})", 1},
        {0, at(11, 2), at(11, 30), "Terminal", R"({"Terminal": 100})", 1},
        {0, at(11, 2), at(11, 30), "Terminal", R"({"Terminal": 100})", 1},
        {0, at(11, 32), at(11, 35), "Slack", R"({"Slack": 100})", std::nullopt},
        {0, at(11, 36), at(11, 50), "离屏", R"({})", std::nullopt},
        {0, at(8, 20), at(9, 5), "Obsidian · 周计划", R"({"Obsidian": 100})", 11},
    };
    for (const auto& c : captured)
        add(today.addDays(-c.back), c.start, c.end, c.activity, c.category, "tarnix", 0, Json{{"raw_note", c.note}});
    if (!student) {
        // Puts the start 40 minutes before the service clock's now, so the timer already shows
        // elapsed time when the demo opens.
        const QDateTime started = s.clock.now().addSecs(-40 * 60);
        // The timer is one JSON document in the user's row, with no end_time. OR REPLACE makes an
        // existing row that conflicts on a unique key give way instead of failing the insert.
        s.db.run("INSERT OR REPLACE INTO timers(user_id, doc) VALUES(?, ?)",
                 {user.id, Json{{"activity", "写代码"}, {"category_id", 1}, {"source", "app"},
                                {"start_time", started.toString(Qt::ISODate).toStdString()},
                                {"updated_at", s.clock.stamp()}}.dump()});
    }
}

// Covers the given number of days including today, unlike seedTime, whose history ends yesterday.
// The weight passed in is where the trend begins, not today's value.
void seedBody(Services& s, const User& user, const QDate& today, int days, double weight, Random& random)
{
    // A day's samples are synced in its evening; today's so far, never later than now, so that a
    // value entered by hand today is the newest.
    const QDateTime now = s.clock.now();
    const auto metric = [&](const QDate& day, const char* type, double value, const char* unit) {
        // Past days get 21:00 local time; today gets whichever is earlier, 21:00 or now. The
        // conversion to UTC has to happen before formatting, because the pattern below appends a
        // literal Z and would otherwise label local time as UTC.
        const QDateTime synced = std::min(QDateTime(day, QTime(21, 0)), now).toUTC();
        s.metrics.insert(user.id, Json{{"date", dates::dayText(day)}, {"metric_type", type}, {"value", value}, {"unit", unit},
                                       {"source", "health"},
                                       {"recorded_at", synced.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString()}});
    };
    for (int back = days - 1; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        // Weight falls by 0.03 kg a day with noise of up to 0.3 kg either way. With 30 days and a
        // weight of 75, the oldest day centres on 74.97 and today on 74.1.
        metric(day, "weight_kg", cents(weight - 0.03 * (days - back) + between(random, -0.3, 0.3)), "kg");
        metric(day, "steps", std::round(between(random, 4500, 12500)), "步");
        metric(day, "active_energy_kcal", std::round(between(random, 280, 720)), "kcal");
        metric(day, "resting_energy_kcal", std::round(between(random, 1580, 1680)), "kcal");
        metric(day, "exercise_min", std::round(between(random, 8, 65)), "min");
        metric(day, "resting_hr_bpm", std::round(between(random, 56, 65)), "bpm");
        metric(day, "hrv_ms", std::round(between(random, 38, 72)), "ms");
        metric(day, "sleep_min", std::round(between(random, 380, 500)), "min");
        // Counted back from today, so today always has a body fat value: with 30 days the samples
        // fall 28, 21, 14, 7 and 0 days ago. The extra draw happens only on those days.
        if (back % 7 == 0)
            metric(day, "body_fat_pct", between(random, 17.5, 19.5), "%");
    }
    const char* const workouts[] = {"跑步", "力量训练", "游泳", "骑行", "瑜伽"};
    // Every third day starting from the oldest. With 30 days that is 29, 26 and so on down to 2
    // days ago, so today is not necessarily reached; the fixed workouts further down fill the
    // rest.
    for (int back = days - 1; back >= 0; back -= 3) {
        // The upper bound is the last index of workouts and has to change with the list.
        const char* type = workouts[std::uniform_int_distribution<int>(0, 4)(random)];
        // Values in a braced list are evaluated left to right, so duration, calories and intensity
        // are drawn in that order, and moving the fields changes the generated data. created_at is
        // the time of seeding, not the day of the workout.
        Json entry{{"date", dates::dayText(today.addDays(-back))}, {"workout_type", type},
                   {"duration_min", std::round(between(random, 25, 60))}, {"calories_kcal", std::round(between(random, 180, 520))},
                   {"intensity", chance(random, 0.5) ? "medium" : "high"}, {"source", "manual"}, {"created_at", s.clock.stamp()}};
        // Only running and cycling get a distance, and only they use this extra draw. The
        // std::string conversions make the comparison look at the text rather than at pointers.
        if (std::string(type) == "跑步" || std::string(type) == "骑行")
            entry["distance_km"] = between(random, 4, 18);
        s.fitness.insert(user.id, entry);
    }
    // The last three days each get a workout, so the fitness page opens on a streak and today's
    // group. Fixed values: the random sequence the other seeds draw from stays as it was.
    const struct {
        // The position in the array is the number of days back, so the first row is today's
        // workout and the third is from two days ago.
        const char* type;
        double minutes;
        double kcal;
        const char* intensity;
    } recent[] = {{"跑步", 35, 320, "medium"}, {"力量训练", 45, 260, "high"}, {"瑜伽", 30, 120, "low"}};
    for (int back = 0; back < 3; ++back) {
        // Mirrors the step of the loop above, which starts at days - 1 and goes down by 3. With 30
        // days, back = 2 gives 27 and is skipped, while 0 and 1 give 29 and 28 and are added. If
        // the step above changes, this test must change with it or days get two workouts or none.
        if ((days - 1 - back) % 3 == 0)
            continue; // the loop above logged that day
        s.fitness.insert(user.id, Json{{"date", dates::dayText(today.addDays(-back))}, {"workout_type", recent[back].type},
                                       {"duration_min", recent[back].minutes}, {"calories_kcal", recent[back].kcal},
                                       {"intensity", recent[back].intensity}, {"source", "manual"},
                                       {"created_at", s.clock.stamp()}});
    }
    // The targets agree with each other: at 4, 4 and 9 kcal per gram, 140 g protein, 230 g
    // carbohydrate and 70 g fat come to 2110 kcal, close to the 2100 target. The weight goal is 2
    // kg below the weight the trend starts from.
    s.docs.put(user.id, "body/targets",
               Json{{"calorie_target_kcal", 2100}, {"protein_target_g", 140}, {"carb_target_g", 230}, {"fat_target_g", 70},
                    {"step_target", 9000}, {"exercise_target_min", 40}, {"weight_goal_kg", cents(weight - 2)},
                    {"updated_at", s.clock.stamp()}});
}

// Logs meals for each day including today through DietBook, then stores the food library,
// templates, habits, rescue plans and one pending card directly. Only the meals use random draws.
void seedDiet(Services& s, const User& user, const QDate& today, int days, Random& random)
{
    DietBook book(s);
    for (int back = days - 1; back >= 0; --back) {
        for (const char* meal : {"breakfast", "lunch", "dinner", "snack"}) {
            std::vector<const Dish*> choices;
            for (const auto& d : kDishes)
                if (std::string(d.meal) == meal)
                    choices.push_back(&d);
            // The meal is tested first, so only snacks consume this draw. About half the days have
            // a snack; the other three meals are always logged.
            if (std::string(meal) == "snack" && !chance(random, 0.5))
                continue;
            const Dish& d = *choices[std::size_t(std::uniform_int_distribution<int>(0, int(choices.size()) - 1)(random))];
            // Nutrition sits flat in the entry here, whereas foods, templates and card lines hold
            // it as a nested object from nutrition().
            Json entry{{"date", dates::dayText(today.addDays(-back))}, {"meal", meal}, {"food_name", d.name},
                       {"quantity_desc", d.quantity}, {"calories_kcal", d.kcal}, {"protein_g", d.protein}, {"carb_g", d.carb},
                       {"fat_g", d.fat}, {"fiber_g", d.fiber}, {"sodium_mg", d.sodium}, {"source", "manual"}};
            // About three lunches in ten get the takeaway note. Again the draw is made only for
            // lunch.
            if (std::string(meal) == "lunch" && chance(random, 0.3))
                entry["notes"] = "外卖";
            book.addEntry(user.id, entry);
        }
    }
    // Confidence follows the source: values from a label have 0.95 or more, those from a food
    // table 0.9, and the estimated drink 0.5, with status estimated instead of verified.
    const Json foods[] = {
        foodItem("food-greek-yogurt", "packaged_food", "希腊酸奶", "1 杯 170g", 170, nutrition(120, 15, 6, 3, 0, 60), "label", "verified", 0.98,
                 Json::array({"酸奶", "Chobani"})),
        foodItem("food-oats", "packaged_food", "燕麦片", "40g", 40, nutrition(150, 5, 27, 2.5, 4, 2), "label", "verified", 0.95, Json::array({"燕麦", "麦片"})),
        foodItem("food-chicken-breast", "ingredient", "鸡胸肉", "100g", 100, nutrition(165, 31, 0, 3.6, 0, 74), "ausnut", "verified", 0.9, Json::array({"鸡胸"})),
        foodItem("food-egg", "ingredient", "鸡蛋", "1 个", 50, nutrition(78, 6.3, 0.6, 5.3, 0, 62), "fsanz", "verified", 0.9, Json::array({"蛋"})),
        foodItem("food-bubble-tea", "drink", "珍珠奶茶", "1 杯 500ml", 500, nutrition(330, 3, 58, 9, 0, 90), "llm_estimate", "estimated", 0.5,
                 Json::array({"奶茶"})),
    };
    // The document's own id is also passed as the storage key, so the two cannot drift apart. Each
    // food therefore needs an id.
    for (const auto& f : foods)
        s.dietFoods.insert(user.id, f, f["id"]);
    // A component's food_item_id must match an id in foods above; the noodles have no such link
    // and give grams instead. The nutrition is a stated total for the whole template, not a sum of
    // its components: the night snack says 225 kcal while its one listed component, the yogurt, is
    // 120.
    const Json templates[] = {
        {{"id", "tpl-tomato-egg-noodles"}, {"meal", "dinner"}, {"kind", "home_cook"}, {"title", "番茄鸡蛋面"},
         {"subtitle", "15 分钟 · 高蛋白"},
         {"components", Json::array({{{"id", "c1"}, {"role", "主食"}, {"name", "面条"}, {"amount_desc", "1 把"}, {"grams", 100}},
                                     {{"id", "c2"}, {"role", "蛋白质"}, {"food_item_id", "food-egg"}, {"name", "鸡蛋"}, {"amount_desc", "2 个"}}})},
         {"nutrition", nutrition(520, 24, 70, 14, 4, 900)},
         {"cook_steps", Json::array({"番茄切块炒出汁", "加水煮面", "打入鸡蛋"})},
         {"substitution_rules", Json::array({"面条可换成米粉"})}, {"precision_status", "estimated"},
         {"tags", Json::array({"快手", "食谱"})}},
        {{"id", "tpl-night-rescue"}, {"meal", "snack"}, {"kind", "rescue"}, {"title", "夜宵救场：酸奶加香蕉"},
         {"subtitle", "不到 250 kcal"},
         {"components", Json::array({{{"id", "c1"}, {"role", "蛋白质"}, {"food_item_id", "food-greek-yogurt"}, {"name", "希腊酸奶"},
                                      {"amount_desc", "1 杯"}}})},
         {"nutrition", nutrition(225, 16, 33, 3.4, 3.1, 61)}, {"cook_steps", Json::array()},
         {"substitution_rules", Json::array({"香蕉可换成苹果"})}, {"precision_status", "verified"}, {"tags", Json::array({"救场"})}},
    };
    for (const auto& t : templates)
        s.dietTemplates.insert(user.id, t, t["id"]);
    s.docs.put(user.id, "diet/habits",
               Json{{"goal_function", "减脂期保证蛋白质"}, {"breakfast_frequency", "每周 5 天"},
                    {"common_breakfasts", Json::array({"燕麦牛奶", "鸡蛋和全麦面包"})}, {"lunch_dinner_pattern", "午饭常吃外卖，晚饭自己做"},
                    {"night_snack_reality", "十点后常吃薯片"}, {"night_snack_target", "换成希腊酸奶"},
                    {"staples", Json::array({"鸡蛋", "燕麦", "希腊酸奶"})}, {"default_store", "Coles"}, {"avoidances", Json::array({"含糖饮料"})}});
    // This document is an array of plans, unlike the single object under diet/habits. The plan's
    // nutrition repeats the yogurt's values from foods, so change both together.
    s.docs.put(user.id, "diet/rescue_plans",
               Json::array({{{"id", "rescue-late-hunger"}, {"title", "深夜饿了"}, {"trigger", "22 点后想吃零食"},
                             {"action", "先喝一杯水，再吃一杯希腊酸奶"}, {"nutrition", nutrition(120, 15, 6, 3, 0, 60)},
                             {"steps", Json::array({"喝水", "吃酸奶", "刷牙"})}, {"boundary", "吃了薯片也照实记录"}}}));
    // A parsed meal still waiting for the user. It is stored only as a card and not passed to the
    // diet book, so its 95 + 190 = 285 kcal are not among the meals logged above. Both lines
    // repeat the numbers of the matching snacks in kDishes.
    const Json card{{"date", dates::dayText(today)}, {"meal", "snack"}, {"raw_text", "下午吃了一个苹果和一杯拿铁"},
                    {"status", "pending"}, {"confidence", 0.75},
                    {"line_items", Json::array({{{"id", "line-1"}, {"food_name", "苹果"}, {"quantity_desc", "1个"},
                                     {"nutrition", nutrition(95, 0.5, 25, 0.3, 4.4, 2)}, {"source", "ausnut"}, {"confidence", 0.75}},
                                    {{"id", "line-2"}, {"food_name", "拿铁"}, {"quantity_desc", "1杯"},
                                     {"nutrition", nutrition(190, 10, 15, 9.5, 0, 150)}, {"source", "ausnut"}, {"confidence", 0.75}}})},
                    {"missing_fields", Json::array()}, {"safety_note", "确认后才会写入饮食记录"}};
    // The user's id is part of the key, so two demo people get different card keys, such as
    // card-demo-1 and card-demo-2. The card document itself carries no id.
    s.dietCards.insert(user.id, card, "card-demo-" + std::to_string(user.id));
}

} // namespace kovalt::standin::demo
