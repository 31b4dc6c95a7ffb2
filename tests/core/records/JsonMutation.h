// SPDX-License-Identifier: MIT
// Decoding cases written as changes to one valid body: drop a key, or set it to other JSON.
#pragma once

#include "core/records/Json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kovalt::test {

struct Mutation {
    const char* name;
    const char* pointer;               //!< JSON pointer of the key to change
    std::optional<const char*> value;  //!< new JSON text; none drops the key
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

//! Every top-level key of `base` is required: dropping any one of them fails the whole body.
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

//! The JSON value a record encodes to.
template <class R>
Json encoded(const R& r)
{
    return json::parse(encode(r));
}

} // namespace kovalt::test
