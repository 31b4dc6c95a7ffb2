// SPDX-License-Identifier: MIT
#include "core/records/Json.h"

#include "core/records/DateCoding.h"
#include "core/records/JsonScanner.h"

#include "core/records/Hashing.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace kovalt {
namespace json {

namespace {

// The deepest nesting of arrays and objects read or written (parse, and the dynamic-value coding).
// Deeper input is refused before any recursion, so hostile JSON cannot exhaust the stack.
constexpr int kMaxDepth = 512;

// 2^63 as a double: the first value past the signed 64-bit range.

// -2^63 itself is left out: a float that rounds to it may stand for an integer just below the range
// (-9223372036854775809 parses as the double -2^63).
bool wholeInt64(double d)
{
    return std::isfinite(d) && d == std::trunc(d) && d > -kTwo63 && d < kTwo63;
}

void checkDepth(int depth)
{
    if (depth > kMaxDepth)
        fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
}

} // namespace

void fail(const std::string& what)
{
    throw DecodeError(what);
}

QString detail::keepingLeadingFeff(std::string_view utf8)
{
    // Each mark taken off the front, as Qt would drop the first of what is left.
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    qsizetype marks = 0;
    for (; utf8.starts_with(mark); utf8.remove_prefix(mark.size()))
        ++marks;
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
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

std::variant<std::int64_t, double> numberOf(const Json& j)
{
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::int64_t(u);
        return double(u);
    }
    if (j.is_number_integer())
        return j.get<std::int64_t>();
    // The integer reading comes first, so a whole number within range is an int.
    const double d = j.get<double>();
    if (wholeInt64(d))
        return std::int64_t(d);
    return d;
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
        // Also refuses integers just below -2^63, which parse as the float -2^63.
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
    return utf8Text(j.get_ref<const std::string&>());
}

Json Codec<QString>::write(const QString& v)
{
    return v.toStdString();
}

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr std::int64_t kReferenceDateMs = 978307200000;

} // namespace

QDateTime Codec<QDateTime>::read(const Json& j)
{
    if (!j.is_number())
        failType(j, "number");
    const double seconds = j.get<double>();
    // Beyond about ±3e11 s the date leaves the years QDateTime can write back.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 2.5e11)
        fail("date out of range");
    const QDateTime value =
        QDateTime::fromMSecsSinceEpoch(kReferenceDateMs + std::llround(seconds * 1000.0), QTimeZone::utc());
    if (!value.isValid() || value.date().year() < 1 || value.date().year() > 9999)
        fail("date out of range");
    return value;
}

Json Codec<QDateTime>::write(const QDateTime& v)
{
    if (!v.isValid())
        throw EncodeError("invalid date");
    return double(v.toMSecsSinceEpoch() - kReferenceDateMs) / 1000.0;
}

namespace {

// The dynamic-value coding recurses once per level; `depth` counts the levels above the value, and
// is checked before going one level further down.
AnyCodableValue readAny(const Json& j, int depth)
{
    switch (j.type()) {
    case Json::value_t::null:
        return AnyCodableValue();
    case Json::value_t::boolean:
        return AnyCodableValue(j.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return std::visit([](auto n) { return AnyCodableValue(n); }, numberOf(j));
    case Json::value_t::string:
        return AnyCodableValue(Codec<QString>::read(j));
    case Json::value_t::array: {
        checkDepth(depth + 1);
        AnyCodableValue::Array out;
        out.reserve(j.size());
        for (const Json& element : j) {
            try {
                out.push_back(readAny(element, depth + 1));
            } catch (const DecodeError& e) {
                fail("[" + std::to_string(out.size()) + "]: " + e.what());
            }
        }
        return AnyCodableValue(std::move(out));
    }
    case Json::value_t::object: {
        checkDepth(depth + 1);
        AnyCodableValue::Dict out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                out.emplace_hint(out.end(), utf8Text(it.key()), readAny(it.value(), depth + 1));
            } catch (const DecodeError& e) {
                fail(it.key() + ": " + e.what());
            }
        }
        return AnyCodableValue(std::move(out));
    }
    default:
        fail("unsupported JSON");
    }
}

Json writeAny(const AnyCodableValue& v, int depth)
{
    switch (v.kind()) {
    case AnyCodableValue::Kind::String: return Codec<QString>::write(*v.string());
    case AnyCodableValue::Kind::Int: return *v.integer();
    case AnyCodableValue::Kind::Double: return Codec<double>::write(*v.number());
    case AnyCodableValue::Kind::Bool: return *v.boolean();
    case AnyCodableValue::Kind::Array: {
        if (depth + 1 > kMaxDepth)
            throw EncodeError("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        Json out = Json::array();
        for (const AnyCodableValue& element : *v.array())
            out.push_back(writeAny(element, depth + 1));
        return out;
    }
    case AnyCodableValue::Kind::Dict: {
        if (depth + 1 > kMaxDepth)
            throw EncodeError("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        Json out = Json::object();
        for (const auto& [key, value] : *v.dict())
            out[key.toStdString()] = writeAny(value, depth + 1);
        return out;
    }
    case AnyCodableValue::Kind::Null: break;
    }
    return nullptr;
}

} // namespace

// A NUL byte is refused because the parser takes it for the end of the input. One pass, no
// recursion.
void detail::checkRawText(const QByteArray& bytes)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (c == '\0')
            fail("malformed JSON: NUL byte");
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > kMaxDepth)
                fail("malformed JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
}

AnyCodableValue Codec<AnyCodableValue>::read(const Json& j)
{
    return readAny(j, 0);
}

Json Codec<AnyCodableValue>::write(const AnyCodableValue& v)
{
    return writeAny(v, 0);
}

Json parse(const QByteArray& bytes)
{
    // The quick road first; the parser reads what it gives up on, and gives the verdict.
    {
        Scanner scanner(bytes);
        Json out;
        if (scanner.tree(out, 0) && scanner.atEnd())
            return out;
    }
    detail::checkRawText(bytes);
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
