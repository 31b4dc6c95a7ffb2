// SPDX-License-Identifier: MIT
#include "tests/core/records/RecordTesting.h"

namespace kovalt::test {

// Runs each CodingCase given to RecordCoding, handling a null expected text first because the
// dereference further down needs a non-null pointer.
TEST_P(RecordCoding, DecodesAndEncodesBack)
{
    const CodingCase& c = GetParam();
    if (!c.expected) {
        EXPECT_THROW(c.recode(c.input), DecodeError);
        return;
    }
    const Json expected = json::parse(*c.expected ? c.expected : c.input);
    EXPECT_EQ(c.recode(c.input), expected);
}

} // namespace kovalt::test
