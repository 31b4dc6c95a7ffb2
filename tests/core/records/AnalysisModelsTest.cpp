// SPDX-License-Identifier: MIT
#include "core/records/AnalysisModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::encoded;
using test::Mutation;

// Several tests address this text by position, so row order matters. The two by_cat rows share a
// name on purpose and differ in group, which the identity test relies on.
constexpr const char* kFinance = R"({
  "start": "2026-03-01", "end": "2026-03-31", "label": "三月",
  "total_expense": 1200.5, "total_income": 3000, "net": 1799.5, "self_income": 2500,
  "self_sufficiency_pct": 83.3, "my_expense": 700, "arvel_expense": 650.25, "selka_expense": 420.75,
  "shared_expense": 129.5,
  "by_nature": [{"name": "必要", "amount": 800, "pct": 66.6}],
  "by_group": [{"name": "餐饮", "amount": 300}],
  "by_cat": [{"name": "其他", "amount": 100, "group": "餐饮"}, {"name": "其他", "amount": 50, "group": "交通"}],
  "by_income_cat": [{"name": "工资", "amount": 3000}],
  "by_day_expense": [{"date": "2026-03-02", "amount": 40}],
  "expense_count": 31, "income_count": 2
})";

TEST(FinanceAnalysis, EveryKeyIsRequired)
{
    // The fixture is passed whole, so it may hold only required top-level keys. An optional one
    // would have to be erased first, as the TimeAnalysis counterpart does with its rest keys.
    test::expectEveryKeyRequired<FinanceAnalysis>(kFinance);
}

TEST(FinanceAnalysis, NestedRowsAndTypes)
{
    // Each row gives a name, a JSON pointer into the fixture, the replacement JSON text, and
    // whether decoding should still succeed; nullopt removes the value instead. Text replacements
    // carry their own JSON quotes, so "40" arrives as a string and is refused where a number
    // belongs. "Monday" is accepted because the day is kept as text without a calendar check,
    // while 31.5 is refused for a whole-number count.
    test::expectMutations<FinanceAnalysis>(
        kFinance, {
                      {"listsEmpty", "/by_nature", "[]", true},
                      {"natureWithoutPct", "/by_nature/0/pct", std::nullopt, false},
                      {"natureNullPct", "/by_nature/0/pct", "null", false},
                      {"catWithoutGroup", "/by_cat/1/group", std::nullopt, false},
                      {"dayNotADay", "/by_day_expense/0/date", R"("Monday")", true},
                      {"dayAmountText", "/by_day_expense/0/amount", R"("40")", false},
                      {"countFraction", "/expense_count", "31.5", false},
                      {"expenseAsText", "/arvel_expense", R"("650")", false},
                      {"listNotArray", "/by_group", "{}", false},
                  });
}

TEST(FinanceAnalysis, DecodesValuesAndRoundTrips)
{
    const auto a = decode<FinanceAnalysis>(kFinance);
    EXPECT_EQ(a.arvel_expense, 650.25);
    EXPECT_EQ(a.selka_expense, 420.75);
    EXPECT_EQ(a.by_cat.size(), 2u);
    EXPECT_EQ(a.by_cat[1].group, "交通");
    EXPECT_EQ(a.income_count, 2);
    // Checks the written keys and values against the source text. The next line alone would miss a
    // key that is misspelled the same way in both directions.
    EXPECT_EQ(encoded(a), Json::parse(kFinance));
    EXPECT_EQ(decode<FinanceAnalysis>(encode(a)), a);

    // The lists may be empty but not missing: each key stays in place with an empty array.
    Json empty = Json::parse(kFinance);
    for (const char* key : {"by_nature", "by_group", "by_cat", "by_income_cat", "by_day_expense"})
        empty[key] = Json::array();
    const auto e = decode<FinanceAnalysis>(json::dump(empty));
    EXPECT_TRUE(e.by_nature.empty() && e.by_group.empty() && e.by_cat.empty() && e.by_income_cat.empty()
                && e.by_day_expense.empty());
}

TEST(FinanceAnalysis, IdentityIsTheNameAndEqualityEveryField)
{
    const auto a = decode<FinanceAnalysis>(kFinance);
    // Because id() is only the name, code that looks rows up by it cannot tell 其他 under 餐饮 from 其他
    // under 交通; full equality can.
    EXPECT_EQ(a.by_cat[0].id(), a.by_cat[1].id()); // same name in two groups
    EXPECT_NE(a.by_cat[0], a.by_cat[1]);
    EXPECT_EQ(a.by_day_expense[0].id(), "2026-03-02");

    // The sign of zero must affect neither equality nor the hash, or equal days could land in
    // different hash buckets.
    const DaySpend zero{"2026-03-02", 0.0};
    const DaySpend negativeZero{"2026-03-02", -0.0};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
    auto other = a;
    // A change from 66.6 to 66.7 inside one nested row is enough to make the whole analyses
    // unequal.
    other.by_nature[0].pct = 66.7;
    EXPECT_NE(other, a);
}

// The two entries are deliberate opposites. The first fills every field with values unlike the
// defaults, such as confirmed 0; the second omits start, end, category_id, place, source and
// confirmed. Later tests pick them by index, so keep their order.
constexpr const char* kTime = R"({
  "start": "2026-03-09", "end": "2026-03-09", "label": "今天",
  "total_min": 1440, "awake_min": 960, "sleep_min": 480, "polaris_pct": 41.5, "push_min": 398,
  "by_dim": [{"name": "推进", "minutes": 398, "pct": 41.5}],
  "by_cat": [{"name": "编程", "minutes": 300, "value_dim": "推进", "color": "#3366FF"}],
  "daily": [{"date": "2026-03-09", "weekday": "周一", "push_min": 398, "awake_min": 960, "polaris_pct": 41.5}],
  "entries": [
    {"id": 7, "date": "2026-03-09", "start": "09:00", "end": "10:30", "duration_min": 90, "activity": "写代码",
     "category_id": 3, "category_name": "编程", "value_dim": "推进", "color": "#3366FF", "place": "home",
     "source": "tarnix", "confirmed": 0},
    {"id": 8, "date": "2026-03-09", "duration_min": 0, "activity": "发呆",
     "category_name": "消遣", "value_dim": "消遣", "color": "#999999"}
  ],
  "count": 2, "rest_active_min": 30, "rest_lost_min": 15
})";

TEST(TimeAnalysis, RequiredKeysFail)
{
    // These two keys fall back to 0 when missing, so they would fail a check that every key is
    // required.
    Json required = Json::parse(kTime);
    required.erase("rest_active_min");
    required.erase("rest_lost_min");
    // The pointer comes from a temporary, which stays alive until this call returns; storing the
    // pointer for later use would leave it dangling.
    test::expectEveryKeyRequired<TimeAnalysis>(json::dump(required).constData());
}

TEST(TimeAnalysis, DefaultsAndTypes)
{
    // A key that may be missing must still have the right type when present: "15" is not converted
    // to a number, 1.5 is not rounded, and true does not stand in for confirmed 1. A null place is
    // accepted and read as absent.
    test::expectMutations<TimeAnalysis>(
        kTime, {
                   {"restLostText", "/rest_lost_min", R"("15")", false},
                   {"restActiveFraction", "/rest_active_min", "1.5", false},
                   {"entryWithoutCategoryName", "/entries/1/category_name", std::nullopt, false},
                   {"entryWithoutValueDim", "/entries/1/value_dim", std::nullopt, false},
                   {"entryWithoutColor", "/entries/1/color", std::nullopt, false},
                   {"entryStartNumber", "/entries/0/start", "900", false},
                   {"entrySourceNumber", "/entries/0/source", "1", false},
                   {"entryConfirmedBool", "/entries/0/confirmed", "true", false},
                   {"entryPlaceNull", "/entries/0/place", "null", true},
                   {"dimWithoutPct", "/by_dim/0/pct", std::nullopt, false},
                   {"dailyWithoutWeekday", "/daily/0/weekday", std::nullopt, false},
               });

    struct Case {
        const char* name;
        const char* restValue; // nullptr drops both keys
        std::int64_t expected;
    };
    // Missing and null must both give 0, while 12 shows that a supplied value is not overwritten
    // by the default.
    for (const Case c : {Case{"missing", nullptr, 0}, Case{"null", "null", 0}, Case{"given", "12", 12}}) {
        SCOPED_TRACE(c.name);
        Json j = Json::parse(kTime);
        j.erase("rest_active_min");
        j.erase("rest_lost_min");
        if (c.restValue) {
            j["rest_active_min"] = Json::parse(c.restValue);
            j["rest_lost_min"] = Json::parse(c.restValue);
        }
        const auto a = decode<TimeAnalysis>(json::dump(j));
        EXPECT_EQ(a.rest_active_min, c.expected);
        EXPECT_EQ(a.rest_lost_min, c.expected);
        const Json out = encoded(a);
        EXPECT_EQ(out.at("rest_active_min"), c.expected); // always written
        EXPECT_EQ(out.at("rest_lost_min"), c.expected);
    }
}

TEST(TimeAnalysis, EntryDefaultsAndEncoding)
{
    const auto a = decode<TimeAnalysis>(kTime);
    // Shows the split between fields with a default (source, confirmed) and those that stay empty
    // when absent.
    const TimeAnalysisEntry& bare = a.entries[1];
    EXPECT_EQ(bare.source, "app");
    EXPECT_EQ(bare.confirmed, 1);
    EXPECT_FALSE(bare.start || bare.end || bare.category_id || bare.place);

    // Nulls replace "tarnix" and 0 in the full entry, so seeing "app" and 1 afterwards proves that
    // null triggers the defaults just as a missing key does.
    Json nullSource = Json::parse(kTime);
    nullSource["entries"][0]["source"] = nullptr;
    nullSource["entries"][0]["confirmed"] = nullptr;
    // Plain auto copies the entry out of the temporary analysis; a reference here would dangle
    // after this statement.
    const auto n = decode<TimeAnalysis>(json::dump(nullSource)).entries[0];
    EXPECT_EQ(n.source, "app");
    EXPECT_EQ(n.confirmed, 1);

    // Defaults are written out while empty optionals are left out. The bare entry therefore gains
    // source and confirmed and does not encode back to its original text, so the round trip below
    // compares decoded objects instead of JSON.
    const Json out = encoded(bare);
    EXPECT_EQ(out, Json::parse(R"({"id": 8, "date": "2026-03-09", "duration_min": 0, "activity": "发呆",
        "category_name": "消遣", "value_dim": "消遣", "color": "#999999", "source": "app", "confirmed": 1})"));
    EXPECT_EQ(decode<TimeAnalysis>(encode(a)), a);
    EXPECT_EQ(a.entries[0].id, 7);
    EXPECT_EQ(a.by_dim[0].id(), "推进");
}

TEST(TimeAnalysis, AsTimeEntry)
{
    const auto a = decode<TimeAnalysis>(kTime);
    struct Case {
        const char* name;
        TimeAnalysisEntry entry;
        TimeEntry expected;
    };
    // The expected values are positional, so a change in the member order of TimeEntry must be
    // mirrored here. A missing start becomes "00:00", but a missing end stays empty. Whole minutes
    // become a double, 90 to 90.0, and the category travels only as its id: name, value_dim and
    // color are not carried over.
    const Case cases[] = {
        {"everyFieldCarried", a.entries[0],
         TimeEntry{7, "2026-03-09", "09:00", QStringLiteral("10:30"), 90.0, "写代码", 3, "tarnix", 0, std::nullopt,
                   std::nullopt, QStringLiteral("home")}},
        {"bareEntry", a.entries[1],
         TimeEntry{8, "2026-03-09", "00:00", std::nullopt, 0.0, "发呆", std::nullopt, "app", 1, std::nullopt,
                   std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeEntry e = c.entry.asTimeEntry();
        EXPECT_EQ(e, c.expected);
        ASSERT_TRUE(e.duration_min.has_value()); // present even when 0
        // The analysis entry has no source for these two fields, so the conversion leaves them
        // empty instead of filling in a placeholder.
        EXPECT_FALSE(e.raw_note.has_value());
        EXPECT_FALSE(e.rest_quality.has_value());
    }
}

} // namespace
} // namespace kovalt
