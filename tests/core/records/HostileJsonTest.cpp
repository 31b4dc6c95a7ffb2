// SPDX-License-Identifier: MIT
// Input a hostile server could send: deep nesting, NUL bytes, integers just outside the range.
#include "core/client/PendingItem.h"
#include "core/records/AnyCodableValue.h"
#include "core/records/Json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kovalt {
namespace {

// The nesting the reader accepts at most.
constexpr int kMaxDepth = 512;

// Wraps the inner text in the given number of bracket pairs: 3 levels around the default give
// [[[1]]]. The inner text adds to the depth if it has brackets of its own.
QByteArray nestedArrays(int levels, const QByteArray& inner = "1")
{
    return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
}

TEST(HostileJson, DeepNestingIsADecodeErrorNotACrash)
{
    // 100,000 levels used to overflow the stack in the dynamic-value reader.
    const QByteArray deep = nestedArrays(100000);
    EXPECT_THROW(decode<AnyCodableValue>(deep), DecodeError);
    // The same nesting placed inside a record's payload must be refused too, not only when it is
    // the whole input.
    const QByteArray item = R"({"id":"p1","domain":"finance","status":"pending","created_at":"t","payload":{"x":)" +
                            deep + "}}";
    EXPECT_THROW(decode<PendingItem>(item), DecodeError);
    // Makes 100000 / 6 = 16666 blanks and replaces each with an opening {"a":, then closes as many
    // objects. That is far beyond 512, so objects are tested as well as arrays.
    const QByteArray objects = QByteArray(100000 / 6, ' ').replace(" ", "{\"a\":") + "1" + QByteArray(100000 / 6, '}');
    EXPECT_THROW(decode<AnyDict>(objects), DecodeError);
}

TEST(HostileJson, NestingUpToTheLimitReadsAndOneMoreDoesNot)
{
    EXPECT_NO_THROW(decode<AnyCodableValue>(nestedArrays(kMaxDepth)));
    EXPECT_THROW(decode<AnyCodableValue>(nestedArrays(kMaxDepth + 1)), DecodeError);
    // Brackets inside texts are not nesting.
    EXPECT_NO_THROW(decode<AnyCodableValue>("\"" + QByteArray(kMaxDepth * 2, '[') + "\""));
    // The JSON is ["\"[[["]. The escaped quote does not end the text, so the three brackets after
    // it are still text.
    EXPECT_NO_THROW(decode<AnyCodableValue>("[\"\\\"[[[\"]"));
}

TEST(HostileJson, TheDynamicValueReaderAndWriterLimitDepthThemselves)
{
    // A value that did not come through the parser.
    Json tree = 1;
    // Starting from a plain 1, the loop adds 513 arrays, one too many; tree[0] below strips the
    // outermost and leaves exactly 512.
    for (int i = 0; i < kMaxDepth + 1; ++i)
        tree = Json::array({std::move(tree)});
    EXPECT_THROW(json::read<AnyCodableValue>(tree), DecodeError);
    EXPECT_NO_THROW(json::read<AnyCodableValue>(tree[0]));

    AnyCodableValue value(std::int64_t(1));
    for (int i = 0; i < kMaxDepth; ++i)
        value = AnyCodableValue(AnyCodableValue::Array{std::move(value)});
    EXPECT_NO_THROW(encode(value));
    // The value already has 512 arrays, so one object around it makes 513: objects and arrays
    // count towards the same limit.
    const AnyCodableValue deeper(AnyCodableValue::Dict{{QStringLiteral("k"), value}});
    EXPECT_THROW(encode(deeper), EncodeError);
}

TEST(HostileJson, ANulByteIsNeverValid)
{
    // Each used to decode as if the input ended at the NUL.
    const QByteArray cases[] = {QByteArray("7\0", 2), QByteArray("{\"a\":1}\0garbage", 15),
                                QByteArray("\"a\0b\"", 5), QByteArray("[1,\0 2]", 7), QByteArray("\0", 1)};
    for (const QByteArray& text : cases)
        EXPECT_THROW(decode<AnyCodableValue>(text), DecodeError) << text.toHex().toStdString();
    EXPECT_THROW(decode<std::int64_t>(QByteArray("7\0", 2)), DecodeError);
    EXPECT_EQ(decode<std::int64_t>("7"), 7);
}

TEST(HostileJson, IntegersJustBelowTheRangeAreNotTheSmallestInteger)
{
    constexpr double kMinus2To63 = -9223372036854775808.0;
    // As doubles all three become -2^63: the first two round to it, the third equals it. A range
    // check made after that conversion could not tell them from the smallest integer.
    for (const char* text : {"-9223372036854775809", "-9223372036854776832", "-9223372036854775808.0"}) {
        EXPECT_THROW(decode<std::int64_t>(text), DecodeError) << text;
        const AnyCodableValue any = decode<AnyCodableValue>(text);
        ASSERT_NE(any.number(), nullptr) << text;
        EXPECT_EQ(*any.number(), kMinus2To63) << text;
    }
    EXPECT_EQ(decode<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    ASSERT_NE(decode<AnyCodableValue>("-9223372036854775808").integer(), nullptr);
    // This is -2^63 + 1024, the next double above the limit, so the fraction form is still
    // accepted inside the range.
    EXPECT_EQ(decode<std::int64_t>("-9223372036854774784.0"), -9223372036854774784);
}

} // namespace
} // namespace kovalt
