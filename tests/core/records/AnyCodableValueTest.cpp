// SPDX-License-Identifier: MIT
#include "core/records/AnyCodableValue.h"
#include "core/records/Json.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using Kind = AnyCodableValue::Kind;

// A row pairs one JSON text with the kind its decoded value must report. The text is also the
// failure message, so a failing row names its own input.
struct KindCase {
    const char* json;
    Kind kind;
};

class AnyDecodeKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(AnyDecodeKind, ClassifiesByValue)
{
    EXPECT_EQ(decode<AnyCodableValue>(GetParam().json).kind(), GetParam().kind) << GetParam().json;
}

// Numbers are classified by value, not by spelling: 2.0, 1e3 and -0.0 are whole and give Int,
// while 3.5 gives Double. 9223372036854775807 is the largest signed 64-bit integer and still Int;
// one more no longer fits and becomes Double, as does 1e300.
INSTANTIATE_TEST_SUITE_P(Values, AnyDecodeKind,
                         ::testing::Values(KindCase{"null", Kind::Null}, KindCase{"true", Kind::Bool},
                                           KindCase{"false", Kind::Bool}, KindCase{"3", Kind::Int},
                                           KindCase{"-3", Kind::Int}, KindCase{"3.5", Kind::Double},
                                           KindCase{"2.0", Kind::Int}, KindCase{"1e3", Kind::Int},
                                           KindCase{"-0.0", Kind::Int}, KindCase{"1e300", Kind::Double},
                                           KindCase{"9223372036854775807", Kind::Int},
                                           KindCase{"9223372036854775808", Kind::Double},
                                           KindCase{"\"1\"", Kind::String}, KindCase{"[]", Kind::Array},
                                           KindCase{"{}", Kind::Dict}));

TEST(AnyCodableValue, MixedArrayDecodesAndRoundTrips)
{
    const auto v = decode<AnyCodableValue>(R"([true, 1, 1.5, "1", null, {"k": null}, []])");
    // Stops the test here on a mismatch, because the next line dereferences the result of array().
    ASSERT_EQ(v.kind(), Kind::Array);
    const auto& a = *v.array();
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[0], AnyCodableValue(true));
    EXPECT_EQ(a[1], AnyCodableValue(std::int64_t(1)));
    EXPECT_EQ(a[2], AnyCodableValue(1.5));
    EXPECT_EQ(a[3], AnyCodableValue("1"));
    EXPECT_TRUE(a[4].isNull());
    ASSERT_EQ(a[5].kind(), Kind::Dict);
    EXPECT_TRUE(a[5].dict()->at("k").isNull());
    EXPECT_EQ(a[6], AnyCodableValue(AnyCodableValue::Array{}));

    // A null inside a dict is written as a member, not left out.
    const QByteArray again = encode(v);
    EXPECT_EQ(decode<AnyCodableValue>(again), v);
    // Looks at the encoded JSON itself, where index 5 is the sixth element, {"k": null}.
    EXPECT_TRUE(json::parse(again)[5].contains("k"));
}

// Values of different kinds stay unequal even when they look alike. A value built from 1.0 differs
// from the integer 1, although the JSON text 2.0 decodes to Int.
TEST(AnyCodableValue, EqualityKeepsCasesApart)
{
    const AnyCodableValue one(std::int64_t(1));
    EXPECT_NE(one, AnyCodableValue(1.0));
    EXPECT_NE(one, AnyCodableValue(true));
    EXPECT_NE(one, AnyCodableValue("1"));
    EXPECT_NE(AnyCodableValue(), AnyCodableValue(AnyCodableValue::Dict{}));
    EXPECT_NE(AnyCodableValue(AnyCodableValue::Array{1}), AnyCodableValue(AnyCodableValue::Array{1, 1}));
    EXPECT_EQ(AnyCodableValue(0.0), AnyCodableValue(-0.0));
    // The two zeros compare equal, so their hashes must match too, or a hash container could hold
    // both.
    EXPECT_EQ(qHash(AnyCodableValue(0.0)), qHash(AnyCodableValue(-0.0)));
}

TEST(AnyCodableValue, DictsEqualWhateverTheirOrder)
{
    const auto a = decode<AnyCodableValue>(R"({"x": 1, "y": [1, {"z": null}], "w": 2.5})");
    const auto b = decode<AnyCodableValue>(R"({"w": 2.5, "y": [1, {"z": null}], "x": 1})");
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Checks std::hash beside qHash, since standard and Qt containers use different entry points.
    EXPECT_EQ(std::hash<AnyCodableValue>{}(a), std::hash<AnyCodableValue>{}(b));
    // Only the innermost z differs, 0 against null, so the comparison has to descend through the
    // array into its dict.
    EXPECT_NE(a, decode<AnyCodableValue>(R"({"w": 2.5, "y": [1, {"z": 0}], "x": 1})"));
}

TEST(AnyCodableValue, DecodedValuesAreStableAcrossRoundTrips)
{
    // Values are compared, not texts: -0.0 decodes to Int and need not come back spelled the same
    // way.
    for (const char* text : {R"({"a":[1,2.25,-7,"s",false,null,{"b":{}}]})", "-0.0", "12345678901234", "0.1"}) {
        const auto v = decode<AnyCodableValue>(text);
        EXPECT_EQ(decode<AnyCodableValue>(encode(v)), v) << text;
    }
}

} // namespace
} // namespace kovalt
