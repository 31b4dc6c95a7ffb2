// SPDX-License-Identifier: MIT
#include "core/records/DietLogModels.h"
#include "core/records/EnumCases.h"
#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::CodingCase;
using test::recode;
using test::RecordCoding;

// Runs the diet log records through JSON in one parameterised table, then tests by hand what a
// table of texts cannot show: the order and labels of Meal, the fallback for unknown meals, signed
// zeros, and equality as opposed to identity. The macros are joined by literal concatenation, so
// variants of an entry differ just in the keys under test. Records hold the meal as plain text,
// and mealType() turns it into the enum when asked. In the table a nullptr expectation marks input
// that must fail to decode.
#define DIET_LOG_TOTALS R"({"calories_kcal":520,"protein_g":30,"carb_g":60,"fat_g":15,"fiber_g":6,"sodium_mg":900})"
// Opens the object and ends in a comma, so whatever is put between this and ENTRY_TAIL must end in
// a comma too. The tail adds source and created_at and closes the object.
#define ENTRY_HEAD R"({"id":12,"date":"2026-03-10","meal":"lunch","food_name":"牛肉面",)"
#define ENTRY_TAIL R"("source":"manual","created_at":"2026-03-10T12:30:00+11:00"})"

constexpr const char* kEntry = ENTRY_HEAD R"("quantity_desc":"1 碗","calories_kcal":520,"protein_g":30,"carb_g":60,)"
    R"("fat_g":15,"fiber_g":6,"sodium_mg":900,"notes":"少辣",)" ENTRY_TAIL;
// The smallest entry that decodes. It is also the expected output for kEntryNulls, whose null
// quantity_desc and protein_g must disappear when written again.
constexpr const char* kEntryBare = ENTRY_HEAD R"("calories_kcal":520,)" ENTRY_TAIL;
constexpr const char* kEntryNulls = ENTRY_HEAD R"("quantity_desc":null,"calories_kcal":520,"protein_g":null,)" ENTRY_TAIL;
// Closes the object by hand, because ENTRY_TAIL would bring in the created_at that has to be
// missing.
constexpr const char* kEntryNoCreatedAt = ENTRY_HEAD R"("calories_kcal":520,"source":"manual"})";
// Repeats the head by hand, because ENTRY_HEAD fixes id as the number 12 and this case needs the
// text "12".
constexpr const char* kEntryTextId =
    R"({"id":"12","date":"2026-03-10","meal":"lunch","food_name":"牛肉面","calories_kcal":520,)" ENTRY_TAIL;

// Required keys differ by record: NutritionTotals needs all six numbers, so totals without fiber_g
// fail, while an entry or an estimate needs calories and may omit the other nutrients. Failures
// spread outwards: one entry without created_at rejects its whole day, and so do incomplete
// totals. Meal text is not checked on decoding, which is why "早餐" passes as an entry's meal. An
// update may be empty or carry a single key.
INSTANTIATE_TEST_SUITE_P(
    DietLog, RecordCoding,
    ::testing::Values(
        CodingCase{"totals", recode<NutritionTotals>, DIET_LOG_TOTALS, ""},
        CodingCase{"totalsWithoutFiberFails", recode<NutritionTotals>,
                   R"({"calories_kcal":1,"protein_g":1,"carb_g":1,"fat_g":1,"sodium_mg":1})", nullptr},
        CodingCase{"entryFull", recode<DietEntry>, kEntry, ""},
        CodingCase{"entryBare", recode<DietEntry>, kEntryBare, ""},
        CodingCase{"entryNullsAreAbsent", recode<DietEntry>, kEntryNulls, kEntryBare},
        CodingCase{"entryWithoutCreatedAtFails", recode<DietEntry>, kEntryNoCreatedAt, nullptr},
        CodingCase{"entryTextIdFails", recode<DietEntry>, kEntryTextId, nullptr},
        CodingCase{"entryAnyMealText", recode<DietEntry>,
                   R"({"id":1,"date":"d","meal":"早餐","food_name":"x","calories_kcal":1,)" ENTRY_TAIL, ""},
        CodingCase{"day", recode<DietDay>,
                   R"({"date":"2026-03-10","entries":[)" ENTRY_HEAD R"("calories_kcal":520,)" ENTRY_TAIL
                   R"(],"totals":)" DIET_LOG_TOTALS "}",
                   ""},
        CodingCase{"dayWithOneBadEntryFails", recode<DietDay>,
                   R"({"date":"2026-03-10","entries":[)" ENTRY_HEAD R"("calories_kcal":520,)" ENTRY_TAIL
                   R"(,)" ENTRY_HEAD R"("calories_kcal":520,"source":"manual"}],"totals":)" DIET_LOG_TOTALS "}",
                   nullptr},
        CodingCase{"dayTotalsMissingFiberFails", recode<DietDay>,
                   R"({"date":"2026-03-10","entries":[],"totals":{"calories_kcal":1,"protein_g":1,"carb_g":1,)"
                   R"("fat_g":1,"sodium_mg":1}})",
                   nullptr},
        CodingCase{"summary", recode<DietSummary>,
                   R"({"days":[{"date":"2026-03-09","totals":)" DIET_LOG_TOTALS R"(}],"avg":)" DIET_LOG_TOTALS "}", ""},
        CodingCase{"summaryWithoutAvgFails", recode<DietSummary>, R"({"days":[]})", nullptr},
        CodingCase{"createMinimal", recode<CreateDietRequest>,
                   R"({"date":"2026-03-10","meal":"snack","food_name":"香蕉","calories_kcal":105})", ""},
        CodingCase{"createFull", recode<CreateDietRequest>,
                   R"({"date":"2026-03-10","meal":"snack","food_name":"香蕉","quantity_desc":"1 根",)"
                   R"("calories_kcal":105,"protein_g":1,"carb_g":27,"fat_g":0,"fiber_g":3,"sodium_mg":1,)"
                   R"("source":"manual","notes":"x"})",
                   ""},
        CodingCase{"updateEmpty", recode<UpdateDietRequest>, "{}", ""},
        CodingCase{"updateMealOnly", recode<UpdateDietRequest>, R"({"meal":"lunch"})", ""},
        CodingCase{"updateCaloriesOnly", recode<UpdateDietRequest>, R"({"calories_kcal":300})", ""},
        CodingCase{"estimateRequest", recode<DietEstimateRequest>, R"({"food_name":"拉面"})", ""},
        CodingCase{"estimateCaloriesOnly", recode<DietEstimate>, R"({"calories_kcal":480})", ""},
        CodingCase{"estimateFull", recode<DietEstimate>,
                   R"({"calories_kcal":480,"protein_g":18,"carb_g":60,"fat_g":16,"fiber_g":3,"sodium_mg":1900,)"
                   R"("confidence":0.6})",
                   ""},
        CodingCase{"estimateWithoutCaloriesFails", recode<DietEstimate>, R"({"protein_g":18})", nullptr}),
    test::codingCaseName);

TEST(Meal, CasesTextsAndLabels)
{
    // The order is part of the contract, since sortOrder() must agree with the position in this
    // list.
    EXPECT_EQ(allCases<Meal>(), (std::array{Meal::Breakfast, Meal::Lunch, Meal::Dinner, Meal::Snack}));
    QStringList labels, images, texts;
    for (Meal meal : allCases<Meal>()) {
        labels << displayName(meal);
        images << systemImage(meal);
        texts << json::toText(meal);
        // The label has already been appended, so the size is one ahead of the index: Breakfast
        // sees size 1 and expects 0, Snack sees 4 and expects 3.
        EXPECT_EQ(sortOrder(meal), int(labels.size()) - 1);
    }
    EXPECT_EQ(labels, (QStringList{"早餐", "午餐", "晚餐", "加餐"}));
    EXPECT_EQ(images, (QStringList{"sunrise", "sun.max", "sunset", "carrot"}));
    EXPECT_EQ(texts, (QStringList{"breakfast", "lunch", "dinner", "snack"}));

    EXPECT_EQ(json::fromText<Meal>(QStringLiteral("snack")), Meal::Snack);
    // Wire texts match exactly. The trailing blank, the capitals and the display label "早餐" are
    // all refused.
    for (const char* text : {"SNACK", "snack ", "", "早餐", "Breakfast"})
        EXPECT_FALSE(json::fromText<Meal>(QString::fromUtf8(text)).has_value()) << text;
    // decode takes JSON, so the raw string carries its own quotes. Unlike fromText, it throws on
    // an unknown text.
    EXPECT_THROW(decode<Meal>(R"("Lunch")"), DecodeError);
    EXPECT_EQ(decode<Meal>(R"("dinner")"), Meal::Dinner);
}

TEST(DietEntry, MealTypeFallsBackToSnack)
{
    struct Case {
        const char* meal;
        Meal expected;
    };
    for (const Case& c : {Case{"dinner", Meal::Dinner}, Case{"breakfast", Meal::Breakfast}, Case{"Breakfast", Meal::Snack},
                          Case{"早餐", Meal::Snack}, Case{"", Meal::Snack}}) {
        // The decoded entry says "lunch" and no row expects Lunch, so a mealType() that was fixed
        // at decoding instead of read from the current text would fail in each row.
        DietEntry entry = decode<DietEntry>(kEntryBare);
        entry.meal = QString::fromUtf8(c.meal);
        EXPECT_EQ(entry.mealType(), c.expected) << c.meal;
    }
}

TEST(NutritionTotals, ZeroEqualsSignedZeros)
{
    // -0.0 == 0.0 holds although their bits differ. A hash taken from the raw bits would give
    // equal totals different hashes and break lookups in hashed containers, which the qHash check
    // rules out.
    const NutritionTotals negativeZero{-0.0, -0.0, -0.0, -0.0, -0.0, -0.0};
    EXPECT_EQ(NutritionTotals::zero(), (NutritionTotals{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(NutritionTotals::zero(), negativeZero);
    EXPECT_EQ(qHash(NutritionTotals::zero()), qHash(negativeZero));
    // Differs in the last member alone, so an equality that stopped early would be caught.
    EXPECT_NE(NutritionTotals::zero(), (NutritionTotals{0, 0, 0, 0, 0, 1}));
}

TEST(DietEntry, EqualityCoversEveryFieldIdentityOnlyTheId)
{
    const DietEntry a = decode<DietEntry>(kEntry);
    DietEntry b = a;
    EXPECT_EQ(qHash(a), qHash(b));
    // Changing the notes makes the entries unequal but leaves the id alone, so code that looks for
    // the same entry must compare ids and code that looks for changes must compare values.
    b.notes = QStringLiteral("另一条");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id, b.id);

    // The two days share a date and differ in totals, which shows that id() does not depend on the
    // totals.
    const auto day = decode<DietSummaryDay>(R"({"date":"2026-03-09","totals":)" DIET_LOG_TOTALS "}");
    const auto other = decode<DietSummaryDay>(
        R"({"date":"2026-03-09","totals":{"calories_kcal":0,"protein_g":0,"carb_g":0,"fat_g":0,"fiber_g":0,"sodium_mg":0}})");
    EXPECT_EQ(day.id(), other.id());
}

} // namespace
} // namespace kovalt
