// SPDX-License-Identifier: MIT
// Hashing that agrees with record equality: -0.0 hashes as 0.0, absent differs from present,
// maps hash whatever their order.
#pragma once

#include "core/records/Json.h"

#include <QHashFunctions>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kovalt {

inline std::size_t hashMix(std::size_t seed, std::size_t h) noexcept
{
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

inline std::size_t hashValue(std::size_t seed, bool v) noexcept { return hashMix(seed, v ? 1 : 2); }
inline std::size_t hashValue(std::size_t seed, std::int64_t v) noexcept { return hashMix(seed, ::qHash(v)); }
inline std::size_t hashValue(std::size_t seed, double v) noexcept
{
    return hashMix(seed, ::qHash(std::bit_cast<std::uint64_t>(v == 0.0 ? 0.0 : v)));
}
inline std::size_t hashValue(std::size_t seed, const QString& v) noexcept { return hashMix(seed, ::qHash(v)); }
inline std::size_t hashValue(std::size_t seed, const AnyCodableValue& v) noexcept { return hashMix(seed, kovalt::qHash(v)); }

template <json::TextEnum E>
std::size_t hashValue(std::size_t seed, E v) noexcept;
template <class T>
std::size_t hashValue(std::size_t seed, const std::optional<T>& v) noexcept;
template <class T>
std::size_t hashValue(std::size_t seed, const std::vector<T>& v) noexcept;
template <class T>
std::size_t hashValue(std::size_t seed, const std::map<QString, T>& v) noexcept;
template <json::Record R>
std::size_t hashValue(std::size_t seed, const R& r) noexcept;

template <json::TextEnum E>
std::size_t hashValue(std::size_t seed, E v) noexcept
{
    return hashMix(seed, std::size_t(v));
}

template <class T>
std::size_t hashValue(std::size_t seed, const std::optional<T>& v) noexcept
{
    return v ? hashValue(hashMix(seed, 1), *v) : hashMix(seed, 0);
}

template <class T>
std::size_t hashValue(std::size_t seed, const std::vector<T>& v) noexcept
{
    seed = hashMix(seed, v.size());
    for (const T& element : v)
        seed = hashValue(seed, element);
    return seed;
}

template <class T>
std::size_t hashValue(std::size_t seed, const std::map<QString, T>& v) noexcept
{
    std::size_t entries = 0;
    for (const auto& [key, value] : v)
        entries += hashValue(::qHash(key), value); // order-free by construction
    return hashMix(hashMix(seed, v.size()), entries);
}

//! Hash over every field of a record's table, in declared order.
template <json::Record R>
std::size_t hashValue(std::size_t seed, const R& r) noexcept
{
    json::applyFields([&](const auto&... f) { ((seed = hashValue(seed, r.*(f.member))), ...); }, R::jsonFields());
    return seed;
}

//! For records that grant hashing: `friend size_t qHash(const X& v, size_t seed = 0) noexcept
//! { return hashRecord(v, seed); }`.
template <json::Record R>
std::size_t hashRecord(const R& r, std::size_t seed = 0) noexcept
{
    return hashValue(seed, r);
}

//! Hash functor for standard unordered containers.
struct Hash {
    template <class T>
    std::size_t operator()(const T& v) const noexcept { return hashValue(0, v); }
};

} // namespace kovalt
