// SPDX-License-Identifier: MIT
// The diet log and the diet workbench: estimates, parsed meal cards, the food library and templates.
#include "standin/ApiError.h"
#include "standin/DayRange.h"
#include "standin/Dates.h"
#include "standin/DietBook.h"
#include "standin/DietShapes.h"
#include "standin/Money.h"
#include "standin/NutritionGuess.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/Secrets.h"
#include "standin/SentenceParser.h"

#include <algorithm>

namespace kovalt::standin {

namespace {

// Serves the diet log, the workbench and the two libraries over HTTP. Handlers check the request
// against a body shape, act for the calling user's id and pass the work to DietBook,
// NutritionGuess or the collections. A sentence is first parsed into a stored card; only the later
// commit writes it to the log. The handlers hold the services by reference, so these must outlive
// the router. The habits below are the dashboard's fallback until the user has a document of their
// own.
Json defaultHabits()
{
    return {{"goal_function", "稳定体重，保证蛋白质"},
            {"breakfast_frequency", "每周 5 天"},
            {"common_breakfasts", Json::array()},
            {"lunch_dinner_pattern", "午饭多在外面吃，晚饭自己做"},
            {"night_snack_reality", "偶尔吃零食"},
            {"night_snack_target", "换成酸奶或水果"},
            {"staples", Json::array()},
            {"default_store", "Coles"},
            {"avoidances", Json::array()}};
}

// Derives the day's flags from the entries' totals and from words in their names and notes. The
// entries must come in the order they were logged, as DietBook::day gives them, because the "last"
// values are simply those of the latest match in the loop.
Json daySignals(const std::string& date, const std::vector<Json>& entries, const Json& targets)
{
    const Json t = DietBook::totals(entries);
    double caffeine = 0;
    std::string lastCaffeine, lastFood;
    std::int64_t takeaway = 0;
    bool late = false;
    for (const auto& e : entries) {
        const std::string name = e["food_name"];
        const std::string notes = e.value("notes", std::string());
        // A name that matches counts 95 once, however many of the words it holds: two coffees
        // logged as two entries give 190, in one entry 95. The time kept is the entry's meal, such
        // as "breakfast", not a clock time.
        if (sentence::mentions(name, {"咖啡", "拿铁", "茶"})) {
            caffeine += 95;
            lastCaffeine = e["meal"];
        }
        lastFood = e["meal"];
        // Name and notes are searched as one text, so an entry that has the word in both still
        // counts once.
        takeaway += sentence::mentions(name + notes, {"外卖"}) ? 1 : 0;
        late = late || sentence::mentions(name + notes, {"夜宵"});
    }
    const double protein = t["protein_g"];
    // Without a stored target 130 g is assumed, which puts the low-protein limit at 78 g: 77 g is
    // flagged, 78 g is not. The note and the flag further down repeat the same test and must
    // change together, as must the two sodium tests.
    const double proteinTarget = targets.value("protein_target_g", 130.0);
    Json notes = Json::array();
    if (t["sodium_mg"].get<double>() > 2300)
        notes.push_back("钠摄入偏高");
    if (protein < proteinTarget * 0.6)
        notes.push_back("蛋白质不到目标的六成");
    Json out{{"date", date},
             {"total_calories", t["calories_kcal"]},
             {"protein_g", protein},
             {"sodium_mg", t["sodium_mg"]},
             {"fiber_g", t["fiber_g"]},
             {"caffeine_total_mg", caffeine},
             {"takeaway_count", takeaway},
             {"high_sodium_flag", t["sodium_mg"].get<double>() > 2300},
             {"late_meal_flag", late},
             {"low_protein_flag", protein < proteinTarget * 0.6},
             {"low_fiber_flag", t["fiber_g"].get<double>() < 25},
             {"notes", notes}};
    // Left out of the reply, not sent empty, when nothing matched.
    if (!lastCaffeine.empty())
        out["last_caffeine_time"] = lastCaffeine;
    if (!lastFood.empty())
        out["last_food_time"] = lastFood;
    return out;
}

// Works on its own copy, so the stored card keeps the entry_id that commitCard needs to recognise
// a repeat.
Json cardView(Json card)
{
    card.erase("entry_id");
    return card;
}

void addLogRoutes(Router& router, Services& s)
{
    router.get("/body/diet/summary", [&s](Call& c) -> std::optional<Json> {
        const DayRange r = dayRange(c, "from", "to");
        // Days written as yyyy-MM-dd sort as text in calendar order, so walking the map gives the
        // days from oldest to newest.
        std::map<std::string, std::vector<Json>> byDay;
        for (const auto& e : s.diet.list(c.me().id, {"date >= ? AND date <= ?", {dates::dayText(r.from), dates::dayText(r.to)}, "date, id"}))
            byDay[e["date"]].push_back(e);
        Json days = Json::array();
        Json sum = DietBook::zeroTotals();
        for (const auto& [date, entries] : byDay) {
            const Json totals = DietBook::totals(entries);
            days.push_back({{"date", date}, {"totals", totals}});
            // Daily totals are added unrounded and rounded once after the division. With 1800 and
            // 2100 kcal on two days of a week's range, the average is 1950, since the five empty
            // days do not count.
            for (const char* key : DietBook::kNutrients)
                sum[key] = sum[key].get<double>() + totals[key].get<double>();
        }
        // The average is over the days that have entries.
        for (const char* key : DietBook::kNutrients)
            sum[key] = byDay.empty() ? 0.0 : cents(sum[key].get<double>() / double(byDay.size()));
        return Json{{"days", days}, {"avg", sum}};
    });
    router.get("/body/diet", [&s](Call& c) -> std::optional<Json> {
        // Without a date the server's own today is used, read from its clock and not from the
        // client.
        const std::string date = c.param("date").value_or(dates::dayText(s.clock.today()));
        if (!dates::parseDay(date))
            badInput("date 应为 yyyy-MM-dd");
        const auto entries = DietBook(s).day(c.me().id, date);
        return Json{{"date", date}, {"entries", entries}, {"totals", DietBook::totals(entries)}};
    });
    router.post("/body/diet", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{day("date"),  diet::meal("meal"), name("food_name"),
                                     text("quantity_desc").opt(), amount("calories_kcal"), amount("protein_g").opt(),
                                     amount("carb_g").opt(), amount("fat_g").opt(), amount("fiber_g").opt(),
                                     amount("sodium_mg").opt(), text("source").opt(), text("notes").opt()};
        const Json body = c.body(shape);
        return DietBook(s).addEntry(c.me().id, body);
    });
    router.patch("/body/diet/{n}", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{diet::meal("meal").opt(), name("food_name").opt(), text("quantity_desc").opt(),
                                     amount("calories_kcal").opt(), amount("protein_g").opt(), amount("carb_g").opt(),
                                     amount("fat_g").opt(), amount("fiber_g").opt(), amount("sodium_mg").opt(),
                                     text("notes").opt()};
        const Json body = c.body(shape);
        Json entry = s.diet.get(c.me().id, c.id(0), "饮食记录");
        // Merges the body over the stored entry: fields that were sent replace the old values, the
        // others stay. The merged entry is then stored whole and is also the reply.
        entry.update(body);
        s.diet.replace(c.me().id, c.id(0), entry);
        return entry;
    });
    router.del("/body/diet/{n}", [&s](Call& c) -> std::optional<Json> {
        if (!s.diet.erase(c.me().id, c.id(0)))
            notFound("饮食记录");
        return Json{{"ok", true}};
    });
    router.post("/body/diet/estimate", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{name("food_name"), text("quantity_desc").opt()};
        const Json body = c.body(shape);
        // Only answers with a guess; nothing is written to the log.
        const FoodGuess g = NutritionGuess(s, c.me().id).food(body["food_name"], body.value("quantity_desc", std::string()));
        Json out = g.nutrition;
        out["confidence"] = g.confidence;
        return out;
    });
}

void addWorkbenchRoutes(Router& router, Services& s)
{
    router.get("/body/diet/dashboard", [&s](Call& c) -> std::optional<Json> {
        const std::string date = c.param("date").value_or(dates::dayText(s.clock.today()));
        if (!dates::parseDay(date))
            badInput("date 应为 yyyy-MM-dd");
        const std::int64_t user = c.me().id;
        Json cards = Json::array();
        // Newest first, and only cards with the status "pending": a card parsed as "needs_edit" is
        // stored but not listed here.
        for (const auto& card : s.dietCards.list(user, {"status = 'pending'", {}, "id DESC"}))
            cards.push_back(cardView(card));
        // Habits, and the targets used below, fall back to defaults on reading; the defaults are
        // not stored by this request.
        Json out{{"habit_profile", s.docs.getOr(user, "diet/habits", defaultHabits())},
                 {"food_items", s.dietFoods.list(user, {"", {}, "id"})},
                 {"meal_templates", s.dietTemplates.list(user, {"", {}, "id"})},
                 {"pending_cards", cards},
                 {"rescue_plans", s.docs.getOr(user, "diet/rescue_plans", Json::array())},
                 {"source_priority", {"包装标签（精确）", "FSANZ / AUSNUT 数据库", "Eat For Health 指南", "AI 估算（待核对）"}}};
        const auto entries = DietBook(s).day(user, date);
        // A day without entries has no summary at all, so a client must expect the key to be
        // absent.
        if (!entries.empty())
            out["signal_summary"] = daySignals(date, entries, s.docs.getOr(user, "body/targets", Json::object()));
        return out;
    });
    router.post("/body/diet/parse", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("raw_text"), text("date"), text("timezone").opt()};
        const Json body = c.body(shape);
        if (!dates::parseDay(body["date"]))
            badInput("date 应为 yyyy-MM-dd");
        const std::string raw = body["raw_text"];
        const auto foods = NutritionGuess(s, c.me().id).sentence(raw);
        // Stops before a card is stored, so a sentence without food leaves nothing behind.
        if (foods.empty())
            badInput("没有识别出食物");
        Json lines = Json::array();
        Json missing = Json::array();
        // The card is as sure as its weakest line: lines at 0.9 and 0.6 give 0.6. Starting from 1
        // lets the first line set the value.
        double confidence = 1;
        int n = 0;
        for (const auto& f : foods) {
            lines.push_back({{"id", "line-" + std::to_string(++n)}, {"food_name", f.name}, {"quantity_desc", f.quantity},
                             {"nutrition", f.nutrition}, {"source", f.source}, {"confidence", f.confidence}});
            confidence = std::min(confidence, f.confidence);
            // Each unknown food adds a missing field, and a single one is enough to make the card
            // "needs_edit" instead of "pending".
            if (!f.known)
                missing.push_back("营养数据：" + f.name);
        }
        // The id is also the card's key in the collection, under which the commit finds it again.
        const std::string id = "card-" + secrets::randomHex(8);
        const Json card{{"date", body["date"]},
                        {"meal", NutritionGuess::meal(raw, s.clock.local())},
                        {"raw_text", raw},
                        {"status", missing.empty() ? "pending" : "needs_edit"},
                        {"confidence", confidence},
                        {"line_items", lines},
                        {"missing_fields", missing},
                        {"safety_note", "确认后才会写入饮食记录"}};
        s.dietCards.insert(c.me().id, card, id);
        return cardView(s.dietCards.getKey(c.me().id, id, "卡片"));
    });
    router.post("/body/diet/pending/{s}/commit", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape commit{shape("card", diet::pendingCard())};
        const Json card = c.body(commit)["card"];
        // commitCard looks the card up by the id in the body, so the path must name the same one.
        // The figures logged are those of the body, which lets the user's edits to a parsed card
        // take effect.
        if (card["id"] != c.arg(0))
            badInput("卡片 id 与路径不一致");
        return DietBook(s).commitCard(c.me().id, card);
    });
    router.post("/body/diet/label-parse", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("image_ref"), text("food_name_hint").opt()};
        const Json body = c.body(shape);
        // Labels are not read from images here; a hint that names a library food returns that food.
        if (body.contains("food_name_hint")) {
            const std::string hint = body["food_name_hint"];
            // The name must match exactly, and the first match in the user's library is returned.
            // An empty hint matches nothing and ends in the same refusal as no hint.
            for (const auto& item : s.dietFoods.all(c.me().id))
                if (!hint.empty() && item["name"] == hint)
                    return item;
        }
        badInput("无法从图片读取营养标签，请手动填写");
    });
}

// Registers list, add and edit for one library; the member pointer chooses the collection and
// shapeOf the record's shape. The wrapper and what pointers are captured as they are, so they must
// stay valid as long as the routes do, as string literals do.
void addLibraryRoutes(Router& router, Services& s, const char* path, Collection Services::*collection,
                      const BodyShape& (*shapeOf)(), const char* wrapper, const char* what)
{
    const std::string base = std::string("/body/diet/") + path;
    router.get(base, [&s, collection](Call& c) -> std::optional<Json> { return (s.*collection).list(c.me().id, {"", {}, "id"}); });
    router.post(base, [&s, collection, shapeOf, wrapper, what](Call& c) -> std::optional<Json> {
        // Built on each call and not static: both libraries run through this same lambda, and a
        // static shape would keep the wrapper and fields of whichever library was called first.
        const BodyShape expected{shape(wrapper, shapeOf())};
        const Json item = c.body(expected)[wrapper];
        const std::string id = item["id"];
        // An id already in use is refused with 409, so adding never overwrites a record; changes
        // go through the edit route.
        if ((s.*collection).findKey(c.me().id, id))
            fail(409, std::string(what) + "已存在");
        (s.*collection).insert(c.me().id, item, id);
        return (s.*collection).getKey(c.me().id, id, what);
    });
    router.patch(base + "/{s}", [&s, collection, shapeOf, wrapper, what](Call& c) -> std::optional<Json> {
        // An unknown id is not found whatever the body holds.
        (s.*collection).getKey(c.me().id, c.arg(0), what);
        const BodyShape expected{shape(wrapper, shapeOf())};
        const Json item = c.body(expected)[wrapper];
        // The id is the record's key and part of its path, so an edit cannot rename it. Unlike the
        // edit of a log entry, the item is passed on whole and not merged with the stored one, so
        // the client sends the full record.
        if (item["id"] != c.arg(0))
            badInput("id 与路径不一致");
        (s.*collection).replaceKey(c.me().id, c.arg(0), item);
        return (s.*collection).getKey(c.me().id, c.arg(0), what);
    });
}

} // namespace

void addDietRoutes(Router& router, Services& s)
{
    addLogRoutes(router, s);
    addWorkbenchRoutes(router, s);
    // The wrapper names the key that holds the record in the request body: {"item": ...} here,
    // {"template": ...} for the templates.
    addLibraryRoutes(router, s, "foods", &Services::dietFoods, &diet::foodItem, "item", "食物");
    addLibraryRoutes(router, s, "templates", &Services::dietTemplates, &diet::mealTemplate, "template", "模板");
}

} // namespace kovalt::standin
