// SPDX-License-Identifier: MIT
#include "standin/BodyShape.h"

#include "standin/ApiError.h"
#include "standin/Bounds.h"
#include "standin/Dates.h"

#include <cmath>
#include <cstdint>

// Beyond the shape, values out of range are refused with 400: an integer past 64 bits, a number
// past limits::kMaxNumber, a text longer than limits::kMaxText.
namespace kovalt::standin {

// Turns a JSON body into a checked copy by walking a list of field rules. The builder functions
// make one rule per key, and opt and among return changed copies, so they can be chained.
// BodyShape::check looks up each rule's key and hands the value to checkedValue, which tests the
// JSON kind and passes numbers and texts on to checkedContent. Nested shapes lead back into
// BodyShape::check with a longer path, so an error names the full field. The first misfit throws,
// so a result exists only when every rule was met.
FieldRule FieldRule::opt() const
{
    FieldRule copy = *this;
    copy.required = false;
    return copy;
}

FieldRule FieldRule::among(std::vector<std::string> allowed) const
{
    FieldRule copy = *this;
    copy.choices = std::move(allowed);
    return copy;
}

namespace {

FieldRule rule(std::string key, FieldRule::Kind kind, const BodyShape* inner = nullptr,
               FieldRule::Check check = FieldRule::Check::None)
{
    FieldRule r;
    r.key = std::move(key);
    r.kind = kind;
    r.shape = inner;
    r.check = check;
    return r;
}

// With where "metrics[2]" and key "value" this gives "metrics[2].value" in quotes; at the top
// level, where `where` is empty, just the quoted key.
std::string named(const std::string& where, const std::string& key)
{
    return "\"" + (where.empty() ? key : where + "." + key) + "\"";
}

[[noreturn]] void wrong(const std::string& field, const char* expected)
{
    badInput("字段 " + field + " 应为" + expected);
}

// For values of the right kind that are too large: these get 400, while wrong() reports a misfit
// of kind or format through badInput.
[[noreturn]] void outOfRange(const std::string& field)
{
    fail(400, "字段 " + field + " 超出允许的范围");
}

// `v` must already be known to be a string, because get_ref throws the JSON library's own type
// error for anything else.
void checkTextSize(const std::string& field, const Json& v)
{
    bounds::text("字段 " + field, v.get_ref<const std::string&>());
}

//! `v` (a number or a text of its kind) as the rule's check keeps it.
Json checkedContent(const FieldRule& r, const Json& v, const std::string& field)
{
    using C = FieldRule::Check;
    // checkedValue has tested the kind before this, so the get calls match what `v` holds. Name is
    // the one check that changes the value, returning the trimmed text; the others return it as
    // sent.
    switch (r.check) {
    case C::None:
        return v;
    case C::Amount:
        if (v.get<double>() < 0)
            badInput("字段 " + field + " 不能为负数");
        return v;
    case C::Share:
        if (!(v.get<double>() >= 0 && v.get<double>() <= 1))
            badInput("字段 " + field + " 应在 0 到 1 之间");
        return v;
    case C::Name:
        return bounds::name("字段 " + field + " ", v.get<std::string>());
    case C::Day:
        if (!dates::parseDay(v.get<std::string>()))
            wrong(field, " yyyy-MM-dd 格式的日期");
        return v;
    case C::Instant:
        if (!dates::parseInstant(v.get<std::string>()))
            wrong(field, "带时区的 ISO-8601 时间");
        return v;
    }
    return v;
}

Json checkedValue(const FieldRule& r, const Json& v, const std::string& field, const std::string& path)
{
    using K = FieldRule::Kind;
    switch (r.kind) {
    case K::Text: {
        if (!v.is_string())
            wrong(field, "文本");
        checkTextSize(field, v);
        // The match is exact, including case and blanks. On a miss the message lists the allowed
        // texts.
        if (!r.choices.empty()) {
            const auto& s = v.get_ref<const std::string&>();
            bool ok = false;
            for (const auto& c : r.choices)
                ok = ok || c == s;
            if (!ok) {
                std::string list;
                for (const auto& c : r.choices)
                    list += (list.empty() ? "" : "、") + c;
                badInput("字段 " + field + " 只能是 " + list);
            }
        }
        return checkedContent(r, v, field);
    }
    case K::Integer:
        // Must come before the integer test, which is also true for unsigned values.
        // 9223372036854775808 is one past the signed maximum and is refused here.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            outOfRange(field); // would wrap in a signed 64-bit column
        if (v.is_number_integer())
            return v;
        if (v.is_number_float()) {
            const double d = v.get<double>();
            // Whole floats count as integers: 3.0 is stored as 3, while 2.5 falls through to the
            // kind error. The limit 9.2e18 lies just under 2^63, which keeps the cast defined;
            // 1e19 is whole but too large and is refused as out of range.
            if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18)
                return Json(static_cast<std::int64_t>(d));
            if (std::isfinite(d) && std::trunc(d) == d)
                outOfRange(field);
        }
        wrong(field, "整数");
    case K::Number:
        if (!v.is_number())
            wrong(field, "数字");
        // The bound comes before the content check, so an amount far below zero is refused as out
        // of range and not as negative.
        bounds::number("字段 " + field, v.get<double>());
        return checkedContent(r, v, field);
    case K::Flag:
        if (!v.is_boolean())
            wrong(field, "true 或 false");
        return v;
    // Only the kind is tested; whatever the object contains is passed on unchanged.
    case K::Object:
        if (!v.is_object())
            wrong(field, "对象");
        return v;
    case K::Texts:
        if (!v.is_array())
            wrong(field, "文本数组");
        for (const auto& e : v) {
            if (!e.is_string())
                wrong(field, "文本数组");
            checkTextSize(field, e);
        }
        return v;
    case K::Shape:
        // Takes the plain path and not `field`, which already has quotes; named() adds them again
        // around the longer path.
        return r.shape->check(v, path);
    case K::Shapes: {
        if (!v.is_array())
            wrong(field, "数组");
        Json out = Json::array();
        // Each element is replaced by its checked copy, so unknown keys vanish inside arrays as
        // well. An empty array passes and stays empty.
        for (std::size_t i = 0; i < v.size(); ++i)
            out.push_back(r.shape->check(v[i], path + "[" + std::to_string(i) + "]"));
        return out;
    }
    // Takes every kind except null, which BodyShape::check has already treated as absent.
    case K::Any:
        return v;
    }
    return v;
}

} // namespace

FieldRule text(std::string key) { return rule(std::move(key), FieldRule::Kind::Text); }
FieldRule integer(std::string key) { return rule(std::move(key), FieldRule::Kind::Integer); }
FieldRule number(std::string key) { return rule(std::move(key), FieldRule::Kind::Number); }
FieldRule flag(std::string key) { return rule(std::move(key), FieldRule::Kind::Flag); }
FieldRule object(std::string key) { return rule(std::move(key), FieldRule::Kind::Object); }
FieldRule texts(std::string key) { return rule(std::move(key), FieldRule::Kind::Texts); }
FieldRule anyValue(std::string key) { return rule(std::move(key), FieldRule::Kind::Any); }
// The rule keeps the address of `inner`, so the inner shape must live as long as the rule; a
// temporary would leave it dangling.
FieldRule shape(std::string key, const BodyShape& inner) { return rule(std::move(key), FieldRule::Kind::Shape, &inner); }
FieldRule shapes(std::string key, const BodyShape& inner) { return rule(std::move(key), FieldRule::Kind::Shapes, &inner); }
FieldRule amount(std::string key) { return rule(std::move(key), FieldRule::Kind::Number, nullptr, FieldRule::Check::Amount); }
FieldRule share(std::string key) { return rule(std::move(key), FieldRule::Kind::Number, nullptr, FieldRule::Check::Share); }
FieldRule name(std::string key) { return rule(std::move(key), FieldRule::Kind::Text, nullptr, FieldRule::Check::Name); }
FieldRule day(std::string key) { return rule(std::move(key), FieldRule::Kind::Text, nullptr, FieldRule::Check::Day); }
FieldRule instant(std::string key) { return rule(std::move(key), FieldRule::Kind::Text, nullptr, FieldRule::Check::Instant); }

BodyShape::BodyShape(std::initializer_list<FieldRule> rules)
    : m_rules(rules)
{
}

Json BodyShape::check(const Json& value, const std::string& where) const
{
    if (!value.is_object())
        badInput(where.empty() ? std::string("请求体应为 JSON 对象") : "字段 \"" + where + "\" 应为对象");
    Json out = Json::object();
    for (const auto& r : m_rules) {
        const auto it = value.find(r.key);
        const std::string field = named(where, r.key);
        // null counts as absent: refused for a required field, skipped for an optional one. The
        // key is then missing from the copy, so callers test with contains().
        if (it == value.end() || it->is_null()) {
            if (r.required)
                badInput("缺少字段 " + field);
            continue;
        }
        out[r.key] = checkedValue(r, *it, field, where.empty() ? r.key : where + "." + r.key);
    }
    return out;
}

} // namespace kovalt::standin
