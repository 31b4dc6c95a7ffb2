// SPDX-License-Identifier: MIT
// Body metrics, the diet log and workbench, workouts, targets and the day overview through the
// client.
#include "tests/standin/StandinClientFixture.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kovalt::standin::test {
namespace {

// Most tests write to and query this one day. A constant instead of the clock keeps it next to the
// literal dates used here, such as 2025-03-11 in the batch and the diet summary.
const QString kToday = QStringLiteral("2025-03-12");

class ClientBodyTest : public StandinClientFixture {
protected:
    // Adds up every step reading of the day, because a day may hold several rows. The query is
    // capped at 500 rows, so a day with more would come out too low. Tests compare the sum with an
    // earlier one and need not know what was recorded before.
    double stepsOn(const QString& day)
    {
        double sum = 0;
        for (const BodyMetric& m : run(client->bodyMetrics(QStringLiteral("steps"), day, day, 500)))
            sum += m.value;
        return sum;
    }
};

TEST_F(ClientBodyTest, MetricsAreRecordedCorrectedBatchedAndDeleted)
{
    const double before = stepsOn(kToday);
    const BodyMetric created = run(client->bodyCreateMetric(CreateMetricRequest{kToday, QStringLiteral("steps"), 1000,
                                                                                 QStringLiteral("步"), std::nullopt,
                                                                                 std::nullopt, QStringLiteral("散步")}));
    // The source tells how a reading came in: one entered singly is marked manual, while the batch
    // further down is marked health.
    EXPECT_EQ(created.source, QStringLiteral("manual"));
    EXPECT_FALSE(created.recorded_at.isEmpty());
    EXPECT_DOUBLE_EQ(stepsOn(kToday), before + 1000);
    // Grouped by day, the series folds all of the day's readings into one point. That point and
    // the overview must both match the sum taken from the raw rows.
    const MetricSeries series = run(client->bodyMetricsSeries(QStringLiteral("steps"), kToday, kToday, QStringLiteral("day")));
    ASSERT_EQ(series.points.size(), 1u);
    EXPECT_DOUBLE_EQ(series.points[0].value, before + 1000);
    EXPECT_DOUBLE_EQ(run(client->bodyOverview(kToday)).today_metrics.steps.value_or(0), before + 1000);

    // Only the value is set, so the note written at creation has to survive.
    UpdateMetricRequest fix;
    fix.value = 1500;
    const BodyMetric fixed = run(client->bodyUpdateMetric(created.id, fix));
    EXPECT_DOUBLE_EQ(fixed.value, 1500);
    EXPECT_EQ(fixed.notes, QStringLiteral("散步")) << "an edit keeps what it does not name";
    EXPECT_EQ(run(client->bodyUpdateMetric(created.id, UpdateMetricRequest{})).value, 1500) << "an empty edit changes nothing";

    // Both readings share the day and type and differ in their time, so they must be kept as two
    // rows. Sending the batch again reports 2 upserted once more, but the list still holds 2 rows,
    // not 4.
    const MetricBatchRequest batch{{{QStringLiteral("2025-03-11"), QStringLiteral("blood_oxygen_pct"), 97, QStringLiteral("%"),
                                     QStringLiteral("2025-03-11T07:00:00Z"), std::nullopt},
                                    {QStringLiteral("2025-03-11"), QStringLiteral("blood_oxygen_pct"), 98, QStringLiteral("%"),
                                     QStringLiteral("2025-03-11T19:00:00Z"), std::nullopt}}};
    EXPECT_EQ(run(client->bodyBatchMetrics(batch)).upserted, 2);
    EXPECT_EQ(run(client->bodyBatchMetrics(batch)).upserted, 2);
    const std::vector<BodyMetric> oxygen = run(client->bodyMetrics(QStringLiteral("blood_oxygen_pct"), std::nullopt, std::nullopt, 100));
    EXPECT_EQ(oxygen.size(), 2u) << "the same readings again replace, not add";
    const BodyMetricsLatest latest = run(client->bodyMetricsLatest());
    // One reading per type is expected here, and the one taken at 19:00 wins over the one from
    // 07:00, giving 98 and not 97.
    const auto newest = std::find_if(latest.metrics.begin(), latest.metrics.end(),
                                     [](const BodyMetric& m) { return m.metric_type == QStringLiteral("blood_oxygen_pct"); });
    ASSERT_NE(newest, latest.metrics.end());
    EXPECT_DOUBLE_EQ(newest->value, 98);
    EXPECT_EQ(newest->source, QStringLiteral("health"));

    EXPECT_TRUE(run(client->bodyDeleteMetric(created.id)).ok);
    // The step total falls back to its starting value, so deleting the corrected reading removes
    // all 1500 and leaves nothing of the first 1000.
    EXPECT_DOUBLE_EQ(stepsOn(kToday), before);
    EXPECT_EQ(failure(client->bodyDeleteMetric(created.id)).kind(), Kind::NotFound);
    EXPECT_EQ(failure(client->bodyUpdateMetric(created.id, fix)).kind(), Kind::NotFound);
}

TEST_F(ClientBodyTest, MealsAreLoggedParsedAndCommittedOnce)
{
    // The day may already hold meals, so entry counts and calories below are checked as
    // differences from this state.
    const DietDay before = run(client->bodyDiet(kToday));
    const DietEntry lunch = run(client->bodyCreateDiet(CreateDietRequest{kToday, QStringLiteral("lunch"), QStringLiteral("牛肉面"),
                                                                          QStringLiteral("一碗"), 650, 30, 80, 20, std::nullopt,
                                                                          std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(lunch.meal, QStringLiteral("lunch"));
    DietDay day = run(client->bodyDiet(kToday));
    ASSERT_EQ(day.entries.size(), before.entries.size() + 1);
    EXPECT_DOUBLE_EQ(day.totals.calories_kcal, before.totals.calories_kcal + 650);

    // Calories and notes are the only fields named in the edit; the food name has to stay as it
    // was.
    UpdateDietRequest smaller;
    smaller.calories_kcal = 500;
    smaller.notes = QStringLiteral("半碗");
    const DietEntry changed = run(client->bodyUpdateDiet(lunch.id, smaller));
    EXPECT_DOUBLE_EQ(changed.calories_kcal, 500);
    EXPECT_EQ(changed.food_name, QStringLiteral("牛肉面"));
    // The overview's intake follows the edit: it rises by the corrected 500, not by the original
    // 650.
    EXPECT_DOUBLE_EQ(run(client->bodyOverview(kToday)).energy_balance.in_kcal, before.totals.calories_kcal + 500);

    const DietEstimate egg = run(client->bodyEstimateDiet(DietEstimateRequest{QStringLiteral("鸡蛋"), QStringLiteral("两个")}));
    EXPECT_GT(egg.calories_kcal, 0);
    // The sentence names two foods, eggs and milk, and has to become two line items. The card
    // waits among the pending cards on the dashboard until it is committed, and the day's entries
    // stay unchanged up to then.
    const DietPendingCard card = run(client->bodyParseDiet(DietParseRequest{QStringLiteral("两个鸡蛋，一杯牛奶"), kToday,
                                                                            QStringLiteral("Australia/Melbourne")}));
    ASSERT_EQ(card.line_items.size(), 2u);
    EXPECT_EQ(run(client->bodyDiet(kToday)).entries.size(), day.entries.size()) << "a parsed card writes nothing yet";
    const DietDashboardV2 board = run(client->bodyDietDashboard(kToday));
    EXPECT_TRUE(std::any_of(board.pending_cards.begin(), board.pending_cards.end(),
                            [&](const DietPendingCard& c) { return c.id == card.id; }));
    // The whole card is sent back with the commit, and the diet entry takes its calories from the
    // sum of the card's line items.
    const DietEntry committed = run(client->bodyCommitDietPending(card.id, DietPendingCommitRequest{card}));
    EXPECT_DOUBLE_EQ(committed.calories_kcal, card.totals().calories_kcal);
    // Committing is repeatable, so a client that sends the request twice does not log the meal
    // twice. The day ends with two more entries than at the start, the lunch and this card, not
    // three.
    EXPECT_EQ(run(client->bodyCommitDietPending(card.id, DietPendingCommitRequest{card})).id, committed.id)
        << "a repeated commit returns the same entry";
    day = run(client->bodyDiet(kToday));
    EXPECT_EQ(day.entries.size(), before.entries.size() + 2);
    // The text is one the parser can handle; it is the date, not written as year-month-day, that
    // gets the request refused.
    EXPECT_EQ(failure(client->bodyParseDiet(DietParseRequest{QStringLiteral("两个鸡蛋"), QStringLiteral("12/03/2025"),
                                                             std::nullopt})).statusCode(), 422);

    EXPECT_TRUE(run(client->bodyDeleteDiet(lunch.id)).ok);
    EXPECT_EQ(failure(client->bodyDeleteDiet(lunch.id)).kind(), Kind::NotFound);
    // Both ends of the range count, so the 11th to the 12th gives two days. The average is then
    // half the sum of the two daily totals.
    const DietSummary summary = run(client->bodyDietSummary(QStringLiteral("2025-03-11"), kToday));
    ASSERT_EQ(summary.days.size(), 2u);
    EXPECT_NEAR(summary.avg.calories_kcal, (summary.days[0].totals.calories_kcal + summary.days[1].totals.calories_kcal) / 2, 0.01);
}

// Runs a table of names through the estimate. A name may mention several foods, and the answer has
// to be the sum of their figures, each scaled by the quantity where one applies.
TEST_F(ClientBodyTest, TheDemoEstimateCountsEveryFoodItsNameMentions)
{
    struct Case {
        const char* food;
        const char* quantity;
        double kcal;
        double carb;
    };
    // The expected values are spelled out as sums and products to show their parts: two slices of
    // bread give 2 * 80 = 160 kcal, latte and banana give 190 + 105 = 295. The bread's name shares
    // a character with the noodles, and matching on that alone would add another 280.
    const Case cases[] = {
        {"牛肉面", "一碗", 250 + 280, 0 + 55},   // beef and a bowl of noodles
        {"面包", "两片", 2 * 80, 2 * 14},         // bread, never noodles as well
        {"鸡蛋", "两个", 2 * 78, 2 * 0.6},        // one food as before
        {"拿铁和香蕉", "", 190 + 105, 15 + 27},
    };
    for (const Case& c : cases) {
        // Names the food in a failure message, since all cases run through the same two checks.
        SCOPED_TRACE(c.food);
        DietEstimateRequest request{QString::fromUtf8(c.food), std::nullopt};
        // An empty quantity in the table means that none is sent, so the optional field is left
        // unset instead of carrying an empty string.
        if (*c.quantity)
            request.quantity_desc = QString::fromUtf8(c.quantity);
        const DietEstimate estimate = run(client->bodyEstimateDiet(request));
        EXPECT_DOUBLE_EQ(estimate.calories_kcal, c.kcal);
        // A missing carbohydrate figure becomes -1, which matches no case and so fails. The small
        // tolerance is there for products such as 2 * 0.6, which have no exact binary form.
        EXPECT_NEAR(estimate.carb_g.value_or(-1), c.carb, 1e-9);
    }
}

TEST_F(ClientBodyTest, TheDemoWorkbenchTypesItsFoodsAndTagsOneHomeRecipe)
{
    actAs(QStringLiteral("owner"));
    const DietDashboardV2 board = run(client->bodyDietDashboard(kToday));
    std::set<QString> types;
    // Every food must carry a type, and the ASSERT also guards the dereference that follows. The
    // types go into a set, since the checks below ask only which ones occur.
    for (const DietFoodItem& food : board.food_items) {
        ASSERT_TRUE(food.type) << food.id.toStdString();
        types.insert(*food.type);
    }
    EXPECT_TRUE(types.count(QStringLiteral("packaged_food")));
    EXPECT_TRUE(types.count(QStringLiteral("drink")));
    // At least one type has to lie outside the three named here, so that the workbench has a group
    // without a known label to show.
    EXPECT_TRUE(std::any_of(types.begin(), types.end(), [](const QString& t) {
        return t != QStringLiteral("packaged_food") && t != QStringLiteral("drink") && t != QStringLiteral("uncategorized");
    })) << "one group is shown under its raw key";
    // Both conditions have to hold for the same template: its kind is home cooking and it carries
    // the recipe tag. Exactly one may match.
    const auto recipes = std::count_if(board.meal_templates.begin(), board.meal_templates.end(), [](const DietMealTemplate& t) {
        return t.kind == DietTemplateKind::HomeCook &&
               std::find(t.tags.begin(), t.tags.end(), QStringLiteral("食谱")) != t.tags.end();
    });
    EXPECT_EQ(recipes, 1);
}

// Ids chosen by the client end up in request paths when a record is updated. A slash, a space, a
// percent sign or a hash would change the path's meaning if sent unescaped, so an update that
// reaches the right record shows that the id survived the trip.
TEST_F(ClientBodyTest, FoodsAndTemplatesKeepIdsThatNeedEscaping)
{
    const std::vector<DietFoodItem> foods = run(client->bodyDietFoods());
    ASSERT_FALSE(foods.empty());
    // Copying an existing food leaves the other fields filled with values the server already
    // holds; only the id and name are replaced.
    DietFoodItem mine = foods.front();
    mine.id = QStringLiteral("自制/燕麦 50%");
    mine.name = QStringLiteral("自制燕麦");
    EXPECT_EQ(run(client->bodyCreateDietFood(DietFoodItemRequest{mine})).id, mine.id);
    // Creating the same id again is a conflict and not an overwrite. The list grows by exactly one
    // in the end, so neither this attempt nor the update adds a second row.
    EXPECT_EQ(failure(client->bodyCreateDietFood(DietFoodItemRequest{mine})).statusCode(), 409);
    mine.note = QStringLiteral("加了蓝莓");
    const DietFoodItem updated = run(client->bodyUpdateDietFood(mine.id, DietFoodItemRequest{mine}));
    EXPECT_EQ(updated.note, QStringLiteral("加了蓝莓"));
    EXPECT_EQ(run(client->bodyDietFoods()).size(), foods.size() + 1);
    // An update does not create what is missing: an unknown id in the call is NotFound, even
    // though the body describes a food that exists.
    EXPECT_EQ(failure(client->bodyUpdateDietFood(QStringLiteral("没有这个"), DietFoodItemRequest{mine})).kind(), Kind::NotFound);
    // The name passed along with the label leads to the food saved above, so its id comes back.
    // Without a name the same label is refused with 422.
    EXPECT_EQ(run(client->bodyParseDietLabel(DietLabelParseRequest{QStringLiteral("label-1"), QStringLiteral("自制燕麦")})).id, mine.id);
    EXPECT_EQ(failure(client->bodyParseDietLabel(DietLabelParseRequest{QStringLiteral("label-1"), std::nullopt})).statusCode(), 422);

    const std::vector<DietMealTemplate> templates = run(client->bodyDietTemplates());
    ASSERT_FALSE(templates.empty());
    DietMealTemplate plan = templates.front();
    // The space and the hash test the template's path; an unescaped hash would start a fragment
    // and cut off the rest of the id.
    plan.id = QStringLiteral("早餐 #2");
    plan.title = QStringLiteral("周末早餐");
    EXPECT_EQ(run(client->bodyCreateDietTemplate(DietMealTemplateRequest{plan})).title, QStringLiteral("周末早餐"));
    plan.subtitle = QStringLiteral("十分钟");
    EXPECT_EQ(run(client->bodyUpdateDietTemplate(plan.id, DietMealTemplateRequest{plan})).subtitle, QStringLiteral("十分钟"));
    const std::vector<DietMealTemplate> after = run(client->bodyDietTemplates());
    // The stored template is compared as a whole with the local copy, so a field lost on the way
    // through create or update would fail here, not just a wrong title or subtitle.
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const DietMealTemplate& t) { return t.id == plan.id && t == plan; }));
}

TEST_F(ClientBodyTest, WorkoutsTargetsAndTheOverviewAgree)
{
    const FitnessSummary before = run(client->bodyFitnessSummary(QStringLiteral("2025-03-01"), kToday));
    // The request stays modifiable because it is sent again below with an invalid intensity, so
    // that this one field accounts for the refusal.
    CreateFitnessRequest ride{kToday, QStringLiteral("骑车"), 40, 320, QStringLiteral("medium"), 14.5, std::nullopt, std::nullopt};
    const FitnessEntry created = run(client->bodyCreateFitness(ride));
    EXPECT_EQ(created.source, QStringLiteral("manual"));
    // The same range is summed before and after the ride, which must add one workout and 40
    // minutes to whatever was there.
    const FitnessSummary after = run(client->bodyFitnessSummary(QStringLiteral("2025-03-01"), kToday));
    EXPECT_EQ(after.total_count, before.total_count + 1);
    EXPECT_DOUBLE_EQ(after.total_min, before.total_min + 40);
    const std::vector<FitnessEntry> today = run(client->bodyFitness(kToday, kToday, 500));
    EXPECT_TRUE(std::any_of(today.begin(), today.end(), [&](const FitnessEntry& f) { return f.id == created.id; }));

    UpdateFitnessRequest longer;
    longer.duration_min = 55;
    EXPECT_DOUBLE_EQ(run(client->bodyUpdateFitness(created.id, longer)).duration_min, 55);
    // A duration of 0 is rejected and must leave the stored 55 minutes untouched, which the
    // overview confirms near the end.
    longer.duration_min = 0;
    EXPECT_EQ(failure(client->bodyUpdateFitness(created.id, longer)).statusCode(), 422);
    ride.intensity = QStringLiteral("extreme");
    EXPECT_EQ(failure(client->bodyCreateFitness(ride)).statusCode(), 422);

    // The targets are given by position. The checks below pin down 1800 as the calorie target,
    // 68.5 as the weight goal, 10000 as the step target and 45 as the exercise minutes.
    const SaveTargetsRequest goals{1800, 120, 200, 60, 68.5, 10000, 45};
    const BodyTargets saved = run(client->bodySaveTargets(goals));
    EXPECT_DOUBLE_EQ(saved.step_target, 10000);
    EXPECT_EQ(saved.weight_goal_kg, 68.5);
    EXPECT_TRUE(saved.updated_at);
    const BodyTargets read = run(client->bodyTargets());
    EXPECT_DOUBLE_EQ(read.calorie_target_kcal, 1800);
    // Reading the targets does not touch their timestamp, so it must equal the one returned on
    // saving.
    EXPECT_EQ(read.updated_at, saved.updated_at);

    // The overview gathers targets, workouts, diet and energy balance in one answer. Each part is
    // held against its own endpoint or against values saved above, so the combined view cannot
    // drift from the single ones.
    const BodyOverview overview = run(client->bodyOverview(kToday));
    EXPECT_EQ(overview.date, kToday);
    EXPECT_DOUBLE_EQ(overview.targets.exercise_target_min, 45);
    const auto workout = std::find_if(overview.today_fitness.begin(), overview.today_fitness.end(),
                                      [&](const FitnessEntry& f) { return f.id == created.id; });
    ASSERT_NE(workout, overview.today_fitness.end());
    EXPECT_DOUBLE_EQ(workout->duration_min, 55);
    EXPECT_DOUBLE_EQ(overview.diet_totals.calories_kcal, run(client->bodyDiet(kToday)).totals.calories_kcal);
    // Net energy is intake minus expenditure, with room for one cent of rounding in the
    // hundredths.
    EXPECT_NEAR(overview.energy_balance.net_kcal, overview.energy_balance.in_kcal - overview.energy_balance.out_kcal, 0.011);

    EXPECT_TRUE(run(client->bodyDeleteFitness(created.id)).ok);
    EXPECT_EQ(failure(client->bodyDeleteFitness(created.id)).kind(), Kind::NotFound);
    // Reading as another person has to give targets other than those just saved. This relies on
    // the member's own calorie target not being 1800.
    actAs(QStringLiteral("member"));
    EXPECT_NE(run(client->bodyTargets()).calorie_target_kcal, 1800) << "targets are per person";
}

} // namespace
} // namespace kovalt::standin::test
