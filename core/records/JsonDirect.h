// SPDX-License-Identifier: MIT
// Records read straight from the text, without a tape or a tree: the road every body takes first.
// It reads a value only where the answer is certain to be the one the tape would give; on anything
// else — malformed text, a value of another type, a missing required key, a key given twice, a
// lenient key that does not read — it gives up, and `decode` reads the body again through the tape,
// which gives the verdict and the message.
#pragma once

#include "core/records/Json.h"
#include "core/records/JsonScanner.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace kovalt::json {

namespace detail {

template <class T>
bool readDirect(Scanner& s, T& out, int depth);

//! A record's keys, found by a small open-addressed table built once per record.
template <std::size_t N>
class KeyIndex {
public:
    static constexpr std::size_t npos = N;

    explicit KeyIndex(const std::array<std::string_view, N>& keys) : m_keys(keys)
    {
        m_slots.fill(npos);
        for (std::size_t i = 0; i < N; ++i) {
            std::size_t at = slot(keys[i]);
            while (m_slots[at] != npos)
                at = (at + 1) & kMask;
            m_slots[at] = i;
        }
    }
    //! The field with this key, or npos.
    std::size_t find(std::string_view key) const
    {
        for (std::size_t at = slot(key);; at = (at + 1) & kMask) {
            const std::size_t i = m_slots[at];
            if (i == npos || sameKey(m_keys[i], key))
                return i;
        }
    }

private:
    // Keys are short: a loop beats a call to memcmp.
    static bool sameKey(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    static constexpr std::size_t kSize = std::bit_ceil(std::max<std::size_t>(4 * N, 8));
    static constexpr std::size_t kMask = kSize - 1;

    static std::size_t slot(std::string_view key)
    {
        std::uint32_t h = std::uint32_t(key.size());
        if (!key.empty()) {
            h = h * 31 + static_cast<unsigned char>(key.front());
            h = h * 31 + static_cast<unsigned char>(key[key.size() / 2]);
            h = h * 31 + static_cast<unsigned char>(key.back());
        }
        return std::size_t((h * 0x9E3779B1u) >> 16) & kMask;
    }

    std::array<std::string_view, N> m_keys;
    std::array<std::size_t, kSize> m_slots;
};

template <std::size_t I, class F, class... Fs>
const auto& fieldAt(const Fields<F, Fs...>& table)
{
    if constexpr (I == 0)
        return table.head;
    else
        return fieldAt<I - 1>(table.tail);
}

template <class R, class M>
bool readDirectField(Scanner& s, R& out, const Field<R, M>& f, int depth)
{
    using V = Value<M>;
    M& target = out.*(f.member);
    if (s.peek() == 'n') {
        if (!s.literal("null"))
            return false;
        switch (f.presence) {
        case Presence::Required: return false;
        case Presence::Optional: return true; // stays absent
        case Presence::Defaulted:
        case Presence::Lenient: target = f.fallback; return true;
        }
    }
    if constexpr (IsOptional<M>::value) {
        return readDirect(s, target.emplace(), depth);
    } else {
        if constexpr (Record<V>)
            target = V{}; // a nested record starts as the tape's does, from its defaults
        return readDirect(s, target, depth);
    }
}

//! A record's fields by position, for the key index to pick one.
template <Record R>
struct DirectFields {
    using Table = std::remove_cvref_t<decltype(R::jsonFields())>;
    static constexpr std::size_t size = Table::size;
    using Reader = bool (*)(Scanner&, R&, int);

    static const Table& table()
    {
        static const Table fields = R::jsonFields();
        return fields;
    }
    static const KeyIndex<size>& index()
    {
        static const KeyIndex<size> keys(applyFields(
            [](const auto&... f) { return std::array<std::string_view, size>{std::string_view(f.key)...}; }, table()));
        return keys;
    }
    template <std::size_t I>
    static bool read(Scanner& s, R& out, int depth)
    {
        return readDirectField(s, out, fieldAt<I>(table()), depth);
    }
    template <std::size_t... Is>
    static constexpr std::array<Reader, size> readers(std::index_sequence<Is...>)
    {
        return {&read<Is>...};
    }
    //! Fields no key named: fallbacks, or false when one is required.
    static bool complete(R& out, const std::bitset<size>& seen)
    {
        struct Kinds {
            std::bitset<size> required, fallback;
        };
        static const Kinds kinds = applyFields(
            [](const auto&... f) {
                Kinds out;
                std::size_t i = 0;
                ((out.required[i] = f.presence == Presence::Required,
                  out.fallback[i] = f.presence == Presence::Defaulted || f.presence == Presence::Lenient, ++i),
                 ...);
                return out;
            },
            table());
        if ((kinds.required & ~seen).any())
            return false;
        if ((kinds.fallback & ~seen).none())
            return true;
        std::size_t i = 0;
        const auto fill = [&](const auto& f) {
            if (seen[i++])
                return true;
            switch (f.presence) {
            case Presence::Required: return false;
            case Presence::Optional: return true;
            case Presence::Defaulted:
            case Presence::Lenient: out.*(f.member) = f.fallback; return true;
            }
            return false;
        };
        return applyFields([&](const auto&... f) { return (fill(f) && ...); }, table());
    }
};

//! Reads a record whose value starts at the scanner into a record fresh from `R{}`; defined here so
//! that a record's source can compile it once (KOVALT_JSON_CODEC_DEFINE).
template <Record R>
bool readRecordDirect(Scanner& s, R& out, int depth)
{
    using D = DirectFields<R>;
    static constexpr auto readers = D::readers(std::make_index_sequence<D::size>{});
    const auto& index = D::index();
    if (!s.enter('{', depth))
        return false;
    std::bitset<D::size> seen;
    if (!s.consume('}')) {
        do {
            Scanner::Text key;
            if (s.peek() != '"' || !s.text(key) || !s.consume(':'))
                return false;
            const std::size_t i = index.find(key.bytes);
            if (i == index.npos) {
                if (!s.skipValue(depth + 1))
                    return false;
            } else {
                // A repeated key is left to the tape, where the last one counts.
                if (seen[i] || !readers[i](s, out, depth + 1))
                    return false;
                seen[i] = true;
            }
        } while (s.consume(','));
        if (!s.consume('}'))
            return false;
    }
    return D::complete(out, seen);
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsTextMap : std::false_type {};
template <class T>
struct IsTextMap<std::map<QString, T>> : std::true_type {};

template <class T>
bool readDirect(Scanner& s, T& out, int depth)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (s.peek() == 't')
            return (out = true, s.literal("true"));
        return (out = false, s.literal("false"));
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        Scanner::Number n;
        if (!s.number(n))
            return false;
        switch (n.kind) {
        case Scanner::Number::Kind::Integer: out = n.integer(); return true;
        case Scanner::Number::Kind::Unsigned:
            out = std::int64_t(n.bits);
            return n.bits <= std::uint64_t(std::numeric_limits<std::int64_t>::max());
        case Scanner::Number::Kind::Float: {
            // Whole and strictly inside the range: -2^63 itself may stand for a number below it.
            const double d = n.number();
            if (!(d == std::trunc(d) && d > -kTwo63 && d < kTwo63))
                return false;
            out = std::int64_t(d);
            return true;
        }
        }
        return false;
    } else if constexpr (std::is_same_v<T, double>) {
        Scanner::Number n;
        if (!s.number(n))
            return false;
        switch (n.kind) {
        case Scanner::Number::Kind::Integer: out = double(n.integer()); break;
        case Scanner::Number::Kind::Unsigned: out = double(n.bits); break;
        case Scanner::Number::Kind::Float: out = n.number(); break;
        }
        return true;
    } else if constexpr (std::is_same_v<T, QString>) {
        Scanner::Text t;
        if (s.peek() != '"' || !s.text(t))
            return false;
        out = s.string(t);
        return true;
    } else if constexpr (TextEnum<T>) {
        Scanner::Text t;
        if (s.peek() != '"' || !s.text(t))
            return false;
        const std::optional<T> value = fromText<T>(t.bytes);
        if (value)
            out = *value;
        return value.has_value();
    } else if constexpr (IsVector<T>::value) {
        if (!s.enter('[', depth))
            return false;
        out.clear();
        if (s.consume(']'))
            return true;
        const auto element = [&] {
            if constexpr (std::is_same_v<T, std::vector<bool>>) { // its elements are bits, not bools
                bool value = false;
                return readDirect(s, value, depth + 1) && (out.push_back(value), true);
            } else {
                return readDirect(s, out.emplace_back(), depth + 1);
            }
        };
        const std::size_t start = s.position();
        if (!element())
            return false;
        // A body's list is of like elements: room for as many as the first one's length says fit
        // in the rest of the text, and a quarter more (within twice the text's size), so that a long
        // list is not moved again and again as it grows.
        if (depth == 0) {
            const std::size_t length = s.position() - start + 1;
            const std::size_t guess = s.remaining() / length + s.remaining() / (4 * length);
            out.reserve(1 + std::min(guess, 2 * s.remaining() / sizeof(typename T::value_type)));
        }
        while (s.consume(',')) {
            if (!element())
                return false;
        }
        if (depth == 0 && out.capacity() > 2 * out.size() + 16)
            out.shrink_to_fit(); // the first was shorter than most
        return s.consume(']');
    } else if constexpr (IsTextMap<T>::value) {
        if (!s.enter('{', depth))
            return false;
        out.clear();
        if (s.consume('}'))
            return true;
        do {
            Scanner::Text key;
            if (s.peek() != '"' || !s.text(key) || !s.consume(':'))
                return false;
            typename T::mapped_type value{};
            QString name = s.string(key);
            if (!readDirect(s, value, depth + 1))
                return false;
            out.insert_or_assign(std::move(name), std::move(value)); // the last of repeated keys
        } while (s.consume(','));
        return s.consume('}');
    } else if constexpr (requires { Codec<T>::kFieldTable; }) {
        return readRecordDirect(s, out, depth);
    } else {
        // A codec that reads trees: a tree of just this value.
        Json tree;
        if (!s.tree(tree, depth))
            return false;
        try {
            out = Codec<T>::read(tree);
        } catch (const DecodeError&) {
            return false;
        }
        return true;
    }
}

} // namespace detail

} // namespace kovalt::json
