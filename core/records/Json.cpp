// SPDX-License-Identifier: MIT
#include "core/records/Json.h"

#include "core/records/Hashing.h"

#include <cmath>
#include <limits>

namespace kovalt {
namespace json {

namespace {

// 2^63 as a double: the first value past the signed 64-bit range.
constexpr double kTwo63 = 9223372036854775808.0;

bool wholeInt64(double d)
{
    return std::isfinite(d) && d == std::trunc(d) && d >= -kTwo63 && d < kTwo63;
}

} // namespace

void fail(const std::string& what)
{
    throw DecodeError(what);
}

std::string_view typeName(const Json& j)
{
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::string: return "string";
    case Json::value_t::array: return "array";
    case Json::value_t::object: return "object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "number";
    default: return "unsupported value";
    }
}

void failType(const Json& j, std::string_view expected)
{
    fail("expected " + std::string(expected) + ", got " + std::string(typeName(j)));
}

bool Codec<bool>::read(const Json& j)
{
    if (!j.is_boolean())
        failType(j, "boolean");
    return j.get<bool>();
}

std::int64_t Codec<std::int64_t>::read(const Json& j)
{
    switch (j.type()) {
    case Json::value_t::number_integer:
        return j.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            fail("integer out of range");
        return std::int64_t(u);
    }
    case Json::value_t::number_float: {
        const double d = j.get<double>();
        if (!wholeInt64(d))
            fail("expected integer, got " + j.dump());
        return std::int64_t(d);
    }
    default:
        failType(j, "integer");
    }
}

double Codec<double>::read(const Json& j)
{
    if (!j.is_number())
        failType(j, "number");
    return j.get<double>();
}

Json Codec<double>::write(double v)
{
    if (!std::isfinite(v))
        throw EncodeError("number is not finite");
    return v;
}

QString Codec<QString>::read(const Json& j)
{
    if (!j.is_string())
        failType(j, "string");
    const auto& s = j.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

Json Codec<QString>::write(const QString& v)
{
    return v.toStdString();
}

AnyCodableValue Codec<AnyCodableValue>::read(const Json& j)
{
    switch (j.type()) {
    case Json::value_t::null:
        return AnyCodableValue();
    case Json::value_t::boolean:
        return AnyCodableValue(j.get<bool>());
    case Json::value_t::number_integer:
        return AnyCodableValue(j.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return AnyCodableValue(std::int64_t(u));
        return AnyCodableValue(double(u));
    }
    case Json::value_t::number_float: {
        // The integer reading comes first, so a whole number within range is an int.
        const double d = j.get<double>();
        if (wholeInt64(d))
            return AnyCodableValue(std::int64_t(d));
        return AnyCodableValue(d);
    }
    case Json::value_t::string:
        return AnyCodableValue(Codec<QString>::read(j));
    case Json::value_t::array:
        return AnyCodableValue(Codec<AnyCodableValue::Array>::read(j));
    case Json::value_t::object:
        return AnyCodableValue(Codec<AnyCodableValue::Dict>::read(j));
    default:
        fail("unsupported JSON");
    }
}

Json Codec<AnyCodableValue>::write(const AnyCodableValue& v)
{
    switch (v.kind()) {
    case AnyCodableValue::Kind::String: return Codec<QString>::write(*v.string());
    case AnyCodableValue::Kind::Int: return *v.integer();
    case AnyCodableValue::Kind::Double: return Codec<double>::write(*v.number());
    case AnyCodableValue::Kind::Bool: return *v.boolean();
    case AnyCodableValue::Kind::Array: return Codec<AnyCodableValue::Array>::write(*v.array());
    case AnyCodableValue::Kind::Dict: return Codec<AnyCodableValue::Dict>::write(*v.dict());
    case AnyCodableValue::Kind::Null: break;
    }
    return nullptr;
}

Json parse(const QByteArray& bytes)
{
    try {
        return Json::parse(bytes.cbegin(), bytes.cend());
    } catch (const Json::exception& e) {
        fail(std::string("malformed JSON: ") + e.what());
    }
}

QByteArray dump(const Json& j)
{
    try {
        const std::string text = j.dump();
        return QByteArray(text.data(), qsizetype(text.size()));
    } catch (const Json::exception& e) {
        throw EncodeError(e.what());
    }
}

} // namespace json

bool operator==(const AnyCodableValue& a, const AnyCodableValue& b)
{
    return a.m_value == b.m_value; // per case; doubles compare numerically, dicts by key
}

std::size_t qHash(const AnyCodableValue& v, std::size_t seed) noexcept
{
    seed = hashMix(seed, std::size_t(v.kind()));
    switch (v.kind()) {
    case AnyCodableValue::Kind::String: return hashValue(seed, *v.string());
    case AnyCodableValue::Kind::Int: return hashValue(seed, *v.integer());
    case AnyCodableValue::Kind::Double: return hashValue(seed, *v.number());
    case AnyCodableValue::Kind::Bool: return hashValue(seed, *v.boolean());
    case AnyCodableValue::Kind::Array: return hashValue(seed, *v.array());
    case AnyCodableValue::Kind::Dict: return hashValue(seed, *v.dict());
    case AnyCodableValue::Kind::Null: break;
    }
    return seed;
}

} // namespace kovalt
