// SPDX-License-Identifier: MIT
#include "standin/Bounds.h"

#include "standin/ApiError.h"
#include "standin/Limits.h"
#include "standin/SentenceParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kovalt::standin::bounds {

namespace {

// Checks single values against the limits and either returns them or ends the request with an
// error. parse and leading turn text into a double with std::from_chars, which ignores the locale,
// and then pass it to number, so numbers from text meet the same bound as numbers from JSON.
[[noreturn]] void pastBound(const std::string& what)
{
    fail(400, what + " 超出允许的范围");
}

} // namespace

void text(const std::string& what, std::string_view text)
{
    if (text.size() > limits::kMaxText)
        fail(400, what + " 过长（最多 " + std::to_string(limits::kMaxText / 1024) + " KB）");
}

std::string name(const std::string& what, const std::string& text)
{
    std::string trimmed = sentence::trimmed(text);
    if (trimmed.empty())
        badInput(what + "不能为空");
    // Characters, not bytes: every byte that does not continue a UTF-8 sequence starts one.
    const auto characters = std::count_if(trimmed.begin(), trimmed.end(), [](char b) { return (b & 0xC0) != 0x80; });
    if (std::size_t(characters) > limits::kMaxNameChars)
        fail(400, what + "过长（最多 " + std::to_string(limits::kMaxNameChars) + " 个字符）");
    return trimmed;
}

double number(const std::string& what, double value)
{
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(std::fabs(value) <= limits::kMaxNumber))
        pastBound(what);
    return value;
}

double rate(const std::string& what, double value)
{
    if (!(value >= limits::kMinRate && value <= limits::kMaxRate))
        fail(400, what + " 应在 0.000001 到 1000000 之间");
    return value;
}

std::optional<double> parse(const std::string& what, std::string_view text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Leftover text is tested before the error code: "1e999x" is no number and gives none, while
    // "1e999" is read to its end and refused as past the bound.
    if (ptr != end || text.empty())
        return std::nullopt;
    // from_chars reads "nan" and "inf" too; neither is an amount.
    if (ec == std::errc() && !std::isfinite(value))
        return std::nullopt;
    if (ec != std::errc())
        pastBound(what);
    return number(what, value);
}

double leading(const std::string& what, std::string_view text)
{
    double value = 0;
    // The fixed format stops before an exponent, so "2e3" is read as 2.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc())
        pastBound(what);
    return number(what, value);
}

} // namespace kovalt::standin::bounds
