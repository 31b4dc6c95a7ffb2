// SPDX-License-Identifier: MIT
// The diet page's pure rules as tables of named cases: the workspaces and their raw values, the
// day subtitles, the dashboard merge, the calorie arithmetic and the meal assignment.
#include "app/body/diet/BodyDietModel.h"
#include "core/records/DietV1Seed.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace kovalt::dietpage {
namespace {

// A small record for the merge cases: `id` is the key under test and `tag` names the list the item
// came from. Equality compares both fields, so an expected list also fails when the right id
// survives from the wrong side.
struct Item {
    QString id;
    QString tag;
    bool operator==(const Item&) const = default;
};

// Keeps the order and the repeated ids of the list it is given, since several cases are about just
// those. The texts go through Latin-1, so ids and tags must stay plain ASCII.
std::vector<Item> items(std::initializer_list<std::pair<const char*, const char*>> list)
{
    std::vector<Item> out;
    for (const auto& [id, tag] : list)
        out.push_back({QString::fromLatin1(id), QString::fromLatin1(tag)});
    return out;
}

// The name is read as UTF-8 because the tests pass Chinese names; the id is read as Latin-1 and
// must stay ASCII. The other fields keep their defaults, so a merged food is told apart by its id
// and name alone.
DietFoodItem food(const char* id, const char* name)
{
    DietFoodItem f;
    f.id = QString::fromLatin1(id);
    f.name = QString::fromUtf8(name);
    return f;
}

// Order and duplicates are kept, so a test can check the position of an id and count how often it
// occurs.
std::vector<QString> idsOf(const std::vector<DietFoodItem>& list)
{
    std::vector<QString> out;
    for (const DietFoodItem& f : list)
        out.push_back(f.id);
    return out;
}

TEST(BodyDietWorkspaces, RawValuesTextsAndTheOfferedSeven)
{
    // An empty `workspace` means that the raw text must be refused.
    struct Case {
        const char* raw;
        std::optional<DietWorkspace> workspace;
    };
    // Matching is exact: a capital letter, an empty text or a leading space gives no workspace
    // rather than a near match.
    const Case cases[] = {{"plan", DietWorkspace::Plan},   {"today", DietWorkspace::Today},
                          {"signals", DietWorkspace::Signals}, {"Plan", std::nullopt},
                          {"", std::nullopt},              {" plan", std::nullopt}};
    // The quotes around the raw text make the empty and the space-led case readable in a failure
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(diet::workspaceFrom(QString::fromLatin1(c.raw)), c.workspace) << '"' << c.raw << '"';

    // Comparing the whole list of raw values fixes the order and the number of the offered
    // workspaces as well as their names. "today" is missing from it although the same text parses
    // above: being a known value and being offered are separate rules.
    std::vector<QString> offered;
    for (DietWorkspace w : diet::availableWorkspaces())
        offered.push_back(json::toText(w));
    EXPECT_EQ(offered, (std::vector<QString>{"records", "library", "recipes", "plan", "shopping", "inventory", "signals"}));
    EXPECT_FALSE(diet::isOffered(DietWorkspace::Today));
    EXPECT_EQ(diet::title(DietWorkspace::Records), QStringLiteral("饮食记录"));
    EXPECT_EQ(diet::subtitle(DietWorkspace::Signals), QStringLiteral("给状态分析调用"));
    EXPECT_EQ(diet::systemImage(DietWorkspace::Inventory), QStringLiteral("refrigerator"));
    // A workspace that is not offered still has its title.
    EXPECT_EQ(diet::title(DietWorkspace::Today), QStringLiteral("今日执行"));
}

TEST(BodyDietSubtitles, TodayYesterdayElseTheWeekday)
{
    struct Case {
        const char* name;
        QDate viewing;
        QDate today;
        const char* subtitle;
    };
    // 4 March 2026 is a Wednesday, so two days back is Monday 2 March, the 星期一 of the third case.
    const QDate wednesday(2026, 3, 4);
    // The last two cases rule out comparing parts of a date. 31 December seen from 1 January is
    // yesterday although day, month and year all differ, and 4 March 2025 has today's month and
    // day yet must read as a plain Tuesday.
    const Case cases[] = {
        {"today", wednesday, wednesday, "今天 · 3月4日"},
        {"yesterday", wednesday.addDays(-1), wednesday, "昨天 · 3月3日"},
        {"two days back has its weekday", wednesday.addDays(-2), wednesday, "3月2日 星期一"},
        {"yesterday across the year", QDate(2025, 12, 31), QDate(2026, 1, 1), "昨天 · 12月31日"},
        {"a year back", QDate(2025, 3, 4), wednesday, "3月4日 星期二"},
    };
    // The subtitles are Chinese whatever the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case& c : cases) {
        EXPECT_EQ(diet::headerSubtitle(c.viewing, c.today), QString::fromUtf8(c.subtitle)) << c.name;
        // The page's subtitle is the header's with a fixed suffix, so one table serves both
        // functions.
        EXPECT_EQ(diet::pageSubtitle(c.viewing, c.today), QString::fromUtf8(c.subtitle) + QStringLiteral(" · 饮食工作台"))
            << c.name;
    }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // after this one. The checks above are EXPECTs, which do not leave the function, so a failed
    // case still gets here.
    QLocale::setDefault(QLocale::c());
}

TEST(BodyDietMerge, ListsByIdentity)
{
    struct Case {
        const char* name;
        std::vector<Item> primary;
        std::vector<Item> fallback;
        std::vector<Item> merged;
    };
    // The result is the whole primary list in its own order, then the fallback items whose ids are
    // not there yet. In the second case x and b come from the server, the seed's b is dropped and
    // a follows: x, b, a. Repeats are dropped among the fallback items, where the first one wins,
    // but not among the primary ones.
    const Case cases[] = {
        {"an empty primary gives the fallback, each id once",
         {},
         items({{"a", "seed"}, {"b", "seed"}, {"a", "seed again"}}),
         items({{"a", "seed"}, {"b", "seed"}})},
        {"a primary item replaces the fallback's at its own place",
         items({{"x", "server"}, {"b", "server"}}),
         items({{"a", "seed"}, {"b", "seed"}}),
         items({{"x", "server"}, {"b", "server"}, {"a", "seed"}})},
        {"primary items sharing an id all stay",
         items({{"a", "one"}, {"a", "two"}}),
         items({{"a", "seed"}}),
         items({{"a", "one"}, {"a", "two"}})},
        {"ids compare as exact text", items({{"A", "server"}}), items({{"a", "seed"}}), items({{"A", "server"}, {"a", "seed"}})},
        {"nothing at all", {}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(diet::mergeByID(c.primary, c.fallback), c.merged) << c.name;

    using Optional = std::optional<std::vector<Item>>;
    // The optional form has one more rule than the plain one: a merge that ends up empty is
    // reported as no list at all.
    struct OptionalCase {
        const char* name;
        Optional primary;
        Optional fallback;
        Optional merged;
    };
    // Two empty lists and two absent ones both give nullopt, so a caller cannot tell them apart
    // from the result.
    const OptionalCase optionalCases[] = {
        {"absent server list: the seed's", std::nullopt, items({{"a", "seed"}}), items({{"a", "seed"}})},
        {"both absent: none", std::nullopt, std::nullopt, std::nullopt},
        {"both empty: none", std::vector<Item>{}, std::vector<Item>{}, std::nullopt},
        {"absent seed: the server's", items({{"x", "server"}}), std::nullopt, items({{"x", "server"}})},
    };
    for (const OptionalCase& c : optionalCases)
        EXPECT_EQ(diet::mergeOptionalByID(c.primary, c.fallback), c.merged) << c.name;
}

TEST(BodyDietMerge, DashboardFieldByField)
{
    const DietDashboardV2 seed = DietV1Seed::dashboard(QStringLiteral("2026-03-04"));
    // The comparisons below would prove nothing if the seed had nothing in these fields, and
    // `front()` needs a food to return, so the test stops here in that case.
    ASSERT_FALSE(seed.food_items.empty());
    ASSERT_TRUE(seed.signal_summary);
    ASSERT_TRUE(seed.meal_plans);

    // An empty server dashboard: everything but the habit profile comes from the seed.
    const DietDashboardV2 empty;
    // With nothing from the server the merge has to fall back field by field. The habit profile is
    // the exception: it is taken from the server unconditionally, so an empty one hides the
    // seed's.
    DietDashboardV2 merged = diet::mergeDashboard(empty, seed);
    EXPECT_EQ(merged.habit_profile, empty.habit_profile) << "the server's profile, even when empty";
    EXPECT_EQ(merged.food_items, seed.food_items);
    EXPECT_EQ(merged.meal_templates, seed.meal_templates);
    EXPECT_EQ(merged.rescue_plans, seed.rescue_plans);
    EXPECT_EQ(merged.pending_cards, seed.pending_cards);
    EXPECT_EQ(merged.source_priority, seed.source_priority);
    EXPECT_EQ(merged.meal_plans, seed.meal_plans);
    EXPECT_EQ(merged.shopping_plans, seed.shopping_plans);
    EXPECT_EQ(merged.inventory_items, seed.inventory_items);
    EXPECT_EQ(merged.signal_summary, seed.signal_summary);

    // Server items over the seed.
    DietDashboardV2 server;
    // The id is read from the seed instead of being written out, so the collision with a server
    // food holds whatever the seed lists first.
    const QString seedFood = seed.food_items.front().id;
    // One new food, one that shares its id with a seed food, and a second one under the first id:
    // an addition, a replacement and a server-side duplicate in a single merge.
    server.food_items = {food("server-1", "燕麦"), food(seedFood.toLatin1().constData(), "服务器版"),
                         food("server-1", "燕麦（另一份）")};
    // The card is a copy of a seed card under another id. Merging by id would keep both cards; the
    // single card expected below shows that this list is replaced as a whole.
    server.pending_cards = {seed.pending_cards.front()};
    server.pending_cards.front().id = QStringLiteral("server-card");
    server.source_priority = {QStringLiteral("包装标签")};
    DietSignalSummary summary;
    summary.date = QStringLiteral("2026-03-04");
    summary.total_calories = 1234;
    server.signal_summary = summary;
    merged = diet::mergeDashboard(server, seed);
    const std::vector<QString> ids = idsOf(merged.food_items);
    // The next checks index the first three ids, so a shorter list must end the test here.
    ASSERT_GE(ids.size(), 3u);
    // Server foods lead in the server's order, and the duplicate id is still there.
    EXPECT_EQ((std::vector<QString>{ids[0], ids[1], ids[2]}),
              (std::vector<QString>{QStringLiteral("server-1"), seedFood, QStringLiteral("server-1")}));
    EXPECT_EQ(merged.food_items[1].name, QStringLiteral("服务器版")) << "the server's food replaces the seed's";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), seedFood), 1);
    // With N seed foods, three come from the server and N - 1 from the seed, because the shared id
    // counts once: N + 2.
    EXPECT_EQ(ids.size(), seed.food_items.size() + 2);
    ASSERT_EQ(merged.pending_cards.size(), 1u) << "one server card replaces the seed's list";
    EXPECT_EQ(merged.pending_cards.front().id, QStringLiteral("server-card"));
    // The source priority behaves like the cards: one server entry takes the place of the seed's
    // whole list.
    EXPECT_EQ(merged.source_priority, std::vector<QString>{QStringLiteral("包装标签")});
    // The summary is taken as one value. The fields the server left at their defaults are not
    // filled in from the seed's summary.
    EXPECT_EQ(merged.signal_summary, summary);
}

TEST(BodyDietRecords, CalorieArithmetic)
{
    // `center` is the expected text both for the middle of the ring and for the rest figure, which
    // must agree.
    struct Case {
        const char* name;
        double consumed;
        double target;
        bool over;
        double progress;
        const char* center;
        const char* centerLabel;
        const char* consumedText;
        const char* restLabel;
    };
    // Progress is consumed over target and is not capped: 2350 / 2000 = 1.175. A target of 0 would
    // divide by zero, so progress is 0 there and everything eaten counts as excess. Halves go to
    // the even neighbour: 1234.5 shows 1,234 and 1235.5 shows 1,236. The huge entry gives 1e12 /
    // 2000 = 5e8 and an excess of 999,999,998,000.
    const Case cases[] = {
        {"over the target", 2350, 2000, true, 1.175, "350", "超标 kcal", "2,350", "超出"},
        {"under the target", 1500, 2000, false, 0.75, "500", "剩余 kcal", "1,500", "剩余"},
        {"equal is not over", 2000, 2000, false, 1.0, "0", "剩余 kcal", "2,000", "剩余"},
        {"a target of 0: no progress, everything is excess", 300, 0, true, 0, "300", "超标 kcal", "300", "超出"},
        {"nothing eaten", 0, 2000, false, 0, "2,000", "剩余 kcal", "0", "剩余"},
        {"a half rounds to even, down", 1234.5, 0, true, 0, "1,234", "超标 kcal", "1,234", "超出"},
        {"a half rounds to even, up", 1235.5, 0, true, 0, "1,236", "超标 kcal", "1,236", "超出"},
        {"a huge entry stays grouped", 1e12, 2000, true, 5e8, "999,999,998,000", "超标 kcal", "1,000,000,000,000", "超出"},
    };
    // The expected texts group digits with commas, as US English does, so the default locale is
    // pinned instead of left to the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case& c : cases) {
        NutritionTotals totals;
        totals.calories_kcal = c.consumed;
        // Starting from the defaults leaves the calorie target as the one value that changes
        // between cases.
        BodyTargets targets = BodyTargets::defaults();
        targets.calorie_target_kcal = c.target;
        const diet::CalorieFigures f = diet::calorieFigures(totals, targets);
        EXPECT_EQ(f.over, c.over) << c.name;
        EXPECT_DOUBLE_EQ(f.progress, c.progress) << c.name;
        EXPECT_EQ(f.centerValue, QString::fromUtf8(c.center)) << c.name;
        EXPECT_EQ(f.restText, QString::fromUtf8(c.center)) << c.name;
        EXPECT_EQ(f.centerLabel, QString::fromUtf8(c.centerLabel)) << c.name;
        EXPECT_EQ(f.consumedText, QString::fromUtf8(c.consumedText)) << c.name;
        EXPECT_EQ(f.restLabel, QString::fromUtf8(c.restLabel)) << c.name;
        // `remaining` keeps its sign, unlike the texts: 2000 - 2350 is -350 here while the ring
        // shows 350 with the label for excess.
        EXPECT_DOUBLE_EQ(f.remaining, c.target - c.consumed) << c.name;
    }
    QLocale::setDefault(QLocale::c());
}

// The meal is passed as free text, not as an enum value, so that a case can hand over texts that
// name no meal.
DietEntry entry(std::int64_t id, const char* meal, double kcal)
{
    DietEntry e;
    e.id = id;
    e.date = QStringLiteral("2026-03-04");
    e.meal = QString::fromLatin1(meal);
    e.food_name = QStringLiteral("米饭");
    e.calories_kcal = kcal;
    e.source = QStringLiteral("manual");
    return e;
}

TEST(BodyDietRecords, MealAssignmentOrderAndKcal)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* name;
        std::vector<DietEntry> entries;
        // One slot for each meal, in the order the groups must come back.
        std::array<std::vector<std::int64_t>, 4> ids; // breakfast, lunch, dinner, snack
        std::array<const char*, 4> kcal;
    };
    // The first case adds 200 + 300 + 100 to 600 kcal whatever the order of the entries. In the
    // second, "Lunch", "brunch" and the empty text all land in the snacks with 10 + 20 + 30 = 60
    // kcal, and the 1500.5 of dinner shows as 1,500 because a half goes to the even neighbour.
    const Case cases[] = {
        {"ids order a meal, not the server's list",
         {entry(42, "lunch", 100), entry(7, "lunch", 200), entry(19, "lunch", 300)},
         {{{}, {7, 19, 42}, {}, {}}},
         {{"", "600 kcal", "", ""}}},
        {"meal texts compare exactly; anything else is a snack",
         {entry(1, "Lunch", 10), entry(2, "brunch", 20), entry(3, "", 30), entry(4, "breakfast", 400),
          entry(5, "dinner", 1500.5)},
         {{{4}, {}, {5}, {1, 2, 3}}},
         {{"400 kcal", "", "1,500 kcal", "60 kcal"}}},
        {"a meal adding up to 0 shows no kcal", {entry(1, "dinner", 0)}, {{{}, {}, {1}, {}}}, {{"", "", "", ""}}},
        {"an empty day still has four meals", {}, {{{}, {}, {}, {}}}, {{"", "", "", ""}}},
    };
    for (const Case& c : cases) {
        const std::array<diet::MealGroup, 4> groups = diet::mealGroups(c.entries);
        for (std::size_t m = 0; m < 4; ++m) {
            // The position in the array must equal the meal's own sort order, otherwise the
            // columns of the table would be compared with the wrong meals.
            EXPECT_EQ(sortOrder(groups[m].meal), int(m)) << c.name;
            std::vector<std::int64_t> ids;
            for (const DietEntry& e : groups[m].entries)
                ids.push_back(e.id);
            EXPECT_EQ(ids, c.ids[m]) << c.name << " meal " << m;
            // The text is empty for a sum of 0, both for a meal without entries and for one whose
            // entry has 0 kcal.
            EXPECT_EQ(groups[m].kcalText(), QString::fromUtf8(c.kcal[m])) << c.name << " meal " << m;
        }
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace kovalt::dietpage
