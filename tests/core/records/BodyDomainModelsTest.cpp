// SPDX-License-Identifier: MIT
#include "core/records/BodyDomainModels.h"
#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

#include <QSet>

namespace kovalt {
namespace {

using test::CodingCase;
using test::recode;
using test::RecordCoding;

// The variants further down are made by replacing exact pieces of this text, so its spacing and
// member order matter. Adding a space after a colon, for example, would stop those pieces from
// matching.
constexpr const char* kMetric =
    R"({"id":7,"date":"2026-03-10","metric_type":"weight_kg","value":72.4,"unit":"kg","source":"manual",)"
    R"("recorded_at":"2026-03-10T07:00:00+11:00","notes":"早上"})";
// The same metric without notes. It is also the expected output where notes was null or an unknown
// key was present, so its other fields must stay equal to those of kMetric.
constexpr const char* kMetricNoNotes =
    R"({"id":7,"date":"2026-03-10","metric_type":"weight_kg","value":72.4,"unit":"kg","source":"manual",)"
    R"("recorded_at":"2026-03-10T07:00:00+11:00"})";
// Holds both optional members, weight_goal_kg and updated_at. updated_at comes last, which the
// variant that removes it relies on.
constexpr const char* kTargets =
    R"({"calorie_target_kcal":1800,"protein_target_g":120,"carb_target_g":200,"fat_target_g":60,)"
    R"("weight_goal_kg":68.5,"step_target":9000,"exercise_target_min":40,"updated_at":"2026-03-01T10:00:00Z"})";
// Leaves out the two optional members. It is the expected result when the goal is null and the
// base for further variants.
constexpr const char* kTargetsBare =
    R"({"calorie_target_kcal":1800,"protein_target_g":120,"carb_target_g":200,"fat_target_g":60,)"
    R"("step_target":9000,"exercise_target_min":40})";
// The nested targets carry the same numbers as BodyTargets::defaults(), which a later test
// compares directly. Changing one here means changing it there too.
constexpr const char* kOverview =
    R"({"date":"2026-03-10",)"
    R"("diet_totals":{"calories_kcal":1500,"protein_g":90,"carb_g":150,"fat_g":50,"fiber_g":20,"sodium_mg":1800},)"
    R"("targets":{"calorie_target_kcal":2000,"protein_target_g":130,"carb_target_g":220,"fat_target_g":65,)"
    R"("step_target":8000,"exercise_target_min":30},)"
    R"("today_metrics":{"steps":5321,"weight_kg":72.4},)"
    R"("today_fitness":[{"id":3,"date":"2026-03-10","workout_type":"跑步","duration_min":30,"source":"manual","created_at":"2026-03-10T08:00:00+11:00"}],)"
    R"("weight_series":[{"date":"2026-03-09","value":72.6},{"date":"2026-03-10","value":72.4}],)"
    R"("energy_balance":{"in_kcal":1500,"out_kcal":2300,"net_kcal":-800}})";

// Serves as search text in kOverview, so it must match that member character for character.
constexpr const char* kOverviewFitness =
    R"("today_fitness":[{"id":3,"date":"2026-03-10","workout_type":"跑步","duration_min":30,"source":"manual","created_at":"2026-03-10T08:00:00+11:00"}])";

// Works on its own copy and changes only the first occurrence of from. The piece must be present:
// otherwise find returns npos and std::string::replace throws std::out_of_range. For the constants
// below that would happen during static initialization, before a test could report it.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// These strings are namespace constants because the test cases keep only their c_str() pointers.
// The strings must outlive the cases; a pointer into a temporary would dangle.
const std::string kMetricNotesNull = replaced(kMetric, R"("notes":"早上")", R"("notes":null)");
// The removed piece includes its trailing comma, so what is left is still valid JSON and the
// decode fails for the missing key, not for bad syntax.
const std::string kMetricNoSource = replaced(kMetric, R"("source":"manual",)", "");
const std::string kMetricNoRecordedAt = replaced(kMetric, R"("recorded_at":"2026-03-10T07:00:00+11:00",)", "");
const std::string kMetricTextId = replaced(kMetric, R"("id":7)", R"("id":"7")");
// Starts from the body without notes, so after the extra key is dropped the result must equal
// kMetricNoNotes.
const std::string kMetricUnknownKey = replaced(kMetricNoNotes, R"("id":7,)", R"("id":7,"hk_uuid":"x",)");
const std::string kLatest = std::string(R"({"metrics":[)") + kMetric + R"(],"as_of":"2026-03-10T09:00:00+11:00"})";
// Puts a valid row before the one without source, to show that the good row doesn't rescue the
// answer.
const std::string kLatestBadRow = std::string(R"({"metrics":[)") + kMetric + "," + kMetricNoSource
    + R"(],"as_of":"2026-03-10T09:00:00+11:00"})";
// Inserts the null goal just before step_target, giving a body that differs from kTargetsBare by
// that member alone.
const std::string kTargetsGoalNull = replaced(kTargetsBare, R"("step_target")", R"("weight_goal_kg":null,"step_target")");
// energy_balance is the last member, so the comma before it goes as well.
const std::string kOverviewNoBalance =
    replaced(kOverview, R"(,"energy_balance":{"in_kcal":1500,"out_kcal":2300,"net_kcal":-800})", "");
const std::string kOverviewFitnessNull = replaced(kOverview, kOverviewFitness, R"("today_fitness":null)");
// Replaces only the array, so the weight_series key stays and holds an empty list.
const std::string kOverviewNoSeries =
    replaced(kOverview, R"([{"date":"2026-03-09","value":72.6},{"date":"2026-03-10","value":72.4}])", "[]");
// Puts quotes around the number, so the value has the right digits but the wrong JSON type.
const std::string kMetricValueText = replaced(kMetric, "72.4", R"("72.4")");
const std::string kTargetsNoStepTarget = replaced(kTargetsBare, R"("step_target":9000,)", "");
// Removes updated_at with the comma before it. This is what SaveTargetsRequest must encode to when
// it is read from kTargets.
const std::string kTargetsSaved = replaced(kTargets, R"(,"updated_at":"2026-03-01T10:00:00Z")", "");
// The matched step_target lies inside the nested targets object, so the text goal "70" lands there
// and the error has to travel up to the overview.
const std::string kOverviewTargetsGoalText = replaced(kOverview, R"("step_target":8000)", R"("weight_goal_kg":"70","step_target":8000)");

// Rows with nullptr in the last field are those whose decode must fail; a different body there is
// the expected re-encoding. The rows fix a common pattern: a null optional such as notes or steps
// is dropped on output, a missing required member fails, and a bad nested record fails its parent.
// A list may be empty, but today_fitness may not be null. Counts must be whole, so 2.5 for
// upserted fails. MetricBatchItem drops source, whereas CreateMetricRequest keeps it.
INSTANTIATE_TEST_SUITE_P(
    BodyRecords, RecordCoding,
    ::testing::Values(
        CodingCase{"metricFull", recode<BodyMetric>, kMetric, ""},
        CodingCase{"metricWithoutNotes", recode<BodyMetric>, kMetricNoNotes, ""},
        CodingCase{"metricNotesNullIsAbsent", recode<BodyMetric>, kMetricNotesNull.c_str(), kMetricNoNotes},
        CodingCase{"metricUnknownKeyIgnored", recode<BodyMetric>, kMetricUnknownKey.c_str(), kMetricNoNotes},
        CodingCase{"metricWithoutSourceFails", recode<BodyMetric>, kMetricNoSource.c_str(), nullptr},
        CodingCase{"metricWithoutRecordedAtFails", recode<BodyMetric>, kMetricNoRecordedAt.c_str(), nullptr},
        CodingCase{"metricTextIdFails", recode<BodyMetric>, kMetricTextId.c_str(), nullptr},
        CodingCase{"metricValueTextFails", recode<BodyMetric>,
                   kMetricValueText.c_str(), nullptr},
        CodingCase{"latest", recode<BodyMetricsLatest>, kLatest.c_str(), ""},
        CodingCase{"latestOneBadRowFailsAll", recode<BodyMetricsLatest>, kLatestBadRow.c_str(), nullptr},
        CodingCase{"latestWithoutAsOfFails", recode<BodyMetricsLatest>, R"({"metrics":[]})", nullptr},
        CodingCase{"series", recode<MetricSeries>,
                   R"({"metric_type":"steps","unit":"步","points":[{"date":"2026-03-09","value":8000},)"
                   R"({"date":"2026-03-10","value":4512.5}]})",
                   ""},
        CodingCase{"seriesWithoutPointsFails", recode<MetricSeries>, R"({"metric_type":"steps","unit":"步"})", nullptr},
        CodingCase{"createMetricMinimal", recode<CreateMetricRequest>,
                   R"({"date":"2026-03-10","metric_type":"steps","value":1200,"unit":"步"})", ""},
        CodingCase{"createMetricFull", recode<CreateMetricRequest>,
                   R"({"date":"2026-03-10","metric_type":"steps","value":1200,"unit":"步","source":"manual",)"
                   R"("recorded_at":"2026-03-10T07:00:00+11:00","notes":"x"})",
                   ""},
        CodingCase{"batchRequest", recode<MetricBatchRequest>,
                   R"({"metrics":[{"date":"2026-03-10","metric_type":"hrv_ms","value":41,"unit":"ms",)"
                   R"("recorded_at":"2026-03-10T07:00:00+11:00"},{"date":"2026-03-10","metric_type":"x","value":1,"unit":""}]})",
                   ""},
        CodingCase{"batchItemDropsSource", recode<MetricBatchItem>,
                   R"({"date":"2026-03-10","metric_type":"hrv_ms","value":41,"unit":"ms","source":"manual"})",
                   R"({"date":"2026-03-10","metric_type":"hrv_ms","value":41,"unit":"ms"})"},
        CodingCase{"batchResponse", recode<MetricBatchResponse>, R"({"upserted":3})", ""},
        CodingCase{"batchResponseFractionFails", recode<MetricBatchResponse>, R"({"upserted":2.5})", nullptr},
        CodingCase{"updateMetricEmpty", recode<UpdateMetricRequest>, "{}", ""},
        CodingCase{"updateMetricNotesOnly", recode<UpdateMetricRequest>, R"({"notes":"改"})", ""},
        CodingCase{"targetsFull", recode<BodyTargets>, kTargets, ""},
        CodingCase{"targetsWithoutOptionals", recode<BodyTargets>, kTargetsBare, ""},
        CodingCase{"targetsGoalNullIsAbsent", recode<BodyTargets>, kTargetsGoalNull.c_str(), kTargetsBare},
        CodingCase{"targetsWithoutStepTargetFails", recode<BodyTargets>,
                   kTargetsNoStepTarget.c_str(), nullptr},
        CodingCase{"saveTargetsDropsUpdatedAt", recode<SaveTargetsRequest>, kTargets,
                   kTargetsSaved.c_str()},
        CodingCase{"overviewMetricsEmpty", recode<OverviewMetrics>, "{}", ""},
        CodingCase{"overviewMetricsNullsAbsent", recode<OverviewMetrics>, R"({"steps":null,"sleep_min":420})",
                   R"({"sleep_min":420})"},
        CodingCase{"energyBalance", recode<EnergyBalance>, R"({"in_kcal":1,"out_kcal":2,"net_kcal":-1})", ""},
        CodingCase{"overview", recode<BodyOverview>, kOverview, ""},
        CodingCase{"overviewEmptyWeightSeries", recode<BodyOverview>, kOverviewNoSeries.c_str(), ""},
        CodingCase{"overviewWithoutEnergyBalanceFails", recode<BodyOverview>, kOverviewNoBalance.c_str(), nullptr},
        CodingCase{"overviewFitnessNullFails", recode<BodyOverview>, kOverviewFitnessNull.c_str(), nullptr},
        CodingCase{"overviewBadNestedTargetsFails", recode<BodyOverview>, kOverviewTargetsGoalText.c_str(), nullptr}),
    test::codingCaseName);

TEST(MetricType, RegistryKeysResolveToTheirOwnRows)
{
    const auto& registry = MetricType::registry();
    // Must hold before the loop, which indexes the twelve expected keys by registry position.
    ASSERT_EQ(registry.size(), 12u);
    // The order is part of what is checked, so moving or inserting a registry row means updating
    // this list.
    const QStringList expectedOrder = {"weight_kg",      "body_fat_pct",   "steps",       "active_energy_kcal",
                                       "resting_energy_kcal", "exercise_min", "heart_rate_bpm", "resting_hr_bpm",
                                       "hrv_ms",         "distance_km",    "blood_oxygen_pct", "sleep_min"};
    for (std::size_t i = 0; i < registry.size(); ++i) {
        const MetricType& row = registry[i];
        // The Qt list takes a signed index, hence the cast from std::size_t.
        EXPECT_EQ(row.key, expectedOrder[qsizetype(i)]);
        EXPECT_EQ(row.id(), row.key);
        EXPECT_FALSE(row.isUnknown) << row.key.toStdString();
        // Looks the row up by its own key and compares the whole row. If two differing rows shared
        // a key, at least one of them would fail here.
        EXPECT_EQ(MetricType::resolve(row.key), row) << row.key.toStdString();
    }
}

TEST(MetricType, KeyMetricsAndHealthIdentifiers)
{
    // Keys are collected in registry order, so the comparison below fixes both which rows are key
    // metrics and their sequence.
    QStringList keyMetrics;
    for (const MetricType& row : MetricType::registry())
        if (row.isKeyMetric)
            keyMetrics << row.key;
    EXPECT_EQ(keyMetrics, (QStringList{"weight_kg", "steps", "active_energy_kcal", "resting_hr_bpm", "sleep_min"}));
    EXPECT_EQ(MetricType::weight().key, "weight_kg");
    EXPECT_EQ(MetricType::steps().unit, "步");
    EXPECT_EQ(MetricType::activeEnergy().aggregation, MetricAggregation::Sum);
    EXPECT_EQ(MetricType::restingHR().aggregation, MetricAggregation::Avg);
    EXPECT_EQ(MetricType::restingHR().displayName, "静息心率");
    // Sleep is the one registry row without an identifier, which is why the list below has eleven
    // entries for twelve rows.
    EXPECT_FALSE(MetricType::sleep().hkIdentifier.has_value());
    EXPECT_EQ(MetricType::sleep().systemImage, "bed.double.fill");

    const QStringList& ids = MetricType::healthKitQuantityIdentifiers();
    ASSERT_EQ(ids.size(), 11);
    EXPECT_EQ(ids.first(), "HKQuantityTypeIdentifierBodyMass");
    // The oxygen identifier is last because blood_oxygen_pct is the final row before sleep_min,
    // which contributes none.
    EXPECT_EQ(ids.last(), "HKQuantityTypeIdentifierOxygenSaturation");
}

TEST(MetricType, UnknownKeysGetAQuestionMarkDescriptor)
{
    // Matching is exact: a capital letter or a leading space makes a key unknown. A
    // default-constructed QString is tried as well.
    for (const QString& key : {QStringLiteral("Weight_kg"), QStringLiteral(" weight_kg"), QStringLiteral("体温"),
                              QString()}) {
        // An unknown key doesn't fail; it yields a descriptor with placeholder values. The key
        // doubles as the display name, and isUnknown tells callers that the row isn't from the
        // registry.
        const MetricType type = MetricType::resolve(key);
        EXPECT_EQ(type.key, key);
        EXPECT_EQ(type.displayName, key);
        EXPECT_EQ(type.unit, "");
        EXPECT_EQ(type.systemImage, "questionmark.circle");
        EXPECT_EQ(type.colorHex, "#9CA3AF");
        EXPECT_EQ(type.aggregation, MetricAggregation::Latest);
        EXPECT_FALSE(type.hkIdentifier.has_value());
        EXPECT_FALSE(type.isKeyMetric);
        EXPECT_TRUE(type.isUnknown);
    }
}

TEST(MetricType, AggregationTexts)
{
    EXPECT_EQ(json::fromText<MetricAggregation>(QStringLiteral("avg")), MetricAggregation::Avg);
    EXPECT_EQ(json::toText(MetricAggregation::Sum), "sum");
    // Texts are matched with their case, so Latest gives no value instead of falling back to a
    // default.
    EXPECT_FALSE(json::fromText<MetricAggregation>(QStringLiteral("Latest")).has_value());
    EXPECT_FALSE(json::fromText<MetricAggregation>(QStringLiteral("")).has_value());
}

struct ColorCase {
    // Becomes part of the test name, so it must be unique in the suite and use only letters,
    // digits and underscores.
    const char* name;
    // UTF-16 text, which QStringView can wrap without converting or copying. The view doesn't own
    // it; string literals live long enough.
    const char16_t* hex;
    RgbColor expected;
};

class MetricColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(MetricColor, ParsesSixHexDigits)
{
    EXPECT_EQ(MetricType::color(QStringView(GetParam().hex)), GetParam().expected);
}

// Exactly six ASCII hex digits are accepted, in either case, after at most one hash sign. For
// 4F46E5 the pairs give 79, 70 and 229. The signed text also has six characters, but a plus is not
// a digit, even though many number parsers would take it. The full-width characters look like 4F
// yet are refused. The rejected texts yield the standard gray.
INSTANTIATE_TEST_SUITE_P(
    Hex, MetricColor,
    ::testing::Values(ColorCase{"withHash", u"#4F46E5", {0x4F, 0x46, 0xE5}},
                      ColorCase{"withoutHash", u"4F46E5", {0x4F, 0x46, 0xE5}},
                      ColorCase{"lowerCase", u"#ff375f", {0xFF, 0x37, 0x5F}},
                      ColorCase{"black", u"#000000", {0, 0, 0}},
                      ColorCase{"fiveDigits", u"#4F46E", RgbColor::standardGray()},
                      ColorCase{"sevenDigits", u"#4F46E50", RgbColor::standardGray()},
                      ColorCase{"notHex", u"#4G46E5", RgbColor::standardGray()},
                      ColorCase{"signedText", u"+4F46E", RgbColor::standardGray()},
                      ColorCase{"twoHashes", u"##4F46E5", RgbColor::standardGray()},
                      ColorCase{"fullWidthDigits", u"#４Ｆ46E5", RgbColor::standardGray()},
                      ColorCase{"empty", u"", RgbColor::standardGray()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MetricType, ColorOfTheRegistryRow)
{
    EXPECT_EQ(MetricType::weight().color(), (RgbColor{0x4F, 0x46, 0xE5}));
    // The components come from the placeholder color #9CA3AF that resolve gives an unknown key.
    EXPECT_EQ(MetricType::resolve(QStringLiteral("nope")).color(), (RgbColor{0x9C, 0xA3, 0xAF}));
}

TEST(BodyMetric, TypeResolvesEvenForUnknownKeys)
{
    auto metric = decode<BodyMetric>(kMetric);
    EXPECT_EQ(metric.type(), MetricType::weight());
    // The metric type occurs once in the body, so this changes only that member. Decoding accepts
    // a type it doesn't know; the lookup happens in type().
    metric = decode<BodyMetric>(QByteArray::fromStdString(replaced(kMetric, "weight_kg", "vo2max")));
    EXPECT_TRUE(metric.type().isUnknown);
    EXPECT_EQ(metric.type().displayName, "vo2max");
}

TEST(BodyMetric, EqualityAndHashAgree)
{
    const auto a = decode<BodyMetric>(kMetric);
    auto b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Clearing one optional field is enough to make the copies differ.
    b.notes.reset();
    EXPECT_NE(a, b);

    // 0.0 and -0.0 compare equal but have different bit patterns, so a hash taken from the raw
    // bits would separate equal points.
    const SeriesPoint zero{"2026-03-10", 0.0};
    const SeriesPoint negativeZero{"2026-03-10", -0.0};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
    EXPECT_EQ(zero.id(), "2026-03-10");
    // The two zeros collapse into one entry and the point with value 1 stays, giving 2. This needs
    // equality and hash to agree.
    EXPECT_EQ(QSet<SeriesPoint>({zero, negativeZero, SeriesPoint{"2026-03-10", 1}}).size(), 2);
}

TEST(BodyTargets, DefaultsMakeASaveBodyOfSixKeys)
{
    // Follows the path of a save: targets are turned into a request, encoded and parsed again. The
    // defaults have no weight goal, so that key is absent and six remain.
    const Json body = json::parse(encode(SaveTargetsRequest::from(BodyTargets::defaults())));
    EXPECT_EQ(body, json::parse(R"({"calorie_target_kcal":2000,"protein_target_g":130,"carb_target_g":220,)"
                                R"("fat_target_g":65,"step_target":8000,"exercise_target_min":30})"));

    BodyTargets withGoal = BodyTargets::defaults();
    withGoal.weight_goal_kg = 68;
    // Set on purpose to show that from() leaves it behind, while the goal set beside it is carried
    // over.
    withGoal.updated_at = QStringLiteral("2026-03-01T10:00:00Z");
    const Json goalBody = json::parse(encode(SaveTargetsRequest::from(withGoal)));
    EXPECT_EQ(goalBody.at("weight_goal_kg"), 68);
    EXPECT_FALSE(goalBody.contains("updated_at"));
}

TEST(BodyOverview, DecodedFieldsAreReachable)
{
    const auto overview = decode<BodyOverview>(kOverview);
    EXPECT_EQ(overview.diet_totals.sodium_mg, 1800);
    EXPECT_EQ(overview.targets, decode<BodyTargets>(R"({"calorie_target_kcal":2000,"protein_target_g":130,)"
                                                    R"("carb_target_g":220,"fat_target_g":65,"step_target":8000,)"
                                                    R"("exercise_target_min":30})"));
    // Holds because the nested targets use the default numbers and include neither optional
    // member.
    EXPECT_EQ(overview.targets, BodyTargets::defaults());
    EXPECT_EQ(overview.today_metrics.steps, 5321);
    // The body has no sleep_min, which must read as unset and not as zero.
    EXPECT_FALSE(overview.today_metrics.sleep_min.has_value());
    ASSERT_EQ(overview.today_fitness.size(), 1u);
    EXPECT_EQ(overview.today_fitness[0].workout_type, "跑步");
    ASSERT_EQ(overview.weight_series.size(), 2u);
    EXPECT_EQ(overview.weight_series[1].value, 72.4);
    // The body's own figures agree: 1500 in minus 2300 out is -800.
    EXPECT_EQ(overview.energy_balance.net_kcal, -800);
}

} // namespace
} // namespace kovalt
