// SPDX-License-Identifier: MIT
// Body metrics, workouts, the daily targets and the one-day body overview.
#include "standin/ApiError.h"
#include "standin/DayRange.h"
#include "standin/Dates.h"
#include "standin/DietBook.h"
#include "standin/MetricRegistry.h"
#include "standin/Money.h"
#include "standin/QueryLimit.h"
#include "standin/Router.h"
#include "standin/Routes.h"

namespace kovalt::standin {

namespace {

// Serves metric readings, workouts, daily targets and a one-day summary that joins them with the
// diet totals. A handler checks its query or body first, then reads or writes the collections and
// documents of Services under the caller's id, which keeps each user's rows apart. The series and
// the summary both take day values from metrics::daily, so they agree on what a day's readings
// amount to. addBodyRoutes installs the three groups, whose handlers refer to Services and need it
// to outlive the router.
const std::vector<std::string> kIntensities{"low", "medium", "high"};

// Fallback for both the targets route and the overview, so a user who has saved nothing sees the
// same figures in both. It has no weight_goal_kg, which the PUT shape also treats as optional.
Json defaultTargets()
{
    return {{"calorie_target_kcal", 2000}, {"protein_target_g", 130}, {"carb_target_g", 220},
            {"fat_target_g", 65},          {"step_target", 8000},     {"exercise_target_min", 30}};
}

//! The optional "from"/"to" filters of a list, added to `filter`.
void dayFilters(const Call& c, Collection::Filter& filter)
{
    // Both ends are inclusive and either may be missing. Days written yyyy-MM-dd sort as text in
    // date order, so plain comparison works. Only the fixed column and operator enter the SQL
    // text, and the day goes in as a parameter. Given both on an empty filter, the result is "date
    // >= ? AND date <= ?" with two parameters in that order.
    for (const auto& [key, op] : {std::pair{"from", ">="}, std::pair{"to", "<="}}) {
        if (const auto value = c.param(key)) {
            if (!dates::parseDay(*value))
                badInput(std::string(key) + " 应为 yyyy-MM-dd");
            filter.where += (filter.where.empty() ? "date " : " AND date ") + std::string(op) + " ?";
            filter.params.emplace_back(*value);
        }
    }
}

void addMetricRoutes(Router& router, Services& s)
{
    router.get("/body/metrics/latest", [&s](Call& c) -> std::optional<Json> {
        // The reading taken last of each metric, whatever day each was filed under.
        std::map<std::string, Json> latest;
        for (Json& m : s.metrics.list(c.me().id, {"", {}, "id"})) {
            // The first reading of a type is copied into the map. For a later one `first` is false
            // and `kept` points at the reading held so far, which gives way only when
            // recordedAfter says so. `m` is passed as an lvalue, so it is still whole when moved
            // below.
            const auto [kept, first] = latest.try_emplace(m["metric_type"].get<std::string>(), m);
            if (!first && metrics::recordedAfter(m, kept->second))
                kept->second = std::move(m);
        }
        Json out = Json::array();
        for (const auto& [type, m] : latest)
            out.push_back(m);
        return Json{{"metrics", out}, {"as_of", s.clock.stamp()}};
    });
    router.get("/body/metrics/series", [&s](Call& c) -> std::optional<Json> {
        const std::string type = c.requireParam("metric_type");
        const DayRange r = dayRange(c, "from", "to");
        if (c.requireParam("bucket") != "day")
            badInput("bucket 只支持 day");
        Json points = Json::array();
        // Values go out with two decimals: 71.236 becomes 7123.6, rounds to 7124 and is sent as
        // 71.24.
        for (const auto& [day, value] : metrics::daily(s, c.me().id, type, r.from, r.to))
            points.push_back({{"date", day}, {"value", std::round(value * 100) / 100}});
        std::string unit = metrics::unit(type);
        // The unit of the caller's row with the highest id wins over the registry's unit, even
        // when that row lies outside the requested range. The registry's unit remains for a metric
        // without rows.
        const auto any = s.metrics.list(c.me().id, {"metric_type = ?", {type}, "id DESC", 1});
        if (!any.empty())
            unit = any.front()["unit"];
        return Json{{"metric_type", type}, {"unit", unit}, {"points", points}};
    });
    router.post("/body/metrics/batch", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape item{day("date"), name("metric_type"), number("value"), text("unit"),
                                    instant("recorded_at").opt(), text("notes").opt()};
        // The rule made by shapes() keeps only the address of `item`, so `item` has to be static
        // too and declared before this shape.
        static const BodyShape shape{shapes("metrics", item)};
        const Json body = c.body(shape);
        // Every reading is checked before any is written: a refused batch stores nothing.
        for (std::size_t i = 0; i < body["metrics"].size(); ++i) {
            const Json& m = body["metrics"][i];
            const std::string item = "metrics[" + std::to_string(i) + "].";
            metrics::checkValue(m["metric_type"], m["value"]);
            // A reading with a moment is judged by that moment, one without by its day. The shape
            // has already parsed both texts, so the optionals can be dereferenced. The index goes
            // into the field name, as in metrics[2].recorded_at, to show the client which reading
            // was refused.
            if (m.contains("recorded_at"))
                metrics::checkTaken(s.clock, item + "recorded_at", *dates::parseInstant(m["recorded_at"]));
            else
                metrics::checkDayBegun(s.clock, item + "date", *dates::parseDay(m["date"]));
        }
        std::int64_t upserted = 0;
        for (Json m : body["metrics"]) {
            m["source"] = "health";
            // Without a moment, midnight UTC of the day is filled in. Sending the same day's
            // figure again then matches the earlier row below and replaces it, where the current
            // time would add a second row.
            if (!m.contains("recorded_at"))
                m["recorded_at"] = m["date"].get<std::string>() + "T00:00:00Z";
            // A reading of the same metric and moment replaces the earlier one.
            const auto same = s.metrics.list(c.me().id, {"metric_type = ? AND date = ? AND recorded_at = ?",
                                                         {m["metric_type"].get<std::string>(), m["date"].get<std::string>(),
                                                          m["recorded_at"].get<std::string>()},
                                                         "id", 1});
            if (same.empty())
                s.metrics.insert(c.me().id, m);
            else
                s.metrics.replace(c.me().id, same.front()["id"], m);
            // Inserts and replacements both count, so the answer equals the number of readings
            // sent, even when two of them share metric, day and moment and end up as one row.
            ++upserted;
        }
        return Json{{"upserted", upserted}};
    });
    router.get("/body/metrics", [&s](Call& c) -> std::optional<Json> {
        Collection::Filter filter{"", {}, "date DESC, recorded_at DESC, id DESC", queryLimit(c, 5000)};
        if (const auto type = c.param("metric_type")) {
            filter.where = "metric_type = ?";
            filter.params.emplace_back(*type);
        }
        // Has to follow the metric_type condition: it appends to the text and the parameters
        // together, and the parameters must stay in the order of their placeholders.
        dayFilters(c, filter);
        return s.metrics.list(c.me().id, filter);
    });
    router.post("/body/metrics", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{day("date"),         name("metric_type"),         number("value"), text("unit"),
                                     text("source").opt(), instant("recorded_at").opt(), text("notes").opt()};
        Json m = c.body(shape);
        metrics::checkValue(m["metric_type"], m["value"]);
        if (m.contains("recorded_at"))
            metrics::checkTaken(s.clock, "recorded_at", *dates::parseInstant(m["recorded_at"]));
        if (!m.contains("source"))
            m["source"] = "manual";
        // Filled in after the check above, which is meant for moments sent by the client; this one
        // comes from the server's own clock.
        if (!m.contains("recorded_at"))
            m["recorded_at"] = s.clock.stamp();
        return s.metrics.get(c.me().id, s.metrics.insert(c.me().id, m), "身体数据");
    });
    router.patch("/body/metrics/{n}", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{number("value").opt(), text("notes").opt()};
        const Json body = c.body(shape);
        Json m = s.metrics.get(c.me().id, c.id(0), "身体数据");
        // The body carries no metric type, so the new value is checked against the type of the
        // stored row.
        if (body.contains("value"))
            metrics::checkValue(m["metric_type"], body["value"]);
        // Only the keys sent are overwritten. The shape drops null optionals, so sending null for
        // notes leaves the stored notes as they were.
        m.update(body);
        s.metrics.replace(c.me().id, c.id(0), m);
        return m;
    });
    router.del("/body/metrics/{n}", [&s](Call& c) -> std::optional<Json> {
        // The erase is limited to the caller's rows, so another user's id gets the same 404 as one
        // that does not exist.
        if (!s.metrics.erase(c.me().id, c.id(0)))
            notFound("身体数据");
        return Json{{"ok", true}};
    });
}

void addFitnessRoutes(Router& router, Services& s)
{
    router.get("/body/fitness/summary", [&s](Call& c) -> std::optional<Json> {
        const DayRange r = dayRange(c, "from", "to");
        std::map<std::string, Json> days;
        std::map<std::string, std::pair<std::int64_t, double>> byType;
        double total = 0, kcal = 0;
        bool anyKcal = false;
        std::int64_t count = 0;
        for (const auto& f : s.fitness.list(c.me().id, {"date >= ? AND date <= ?", {dates::dayText(r.from), dates::dayText(r.to)}, "date, id"})) {
            const double minutes = f["duration_min"];
            Json& day = days[f["date"]];
            // operator[] creates a null entry for a day not met before, which is given its zero
            // totals here before anything is added to it.
            if (day.is_null())
                day = {{"date", f["date"]}, {"duration_min", 0.0}, {"count", 0}};
            day["duration_min"] = day["duration_min"].get<double>() + minutes;
            day["count"] = day["count"].get<std::int64_t>() + 1;
            // Energy is optional, and a day gets the key only once a workout has it. Two workouts
            // of 30 min with 200 kcal and 20 min without give the day duration_min 50, count 2 and
            // calories_kcal 200.
            if (f.contains("calories_kcal")) {
                day["calories_kcal"] = day.value("calories_kcal", 0.0) + f["calories_kcal"].get<double>();
                kcal += f["calories_kcal"].get<double>();
                anyKcal = true;
            }
            auto& t = byType[f["workout_type"]];
            t.first += 1;
            t.second += minutes;
            total += minutes;
            ++count;
        }
        // The maps are ordered by key, so days go out in date order and types in text order.
        Json dayList = Json::array();
        for (const auto& [date, day] : days)
            dayList.push_back(day);
        Json types = Json::array();
        for (const auto& [type, t] : byType)
            types.push_back({{"workout_type", type}, {"count", t.first}, {"duration_min", t.second}});
        Json out{{"days", dayList}, {"total_min", total}, {"total_count", count}, {"by_type", types}};
        // Without any energy figure the total is left out, which lets a client tell "not recorded"
        // from a sum of 0.
        if (anyKcal)
            out["total_kcal"] = kcal;
        return out;
    });
    router.get("/body/fitness", [&s](Call& c) -> std::optional<Json> {
        Collection::Filter filter{"", {}, "date DESC, id DESC", queryLimit(c, 5000)};
        dayFilters(c, filter);
        return s.fitness.list(c.me().id, filter);
    });
    router.post("/body/fitness", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{day("date"),  name("workout_type"), number("duration_min"),
                                     amount("calories_kcal").opt(), text("intensity").among(kIntensities).opt(),
                                     amount("distance_km").opt(), text("notes").opt(), text("source").opt()};
        Json f = c.body(shape);
        // The shape's number rule accepts zero and negatives, so the positive duration is enforced
        // here and again in PATCH.
        if (f["duration_min"].get<double>() <= 0)
            badInput("时长应大于 0");
        if (!f.contains("source"))
            f["source"] = "manual";
        // Set by the server alone: the shape does not list created_at, so one sent by the client
        // has already been dropped.
        f["created_at"] = s.clock.stamp();
        return s.fitness.get(c.me().id, s.fitness.insert(c.me().id, f), "运动记录");
    });
    router.patch("/body/fitness/{n}", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{name("workout_type").opt(), number("duration_min").opt(),
                                     amount("calories_kcal").opt(), text("intensity").among(kIntensities).opt(),
                                     amount("distance_km").opt(), text("notes").opt()};
        const Json body = c.body(shape);
        Json f = s.fitness.get(c.me().id, c.id(0), "运动记录");
        // The duration is tested only when sent, since a patch may change just the other fields.
        if (body.contains("duration_min") && body["duration_min"].get<double>() <= 0)
            badInput("时长应大于 0");
        f.update(body);
        s.fitness.replace(c.me().id, c.id(0), f);
        return f;
    });
    router.del("/body/fitness/{n}", [&s](Call& c) -> std::optional<Json> {
        if (!s.fitness.erase(c.me().id, c.id(0)))
            notFound("运动记录");
        return Json{{"ok", true}};
    });
}

void addTargetRoutes(Router& router, Services& s)
{
    router.get("/body/targets", [&s](Call& c) -> std::optional<Json> {
        return s.docs.getOr(c.me().id, "body/targets", defaultTargets());
    });
    router.put("/body/targets", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{amount("calorie_target_kcal"), amount("protein_target_g"), amount("carb_target_g"),
                                     amount("fat_target_g"),        amount("step_target"),      amount("exercise_target_min"),
                                     amount("weight_goal_kg").opt()};
        Json body = c.body(shape);
        // updated_at is no key of the shape, so the stored time is the server's whatever the
        // client sent.
        body["updated_at"] = s.clock.stamp();
        s.docs.put(c.me().id, "body/targets", body);
        return body;
    });
    router.get("/body/overview", [&s](Call& c) -> std::optional<Json> {
        // Without a date the server's today is used. The text is parsed before any query, as the
        // diet and workout lookups below take it as it stands.
        const std::string date = c.param("date").value_or(dates::dayText(s.clock.today()));
        const auto day = dates::parseDay(date);
        if (!day)
            badInput("date 应为 yyyy-MM-dd");
        const std::int64_t user = c.me().id;
        Json today = Json::object();
        // The range is a single day, so its value is the first entry. A metric without a reading
        // is left out of today_metrics and not reported as 0.
        for (const char* key : {"steps", "active_energy_kcal", "exercise_min", "weight_kg", "resting_hr_bpm", "sleep_min"}) {
            const auto values = metrics::daily(s, user, key, *day, *day);
            if (!values.empty())
                today[key] = std::round(values.begin()->second * 100) / 100;
        }
        Json weights = Json::array();
        // The overview's weight trend covers the 14 days up to the day asked for.
        for (const auto& [d, value] : metrics::daily(s, user, "weight_kg", day->addDays(-13), *day))
            weights.push_back({{"date", d}, {"value", value}});
        const Json totals = DietBook::totals(DietBook(s).day(user, date));
        // Energy out is active plus resting, and a missing part counts as 0. With 420.5 active,
        // 1500 resting and 1800 eaten, out is 1920.5 and net is -120.5. Resting energy enters only
        // this sum and does not appear in today_metrics.
        double out = today.value("active_energy_kcal", 0.0);
        const auto resting = metrics::daily(s, user, "resting_energy_kcal", *day, *day);
        if (!resting.empty())
            out += resting.begin()->second;
        const double in = totals["calories_kcal"];
        return Json{{"date", date},
                    {"diet_totals", totals},
                    {"targets", s.docs.getOr(user, "body/targets", defaultTargets())},
                    {"today_metrics", today},
                    {"today_fitness", s.fitness.list(user, {"date = ?", {date}, "id"})},
                    {"weight_series", weights},
                    {"energy_balance", {{"in_kcal", cents(in)}, {"out_kcal", cents(out)}, {"net_kcal", cents(in - out)}}}};
    });
}

} // namespace

// The only function here with external linkage; the three group functions it calls sit in the
// unnamed namespace.
void addBodyRoutes(Router& router, Services& s)
{
    addMetricRoutes(router, s);
    addFitnessRoutes(router, s);
    addTargetRoutes(router, s);
}

} // namespace kovalt::standin
