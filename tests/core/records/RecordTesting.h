// SPDX-License-Identifier: MIT
// Helpers for record tests. JSON is compared as parsed values, never as text.
#pragma once

#include "core/records/Json.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kovalt::test {

//! The body decoded as `T` and encoded again, as a JSON value.
template <class T>
Json recode(const QByteArray& bytes)
{
    return json::Codec<T>::write(decode<T>(bytes));
}

template <class T>
Json reencode(const Json& body)
{
    return recode<T>(json::dump(body));
}

//! Encoding then decoding.
template <class T>
T roundTrip(const T& value)
{
    return decode<T>(encode(value));
}

//! The JSON value a record encodes to.
template <class R>
Json encoded(const R& r)
{
    return json::parse(encode(r));
}

//! The top-level keys of an encoded record.
template <class T>
std::set<std::string> encodedKeys(const T& value)
{
    std::set<std::string> keys;
    const Json object = encoded(value);
    for (const auto& [key, member] : object.items())
        keys.insert(key);
    return keys;
}

// ---- decode, encode again, compare ---------------------------------------------------------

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

class RecordCoding : public ::testing::TestWithParam<CodingCase> {};

inline std::string codingCaseName(const ::testing::TestParamInfo<CodingCase>& info)
{
    return info.param.name;
}

// ---- decoding cases as changes to one valid body -------------------------------------------

struct Mutation {
    const char* name;
    const char* pointer;              //!< JSON pointer of the key to change
    std::optional<const char*> value; //!< new JSON text; none drops the key
    bool decodes;
};

inline Json mutated(const char* base, const Mutation& m)
{
    Json j = Json::parse(base);
    const Json::json_pointer at(m.pointer);
    if (m.value)
        j[at] = Json::parse(*m.value);
    else
        j[at.parent_pointer()].erase(at.back());
    return j;
}

//! Decodes every mutation of `base` and checks that it succeeds or fails as the case says.
template <class R>
void expectMutations(const char* base, const std::vector<Mutation>& cases)
{
    ASSERT_NO_THROW(decode<R>(base)) << "the base body must decode";
    for (const Mutation& m : cases) {
        SCOPED_TRACE(m.name);
        const QByteArray body = json::dump(mutated(base, m));
        if (m.decodes)
            EXPECT_NO_THROW(decode<R>(body));
        else
            EXPECT_THROW(decode<R>(body), DecodeError);
    }
}

//! Every top-level key of `base` is required: dropping any one of them, or nulling it, fails.
template <class R>
void expectEveryKeyRequired(const char* base)
{
    const Json j = Json::parse(base);
    for (const auto& [key, value] : j.items()) {
        SCOPED_TRACE(key);
        Json without = j;
        without.erase(key);
        EXPECT_THROW(decode<R>(json::dump(without)), DecodeError);
        without[key] = nullptr;
        EXPECT_THROW(decode<R>(json::dump(without)), DecodeError);
    }
}

} // namespace kovalt::test
