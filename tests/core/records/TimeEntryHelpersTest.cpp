// SPDX-License-Identifier: MIT
#include "core/records/Models.h"
#include "core/records/TimeDomainModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt {
namespace {

// Runs the time helpers over tables of input and expected output: minutes to text, clock text to
// minutes, an entry's span within its day, app shares read from a note, removal of repeated ids
// and the intent taken from a relay reply. Each table is looped over by one check that prints the
// failing row's input or name. Unusable input is expected to give an empty result, zero text or a
// skipped field rather than an exception. Rows do not depend on each other, so a new case is just
// a new row.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TimeHM, Table)
{
    // Minutes are rounded before they are split into hours and minutes: 59.5 becomes 60 and prints
    // "1h", never "60m". Halves round up, a zero minutes part is dropped after hours, negatives
    // show as "0m", and hours do not wrap at a day, so 1530 is 25 * 60 + 30.
    const std::pair<double, const char*> cases[] = {
        {0, "0m"},        {45, "45m"},       {59.4, "59m"},      {59.5, "1h"},     {60, "1h"},
        {61, "1h1m"},     {65, "1h5m"},      {89.5, "1h30m"},    {125, "2h5m"},    {1440, "24h"},
        {1530, "25h30m"}, {-5, "0m"},        {-0.5, "0m"},       {-0.0, "0m"},     {0.49, "0m"},
        {0.5, "1m"},      {120.0, "2h"},
        // Non-finite and out-of-range counts have no text of their own.
        {std::nan(""), "0m"}, {kInf, "0m"}, {-kInf, "0m"}, {1e300, "0m"}, {-1e300, "0m"},
        {9.3e18, "0m"},
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(timeHM(minutes), QString::fromLatin1(text)) << minutes;
    // 6e18 / 60 is 1e17 hours. The count still fits a signed 64-bit integer, whose limit is about
    // 9.22e18, while 9.3e18 in the table does not.
    EXPECT_EQ(timeHM(6e18), "100000000000000000h"); // still in range: printed in full
}

TEST(ParseHM, Table)
{
    // The first two non-empty parts count, as hour 0 to 23 and minute 0 to 59: "9:30:45" and
    // "9::30" both give 9 * 60 + 30 = 570, but "9:" has one part and fails. A sign is accepted if
    // the value stays in range, so "-0:00" passes and "-1:30" does not. Blanks are not trimmed,
    // and an hour too long for an integer gives no value instead of wrapping.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"09:05", 545},          {"9:5", 545},           {"23:59", 1439},        {"00:00", 0},
        {"+9:30", 570},          {"9:30:45", 570},       {"9::30", 570},         {"-0:00", 0},
        {"0009:30", 570},        {"24:00", std::nullopt}, {"12:60", std::nullopt}, {"-1:30", std::nullopt},
        {"9.5:00", std::nullopt}, {"9", std::nullopt},    {"9:", std::nullopt},    {":30", std::nullopt},
        {"", std::nullopt},      {" 9:30", std::nullopt}, {"9:30 ", std::nullopt}, {"9:3a", std::nullopt},
        {"+:30", std::nullopt},  {"٩:30", std::nullopt}, // Arabic-Indic nine is not an ASCII digit
        {"99999999999999999999:00", std::nullopt},
    };
    for (const auto& [text, minutes] : cases)
        EXPECT_EQ(parseHM(QString::fromUtf8(text)), minutes) << text;
}

TEST(EntryDaySpan, Table)
{
    struct Case {
        const char* start;
        std::optional<QString> end;
        std::optional<DaySpan> expected;
    };
    // Spans are minutes since midnight. An end earlier than the start means the entry ran past
    // midnight, so 23:00 to 01:00 is cut at 1440. Equal times give no span rather than a full day,
    // and "24:00" is refused as clock text although 1440 is a valid span end.
    const Case cases[] = {
        {"09:00", QStringLiteral("10:30"), DaySpan{540, 630}},
        {"23:00", QStringLiteral("01:00"), DaySpan{1380, 1440}},
        {"00:00", QStringLiteral("23:59"), DaySpan{0, 1439}},
        {"10:00", QStringLiteral("10:00"), std::nullopt},
        {"09:00", std::nullopt, std::nullopt},
        {"09:00", QStringLiteral("24:00"), std::nullopt},
        {"bad", QStringLiteral("10:00"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryDaySpan(QString::fromUtf8(c.start), c.end), c.expected) << c.start;
}

TEST(AppBreakdown, Table)
{
    struct Case {
        const char* name;
        std::optional<QString> note;
        std::vector<AppShare> expected;
    };
    // A JSON object is tried first: numbers are cut toward zero, other types and values beyond 64
    // bits are skipped, and shares sort from high to low, ties by name. Ties go by code point: the
    // full-width A (U+FF21) precedes the emoji (U+1F600), though the emoji's first UTF-16 unit,
    // D83D, is smaller. If no share results, the raw text is read as "name number%" pieces, which
    // is why a name can keep a brace and quote. There ties keep their written order.
    const Case cases[] = {
        {"absent", std::nullopt, {}},
        {"blank", QStringLiteral(" \n\t "), {}},
        {"emptyObject", QStringLiteral("{}"), {}},
        {"json", QStringLiteral(R"({"Xcode": 62.9, "Safari": 30, "Slack": "5"})"), {{"Xcode", 62}, {"Safari", 30}}},
        {"jsonNegativeTruncatesTowardZero", QStringLiteral(R"({"A": -3.7, "B": 1})"), {{"B", 1}, {"A", -3}}},
        {"jsonSurroundedByBlanks", QStringLiteral("\n {\"Mail\": 10} \n"), {{"Mail", 10}}},
        {"jsonTiesByName", QStringLiteral(R"({"b": 40, "Z": 40, "a": 40, "c": 50})"),
         {{"c", 50}, {"Z", 40}, {"a", 40}, {"b", 40}}},
        {"jsonTiesByCodePoint", QStringLiteral(R"({"😀": 5, "Ａ": 5})"), {{"Ａ", 5}, {"😀", 5}}},
        {"jsonHugeAndBooleanSkipped",
         QStringLiteral(R"({"Huge": 1e300, "Big": 18446744073709551615, "Flag": true, "Null": null, "Ok": 7})"),
         {{"Ok", 7}}},
        {"jsonOnlySkippedMembersFallsBackToLegacy", QStringLiteral(R"({"Xcode 62%": "x"})"), {{"{\"Xcode", 62}}},
        {"jsonArrayReadAsLegacy", QStringLiteral(R"(["Xcode 62%"])"), {{"[\"Xcode", 62}}},
        {"legacy", QStringLiteral("Xcode 62% · Safari 30%"), {{"Xcode", 62}, {"Safari", 30}}},
        {"legacySortsStably", QStringLiteral("A 10% / B 30% / C 10%"), {{"B", 30}, {"A", 10}, {"C", 10}}},
        {"legacyTextAfterPercent", QStringLiteral("Xcode 62% extra"), {{"Xcode", 62}}},
        {"legacySlashInName", QStringLiteral("a/b 50%"), {{"b", 50}}},
        {"legacyNameWithSpaces", QStringLiteral("Google Chrome 40%"), {{"Google Chrome", 40}}},
        {"legacyNoBlankBeforeNumber", QStringLiteral("Chrome40%"), {}},
        {"legacyFraction", QStringLiteral("Xcode 62.5% · Mail 3%"), {{"Mail", 3}}},
        {"legacyNegative", QStringLiteral("Idle -5%"), {{"Idle", -5}}},
        {"legacyNoNumber", QStringLiteral("Xcode %"), {}},
        {"legacyNumberTooBig", QStringLiteral("X 99999999999999999999%"), {}},
        {"plainText", QStringLiteral("写代码"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appBreakdown(c.note), c.expected) << c.name;
}

TEST(AppBreakdown, SummaryText)
{
    // At most three shares are written, highest first, so Mail at 3 is left out. A note without
    // shares gives no text at all, not an empty one.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QStringLiteral(R"({"Xcode": 62, "Safari": 30, "Slack": 5, "Mail": 3})"),
         QStringLiteral("Xcode 62% · Safari 30% · Slack 5%")},
        {QStringLiteral(R"({"Xcode": 100})"), QStringLiteral("Xcode 100%")},
        {QStringLiteral("Idle -5%"), QStringLiteral("Idle -5%")},
        {QStringLiteral("nothing here"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [note, text] : cases)
        EXPECT_EQ(appBreakdownText(note), text) << note.value_or("<absent>").toStdString();
}

TEST(DedupedByID, FirstOccurrenceWinsInOrder)
{
    // Values go in by position and must follow the member order of TimeEntry. Just the id and
    // activity vary, so the activity shows which of two equal ids was kept.
    const auto entry = [](std::int64_t id, const char* activity) {
        return TimeEntry{id, "2026-03-09", "09:00", std::nullopt, std::nullopt, activity, std::nullopt, "app", 1,
                         std::nullopt, std::nullopt, std::nullopt};
    };
    // Ids 1, 2, 1, 3, 2 leave the entries at indexes 0, 1 and 3.
    const std::vector<TimeEntry> input{entry(1, "a"), entry(2, "b"), entry(1, "c"), entry(3, "d"), entry(2, "e")};
    const auto out = dedupedByID(input);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], input[0]);
    EXPECT_EQ(out[1], input[1]);
    EXPECT_EQ(out[2], input[3]);
    EXPECT_TRUE(dedupedByID(std::vector<TimeEntry>{}).empty());
}

TEST(TimeIntentFromRelay, Table)
{
    using A = TimeIntent::Action;
    struct Case {
        const char* name;
        const char* parsed; // nullptr: the reply has no parsed object
        std::optional<TimeIntent> expected;
    };
    // A reply without a parsed object gives no intent, while an empty object gives a default one.
    // A field of the wrong type is dropped by itself: the text "30" is no duration, yet the
    // "start" beside it still counts. Action names match by exact case, and texts are neither
    // trimmed nor checked as times.
    const Case cases[] = {
        {"noParsed", nullptr, std::nullopt},
        {"emptyObject", "{}", TimeIntent{}},
        {"full",
         R"({"action": "manual", "activity": "读书", "date": "2026-03-09", "start_time": "09:00",
             "end_time": "10:00", "duration_min": 60, "confidence": 0.9, "error": "none", "extra": [1]})",
         TimeIntent{A::Manual, QStringLiteral("读书"), QStringLiteral("2026-03-09"), QStringLiteral("09:00"),
                    QStringLiteral("10:00"), 60.0, 0.9, QStringLiteral("none")}},
        {"stop", R"({"action": "stop"})", TimeIntent{.action = A::Stop}},
        {"actionWrongCase", R"({"action": "START"})", TimeIntent{.action = A::Unknown}},
        {"actionNumber", R"({"action": 1})", TimeIntent{.action = A::Unknown}},
        {"durationFraction", R"({"duration_min": 12.5, "confidence": 1})",
         TimeIntent{.durationMin = 12.5, .confidence = 1.0}},
        {"durationText", R"({"action": "start", "duration_min": "30"})", TimeIntent{.action = A::Start}},
        {"wrongTypesAbsent",
         R"({"activity": 3, "date": null, "start_time": true, "end_time": [], "duration_min": false,
             "confidence": {}, "error": 0})",
         TimeIntent{}},
        {"textKeptAsIs", R"({"activity": "  Read ", "start_time": "9点"})",
         TimeIntent{.activity = QStringLiteral("  Read "), .startTime = QStringLiteral("9点")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty for a null row, which keeps "no object" distinct from "{}".
        std::optional<AnyDict> parsed;
        if (c.parsed)
            parsed = decode<AnyDict>(c.parsed);
        const auto intent = timeIntent(parsed);
        // Must stop the test on a mismatch, because the expected value is dereferenced below.
        ASSERT_EQ(intent.has_value(), c.expected.has_value());
        if (!intent)
            continue;
        const TimeIntent& e = *c.expected;
        // Fields are compared one at a time so that a failure names the field.
        EXPECT_EQ(intent->action, e.action);
        EXPECT_EQ(intent->activity, e.activity);
        EXPECT_EQ(intent->date, e.date);
        EXPECT_EQ(intent->startTime, e.startTime);
        EXPECT_EQ(intent->endTime, e.endTime);
        EXPECT_EQ(intent->durationMin, e.durationMin);
        EXPECT_EQ(intent->confidence, e.confidence);
        EXPECT_EQ(intent->error, e.error);
    }
}

} // namespace
} // namespace kovalt
