// SPDX-License-Identifier: MIT
// Checks a request body against the shape the client sends. A body that does not fit is refused with
// 422 and a detail naming the field; one that fits comes back with only the known keys, integers
// written as integers and absent (null) optionals left out.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kovalt::standin {

using Json = nlohmann::json;

class BodyShape;

struct FieldRule {
    enum class Kind { Text, Integer, Number, Flag, Object, Texts, Shape, Shapes, Any };

    std::string key;
    Kind kind = Kind::Text;
    bool required = true;
    const BodyShape* shape = nullptr;
    std::vector<std::string> choices; //!< allowed texts, empty = any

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

class BodyShape {
public:
    BodyShape(std::initializer_list<FieldRule> rules);

    //! The checked copy of `value`; throws ApiError 422 when it does not fit.
    Json check(const Json& value, const std::string& where = {}) const;

private:
    std::vector<FieldRule> m_rules;
};

} // namespace kovalt::standin
