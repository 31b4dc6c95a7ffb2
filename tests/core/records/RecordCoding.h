// SPDX-License-Identifier: MIT
// A table-driven check of a record's wire rules: decode a body, encode the record again, and compare.
#pragma once

#include "core/records/Json.h"

#include <gtest/gtest.h>

namespace kovalt::test {

struct CodingCase {
    const char* name;
    Json (*recode)(const QByteArray&); //!< decode as the record, then encode again
    const char* input;
    //! The JSON the record encodes back to; "" means the input itself, nullptr that decoding fails.
    const char* expected;
};

inline void PrintTo(const CodingCase& c, std::ostream* os)
{
    *os << c.name;
}

template <class T>
Json recode(const QByteArray& bytes)
{
    return json::Codec<T>::write(decode<T>(bytes));
}

class RecordCoding : public ::testing::TestWithParam<CodingCase> {};

inline std::string codingCaseName(const ::testing::TestParamInfo<CodingCase>& info)
{
    return info.param.name;
}

} // namespace kovalt::test
