// SPDX-License-Identifier: MIT
// The agent stream's dynamic values: how a JSON number becomes an integer or a double, for the tool
// inputs (JSONScalar) and the pending payloads (AnyCodableValue) alike, and as the records read it.
#include "core/chat/SharedChatTypes.h"
#include "core/records/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <variant>

namespace kovalt {
namespace {

constexpr double kMinus2To63 = -9223372036854775808.0;

TEST(SharedChatTypesNumbers, WholeNumbersInRangeAreIntegersAndTheRestDoubles)
{
    struct Case {
        const char* text;
        std::variant<std::int64_t, double> expected;
    };
    const Case cases[] = {
        {"7", std::int64_t(7)},
        {"-3", std::int64_t(-3)},
        {"2.0", std::int64_t(2)},
        {"2.5", 2.5},
        {"1e300", 1e300},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", 9223372036854775808.0},
        {"18446744073709551616", 18446744073709551616.0},
        // A float that rounds to -2^63 may stand for an integer just below the range.
        {"-9223372036854775809", kMinus2To63},
        {"-9223372036854775808.0", kMinus2To63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Json parsed = Json::parse(c.text);
        const JSONScalar scalar = JSONScalar::fromAny(parsed);
        const AnyCodableValue codable = anyToAnyCodable(parsed);
        const AnyCodableValue recorded = json::Codec<AnyCodableValue>::read(parsed);
        if (const auto* whole = std::get_if<std::int64_t>(&c.expected)) {
            EXPECT_EQ(scalar, JSONScalar(*whole));
            EXPECT_EQ(codable, AnyCodableValue(*whole));
            EXPECT_EQ(recorded, AnyCodableValue(*whole));
        } else {
            const double number = std::get<double>(c.expected);
            EXPECT_EQ(scalar, JSONScalar(number));
            EXPECT_EQ(codable, AnyCodableValue(number));
            EXPECT_EQ(recorded, AnyCodableValue(number));
        }
    }
}

} // namespace
} // namespace kovalt
