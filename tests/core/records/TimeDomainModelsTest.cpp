// SPDX-License-Identifier: MIT
#include "core/records/TimeDomainModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::encoded;

// Covers the time tracking records in both directions. Summaries are decoded from one JSON body,
// edited and encoded again; requests are encoded from values built in code; replies are decoded
// from short literals; and intent actions are mapped to text and back. The shared body has two
// rows without a category, one with category_id missing and one with it null, and several
// expectations rely on that difference and on the position of those rows.
constexpr const char* kTimeSummary = R"({
  "from": "2026-03-09", "to": "2026-03-15",
  "days": [{"date": "2026-03-09", "total_min": 480.5,
            "by_category": [{"category_id": 3, "minutes": 300}, {"minutes": 180.5}]}],
  "category_totals": [{"category_id": 3, "minutes": 300}, {"category_id": null, "minutes": 180.5}],
  "total_min": 480.5, "entry_count": 9
})";

TEST(TimeSummary, Decoding)
{
    // Drops and nulls each of the six top-level keys in turn; nested keys need the cases below.
    // That the untouched body decodes at all is asserted by expectMutations, not here.
    test::expectEveryKeyRequired<TimeSummary>(kTimeSummary);
    // by_category may be empty but not missing. Numbers are taken strictly: "3" as text is no
    // category_id, and 9.5 is no entry_count.
    test::expectMutations<TimeSummary>(
        kTimeSummary, {
                      {"dayWithoutByCategory", "/days/0/by_category", std::nullopt, false},
                      {"dayWithEmptyByCategory", "/days/0/by_category", "[]", true},
                      {"minutesMissing", "/category_totals/0/minutes", std::nullopt, false},
                      {"categoryIdText", "/category_totals/0/category_id", R"("3")", false},
                      {"entryCountFraction", "/entry_count", "9.5", false},
                  });

    const auto s = decode<TimeSummary>(kTimeSummary);
    EXPECT_EQ(s.days[0].id(), "2026-03-09");
    EXPECT_EQ(s.days[0].by_category[1].minutes, 180.5);
    EXPECT_EQ(s.category_totals[0].id(), 3);
    // An unset category_id gives the id -1, so rows without a category share one id.
    EXPECT_EQ(s.category_totals[1].id(), -1);
    // The day's row lacks category_id and the total has it as null; both decode to the same unset
    // value and so compare equal.
    EXPECT_EQ(s.days[0].by_category[1], s.category_totals[1]);
}

TEST(TimeSummary, EncodingLeavesAbsentCategoryOut)
{
    EXPECT_EQ(encoded(TimeCategoryMinutes{std::nullopt, 12.5}), Json::parse(R"({"minutes": 12.5})"));
    const auto s = decode<TimeSummary>(kTimeSummary);
    Json expected = Json::parse(kTimeSummary);
    // Only this row has the null written out, and encoding drops it. The matching row under days
    // never had the key, so nothing needs erasing there.
    expected["category_totals"][1].erase("category_id");
    EXPECT_EQ(encoded(s), expected);

    // Empty lists and zero totals are still written, since the decoder requires all six keys.
    const auto empty = TimeSummary::empty("2026-03-01", "2026-03-31");
    EXPECT_EQ(encoded(empty), Json::parse(R"({"from": "2026-03-01", "to": "2026-03-31", "days": [],
        "category_totals": [], "total_min": 0, "entry_count": 0})"));
}

TEST(TimeCategoryMinutes, EqualityAndHashAgree)
{
    // The two zeros differ in sign but compare equal, so their hashes must be equal too.
    const TimeCategoryMinutes a{3, 0.0};
    const TimeCategoryMinutes b{3, -0.0};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (TimeCategoryMinutes{std::nullopt, 0.0}));
    // Unequal values may share a hash in general; this pair shows that the contents of by_category
    // feed into the hash of a day.
    EXPECT_NE(qHash(TimeSummaryDay{"d", 1, {a}}), qHash(TimeSummaryDay{"d", 1, {}}));
}

TEST(TimeRequests, EncodeOnlyWhatIsSet)
{
    struct Case {
        const char* name;
        Json actual;
        const char* expected;
    };
    // Fields that are unset are left out, so an update with nothing set encodes to an empty
    // object. Being empty is not being unset: categoryCreate still writes its empty keywords.
    const Case cases[] = {
        {"updateRestQualityOnly", encoded(TimeEntryUpdateRequest{.rest_quality = QStringLiteral("lost")}),
         R"({"rest_quality": "lost"})"},
        {"updateNothing", encoded(TimeEntryUpdateRequest{}), "{}"},
        {"updateConfirmation",
         encoded(TimeEntryUpdateRequest{.activity = QStringLiteral("写代码"), .category_id = 4, .confirmed = 1}),
         R"({"activity": "写代码", "category_id": 4, "confirmed": 1})"},
        {"manualWithoutOptionals",
         encoded(TimeManualRequest{"2026-03-09", "09:00", "10:00", "读书", std::nullopt, "manual", std::nullopt}),
         R"({"date": "2026-03-09", "start_time": "09:00", "end_time": "10:00", "activity": "读书",
             "source": "manual"})"},
        {"manualFull", encoded(TimeManualRequest{"2026-03-09", "09:00", "10:00", "读书", 2, "voice-backfill", "补录"}),
         R"({"date": "2026-03-09", "start_time": "09:00", "end_time": "10:00", "activity": "读书",
             "category_id": 2, "source": "voice-backfill", "raw_note": "补录"})"},
        {"categoryCreate", encoded(TimeCategoryCreateRequest{"阅读", "#AABBCC", "", 100}),
         R"({"name": "阅读", "color": "#AABBCC", "keywords": "", "sort_order": 100})"},
        {"categoryUpdateColor", encoded(TimeCategoryUpdateRequest{.color = QStringLiteral("#000000")}),
         R"({"color": "#000000"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, Json::parse(c.expected)) << c.name;
}

TEST(TimeReplies, Decoding)
{
    const auto confirm = decode<TimeConfirmResponse>(R"({"ok": true, "habit_learned": null})");
    EXPECT_TRUE(confirm.ok);
    // A null habit_learned reads as unset, not as false.
    EXPECT_FALSE(confirm.habit_learned.has_value());
    EXPECT_EQ(decode<TimeConfirmResponse>(R"({"ok": true, "habit_learned": true})").habit_learned, true);
    EXPECT_THROW(decode<TimeConfirmResponse>(R"({"habit_learned": true})"), DecodeError);

    const auto manual = decode<TimeManualResponse>(R"({"ok": true, "duration_min": 45})");
    // The whole number 45 is accepted for a field held as a double.
    EXPECT_EQ(manual.duration_min, 45.0);
    EXPECT_THROW(decode<TimeManualResponse>(R"({"ok": true})"), DecodeError);

    const auto created = decode<TimeCategoryCreateResponse>(R"({"ok": true, "id": 12, "revived": true})");
    EXPECT_EQ(created.id, 12);
    EXPECT_EQ(created.revived, true);
    const auto bare = decode<TimeCategoryCreateResponse>(R"({"ok": false})");
    // This tests whether the optionals are set, not what they hold: a revived of false would fail
    // it as well.
    EXPECT_FALSE(bare.id || bare.revived);
    EXPECT_THROW(decode<TimeCategoryCreateResponse>(R"({"ok": true, "revived": "yes"})"), DecodeError);
}

TEST(TimeIntentAction, RawValuesBothWays)
{
    using A = TimeIntent::Action;
    // Matching is exact in case and spacing, so "Start" and " start" give nullopt. The text
    // "unknown" is an action of its own, and unlisted text is not mapped to it.
    const std::pair<const char*, std::optional<A>> cases[] = {
        {"start", A::Start}, {"stop", A::Stop},          {"manual", A::Manual}, {"unknown", A::Unknown},
        {"Start", std::nullopt}, {"STOP", std::nullopt}, {"", std::nullopt},   {" start", std::nullopt},
    };
    for (const auto& [text, action] : cases) {
        EXPECT_EQ(json::fromText<A>(QString::fromUtf8(text)), action) << text;
        // Rejected texts have no action to turn back into text, so only the accepted ones are
        // checked in the other direction.
        if (action) {
            EXPECT_EQ(json::toText(*action), QString::fromUtf8(text));
        }
    }
}

} // namespace
} // namespace kovalt
