// SPDX-License-Identifier: MIT
#include "tests/core/client/OperationContract.h"

namespace kovalt::test {

namespace {


} // namespace

// Lists what the client must send and return for the body metrics, diet, fitness, target and
// overview calls. Sample records are built first, as JSON text, and serve both as server replies
// and as pieces of expected request bodies. The request objects come next, some filled by hand and
// some decoded from those same samples, and the rows copy them into their lambdas, since the rows
// outlive this function. Where a request is decoded from a sample, the row expects that sample's
// text again inside the body, so changing the sample changes both sides together.
std::vector<Contract> bodyContracts()
{
    // Used alone as the reply to creating and updating a metric, inside an array for the list, and
    // nested under "metrics" for the latest values. One record thus has to decode the same way in
    // three positions.
    const QByteArray metric = sample<BodyMetric>(R"({"id":42,"metric_type":"weight_kg","value":71.3,"unit":"kg"})");
    // The reply to creating, updating and committing a diet entry. Its id is 8 while the update
    // goes to entry 42: the path comes from the call's argument, and the reply is only decoded.
    const QByteArray dietEntry = sample<DietEntry>(R"({"id":8,"meal":"lunch","food_name":"面","calories_kcal":520})");
    const QByteArray fitness = sample<FitnessEntry>(R"({"id":42,"workout_type":"run","duration_min":30})");
    const QByteArray targets = sample<BodyTargets>(R"({"calorie_target_kcal":2000,"step_target":8000})");
    // The id holds a slash and a space, yet it appears only in JSON, where neither needs escaping.
    // The food update takes its path from its own argument instead: "a b/c" must become
    // "a%20b%2Fc", so that the slash does not split the path into another segment.
    const QByteArray food = sample<DietFoodItem>(R"({"id":"food/1 a","name":"燕麦"})");
    const QByteArray mealTemplate = sample<DietMealTemplate>(R"({"id":"tpl-1","title":"早餐"})");
    // Plays two parts: the reply when a text is parsed, and the card sent back when the pending
    // entry is committed. That is the order in which a caller uses the two calls.
    const QByteArray card = sample<DietPendingCard>(R"({"id":"pending-2026-03-05","raw_text":"一碗面"})");

    // The values are matched to the fields by position. The three empty optionals at the end must
    // not show up in the body, which has just the date, type, value and unit. A new field in the
    // middle of the struct would shift the values after it.
    CreateMetricRequest newMetric{text("2026-03-10"), text("weight_kg"), 71.3, text("kg"), std::nullopt,
                                  std::nullopt, std::nullopt};
    // The outer braces make the request, the next pair its list and the inner one a single item.
    // "watch" is the sixth value and arrives as "notes"; the empty fifth one is left out of the
    // item.
    MetricBatchRequest batch{{MetricBatchItem{text("2026-03-10"), text("steps"), 9000, text("count"), std::nullopt,
                                              text("watch")}}};
    // Sets one field, so the body is {"notes":"after run"}. The row after it passes an untouched
    // request and expects "{}": an update with nothing to change is still sent, with an empty
    // object as its body.
    UpdateMetricRequest note;
    note.notes = text("after run");
    // Only the first three values and the fifth are set. The fifth, 520, must come out as
    // "calories_kcal"; were it one place off, another nutrient or the description would get the
    // number, and the expected body would show it.
    CreateDietRequest newDiet{text("2026-03-10"), text("lunch"), text("面"), std::nullopt, 520, std::nullopt,
                              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    UpdateDietRequest lighter;
    lighter.calories_kcal = 480;
    // Decoding the sample and encoding it again must give the same text, because the row expects
    // {"item": followed by the sample itself. The record goes under the "item" key; its fields are
    // not spread over the body.
    DietFoodItemRequest foodBody{decode<DietFoodItem>(food)};
    // Wrapped in the same way, but under "template". Creating and updating share this request and
    // differ in method and path.
    DietMealTemplateRequest templateBody{decode<DietMealTemplate>(mealTemplate)};
    DietPendingCommitRequest commit{decode<DietPendingCard>(card)};
    // The sixth value, 5.2, is the distance and is expected as "distance_km":5.2. The two empty
    // optionals before it and the two after it are absent from the body.
    CreateFitnessRequest run{text("2026-03-10"), text("run"), 30, std::nullopt, std::nullopt, 5.2, std::nullopt,
                             std::nullopt};
    UpdateFitnessRequest notesOnly;
    notesOnly.notes = text("easy");
    // Seven values but six fields in the expected body: the fifth is empty and must be missing,
    // not null. 8000 then lands in "step_target" and 30 in "exercise_target_min", which shows that
    // the gap does not shift the later fields.
    SaveTargetsRequest save{2000, 120, 250, 60, std::nullopt, 8000, 30};

    // Filters follow one rule: std::nullopt leaves a parameter out and a null QString sends it
    // empty, so bodyDiet(std::nullopt) asks for "/body/diet" and bodyDiet(QString()) for
    // "/body/diet?date=". Parameters are expected in name order whatever the argument order.
    // Limits of -1 and 0 go out as they are, without being clamped or dropped. Partial updates use
    // PATCH, while saving the targets uses PUT.
    return {
        // metrics
        {"BodyMetricsLimitOnly", op([](auto& c) { return c.bodyMetrics(std::nullopt, std::nullopt, std::nullopt, 100); }),
         "GET", "/body/metrics?limit=100", std::nullopt, true, "[" + metric + "]", Shape::List},
        {"BodyMetricsAllFilters",
         op([](auto& c) { return c.bodyMetrics(QString(), text("2026-03-01"), text("2026-03-31"), -1); }), "GET",
         "/body/metrics?from=2026-03-01&limit=-1&metric_type=&to=2026-03-31", std::nullopt, true, "[]", Shape::List},
        {"BodyMetricsLatest", op([](auto& c) { return c.bodyMetricsLatest(); }), "GET", "/body/metrics/latest",
         std::nullopt, true, R"({"metrics":[)" + metric + R"(],"as_of":"2026-03-10T08:00:00Z"})", Shape::Object},
        {"BodyMetricsSeries",
         op([](auto& c) { return c.bodyMetricsSeries(text("weight_kg"), text("2026-03-01"), QString(), text("day")); }),
         "GET", "/body/metrics/series?bucket=day&from=2026-03-01&metric_type=weight_kg&to=", std::nullopt, true,
         R"({"metric_type":"weight_kg","unit":"kg","points":[{"date":"2026-03-01","value":71.5}]})", Shape::Object},
        {"BodyCreateMetric", op([newMetric](auto& c) { return c.bodyCreateMetric(newMetric); }), "POST",
         "/body/metrics", R"({"date":"2026-03-10","metric_type":"weight_kg","value":71.3,"unit":"kg"})", true, metric,
         Shape::Object},
        {"BodyBatchMetrics", op([batch](auto& c) { return c.bodyBatchMetrics(batch); }), "POST", "/body/metrics/batch",
         R"({"metrics":[{"date":"2026-03-10","metric_type":"steps","value":9000,"unit":"count","notes":"watch"}]})",
         true, R"({"upserted":1})", Shape::Object},
        {"BodyUpdateMetric", op([note](auto& c) { return c.bodyUpdateMetric(42, note); }), "PATCH", "/body/metrics/42",
         R"({"notes":"after run"})", true, metric, Shape::Object},
        {"BodyUpdateMetricNothing", op([](auto& c) { return c.bodyUpdateMetric(42, UpdateMetricRequest{}); }), "PATCH",
         "/body/metrics/42", "{}", true, metric, Shape::Object},
        {"BodyDeleteMetric", op([](auto& c) { return c.bodyDeleteMetric(42); }), "DELETE", "/body/metrics/42",
         std::nullopt, true, kOk, Shape::Object},
        // diet
        {"BodyDietWithoutDate", op([](auto& c) { return c.bodyDiet(std::nullopt); }), "GET", "/body/diet",
         std::nullopt, true, sample<DietDay>(R"({"date":"2026-03-10"})"), Shape::Object},
        {"BodyDietEmptyDate", op([](auto& c) { return c.bodyDiet(QString()); }), "GET", "/body/diet?date=",
         std::nullopt, true, sample<DietDay>(), Shape::Object},
        {"BodyDietSummary", op([](auto& c) { return c.bodyDietSummary(QString(), text("2026-03-10")); }), "GET",
         "/body/diet/summary?from=&to=2026-03-10", std::nullopt, true, sample<DietSummary>(), Shape::Object},
        {"BodyCreateDiet", op([newDiet](auto& c) { return c.bodyCreateDiet(newDiet); }), "POST", "/body/diet",
         R"({"date":"2026-03-10","meal":"lunch","food_name":"面","calories_kcal":520})", true, dietEntry,
         Shape::Object},
        {"BodyEstimateDiet",
         op([](auto& c) { return c.bodyEstimateDiet(DietEstimateRequest{text("面"), text("一碗")}); }), "POST",
         "/body/diet/estimate", R"({"food_name":"面","quantity_desc":"一碗"})", true,
         R"({"calories_kcal":520,"protein_g":12.5})", Shape::Object},
        {"BodyUpdateDiet", op([lighter](auto& c) { return c.bodyUpdateDiet(42, lighter); }), "PATCH", "/body/diet/42",
         R"({"calories_kcal":480})", true, dietEntry, Shape::Object},
        {"BodyDeleteDiet", op([](auto& c) { return c.bodyDeleteDiet(42); }), "DELETE", "/body/diet/42", std::nullopt,
         true, kOk, Shape::Object},
        {"BodyDietDashboard", op([](auto& c) { return c.bodyDietDashboard(text("2026-03-05")); }), "GET",
         "/body/diet/dashboard?date=2026-03-05", std::nullopt, true, sample<DietDashboardV2>(), Shape::Object},
        {"BodyDietDashboardWithoutDate", op([](auto& c) { return c.bodyDietDashboard(std::nullopt); }), "GET",
         "/body/diet/dashboard", std::nullopt, true, sample<DietDashboardV2>(), Shape::Object},
        {"BodyParseDiet",
         op([](auto& c) {
             // The date travels in the JSON body here, beside the raw text and the time zone,
             // while the dashboard rows above send theirs in the query. The slash in the time zone
             // name is plain text in JSON and stays unescaped.
             return c.bodyParseDiet(DietParseRequest{text("一碗面"), text("2026-03-05"), text("Australia/Melbourne")});
         }),
         "POST", "/body/diet/parse", R"({"raw_text":"一碗面","date":"2026-03-05","timezone":"Australia/Melbourne"})",
         true, card, Shape::Object},
        {"BodyParseDietLabel",
         op([](auto& c) { return c.bodyParseDietLabel(DietLabelParseRequest{text("img-1"), std::nullopt}); }), "POST",
         "/body/diet/label-parse", R"({"image_ref":"img-1"})", true, food, Shape::Object},
        {"BodyDietFoods", op([](auto& c) { return c.bodyDietFoods(); }), "GET", "/body/diet/foods", std::nullopt, true,
         "[" + food + "]", Shape::List},
        {"BodyCreateDietFood", op([foodBody](auto& c) { return c.bodyCreateDietFood(foodBody); }), "POST",
         "/body/diet/foods", R"({"item":)" + food + "}", true, food, Shape::Object},
        {"BodyUpdateDietFood", op([foodBody](auto& c) { return c.bodyUpdateDietFood(text("a b/c"), foodBody); }),
         "PATCH", "/body/diet/foods/a%20b%2Fc", R"({"item":)" + food + "}", true, food, Shape::Object},
        {"BodyDietTemplates", op([](auto& c) { return c.bodyDietTemplates(); }), "GET", "/body/diet/templates",
         std::nullopt, true, "[" + mealTemplate + "]", Shape::List},
        {"BodyCreateDietTemplate", op([templateBody](auto& c) { return c.bodyCreateDietTemplate(templateBody); }),
         "POST", "/body/diet/templates", R"({"template":)" + mealTemplate + "}", true, mealTemplate, Shape::Object},
        {"BodyUpdateDietTemplate",
         op([templateBody](auto& c) { return c.bodyUpdateDietTemplate(text("tpl-1"), templateBody); }), "PATCH",
         "/body/diet/templates/tpl-1", R"({"template":)" + mealTemplate + "}", true, mealTemplate, Shape::Object},
        {"BodyCommitDietPending",
         op([commit](auto& c) { return c.bodyCommitDietPending(text("pending-2026-03-05"), commit); }), "POST",
         "/body/diet/pending/pending-2026-03-05/commit", R"({"card":)" + card + "}", true, dietEntry, Shape::Object},
        // fitness, targets, overview
        {"BodyFitnessLimitOnly", op([](auto& c) { return c.bodyFitness(std::nullopt, std::nullopt, 500); }), "GET",
         "/body/fitness?limit=500", std::nullopt, true, "[" + fitness + "]", Shape::List},
        {"BodyFitnessRange", op([](auto& c) { return c.bodyFitness(QString(), text("2026-03-10"), 0); }), "GET",
         "/body/fitness?from=&limit=0&to=2026-03-10", std::nullopt, true, "[]", Shape::List},
        {"BodyFitnessSummary", op([](auto& c) { return c.bodyFitnessSummary(text("2026-03-01"), QString()); }), "GET",
         "/body/fitness/summary?from=2026-03-01&to=", std::nullopt, true, sample<FitnessSummary>(R"({"total_count":3})"),
         Shape::Object},
        {"BodyCreateFitness", op([run](auto& c) { return c.bodyCreateFitness(run); }), "POST", "/body/fitness",
         R"({"date":"2026-03-10","workout_type":"run","duration_min":30,"distance_km":5.2})", true, fitness,
         Shape::Object},
        {"BodyUpdateFitness", op([notesOnly](auto& c) { return c.bodyUpdateFitness(42, notesOnly); }), "PATCH",
         "/body/fitness/42", R"({"notes":"easy"})", true, fitness, Shape::Object},
        {"BodyDeleteFitness", op([](auto& c) { return c.bodyDeleteFitness(42); }), "DELETE", "/body/fitness/42",
         std::nullopt, true, kOk, Shape::Object},
        {"BodyTargets", op([](auto& c) { return c.bodyTargets(); }), "GET", "/body/targets", std::nullopt, true,
         targets, Shape::Object},
        {"BodySaveTargets", op([save](auto& c) { return c.bodySaveTargets(save); }), "PUT", "/body/targets",
         R"({"calorie_target_kcal":2000,"protein_target_g":120,"carb_target_g":250,"fat_target_g":60,
             "step_target":8000,"exercise_target_min":30})",
         true, targets, Shape::Object},
        {"BodyOverviewWithoutDate", op([](auto& c) { return c.bodyOverview(std::nullopt); }), "GET", "/body/overview",
         std::nullopt, true, sample<BodyOverview>(R"({"date":"2026-03-10"})"), Shape::Object},
        {"BodyOverviewOfADay", op([](auto& c) { return c.bodyOverview(text("2026-03-10")); }), "GET",
         "/body/overview?date=2026-03-10", std::nullopt, true, sample<BodyOverview>(), Shape::Object},
    };
}

} // namespace kovalt::test
