// SPDX-License-Identifier: MIT
// Helpers for record tests: JSON bodies compared as parsed values, never as text.
#pragma once

#include "core/records/Json.h"

#include <set>
#include <string>

namespace kovalt::test {

//! The body decoded as `T` and encoded again, as a JSON value.
template <class T>
Json reencode(const Json& body)
{
    return json::parse(encode(decode<T>(QByteArray::fromStdString(body.dump()))));
}

//! Encoding then decoding.
template <class T>
T roundTrip(const T& value)
{
    return decode<T>(encode(value));
}

//! The top-level keys of an encoded record.
template <class T>
std::set<std::string> encodedKeys(const T& value)
{
    std::set<std::string> keys;
    const Json object = json::parse(encode(value));
    for (const auto& [key, member] : object.items())
        keys.insert(key);
    return keys;
}

} // namespace kovalt::test
