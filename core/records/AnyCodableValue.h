// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <variant>
#include <vector>

namespace kovalt {

//! 2^63: a whole double converts to a 64-bit integer exactly when it lies in [-2^63, 2^63).
inline constexpr double kTwo63 = 9223372036854775808.0;

//! A JSON value of any shape, kept with its kind. `int` 1 and `double` 1.0 are different values;
//! +0.0 and -0.0 are the same double.
class AnyCodableValue {
public:
    //! Case order matters: it is part of the hash.
    enum class Kind { String, Int, Double, Bool, Array, Dict, Null };
    using Array = std::vector<AnyCodableValue>;
    using Dict = std::map<QString, AnyCodableValue>;
    struct Null {
        bool operator==(const Null&) const = default;
    };

    AnyCodableValue() : m_value(Null{}) {}
    AnyCodableValue(QString v) : m_value(std::move(v)) {}
    AnyCodableValue(const char* v) : m_value(QString::fromUtf8(v)) {}
    AnyCodableValue(std::int64_t v) : m_value(v) {}
    AnyCodableValue(int v) : m_value(std::int64_t(v)) {}
    AnyCodableValue(double v) : m_value(v) {}
    AnyCodableValue(bool v) : m_value(v) {}
    AnyCodableValue(Array v) : m_value(std::move(v)) {}
    AnyCodableValue(Dict v) : m_value(std::move(v)) {}
    AnyCodableValue(Null v) : m_value(v) {}

    Kind kind() const { return Kind(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    //! The payload when the value is of that case, else null.
    const QString* string() const { return std::get_if<QString>(&m_value); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&m_value); }
    const double* number() const { return std::get_if<double>(&m_value); }
    const bool* boolean() const { return std::get_if<bool>(&m_value); }
    const Array* array() const { return std::get_if<Array>(&m_value); }
    const Dict* dict() const { return std::get_if<Dict>(&m_value); }

    friend bool operator==(const AnyCodableValue& a, const AnyCodableValue& b);

private:
    std::variant<QString, std::int64_t, double, bool, Array, Dict, Null> m_value;
};

//! Hashes the case and its payload; equal values hash alike.
std::size_t qHash(const AnyCodableValue& v, std::size_t seed = 0) noexcept;

//! An object of dynamic values, as payloads and summaries carry them.
using AnyDict = AnyCodableValue::Dict;

} // namespace kovalt

template <>
struct std::hash<kovalt::AnyCodableValue> {
    std::size_t operator()(const kovalt::AnyCodableValue& v) const noexcept { return qHash(v); }
};
