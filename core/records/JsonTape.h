// SPDX-License-Identifier: MIT
// A parsed JSON text as one flat list of tokens: the second road of `decode`, for a body the
// straight reader (JsonDirect.h) gives up on. The same parser reads the text, so what is malformed
// stays malformed, with the same message; every value is read by the same rules as from a tree, and
// a value whose codec only reads trees gets a tree of just that value.
#pragma once

#include "core/records/Json.h"
#include "core/records/JsonDirect.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt::json {

class Tape {
public:
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Key, Array, Object };
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();
    //! Bodies up to this size are read through a tape (token sizes are 32-bit).
    static constexpr qsizetype kMaxBytes = std::numeric_limits<std::uint32_t>::max();

    //! Parses JSON text as `parse` does: a NUL byte, nesting beyond 512 levels, malformed text or a
    //! number beyond the double range is a DecodeError.
    static Tape parse(const QByteArray& bytes);

    Kind kind(std::size_t at) const { return m_tokens[at].kind; }
    //! The index just past the value at `at`.
    std::size_t next(std::size_t at) const
    {
        const Token& t = m_tokens[at];
        return t.kind == Kind::Array || t.kind == Kind::Object ? std::size_t(t.value) : at + 1;
    }
    //! Elements of an array, members of an object.
    std::size_t count(std::size_t at) const { return m_tokens[at].size; }
    //! The text of a string or key.
    std::string_view text(std::size_t at) const
    {
        const Token& t = m_tokens[at];
        if (t.value & kDecoded)
            return std::string_view(m_decoded).substr(std::size_t(t.value & ~kDecoded), t.size);
        return std::string_view(m_input.constData() + t.value, t.size);
    }
    //! The value at `at` as a tree.
    Json tree(std::size_t at) const;
    //! The name `typeName` gives the value at `at`.
    std::string_view typeName(std::size_t at) const;

    //! Calls `f(key, valueIndex)` for each member of the object at `at`, in text order.
    template <class F>
    void forEachMember(std::size_t at, F f) const
    {
        const std::size_t end = next(at);
        for (std::size_t i = at + 1; i < end; i = next(i + 1))
            f(text(i), i + 1);
    }
    //! Calls `f(valueIndex)` for each element of the array at `at`.
    template <class F>
    void forEachElement(std::size_t at, F f) const
    {
        const std::size_t end = next(at);
        for (std::size_t i = at + 1; i < end; i = next(i))
            f(i);
    }

private:
    struct Token {
        Kind kind;
        std::uint32_t size; //!< bytes of a string or key; elements or members of a container
        std::uint64_t value; //!< the scalar's bits, a text's offset, or the index past a container
    };
    //! Marks a text's offset as one into the decoded texts; others point into the input as it
    //! stands (the usual string, without escapes, is not copied).
    static constexpr std::uint64_t kDecoded = std::uint64_t(1) << 63;
    friend class TapeBuilder;

    std::vector<Token> m_tokens;
    QByteArray m_input;
    std::string m_decoded;
};

[[noreturn]] void failKind(std::string_view got, std::string_view expected);

//! Reads the value at `at` as `T`: straight from the tape where the codec can, else from a tree.
template <class T>
T readTape(const Tape& tape, std::size_t at)
{
    if constexpr (requires { Codec<T>::readTape(tape, at); })
        return Codec<T>::readTape(tape, at);
    else
        return Codec<T>::read(tape.tree(at));
}

namespace detail {

template <class R, class M>
void readTapeField(const Tape& tape, std::size_t at, R& out, const Field<R, M>& f)
{
    using V = Value<M>;
    const bool absent = at == Tape::npos;
    const bool missing = absent || tape.kind(at) == Tape::Kind::Null;
    M& target = out.*(f.member);
    switch (f.presence) {
    case Presence::Required:
        if (missing)
            fail(std::string(f.key) + (absent ? ": missing" : ": null"));
        break;
    case Presence::Optional:
        if (missing)
            return;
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
            target = readTape<V>(tape, at);
        } catch (const DecodeError&) {
            target = f.fallback;
        }
        return;
    }
    try {
        target = readTape<V>(tape, at);
    } catch (const DecodeError& e) {
        fail(std::string(f.key) + ": " + e.what());
    }
}

template <Record R>
R readRecordTape(const Tape& tape, std::size_t at)
{
    if (tape.kind(at) != Tape::Kind::Object)
        failKind(tape.typeName(at), "object");
    static const auto fields = R::jsonFields();
    constexpr std::size_t n = std::remove_cvref_t<decltype(fields)>::size;
    static const std::array<std::string_view, n> keys =
        applyFields([](const auto&... f) { return std::array<std::string_view, n>{std::string_view(f.key)...}; }, fields);
    // Where each field's value is; a repeated key counts with its last value, as in a tree.
    std::array<std::size_t, n> positions;
    positions.fill(Tape::npos);
    tape.forEachMember(at, [&](std::string_view key, std::size_t value) {
        for (std::size_t i = 0; i < n; ++i)
            if (keys[i] == key)
                positions[i] = value;
    });
    R out{};
    std::size_t i = 0;
    applyFields([&](const auto&... f) { (detail::readTapeField(tape, positions[i++], out, f), ...); }, fields);
    return out;
}

} // namespace detail

template <class T>
std::vector<T> Codec<std::vector<T>>::readTape(const Tape& tape, std::size_t at)
{
    if (tape.kind(at) != Tape::Kind::Array)
        failKind(tape.typeName(at), "array");
    std::vector<T> out;
    out.reserve(tape.count(at));
    try {
        tape.forEachElement(at, [&](std::size_t element) { out.push_back(json::readTape<T>(tape, element)); });
    } catch (const DecodeError& e) {
        fail("[" + std::to_string(out.size()) + "]: " + e.what());
    }
    return out;
}

template <class T>
std::map<QString, T> Codec<std::map<QString, T>>::readTape(const Tape& tape, std::size_t at)
{
    if (tape.kind(at) != Tape::Kind::Object)
        failKind(tape.typeName(at), "object");
    // A tree keeps one value per key, the last, in byte order of the keys.
    std::vector<std::pair<std::string_view, std::size_t>> members;
    members.reserve(tape.count(at));
    tape.forEachMember(at, [&](std::string_view key, std::size_t value) { members.emplace_back(key, value); });
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::map<QString, T> out;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first)
            continue;
        const auto& [key, value] = members[i];
        try {
            out.emplace_hint(out.end(), utf8Text(key),
                             json::readTape<T>(tape, value));
        } catch (const DecodeError& e) {
            fail(std::string(key) + ": " + e.what());
        }
    }
    return out;
}

} // namespace kovalt::json

namespace kovalt {

//! Decodes a whole body into `T`; throws DecodeError.
template <class T>
T decode(const QByteArray& bytes)
{
    if (bytes.size() > json::Tape::kMaxBytes)
        return json::Codec<T>::read(json::parse(bytes));
    if constexpr (std::is_default_constructible_v<T>) {
        json::Scanner scanner(bytes);
        T out{};
        if (json::detail::readDirect(scanner, out, 0) && scanner.atEnd())
            return out;
    }
    const json::Tape tape = json::Tape::parse(bytes);
    return json::readTape<T>(tape, 0);
}

} // namespace kovalt
