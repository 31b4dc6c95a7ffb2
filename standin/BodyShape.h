// SPDX-License-Identifier: MIT
// Checks a request body against the shape the client sends. A body that does not fit is refused with
// 422 and a detail naming the field; one that fits comes back with only the known keys, integers
// written as integers, names trimmed and absent (null) optionals left out. What a kind of field must
// hold (an amount, a share, a name, a day) is checked here, so every route that takes one, by
// POST, PATCH, batch or card commit, refuses the same values.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kovalt::standin {

using Json = nlohmann::json;

class BodyShape;

struct FieldRule {
    enum class Kind { Text, Integer, Number, Flag, Object, Texts, Shape, Shapes, Any };
    //! What a number or a text must hold besides its kind.
    enum class Check { None, Amount, Share, Name, Day, Instant };

    std::string key;
    Kind kind = Kind::Text;
    bool required = true;
    const BodyShape* shape = nullptr;
    std::vector<std::string> choices; //!< allowed texts, empty = any
    Check check = Check::None;

    FieldRule opt() const;
    FieldRule among(std::vector<std::string> allowed) const;
};

FieldRule text(std::string key);
FieldRule integer(std::string key);
FieldRule number(std::string key);
FieldRule flag(std::string key);
FieldRule object(std::string key);
FieldRule texts(std::string key);
FieldRule anyValue(std::string key);
FieldRule shape(std::string key, const BodyShape& inner);
FieldRule shapes(std::string key, const BodyShape& inner);
//! A number not below 0: an amount of food, energy, distance, time or weight.
FieldRule amount(std::string key);
//! A number from 0 to 1, such as a confidence.
FieldRule share(std::string key);
//! A text stored without the blanks around it: nothing left is refused (422), more than
//! limits::kMaxNameChars characters too (400, as every name).
FieldRule name(std::string key);
//! A "yyyy-MM-dd" day and nothing after it.
FieldRule day(std::string key);
//! A moment with its zone, as dates::parseInstant reads it.
FieldRule instant(std::string key);

class BodyShape {
public:
    BodyShape(std::initializer_list<FieldRule> rules);

    //! The checked copy of `value`; throws ApiError 422 when it does not fit.
    Json check(const Json& value, const std::string& where = {}) const;

private:
    std::vector<FieldRule> m_rules;
};

} // namespace kovalt::standin
