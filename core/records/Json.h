// SPDX-License-Identifier: MIT
// Strict JSON coding for records.
//
// Every record describes its fields once, in a static `jsonFields()` table:
//
//   struct GenericOK {
//       bool ok = false;
//       static auto jsonFields() { return json::fields(json::field("ok", &GenericOK::ok)); }
//   };
//
// A plain member is required; a `std::optional` member is optional (missing or null reads as
// absent, absent is left out when writing). `json::defaulted` and `json::lenient` cover the
// records whose keys fall back to a value. Records whose wire form is not an object with one key
// per field specialise `json::Codec<T>` instead.
#pragma once

#include "core/records/AnyCodableValue.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace kovalt {

using Json = nlohmann::json;

//! A body or value that does not fit the record it should become.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! A value that has no JSON form (a non-finite number).
class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

class Tape;

template <class T, class Enable = void>
struct Codec;

template <class T>
concept Coded = requires(const Json& j, const T& v) {
    { Codec<T>::read(j) } -> std::same_as<T>;
    { Codec<T>::write(v) } -> std::same_as<Json>;
};

template <class T>
T read(const Json& j) { return Codec<T>::read(j); }

template <class T>
Json write(const T& v) { return Codec<T>::write(v); }

[[noreturn]] void fail(const std::string& what);
[[noreturn]] void failType(const Json& j, std::string_view expected);
//! Name of a JSON value's type for error texts ("string", "number", …).
std::string_view typeName(const Json& j);
//! A JSON number as a dynamic value holds it: an integer when it is whole and within the signed
//! 64-bit range, else a double. A float that rounds to -2^63 stays a double: it may stand for an
//! integer just below the range. `j` is a number.
std::variant<std::int64_t, double> numberOf(const Json& j);

namespace detail {
QString keepingLeadingFeff(std::string_view utf8);
}
//! The text of a JSON string or key. Qt's own reading takes a U+FEFF at the start of UTF-8 for a
//! byte order mark and drops it; inside a document it is a character of the text, and stays.
inline QString utf8Text(std::string_view utf8)
{
    if (utf8.starts_with("\xEF\xBB\xBF")) [[unlikely]]
        return detail::keepingLeadingFeff(utf8);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// ---- scalars ---------------------------------------------------------------------------------

//! Only true and false.
template <>
struct Codec<bool> {
    static bool read(const Json& j);
    static Json write(bool v) { return v; }
};

//! A whole number within the signed 64-bit range; 30.0 reads as 30, 30.5 and 2^63 fail.
template <>
struct Codec<std::int64_t> {
    static std::int64_t read(const Json& j);
    static Json write(std::int64_t v) { return v; }
};

//! Any JSON number; writing a non-finite value fails.
template <>
struct Codec<double> {
    static double read(const Json& j);
    static Json write(double v);
};

template <>
struct Codec<QString> {
    static QString read(const Json& j);
    static QString readTape(const Tape& tape, std::size_t at);
    static Json write(const QString& v);
};

template <>
struct Codec<AnyCodableValue> {
    static AnyCodableValue read(const Json& j);
    static Json write(const AnyCodableValue& v);
};

// ---- containers ------------------------------------------------------------------------------

// Defined below the class, so that `extern template` keeps other units from compiling them again.
template <class T>
struct Codec<std::vector<T>> {
    static std::vector<T> readTape(const Tape& tape, std::size_t at);
    static std::vector<T> read(const Json& j);
    static Json write(const std::vector<T>& v);
};

template <class T>
std::vector<T> Codec<std::vector<T>>::read(const Json& j)
{
    if (!j.is_array())
        failType(j, "array");
    std::vector<T> out;
    out.reserve(j.size());
    std::size_t index = 0;
    try {
        for (const Json& element : j) {
            out.push_back(Codec<T>::read(element));
            ++index;
        }
    } catch (const DecodeError& e) {
        fail("[" + std::to_string(index) + "]: " + e.what());
    }
    return out;
}

template <class T>
Json Codec<std::vector<T>>::write(const std::vector<T>& v)
{
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(v.size());
    for (const T& element : v)
        out.push_back(Codec<T>::write(element));
    return out;
}

template <class T>
struct Codec<std::map<QString, T>> {
    static std::map<QString, T> readTape(const Tape& tape, std::size_t at);
    static std::map<QString, T> read(const Json& j)
    {
        if (!j.is_object())
            failType(j, "object");
        std::map<QString, T> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                out.emplace_hint(out.end(), utf8Text(it.key()), Codec<T>::read(it.value()));
            } catch (const DecodeError& e) {
                fail(it.key() + ": " + e.what());
            }
        }
        return out;
    }
    static Json write(const std::map<QString, T>& v)
    {
        Json out = Json::object();
        for (const auto& [key, value] : v)
            out[key.toStdString()] = Codec<T>::write(value);
        return out;
    }
};

// ---- text-valued enumerations ----------------------------------------------------------------
//
// An enumeration is coded as text when `enumTexts(E{})` (found by argument-dependent lookup)
// returns its cases with their raw texts. Reading accepts exactly those texts.

template <class E>
concept TextEnum = std::is_enum_v<E> && requires { enumTexts(E{}); };

template <TextEnum E>
QString toText(E value)
{
    for (const auto& [e, text] : enumTexts(E{}))
        if (e == value)
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
    return {};
}

template <TextEnum E>
std::optional<E> fromText(std::string_view text)
{
    for (const auto& [e, t] : enumTexts(E{}))
        if (t == text)
            return e;
    return std::nullopt;
}

template <TextEnum E>
std::optional<E> fromText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return fromText<E>(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

template <TextEnum E>
struct Codec<E> {
    static E read(const Json& j)
    {
        if (!j.is_string())
            failType(j, "string");
        const auto& s = j.get_ref<const std::string&>();
        if (auto e = fromText<E>(std::string_view(s)))
            return *e;
        fail("unknown value \"" + s + "\"");
    }
    static Json write(E v) { return toText(v).toStdString(); }
};

// ---- record field tables ---------------------------------------------------------------------

enum class Presence {
    Required,  //!< must be present, not null, of its type
    Optional,  //!< missing or null is absent; absent is not written
    Defaulted, //!< missing or null gives the fallback; a wrong type still fails
    Lenient,   //!< missing, null or a wrong type gives the fallback
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class R, class M>
struct Field {
    const char* key;
    M R::*member;
    Presence presence;
    M fallback{};
};

//! A record's field table. A plain nested aggregate rather than a std::tuple: every unit that
//! includes a record header builds the table's type, and a std::tuple of a record's fields cost
//! several megabytes of compiler memory and tens of milliseconds each, for some two hundred records.
template <class... Fs>
struct Fields;
template <>
struct Fields<> {
    static constexpr std::size_t size = 0;
};
template <class F, class... Fs>
struct Fields<F, Fs...> {
    static constexpr std::size_t size = 1 + sizeof...(Fs);
    F head;
    Fields<Fs...> tail;
};

template <class... Fs>
Fields<Fs...> fields(Fs... fs)
{
    return {fs...};
}

namespace detail {
template <class Fn, class... Done>
decltype(auto) expandFields(Fn& fn, const Fields<>&, const Done&... done)
{
    return fn(done...);
}
template <class Fn, class F, class... Fs, class... Done>
decltype(auto) expandFields(Fn& fn, const Fields<F, Fs...>& table, const Done&... done)
{
    return expandFields(fn, table.tail, done..., table.head);
}
} // namespace detail

//! Calls `fn` with every field of `table`, in order, as std::apply does with a tuple.
template <class Fn, class... Fs>
decltype(auto) applyFields(Fn&& fn, const Fields<Fs...>& table)
{
    return detail::expandFields(fn, table);
}

//! A required field, or an optional one when the member is a `std::optional`.
template <class R, class M>
Field<R, M> field(const char* key, M R::*member)
{
    return {key, member, IsOptional<M>::value ? Presence::Optional : Presence::Required};
}

//! Missing or null reads as `fallback`; always written.
template <class R, class M, class V>
Field<R, M> defaulted(const char* key, M R::*member, V&& fallback)
{
    return {key, member, Presence::Defaulted, M(std::forward<V>(fallback))};
}

//! Missing, null or of another type reads as `fallback`; written unless an absent optional.
template <class R, class M, class V>
Field<R, M> lenient(const char* key, M R::*member, V&& fallback)
{
    return {key, member, Presence::Lenient, M(std::forward<V>(fallback))};
}

template <class R, class M>
Field<R, M> lenient(const char* key, M R::*member)
{
    return {key, member, Presence::Lenient, M{}};
}

template <class R>
concept Record = requires { R::jsonFields(); };

namespace detail {

template <class M>
struct ValueOf {
    using type = M;
};
template <class T>
struct ValueOf<std::optional<T>> {
    using type = T;
};
template <class M>
using Value = typename ValueOf<M>::type;

template <class R, class M>
void readField(const Json& object, R& out, const Field<R, M>& f)
{
    using V = Value<M>;
    const auto it = object.find(f.key);
    const bool missing = it == object.end() || it->is_null();
    M& target = out.*(f.member);
    switch (f.presence) {
    case Presence::Required:
        if (missing) // null too, even where the value type could hold it
            fail(std::string(f.key) + (it == object.end() ? ": missing" : ": null"));
        break;
    case Presence::Optional:
        if (missing)
            return; // stays absent
        break;
    case Presence::Defaulted:
        if (missing) {
            target = f.fallback;
            return;
        }
        break;
    case Presence::Lenient:
        if (missing) {
            target = f.fallback;
            return;
        }
        try {
            target = Codec<V>::read(*it);
        } catch (const DecodeError&) {
            target = f.fallback;
        }
        return;
    }
    try {
        target = Codec<V>::read(*it);
    } catch (const DecodeError& e) {
        fail(std::string(f.key) + ": " + e.what());
    }
}

template <class R, class M>
void writeField(Json& object, const R& in, const Field<R, M>& f)
{
    using V = Value<M>;
    const M& value = in.*(f.member);
    try {
        if constexpr (IsOptional<M>::value) {
            if (value)
                object[f.key] = Codec<V>::write(*value);
        } else {
            object[f.key] = Codec<V>::write(value);
        }
    } catch (const EncodeError& e) {
        throw EncodeError(std::string(f.key) + ": " + e.what());
    }
}

// Function templates rather than members of Codec<R>: GCC 12 gives the members of a constrained
// partial specialisation internal linkage, so one compiled copy could not serve other units.
template <Record R>
R readRecord(const Json& j)
{
    if (!j.is_object())
        failType(j, "object");
    R out{};
    applyFields([&](const auto&... f) { (detail::readField(j, out, f), ...); }, R::jsonFields());
    return out;
}

//! Reads a record straight from a parsed tape; defined with the tape.
template <Record R>
R readRecordTape(const Tape& tape, std::size_t at);

template <Record R>
Json writeRecord(const R& v)
{
    Json out = Json::object();
    applyFields([&](const auto&... f) { (detail::writeField(out, v, f), ...); }, R::jsonFields());
    return out;
}

} // namespace detail

template <Record R>
struct Codec<R> {
    //! Read by its field table (straight from the text where it can).
    static constexpr bool kFieldTable = true;
    static R readTape(const Tape& tape, std::size_t at) { return detail::readRecordTape<R>(tape, at); }
    static R read(const Json& j) { return detail::readRecord<R>(j); }
    static Json write(const R& v) { return detail::writeRecord(v); }
};

//! Parses JSON text; malformed text, or a number beyond the double range, is a DecodeError.
Json parse(const QByteArray& bytes);
namespace detail {
//! Refuses what the parser would misread or could not hold: a NUL byte and too deep nesting.
void checkRawText(const QByteArray& bytes);
} // namespace detail
//! Compact JSON text of a value.
QByteArray dump(const Json& j);

} // namespace json

//! Encodes `T` as compact JSON text; throws EncodeError.
template <class T>
QByteArray encode(const T& value)
{
    return json::dump(json::Codec<T>::write(value));
}

} // namespace kovalt

#include "core/records/JsonTape.h"

// A record's codec, and that of a list of it, compiled once: the record's header declares it with
// KOVALT_JSON_CODEC_EXTERN, its source instantiates it with KOVALT_JSON_CODEC_DEFINE. Every other
// unit calls that one copy instead of instantiating the field table again.
#define KOVALT_JSON_CODEC_EXTERN(T)                                                                      \
    extern template T kovalt::json::detail::readRecord<T>(const kovalt::Json&);                          \
    extern template T kovalt::json::detail::readRecordTape<T>(const kovalt::json::Tape&, std::size_t);   \
    extern template bool kovalt::json::detail::readRecordDirect<T>(kovalt::json::Scanner&, T&, int);     \
    extern template kovalt::Json kovalt::json::detail::writeRecord<T>(const T&);                        \
    extern template struct kovalt::json::Codec<std::vector<T>>
#define KOVALT_JSON_CODEC_DEFINE(T)                                                               \
    template T kovalt::json::detail::readRecord<T>(const kovalt::Json&);                          \
    template T kovalt::json::detail::readRecordTape<T>(const kovalt::json::Tape&, std::size_t);   \
    template bool kovalt::json::detail::readRecordDirect<T>(kovalt::json::Scanner&, T&, int);     \
    template kovalt::Json kovalt::json::detail::writeRecord<T>(const T&);                        \
    template struct kovalt::json::Codec<std::vector<T>>
