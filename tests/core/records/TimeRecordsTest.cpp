// SPDX-License-Identifier: MIT
#include "core/records/Models.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::encodedKeys;
using test::roundTrip;
using Keys = std::set<std::string>;

// Checks how time entries, the start and stop requests, the current activity and categories travel
// as JSON. This captured entry holds just the required keys and is the base that the entry tests
// decode, patch or repeat in a list. Absent optionals must stay absent on the way out, and a wrong
// type or missing required key must throw DecodeError.
constexpr const char* kCaptured =
    R"({"id":7,"date":"2024-03-05","start_time":"09:00","activity":"Xcode","source":"tarnix","confirmed":0})";

TEST(TimeEntry, MissingAndNullOptionalsReadAlike)
{
    const auto missing = decode<TimeEntry>(kCaptured);
    const auto nulls = decode<TimeEntry>(R"({"id":7,"date":"2024-03-05","start_time":"09:00","activity":"Xcode",
        "source":"tarnix","confirmed":0,"end_time":null,"duration_min":null,"category_id":null,"raw_note":null,
        "rest_quality":null,"place":null})");
    EXPECT_EQ(missing, nulls);
    // Tests presence, not value: a duration of 0 would count as set here.
    EXPECT_FALSE(missing.end_time || missing.duration_min || missing.category_id || missing.raw_note ||
                 missing.rest_quality || missing.place);
    // Absent optionals are left out of the encoded object, not written as null.
    EXPECT_EQ(encodedKeys(missing), (Keys{"id", "date", "start_time", "activity", "source", "confirmed"}));
    EXPECT_EQ(roundTrip(missing), missing);
}

TEST(TimeEntry, StrictFieldTypes)
{
    struct Case {
        const char* name;
        const char* patch; //!< merged into the captured entry
        bool ok;
    };
    // Numbers are judged by value, so 2.0 passes as a whole category id and 2.5 does not. The
    // confirmed flag is an integer, and neither a JSON bool nor text stands in for it.
    const Case cases[] = {
        {"wholeDuration", R"({"duration_min":30})", true},
        {"confirmedAsBool", R"({"confirmed":true})", false},
        {"confirmedAsText", R"({"confirmed":"1"})", false},
        {"categoryFraction", R"({"category_id":2.5})", false},
        {"categoryWholeDouble", R"({"category_id":2.0})", true},
        {"sourceMissing", R"({"source":null})", false},
        {"confirmedMissing", R"({"confirmed":null})", false},
    };
    for (const auto& c : cases) {
        // Parsed anew for each case, so one patch cannot leak into the next.
        Json body = Json::parse(kCaptured);
        body.merge_patch(Json::parse(c.patch));
        if (c.ok)
            EXPECT_NO_THROW(decode<TimeEntry>(QByteArray::fromStdString(body.dump()))) << c.name;
        else
            EXPECT_THROW(decode<TimeEntry>(QByteArray::fromStdString(body.dump())), DecodeError) << c.name;
    }
    // merge_patch drops null members, so check the two required keys missing explicitly too
    Json noSource = Json::parse(kCaptured);
    noSource.erase("source");
    EXPECT_THROW(decode<TimeEntry>(QByteArray::fromStdString(noSource.dump())), DecodeError);

    const auto whole = decode<TimeEntry>(
        R"({"id":7,"date":"d","start_time":"09:00","activity":"a","source":"app","confirmed":1,"duration_min":30})");
    EXPECT_EQ(whole.duration_min, 30.0);
}

TEST(TimeEntry, OneMalformedEntryFailsTheList)
{
    // The second entry has only an id, and that fails the whole list instead of being skipped.
    EXPECT_THROW(decode<std::vector<TimeEntry>>(QByteArray("[") + kCaptured + R"(,{"id":8}])"), DecodeError);
    // Decoding keeps both copies although they share an id.
    EXPECT_EQ(decode<std::vector<TimeEntry>>(QByteArray("[") + kCaptured + "," + kCaptured + "]").size(), 2u);
}

TEST(TimeEntry, EqualityAndHash)
{
    const TimeEntry a{.id = 1, .date = "2024-03-05", .start_time = "12:00", .end_time = "12:30", .duration_min = 30,
                      .activity = "休息", .category_id = 3, .source = "tarnix", .confirmed = 0, .raw_note = "{}",
                      .rest_quality = "active", .place = "home"};
    TimeEntry b = a;
    EXPECT_EQ(a, b);
    // Equal entries must hash alike, or lookups in hashed containers would miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    b.rest_quality = "lost";
    EXPECT_NE(a, b);
    // An absent quality must also differ from the original text, not just from another text.
    b.rest_quality = std::nullopt;
    EXPECT_NE(a, b);
}

TEST(TimeRequests, BodiesCarryOnlyWhatIsSet)
{
    EXPECT_EQ(encode(TimeStopRequest{}), "{}");
    // Parsed values are compared, so the order of keys in the body does not matter.
    EXPECT_EQ(json::parse(encode(TimeStopRequest{.note = "完成"})), Json::parse(R"({"note":"完成"})"));
    EXPECT_EQ(json::parse(encode(TimeStartRequest{.activity = "读书", .category_id = 2, .source = "app"})),
              Json::parse(R"({"activity":"读书","category_id":2,"source":"app"})"));
    EXPECT_EQ(encodedKeys(TimeStartRequest{.activity = "跑步", .source = "voice"}), (Keys{"activity", "source"}));
}

TEST(TimeCurrent, IdleStateHasOnlyActive)
{
    const auto idle = decode<TimeCurrent>(R"({"active":false})");
    EXPECT_FALSE(idle.active);
    // Idle leaves the other fields absent, so callers must check each before reading it.
    EXPECT_FALSE(idle.activity || idle.category_id || idle.start_time || idle.source || idle.updated_at);
    EXPECT_EQ(encode(idle), R"({"active":false})");
    // The active flag is required and must be a real bool; 0 does not pass for false.
    EXPECT_THROW(decode<TimeCurrent>(R"({"active":0})"), DecodeError);
    EXPECT_THROW(decode<TimeCurrent>(R"({"activity":"x"})"), DecodeError);
}

TEST(TimeCategory, ColourIsOptional)
{
    const auto c = decode<TimeCategory>(R"({"id":4,"name":"学习","value_dim":"消遣"})");
    // The id, name and value_dim suffice here, and the missing colour survives a round trip as
    // missing.
    EXPECT_FALSE(c.color);
    EXPECT_EQ(roundTrip(c), c);
    EXPECT_THROW(decode<TimeCategory>(R"({"id":4,"name":"学习","sort_order":1.5})"), DecodeError);
}

} // namespace
} // namespace kovalt
