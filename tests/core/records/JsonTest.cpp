// SPDX-License-Identifier: MIT
#include "core/records/FinanceAccountModels.h"
#include "core/records/Hashing.h"
#include "core/records/Json.h"
#include "core/records/Models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt {
namespace {

// A record with one field of each kind, to exercise the table machinery.
enum class Mood { Calm, Busy };
constexpr auto enumTexts(Mood)
{
    // Texts are matched exactly: "busy" decodes and "Busy" is refused.
    return std::array{std::pair{Mood::Calm, std::string_view("calm")}, std::pair{Mood::Busy, std::string_view("busy")}};
}

// The initial values are part of the tests: a `Sample` built with only some members named encodes
// the others as they stand here.
struct Sample {
    std::int64_t count = 0;
    double amount = 0;
    bool flag = false;
    QString name;
    std::optional<QString> note;
    std::optional<double> ratio;
    std::vector<std::int64_t> ids;
    std::map<QString, QString> tags;
    std::optional<Mood> mood;
    std::int64_t level = 0;
    QString label;

    static auto jsonFields()
    {
        // `defaulted` and `lenient` both fill in for a missing key but part ways on a wrong type:
        // `"level":"x"` fails the body, while `"label":[1]` reads as "?".
        return json::fields(json::field("count", &Sample::count),       json::field("amount", &Sample::amount),
                          json::field("flag", &Sample::flag),         json::field("name", &Sample::name),
                          json::field("note", &Sample::note),         json::field("ratio", &Sample::ratio),
                          json::field("ids", &Sample::ids),           json::field("tags", &Sample::tags),
                          json::field("mood", &Sample::mood),         json::defaulted("level", &Sample::level, 3),
                          json::lenient("label", &Sample::label, "?"));
    }
    bool operator==(const Sample&) const = default;
};

// Has the six required keys and none of the optional, defaulted or lenient ones; the fallback
// checks in `DecodedValuesAndFallbacks` depend on those staying out.
constexpr const char* kValidSample =
    R"({"count":30,"amount":1.5,"flag":true,"name":"午饭","ids":[1,2],"tags":{"b":"2","a":"1"}})";

struct DecodeCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits,
    // without spaces or hyphens.
    const char* name;
    // A C string ends at its first NUL, so a body containing that byte can't be written as a case
    // here.
    const char* json;
    bool ok;
};

class SampleDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SampleDecode, AcceptsOrRejects)
{
    const auto& c = GetParam();
    // A rejected body has to raise `DecodeError` itself; an exception of an unrelated type, such
    // as the library's own, fails the case.
    if (c.ok)
        EXPECT_NO_THROW(decode<Sample>(c.json));
    else
        EXPECT_THROW(decode<Sample>(c.json), DecodeError);
}

// The integer cases sit on both sides of the range: 9223372036854775807 passes and
// 9223372036854775808, which is 2^63, doesn't, whether written as an integer or a float. The
// negative limit, -9223372036854775808, still fits. The trailing lambda names the tests after
// their cases.
INSTANTIATE_TEST_SUITE_P(
    CodingRules, SampleDecode,
    ::testing::Values(
        DecodeCase{"valid", kValidSample, true},
        DecodeCase{"unknownKeysIgnored",
                   R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"tags":{},"extra":{"x":[1]}})", true},
        DecodeCase{"requiredMissing", R"({"amount":1,"flag":false,"name":"","ids":[],"tags":{}})", false},
        DecodeCase{"requiredNull", R"({"count":null,"amount":1,"flag":false,"name":"","ids":[],"tags":{}})", false},
        DecodeCase{"integerWholeDouble", R"({"count":30.0,"amount":1,"flag":false,"name":"","ids":[],"tags":{}})", true},
        DecodeCase{"integerExponent", R"({"count":1e3,"amount":1,"flag":false,"name":"","ids":[],"tags":{}})", true},
        DecodeCase{"integerFraction", R"({"count":30.5,"amount":1,"flag":false,"name":"","ids":[],"tags":{}})", false},
        DecodeCase{"integerTwoTo63", R"({"count":9223372036854775808,"amount":1,"flag":false,"name":"","ids":[],"tags":{}})", false},
        DecodeCase{"integerTwoTo63Float", R"({"count":9.223372036854775808e18,"amount":1,"flag":false,"name":"","ids":[],"tags":{}})", false},
        DecodeCase{"integerMax", R"({"count":9223372036854775807,"amount":1,"flag":false,"name":"","ids":[],"tags":{}})", true},
        DecodeCase{"integerMin", R"({"count":-9223372036854775808,"amount":1,"flag":false,"name":"","ids":[],"tags":{}})", true},
        DecodeCase{"integerFromString", R"({"count":"3","amount":1,"flag":false,"name":"","ids":[],"tags":{}})", false},
        DecodeCase{"doubleFromInteger", R"({"count":1,"amount":7,"flag":false,"name":"","ids":[],"tags":{}})", true},
        DecodeCase{"doubleFromString", R"({"count":1,"amount":"7","flag":false,"name":"","ids":[],"tags":{}})", false},
        DecodeCase{"boolFromNumber", R"({"count":1,"amount":1,"flag":1,"name":"","ids":[],"tags":{}})", false},
        DecodeCase{"boolFromString", R"({"count":1,"amount":1,"flag":"true","name":"","ids":[],"tags":{}})", false},
        DecodeCase{"stringFromNumber", R"({"count":1,"amount":1,"flag":false,"name":5,"ids":[],"tags":{}})", false},
        DecodeCase{"optionalNull", R"({"count":1,"amount":1,"flag":false,"name":"","note":null,"ids":[],"tags":{}})", true},
        DecodeCase{"optionalWrongType", R"({"count":1,"amount":1,"flag":false,"name":"","note":3,"ids":[],"tags":{}})", false},
        DecodeCase{"arrayElementWrong", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[1,"2"],"tags":{}})", false},
        DecodeCase{"arrayNotArray", R"({"count":1,"amount":1,"flag":false,"name":"","ids":{},"tags":{}})", false},
        DecodeCase{"mapValueWrong", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"tags":{"a":1}})", false},
        DecodeCase{"enumKnown", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"tags":{},"mood":"busy"})", true},
        DecodeCase{"enumWrongCase", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"tags":{},"mood":"Busy"})", false},
        DecodeCase{"defaultedWrongType", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"tags":{},"level":"x"})", false},
        DecodeCase{"lenientWrongType", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"tags":{},"label":[1]})", true},
        DecodeCase{"notAnObject", R"([1,2])", false},
        DecodeCase{"truncated", R"({"count":1,"amount":)", false},
        DecodeCase{"empty", "", false},
        DecodeCase{"numberBeyondDouble", R"({"count":1,"amount":1e400,"flag":false,"name":"","ids":[],"tags":{}})", false},
        DecodeCase{"invalidUtf8", "{\"count\":1,\"amount\":1,\"flag\":false,\"name\":\"\xff\",\"ids\":[],\"tags\":{}}", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Json, DecodedValuesAndFallbacks)
{
    const auto s = decode<Sample>(kValidSample);
    EXPECT_EQ(s.count, 30);
    EXPECT_EQ(s.amount, 1.5);
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.name, QStringLiteral("午饭"));
    EXPECT_FALSE(s.note.has_value());
    EXPECT_EQ(s.ids, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(s.tags.at("a"), "1");
    EXPECT_EQ(s.level, 3);  // defaulted when missing
    EXPECT_EQ(s.label, "?"); // lenient when missing

    // Two ways to reach a fallback with the key present: 7 is the wrong type for the lenient
    // `label`, and null counts as missing for the defaulted `level`.
    const auto wrongLabel = decode<Sample>(R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"tags":{},"label":7,"level":null})");
    EXPECT_EQ(wrongLabel.label, "?");
    EXPECT_EQ(wrongLabel.level, 3);
    // The case table only shows that an exponent is accepted for an integer; this shows that 1e3
    // arrives as 1000.
    EXPECT_EQ(decode<Sample>(R"({"count":1e3,"amount":1,"flag":false,"name":"","ids":[],"tags":{}})").count, 1000);
}

struct WithAny {
    AnyCodableValue value;
    static auto jsonFields() { return json::fields(json::field("value", &WithAny::value)); }
};

// A dynamic value can hold null, so a null here could pass for a real value. As a required field
// it is refused like a missing key, and only a null deeper inside, as in `[null]`, is kept.
TEST(Json, RequiredDynamicValueRefusesNull)
{
    EXPECT_THROW(decode<WithAny>(R"({"value":null})"), DecodeError);
    EXPECT_THROW(decode<WithAny>(R"({})"), DecodeError);
    EXPECT_EQ(decode<WithAny>(R"({"value":[null]})").value, decode<AnyCodableValue>("[null]"));
}

TEST(Json, ErrorNamesTheFailingKey)
{
    // Caught by hand because the message is checked, not just the type.
    try {
        decode<Sample>(R"({"count":1,"amount":1,"flag":false,"name":"","ids":[1,"x"],"tags":{}})");
        // Reached only if decoding succeeds. `FAIL` records the failure and returns from the test,
        // so the handler below doesn't run.
        FAIL() << "expected a decode error";
    } catch (const DecodeError& e) {
        // Indexes count from 0, so "x", the second element, is `[1]`. Looking for a part of the
        // message leaves the wording around it free.
        EXPECT_NE(std::string(e.what()).find("ids: [1]"), std::string::npos) << e.what();
    }
}

TEST(Json, EncodingLeavesAbsentOptionalsOutAndRoundTrips)
{
    // Designated initializers must follow the order of the members. Those left out keep their
    // initial values, so `level` is 0 and the optionals are empty.
    Sample s{.count = 2, .amount = -0.5, .name = "x", .ids = {}, .tags = {}};
    const Json j = json::parse(encode(s));
    EXPECT_FALSE(j.contains("note"));
    EXPECT_FALSE(j.contains("ratio"));
    EXPECT_FALSE(j.contains("mood"));
    // Empty containers are still written, as `[]` and `{}`. Both fields are required on decoding,
    // so leaving them out would break the round trip below.
    EXPECT_TRUE(j.at("ids").is_array());
    EXPECT_TRUE(j.at("tags").is_object());
    EXPECT_EQ(j.at("level"), 0); // a defaulted field is written with its value
    for (const auto& [key, value] : j.items())
        EXPECT_FALSE(value.is_null()) << key;

    s.note = "备注";
    s.mood = Mood::Busy;
    s.tags = {{"z", "1"}, {"a", "2"}};
    // `level` is 0 and `label` is empty here, so the comparison also shows that fallbacks don't
    // replace values that are present. `ratio` stays absent and must come back absent.
    EXPECT_EQ(decode<Sample>(encode(s)), s);
}

// JSON has no way to write NaN or an infinity, so encoding has to fail rather than put something
// else in their place.
TEST(Json, NonFiniteNumbersAreRefused)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        Sample s;
        s.amount = bad;
        EXPECT_THROW(encode(s), EncodeError);
        // Back to a finite value, so that the next failure can only come from the optional
        // `ratio`.
        s.amount = 0;
        s.ratio = bad;
        EXPECT_THROW(encode(s), EncodeError);
        // The bad number sits inside an array next to a good one, so the check has to reach into
        // nested dynamic values.
        EXPECT_THROW(encode(AnyCodableValue(AnyCodableValue::Array{1, AnyCodableValue(bad)})), EncodeError);
    }
}

TEST(Json, GenericRecords)
{
    EXPECT_FALSE(decode<GenericOK>(R"({"ok":false})").ok);
    EXPECT_TRUE(decode<GenericOK>(R"({"ok":true,"x":1})").ok);
    EXPECT_THROW(decode<GenericOK>(R"({})"), DecodeError);
    EXPECT_THROW(decode<GenericOK>(R"({"ok":"yes"})"), DecodeError);

    EXPECT_EQ(decode<APIError>(R"({"detail":""})").detail, "");
    EXPECT_EQ(decode<APIError>(R"({"detail":"无权限"})").detail, QStringLiteral("无权限"));
    EXPECT_THROW(decode<APIError>(R"({"detail":["bad"]})"), DecodeError);
    // A body that isn't JSON at all must surface as `DecodeError` too, so a caller has one type to
    // catch.
    EXPECT_THROW(decode<APIError>("<html>oops</html>"), DecodeError);

    // A missing `id` and a null one both read as none, while `ok` stays required and a quoted
    // number isn't taken as an integer.
    EXPECT_FALSE(decode<CreatedResponse>(R"({"ok":true})").id.has_value());
    EXPECT_FALSE(decode<CreatedResponse>(R"({"ok":true,"id":null})").id.has_value());
    EXPECT_EQ(decode<CreatedResponse>(R"({"ok":true,"id":42})").id, 42);
    EXPECT_THROW(decode<CreatedResponse>(R"({"id":42})"), DecodeError);
    EXPECT_THROW(decode<CreatedResponse>(R"({"ok":true,"id":"42"})"), DecodeError);
    // Compared as trees, so key order and spacing don't matter, but an `id` written as null would
    // make the two differ.
    EXPECT_EQ(json::parse(encode(CreatedResponse{true, std::nullopt})), Json::parse(R"({"ok":true})"));
}

} // namespace
} // namespace kovalt
