// SPDX-License-Identifier: MIT
#include "core/records/EnumCases.h"
#include "core/records/FitnessModels.h"
#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::CodingCase;
using test::recode;
using test::RecordCoding;

// Checks the JSON coding of the workout records, the intensity enum and the per-type statistics.
// Sample texts are assembled from shared literals and fed to the common RecordCoding suite, which
// receives a recode function for the record type with each text. The later tests decode single
// values and look at what the suite's texts cannot show: labels, the typed view of the intensity,
// identity, equality and hashing.
#define WORKOUT_HEAD R"({"id":4,"date":"2026-03-10","workout_type":"跑步","duration_min":32.5,)"
// The head ends with a comma and the tail begins with a key and closes the object, so anything
// placed between them must be whole members ending in a comma. They are macros because adjacent
// string literals join at compile time, which pointer constants cannot do.
#define WORKOUT_TAIL R"("source":"manual","created_at":"2026-03-10T07:10:00+11:00"})"

constexpr const char* kWorkout =
    WORKOUT_HEAD R"("calories_kcal":310,"intensity":"high","distance_km":5.2,"notes":"间歇",)" WORKOUT_TAIL;
constexpr const char* kWorkoutBare = WORKOUT_HEAD WORKOUT_TAIL;
constexpr const char* kSummary =
    R"({"days":[{"date":"2026-03-09","duration_min":45,"calories_kcal":400,"count":2}],"total_min":45,)"
    R"("total_kcal":400,"total_count":2,"by_type":[{"workout_type":"跑步","count":2,"duration_min":45}]})";

// Cases that must fail carry nullptr as the expected result. Explicit nulls are expected to come
// back as the bare workout, without those keys. In the list case the first row is good and the
// second lacks duration_min, and the whole list must fail instead of losing one row. An intensity
// of "HIGH" is still accepted here because the record keeps that field as text.
INSTANTIATE_TEST_SUITE_P(
    Fitness, RecordCoding,
    ::testing::Values(
        CodingCase{"workoutFull", recode<FitnessEntry>, kWorkout, ""},
        CodingCase{"workoutBare", recode<FitnessEntry>, kWorkoutBare, ""},
        CodingCase{"workoutNullsAreAbsent", recode<FitnessEntry>,
                   WORKOUT_HEAD R"("calories_kcal":null,"intensity":null,"distance_km":null,"notes":null,)" WORKOUT_TAIL,
                   kWorkoutBare},
        CodingCase{"workoutAnyIntensityText", recode<FitnessEntry>,
                   WORKOUT_HEAD R"("intensity":"HIGH",)" WORKOUT_TAIL, ""},
        CodingCase{"workoutWithoutDurationFails", recode<FitnessEntry>,
                   R"({"id":4,"date":"2026-03-10","workout_type":"跑步",)" WORKOUT_TAIL, nullptr},
        CodingCase{"workoutTextIdFails", recode<FitnessEntry>,
                   R"({"id":"4","date":"2026-03-10","workout_type":"跑步","duration_min":1,)" WORKOUT_TAIL, nullptr},
        CodingCase{"workoutListWithOneBadRowFails", recode<std::vector<FitnessEntry>>,
                   "[" WORKOUT_HEAD WORKOUT_TAIL R"(,{"id":5,"date":"2026-03-10","workout_type":"x",)" WORKOUT_TAIL "]",
                   nullptr},
        CodingCase{"summary", recode<FitnessSummary>, kSummary, ""},
        CodingCase{"summaryWithoutKcal", recode<FitnessSummary>,
                   R"({"days":[{"date":"2026-03-09","duration_min":45,"count":2}],"total_min":45,"total_count":2,)"
                   R"("by_type":[]})",
                   ""},
        CodingCase{"summaryWithoutTotalCountFails", recode<FitnessSummary>,
                   R"({"days":[],"total_min":45,"by_type":[]})", nullptr},
        CodingCase{"summaryFractionalCountFails", recode<FitnessSummary>,
                   R"({"days":[],"total_min":45,"total_count":1.5,"by_type":[]})", nullptr},
        CodingCase{"createMinimal", recode<CreateFitnessRequest>,
                   R"({"date":"2026-03-10","workout_type":"瑜伽","duration_min":20})", ""},
        CodingCase{"createFull", recode<CreateFitnessRequest>,
                   R"({"date":"2026-03-10","workout_type":"骑车","duration_min":60,"calories_kcal":500,)"
                   R"("intensity":"medium","distance_km":20,"notes":"x","source":"manual"})",
                   ""},
        CodingCase{"updateEmpty", recode<UpdateFitnessRequest>, "{}", ""},
        CodingCase{"updateNotesOnly", recode<UpdateFitnessRequest>, R"({"notes":"改"})", ""}),
    test::codingCaseName);

TEST(WorkoutIntensity, CasesTextsAndLabels)
{
    // The order is part of the check: low, medium, high.
    EXPECT_EQ(allCases<WorkoutIntensity>(),
              (std::array{WorkoutIntensity::Low, WorkoutIntensity::Medium, WorkoutIntensity::High}));
    EXPECT_EQ(displayName(WorkoutIntensity::Low), "轻松");
    EXPECT_EQ(displayName(WorkoutIntensity::Medium), "中等");
    EXPECT_EQ(displayName(WorkoutIntensity::High), "高强度");
    EXPECT_EQ(decode<WorkoutIntensity>(R"("medium")"), WorkoutIntensity::Medium);
    // Each entry is a complete JSON text, so the quotes belong to it. Matching is exact: a capital
    // letter, a leading blank, the display label and a number are all refused.
    for (const char* text : {R"("Medium")", R"("")", R"("中等")", R"(" low")", "1"})
        EXPECT_THROW(decode<WorkoutIntensity>(text), DecodeError) << text;
}

// The stored text may be anything, but the typed view gives a value only for an exact match;
// "HIGH", empty text and an absent field all give no intensity instead of a default.
TEST(FitnessEntry, IntensityTypeHasNoFallback)
{
    struct Case {
        std::optional<QString> intensity;
        std::optional<WorkoutIntensity> expected;
    };
    for (const Case& c : {Case{"high", WorkoutIntensity::High}, Case{"HIGH", std::nullopt}, Case{"", std::nullopt},
                          Case{std::nullopt, std::nullopt}}) {
        // Each round starts from a fresh bare workout and sets the field directly, so only
        // intensityType is under test.
        FitnessEntry entry = decode<FitnessEntry>(kWorkoutBare);
        entry.intensity = c.intensity;
        EXPECT_EQ(entry.intensityType(), c.expected) << c.intensity.value_or("<absent>").toStdString();
    }
}

// Two rows for the same workout type share an id even when their counts, 2 and 3, differ, while
// equality still tells them apart.
TEST(FitnessTypeStat, IdentityIsTheTypeEqualityEveryField)
{
    const auto a = decode<FitnessTypeStat>(R"({"workout_type":"跑步","count":2,"duration_min":45})");
    const auto b = decode<FitnessTypeStat>(R"({"workout_type":"跑步","count":3,"duration_min":45})");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    // A whole number written with a fraction part, 2.0, is accepted as the count 2, whereas the
    // suite above refuses 1.5.
    EXPECT_EQ(a, decode<FitnessTypeStat>(R"({"workout_type":"跑步","count":2.0,"duration_min":45.0})"));
    EXPECT_EQ(qHash(a), qHash(decode<FitnessTypeStat>(R"({"workout_type":"跑步","count":2,"duration_min":45})")));
}

} // namespace
} // namespace kovalt
