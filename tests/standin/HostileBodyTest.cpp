// SPDX-License-Identifier: MIT
// Body metrics, workouts, meals, the food library and deadlines from a hostile client: negative
// figures, confidences outside 0–1, blank or oversized names and library ids, unknown meals, days
// with a tail and reading times that name no moment are refused with a 4xx and a detail however
// they arrive (POST, PATCH, batch, card commit), nothing is stored, and the server keeps answering.
#include "tests/standin/HostileFixture.h"

#include <QUrl>

namespace kovalt::standin::test {
namespace {

// Sends malformed and borderline bodies to the health, diet and deadline routes and checks which
// are refused and which are stored. SetUp picks existing records whose paths and contents the
// tests reuse. The static helpers build a body that is valid but for one chosen key, and send()
// wraps a request with its expected status without issuing it. Tests of refusals gather such
// attempts and pass them, with bodyState as the view of what is stored, to
// expectRefusedAndNothingStored. Other tests post acceptable edge values and check the replies, so
// that the limits are pinned from both sides.
const char* const kRegisteredMetrics[] = {"weight_kg",  "body_fat_pct",   "steps",    "active_energy_kcal",
                                          "resting_energy_kcal", "exercise_min", "heart_rate_bpm", "resting_hr_bpm",
                                          "hrv_ms",     "distance_km",    "blood_oxygen_pct", "sleep_min"};
// Each of these is sent negative in a new meal, in a change to a meal and in a card line.
const char* const kNutrients[] = {"calories_kcal", "protein_g", "carb_g", "fat_g", "fiber_g", "sodium_mg"};

// The paths point at records that exist, so a PATCH is judged by its body and not turned down
// because its target is missing.
class HostileBodyTest : public HostileFixture {
protected:
    void SetUp() override
    {
        HostileFixture::SetUp();
        const Json metrics = get("/body/metrics?metric_type=weight_kg&limit=5", owner).json();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty path. The check also has to come before the [0] below.
        ASSERT_TRUE(metrics.is_array() && !metrics.empty()) << metrics.dump().substr(0, 300);
        weightPath = "/body/metrics/" + std::to_string(metrics[0]["id"].get<std::int64_t>());
        const Json workouts = get("/body/fitness?limit=5", owner).json();
        ASSERT_TRUE(workouts.is_array() && !workouts.empty()) << workouts.dump().substr(0, 300);
        workoutPath = "/body/fitness/" + std::to_string(workouts[0]["id"].get<std::int64_t>());
        // The entry is taken from the 11th, while the helpers write to the 12th, so new meals and
        // the changed one are on different days; bodyState reads both.
        const Json day = get("/body/diet?date=2025-03-11", owner).json();
        ASSERT_FALSE(day["entries"].empty()) << day.dump();
        entryPath = "/body/diet/" + std::to_string(day["entries"][0]["id"].get<std::int64_t>());
        const Json foods = get("/body/diet/foods", owner).json();
        ASSERT_TRUE(foods.is_array() && !foods.empty()) << foods.dump().substr(0, 300);
        // The whole record is kept as a pattern: a food built from it has the fields the server
        // itself lists, and a test then changes what it needs.
        food = foods[0];
        const Json templates = get("/body/diet/templates", owner).json();
        ASSERT_TRUE(templates.is_array() && !templates.empty()) << templates.dump().substr(0, 300);
        mealTemplate = templates[0];
        const Json deadlines = get("/ddl", owner).json();
        // Takes a deadline whose id starts with "manual-" and passes over other kinds. With
        // several, the last one listed is used.
        for (const auto& item : deadlines["items"])
            if (item["id"].get<std::string>().rfind("manual-", 0) == 0)
                deadlinePath = "/ddl/" + item["id"].get<std::string>();
        ASSERT_FALSE(deadlinePath.empty());
    }

    Attempt send(const std::string& name, const std::string& method, const std::string& path, const Json& body, int status)
    {
        // Captures by value because the attempt runs later, when the temporaries passed to send()
        // are gone. Nothing is sent until the check calls it, so building a list of attempts
        // changes nothing on the server.
        return {name, [=, this] { return call(method, path, owner, body.dump()); }, status};
    }

    //! Every list a refused figure or name could have been written to.
    Json bodyState()
    {
        // The limits are high so that a wrongly stored row would show up among the existing ones
        // instead of falling off the end of a page. Foods, templates, pending cards and deadlines
        // are included because attempts go there too.
        return answers({"/body/metrics?limit=5000", "/body/fitness?limit=5000", "/body/diet?date=2025-03-11",
                        "/body/diet?date=2025-03-12", "/body/diet/foods", "/body/diet/templates",
                        "/pending?status=pending", "/ddl"},
                       owner);
    }

    static Json metric(const std::string& type, double value)
    {
        // Carries no recorded_at; reading() adds one where the time itself is under test.
        return {{"date", "2025-03-12"}, {"metric_type", type}, {"value", value}, {"unit", "x"}};
    }

    static Json batch(std::initializer_list<Json> items)
    {
        // Filled item by item so that a batch of one is still an array with one element; brace
        // initialisation of a JSON value can be read in other ways.
        Json list = Json::array();
        for (const Json& item : items)
            list.push_back(item);
        return {{"metrics", list}};
    }

    static Json workout(const std::string& key, const Json& value)
    {
        Json w{{"date", "2025-03-12"}, {"workout_type", "跑步"}, {"duration_min", 30}};
        // Replaces a default or adds a new key, so the same helper serves workout("workout_type",
        // "") and workout("distance_km", -3). As the rest is valid, a refusal can be put down to
        // this key.
        w[key] = value;
        return w;
    }

    static Json meal(const std::string& key, const Json& value)
    {
        Json m{{"date", "2025-03-12"}, {"meal", "lunch"}, {"food_name", "面"}, {"calories_kcal", 400}};
        // Works as in workout(): meal("food_name", "") blanks a default, and meal("protein_g", 0)
        // adds a figure.
        m[key] = value;
        return m;
    }

    static Json nutrition(const std::string& key = "", double value = 0)
    {
        Json n{{"calories_kcal", 300}, {"protein_g", 10}, {"carb_g", 30}, {"fat_g", 8}, {"fiber_g", 2}, {"sodium_mg", 400}};
        // An empty key leaves the figures untouched, which makes nutrition() the valid set for
        // cards whose fault lies elsewhere.
        if (!key.empty())
            n[key] = value;
        return n;
    }

    static Json card(const std::string& id, const Json& line, const std::string& meal = "lunch")
    {
        // The id here must match the one in the commit path that the caller writes, or the request
        // would differ in more than the fault it is meant to carry.
        return {{"card",
                 {{"id", id},           {"date", "2025-03-12"},  {"meal", meal},         {"raw_text", "午饭"},
                  {"status", "pending"}, {"confidence", 0.5},    {"line_items", Json::array({line})},
                  {"missing_fields", Json::array()},             {"safety_note", ""}}}};
    }

    static Json cardLine(const Json& nutrition, double confidence = 0.5, const std::string& name = "面")
    {
        return {{"id", "line-1"}, {"food_name", name}, {"quantity_desc", "1份"}, {"nutrition", nutrition},
                {"source", "manual"}, {"confidence", confidence}};
    }

    //! The library's first food with `key` set to `value` (a key inside `per_serving` or
    //! `per_100g` as "per_serving.protein_g").
    Json foodWith(const std::string& key, const Json& value, const std::string& id) const
    {
        // Works on a copy, so the food kept by the fixture stays as the server listed it for the
        // next attempt.
        Json item = food;
        item["id"] = id;
        // Splits at the first dot: "per_serving.protein_g" gives the object "per_serving" and the
        // key "protein_g". A key without a dot is set on the food itself.
        if (const auto dot = key.find('.'); dot != std::string::npos) {
            const std::string outer = key.substr(0, dot);
            // If the library's food lacks that object, a complete valid set goes in first, so that
            // the one figure set below is the only odd one.
            if (!item.contains(outer))
                item[outer] = nutrition();
            item[outer][key.substr(dot + 1)] = value;
        } else {
            item[key] = value;
        }
        return {{"item", item}};
    }

    //! The library's first food with one part, named `part`.
    Json foodOfPart(const std::string& part, const std::string& id) const
    {
        Json item = food;
        item["id"] = id;
        // Replaces whatever parts the food had, leaving a single part that is valid except perhaps
        // for its name.
        item["composition_items"] = Json::array({{{"id", "p1"}, {"name", part}, {"unit", "g"}, {"confidence", 0.5}}});
        return {{"item", item}};
    }

    //! The library's first template with `key` set to `value` (a key of its first component as
    //! "components.name").
    Json templateWith(const std::string& key, const Json& value, const std::string& id) const
    {
        Json item = mealTemplate;
        item["id"] = id;
        // The prefix "components." is 11 characters long, so substr(11) turns "components.name"
        // into "name". The change goes to the first component; the others stay as listed.
        if (key.rfind("components.", 0) == 0)
            item["components"][0][key.substr(11)] = value;
        else
            item[key] = value;
        return {{"template", item}};
    }

    static Json reading(const std::string& recordedAt)
    {
        // 70 kg is an acceptable weight, so the time is what decides whether the reading is taken.
        Json m = metric("weight_kg", 70);
        m["recorded_at"] = recordedAt;
        return m;
    }

    std::string weightPath, workoutPath, entryPath, deadlinePath;
    Json food;
    Json mealTemplate;
};

TEST_F(HostileBodyTest, NegativeFiguresAndConfidencesOutsideOneAreRefusedHoweverTheyArrive)
{
    const std::string foodId = food["id"];
    const std::string foodPath = "/body/diet/foods/" + foodId;
    // New foods get the id "food-neg", while changes keep the id that is in their path, so the id
    // gives no reason to refuse them. The batch that pairs 900 steps with -5 kg shows that a batch
    // is taken whole or not at all: the good reading must not be stored either.
    std::vector<Attempt> attempts{
        send("weight of 0", "POST", "/body/metrics", metric("weight_kg", 0), 422),
        send("weight of 0 by the batch", "POST", "/body/metrics/batch", batch({metric("weight_kg", 0)}), 422),
        send("a good reading beside -5 kg in a batch", "POST", "/body/metrics/batch",
             batch({metric("steps", 900), metric("weight_kg", -5)}), 422),
        send("weight changed to -1 kg", "PATCH", weightPath, {{"value", -1}}, 422),
        send("weight changed to 0", "PATCH", weightPath, {{"value", 0}}, 422),
        send("workout of -300 kcal", "POST", "/body/fitness", workout("calories_kcal", -300), 422),
        send("workout of -3 km", "POST", "/body/fitness", workout("distance_km", -3), 422),
        send("workout changed to -300 kcal", "PATCH", workoutPath, {{"calories_kcal", -300}}, 422),
        send("workout changed to -3 km", "PATCH", workoutPath, {{"distance_km", -3}}, 422),
        send("food of -150 kcal a serving", "POST", "/body/diet/foods", foodWith("per_serving.calories_kcal", -150, "food-neg"), 422),
        send("food of -1 g protein per 100 g", "POST", "/body/diet/foods", foodWith("per_100g.protein_g", -1, "food-neg"), 422),
        send("food serving of -40 g", "POST", "/body/diet/foods", foodWith("serving_grams", -40, "food-neg"), 422),
        send("food of confidence 7", "POST", "/body/diet/foods", foodWith("confidence", 7, "food-neg"), 422),
        send("food of confidence -1", "POST", "/body/diet/foods", foodWith("confidence", -1, "food-neg"), 422),
        send("food changed to -150 kcal a serving", "PATCH", foodPath, foodWith("per_serving.calories_kcal", -150, foodId), 422),
        send("food changed to a serving of -40 g", "PATCH", foodPath, foodWith("serving_grams", -40, foodId), 422),
        send("food changed to confidence 7", "PATCH", foodPath, foodWith("confidence", 7, foodId), 422),
        send("card line of confidence 7", "POST", "/body/diet/pending/card-c/commit", card("card-c", cardLine(nutrition(), 7)), 422),
        send("card of confidence -1", "POST", "/body/diet/pending/card-d/commit",
             [] {
                 // card() fixes the card's own confidence at 0.5, so it is overwritten here; the
                 // line inside keeps a valid one. This separates the check of the card from the
                 // check of its lines.
                 Json c = card("card-d", cardLine(nutrition()));
                 c["card"]["confidence"] = -1;
                 return c;
             }(),
             422),
    };
    // Twelve metrics, each sent alone and in a batch, add 24 attempts, so a metric left out of the
    // rule on either route shows up by name.
    for (const char* type : kRegisteredMetrics) {
        attempts.push_back(send(std::string(type) + " of -1", "POST", "/body/metrics", metric(type, -1), 422));
        attempts.push_back(send(std::string(type) + " of -1 by the batch", "POST", "/body/metrics/batch", batch({metric(type, -1)}), 422));
    }
    for (const char* key : kNutrients) {
        const std::string k = key;
        attempts.push_back(send("meal of -10 " + k, "POST", "/body/diet", meal(k, -10), 422));
        attempts.push_back(send("meal changed to -10 " + k, "PATCH", entryPath, {{k, -10}}, 422));
        // The nutrient's name goes into both the path and the card's id, which keeps the two equal
        // and gives each attempt a card of its own.
        attempts.push_back(send("card line of -10 " + k, "POST", "/body/diet/pending/card-" + k + "/commit",
                                card("card-" + k, cardLine(nutrition(k, -10))), 422));
    }
    // Creating this item is expected to succeed despite the -10; the refusal is due at commit. It
    // is posted before the check starts because bodyState lists pending items, and one added
    // during the attempts would look like something stored by them.
    const Reply pending = post("/pending",
                               Json{{"domain", "diet"},
                                    {"payload", {{"date", "2025-03-12"}, {"meal", "lunch"},
                                                 {"line_items", {{{"food_name", "x"}, {"quantity_desc", "1份"},
                                                                  {"nutrition", nutrition("protein_g", -10)}}}}}}},
                               owner);
    // Has to hold before the id is read from the reply on the next line.
    ASSERT_EQ(pending.status, 200) << pending.text;
    const std::string pendingId = pending.json()["id"];
    attempts.push_back({"pending diet item of -10 g protein", [=, this] { return post("/pending/" + pendingId + "/commit", Json::object(), owner); }, 422});
    expectRefusedAndNothingStored(attempts, [this] { return bodyState(); });
}

TEST_F(HostileBodyTest, ZeroAndLargeFiguresAreStored)
{
    // No upper bound where none is given, zero where zero is an amount, and confidences 0 and 1.
    const struct {
        const char* name;
        const char* method;
        std::string path;
        Json body;
    } cases[] = {
        {"10 million steps", "POST", "/body/metrics", metric("steps", 1e7)},
        {"no sleep", "POST", "/body/metrics", metric("sleep_min", 0)},
        {"a weight of 0.1 kg by the batch", "POST", "/body/metrics/batch", batch({metric("weight_kg", 0.1)})},
        {"an unregistered metric below 0", "POST", "/body/metrics", metric("temperature_delta_c", -0.4)},
        {"a workout of 0 kcal and 0 km", "POST", "/body/fitness", [] {
             // workout() sets one key, so the second zero is added afterwards. It has to be a
             // single request, because the case is about both figures being zero together.
             Json w = workout("calories_kcal", 0);
             w["distance_km"] = 0;
             return w;
         }()},
        {"a meal of no protein", "POST", "/body/diet", meal("protein_g", 0)},
        {"a meal of 20,000 kcal", "PATCH", entryPath, {{"calories_kcal", 20000}, {"sodium_mg", 0}}},
        {"a food of confidence 0", "POST", "/body/diet/foods", foodWith("confidence", 0, "food-zero")},
        {"a food of confidence 1", "PATCH", "/body/diet/foods/" + food["id"].get<std::string>(), foodWith("confidence", 1, food["id"].get<std::string>())},
    };
    // Among the cases is temperature_delta_c at -0.4. It is not in kRegisteredMetrics, and a value
    // below zero must be accepted for it, so the rule against negative figures can't be applied to
    // every metric name.
    for (const auto& c : cases) {
        const Reply r = call(c.method, c.path, owner, c.body.dump());
        // A non-fatal check, so a refused case is reported by name and the remaining ones are
        // still sent.
        EXPECT_EQ(r.status, 200) << c.name << ": " << r.text.substr(0, 200);
    }
}

TEST_F(HostileBodyTest, BlankAndOversizedNamesUnknownMealsAndDaysWithATailAreRefused)
{
    const std::string foodPath = "/body/diet/foods/" + food["id"].get<std::string>();
    // 90 × 1024 gives 92,160 bytes.
    const std::string huge(90u * 1024u, 'm');
    std::string tooLong;
    // Adds a three-byte character 201 times: 201 characters but 603 bytes. The attempt that uses
    // it is described in characters, so keep the two counts apart when changing the length.
    for (int i = 0; i < 201; ++i)
        tooLong += "名";
    const auto due = [](const std::string& day) { return Json{{"title", "交作业"}, {"due_at", day}}; };
    // The expected statuses differ by kind: a blank name gets 422, while a metric name that is too
    // long gets 400. The 90 KB meal of a card gets 422, the same as "brunch", since neither is a
    // meal the server knows. Dates with a tail are tried on deadlines and on a workout, as each
    // route takes its own date.
    expectRefusedAndNothingStored(
        {
            send("metric named with blanks", "POST", "/body/metrics", metric(" \t ", 60), 422),
            send("metric named with nothing by the batch", "POST", "/body/metrics/batch", batch({metric("", 60)}), 422),
            send("metric named with 90 KB", "POST", "/body/metrics", metric(huge, 60), 400),
            send("metric named with 201 characters by the batch", "POST", "/body/metrics/batch", batch({metric(tooLong, 60)}), 400),
            send("workout of no type", "POST", "/body/fitness", workout("workout_type", ""), 422),
            send("workout of a blank type", "POST", "/body/fitness", workout("workout_type", "  "), 422),
            send("workout changed to a blank type", "PATCH", workoutPath, {{"workout_type", " \t"}}, 422),
            send("meal of no food", "POST", "/body/diet", meal("food_name", ""), 422),
            send("meal of a blank food", "POST", "/body/diet", meal("food_name", "   "), 422),
            send("meal changed to a blank food", "PATCH", entryPath, {{"food_name", "  "}}, 422),
            send("food named with nothing", "POST", "/body/diet/foods", foodWith("name", "", "food-blank"), 422),
            send("food renamed to blanks", "PATCH", foodPath, foodWith("name", "  ", food["id"].get<std::string>()), 422),
            send("deadline retitled to blanks", "PATCH", deadlinePath, {{"title", "   "}}, 422),
            send("card of a 90 KB meal", "POST", "/body/diet/pending/card-m/commit", card("card-m", cardLine(nutrition()), huge), 422),
            send("card of brunch", "POST", "/body/diet/pending/card-b/commit", card("card-b", cardLine(nutrition()), "brunch"), 422),
            send("card line of a blank food", "POST", "/body/diet/pending/card-n/commit",
                 card("card-n", cardLine(nutrition(), 0.5, "  ")), 422),
            send("deadline due 2026-12-20junk", "POST", "/ddl", due("2026-12-20junk"), 422),
            send("deadline due 2026-12-20<script>", "POST", "/ddl", due("2026-12-20<script>alert(1)</script>"), 422),
            send("deadline moved to 2026-12-20junk", "PATCH", deadlinePath, {{"due_at", "2026-12-20junk"}}, 422),
            send("workout on 2025-03-12 with a tail", "POST", "/body/fitness", workout("date", "2025-03-12x"), 422),
        },
        [this] { return bodyState(); });
}

// A library id is the path of every later edit: blank ids are refused and long ones are past a
// bound (an id of 90 KB could never be sent back); the parts of a food and of a template have names.
TEST_F(HostileBodyTest, LibraryIdsAndTheNamesOfTheirPartsAreChecked)
{
    const std::string foodPath = "/body/diet/foods/" + food["id"].get<std::string>();
    const std::string templatePath = "/body/diet/templates/" + mealTemplate["id"].get<std::string>();
    const std::string huge(90u * 1024u, 'i');
    // 201 one-byte characters, the same count as the metric name that is refused as too long
    // elsewhere in these tests.
    const std::string longest(201, 'i');
    // Each attempt has one fault: those about ids carry a proper name or title, and those about
    // parts carry a proper id. Blank names and ids expect 422, ids past the bound 400. Changes
    // send the record's own id in both path and body.
    expectRefusedAndNothingStored(
        {
            send("food of a blank part", "POST", "/body/diet/foods", foodOfPart(" \t", "food-part"), 422),
            send("food changed to a part of no name", "PATCH", foodPath, foodOfPart("", food["id"]), 422),
            send("template of a blank component", "POST", "/body/diet/templates", templateWith("components.name", "  ", "tpl-part"), 422),
            send("template changed to a component of no name", "PATCH", templatePath,
                 templateWith("components.name", "", mealTemplate["id"]), 422),
            send("food of a blank id", "POST", "/body/diet/foods", foodWith("name", "燕麦", "  "), 422),
            send("template of a blank id", "POST", "/body/diet/templates", templateWith("title", "面", "\t"), 422),
            send("food of a 90 KB id", "POST", "/body/diet/foods", foodWith("name", "燕麦", huge), 400),
            send("food of an id of 201 characters", "POST", "/body/diet/foods", foodWith("name", "燕麦", longest), 400),
            send("template of a 90 KB id", "POST", "/body/diet/templates", templateWith("title", "面", huge), 400),
        },
        [this] { return bodyState(); });
}

TEST_F(HostileBodyTest, LibraryIdsAreStoredWithoutTheBlanksAroundThemAndEveryStoredRecordCanBeSentBack)
{
    struct Case {
        const char* name;
        std::string collection;
        std::string wrapper;
        Json body;
        std::string id; //!< as stored
    };
    // The bodies carry ids with spaces and a tab around them, and the last column is what must
    // come back: " food-bread\t" becomes "food-bread".
    const Case cases[] = {
        {"a food", "foods", "item", foodWith("name", "全麦面包", " food-bread\t"), "food-bread"},
        {"a template", "templates", "template", templateWith("title", "燕麦粥", "  tpl-porridge "), "tpl-porridge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These records are created first on purpose: the loop further down then sends them back
        // along with those that were there before.
        const Reply created = post("/body/diet/" + c.collection, c.body, owner);
        ASSERT_EQ(created.status, 200) << created.text.substr(0, 300);
        EXPECT_EQ(created.json()["id"], c.id);
    }
    // Each record as the library lists it goes back to its own path: the edit a client makes.
    for (const auto& [collection, wrapper] : {std::pair{"foods", "item"}, std::pair{"templates", "template"}}) {
        const std::string base = std::string("/body/diet/") + collection;
        const Json listed = get(base, owner).json();
        // Each collection has just gained one record, so three or more means that at least two
        // others are put through the round trip as well.
        ASSERT_TRUE(listed.is_array() && listed.size() >= 3) << listed.dump().substr(0, 300);
        for (const Json& record : listed) {
            // An id may hold characters that have a meaning in a path, such as a slash or a space;
            // unencoded, they would address something else.
            const QByteArray id = QUrl::toPercentEncoding(QString::fromStdString(record["id"].get<std::string>()));
            // The record goes back unchanged, so whatever the server lists must also pass its own
            // checks on input. A rule that is stricter than the stored data fails here.
            const Reply sent = patch(base + "/" + id.toStdString(), Json{{wrapper, record}}, owner);
            EXPECT_EQ(sent.status, 200) << record["id"] << ": " << sent.text.substr(0, 300);
        }
    }
}

TEST_F(HostileBodyTest, ReadingTimesThatNameNoMomentAreRefused)
{
    std::vector<Attempt> attempts;
    // The values fail in different ways: a word, a day without a time, a time without an offset, a
    // space in place of the T, hour 25, an offset of 25 hours, text after the Z, and nothing at
    // all. With two routes each, that makes 16 attempts.
    for (const char* at : {"yesterday", "2025-03-12", "2025-03-12T09:00:00", "2025-03-12 09:00:00Z", "2025-03-12T25:00:00Z",
                           "2025-03-12T09:00:00+25:00", "2025-03-12T09:00:00Zjunk", ""}) {
        attempts.push_back(send(std::string("a weight recorded at '") + at + "'", "POST", "/body/metrics", reading(at), 422));
        attempts.push_back(send(std::string("a weight recorded at '") + at + "' by the batch", "POST", "/body/metrics/batch",
                                batch({reading(at)}), 422));
    }
    expectRefusedAndNothingStored(attempts, [this] { return bodyState(); });
}

TEST_F(HostileBodyTest, ReadingTimesAheadOfTheServersClockAreRefused)
{
    // The pinned clock reads 2025-03-12T01:00:00Z.
    std::vector<Attempt> attempts;
    // The second is six minutes ahead of the pinned clock. The third is 12:10 at +11:00, which is
    // 01:10Z and so ten minutes ahead; compared without its offset it would seem to be eleven
    // hours off.
    for (const char* at : {"9999-12-31T23:59:59Z", "2025-03-12T01:06:00Z", "2025-03-12T12:10:00+11:00"}) {
        attempts.push_back(send(std::string("a weight recorded at ") + at, "POST", "/body/metrics", reading(at), 422));
        // The steps reading beside it is valid and has to be turned away with the rest of the
        // batch.
        attempts.push_back(send(std::string("a weight recorded at ") + at + " by the batch", "POST", "/body/metrics/batch",
                                batch({metric("steps", 10), reading(at)}), 422));
    }
    // Without a time a batch reading counts from the start of its day.
    Json tomorrow = metric("weight_kg", 70);
    // Even at UTC+14, where a day begins first, the 13th starts at 10:00Z on the 12th, nine hours
    // after the pinned time. An earlier date would not do, because the 12th has already begun.
    tomorrow["date"] = "2025-03-13";
    attempts.push_back(send("a batch weight of a day not yet begun anywhere", "POST", "/body/metrics/batch", batch({tomorrow}), 422));
    expectRefusedAndNothingStored(attempts, [this] { return bodyState(); });
}

TEST_F(HostileBodyTest, ReadingTimesWithinTheClocksMarginAreStored)
{
    // Four minutes ahead is accepted, while six is refused in the test of times that are too far
    // ahead, so the margin must lie between the two.
    const Reply posted = post("/body/metrics", reading("2025-03-12T01:04:00Z"), owner);
    ASSERT_EQ(posted.status, 200) << posted.text;
    // 12:04 at +11:00 is 01:04Z, the same moment as the reading posted before it, now written with
    // an offset and sent by the other route.
    const Reply batched = post("/body/metrics/batch", batch({reading("2025-03-12T12:04:00+11:00"), metric("steps", 10)}), owner);
    ASSERT_EQ(batched.status, 200) << batched.text;
    EXPECT_EQ(batched.json()["upserted"], 2);
    const Json latest = get("/body/metrics/latest", owner).json();
    for (const Json& m : latest["metrics"]) {
        if (m["metric_type"] == "weight_kg") {
            // The time must come back as it was sent, offset included and not converted to Z. As
            // both weights name the same moment, the one sent last is expected to be the latest.
            EXPECT_EQ(m["recorded_at"], "2025-03-12T12:04:00+11:00");
        }
    }
}

TEST_F(HostileBodyTest, NamesAreStoredWithoutTheBlanksAroundThem)
{
    // Only the ends are trimmed: the space before and the tab after must be gone from the reply.
    // Names made up of nothing but blanks are refused instead, as tested separately.
    const Reply run = post("/body/fitness", workout("workout_type", " 爬山\t"), owner);
    ASSERT_EQ(run.status, 200) << run.text;
    EXPECT_EQ(run.json()["workout_type"], "爬山");
    // Changing a record must trim just as creating one does. A meal and a deadline are tried
    // because they are separate routes, and a rule applied to one alone would leave the other
    // storing the blanks.
    const Reply lunch = patch(entryPath, {{"food_name", "  牛肉面 "}}, owner);
    ASSERT_EQ(lunch.status, 200) << lunch.text;
    EXPECT_EQ(lunch.json()["food_name"], "牛肉面");
    const Reply deadline = patch(deadlinePath, {{"title", " 交房租 "}}, owner);
    ASSERT_EQ(deadline.status, 200) << deadline.text;
    EXPECT_EQ(deadline.json()["title"], "交房租");
}

} // namespace
} // namespace kovalt::standin::test
