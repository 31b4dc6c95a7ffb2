// SPDX-License-Identifier: MIT
// The limits of Limits.h applied to single values, whichever way they came in: a JSON field, a
// statement cell, a form field or a number inside a sentence. Past a limit the request is refused
// with 400 and a detail naming `what` ("字段 \"amount\"", "第 2 行的金额").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kovalt::standin::bounds {

//! 400 when `text` is longer than limits::kMaxText bytes.
void text(const std::string& what, std::string_view text);
//! `text` trimmed as sentences are; 422 when that leaves nothing ("<what>不能为空"), 400 when it
//! is longer than limits::kMaxNameChars characters.
std::string name(const std::string& what, const std::string& text);
//! `value`, or 400 when it is not finite or its magnitude passes limits::kMaxNumber.
double number(const std::string& what, double value);
//! `value`, or 400 when it lies outside limits::kMinRate to limits::kMaxRate.
double rate(const std::string& what, double value);

//! The whole of `text` read as a decimal number ("-12.50", "1e3"); none when it is not one ("2x",
//! "nan", "inf", "+1", " 1"). A number past the bound (however many digits) is refused with 400.
std::optional<double> parse(const std::string& what, std::string_view text);
//! The decimal number at the start of `text`, which begins with a digit ("12.5个" → 12.5); 400
//! when it passes the bound.
double leading(const std::string& what, std::string_view text);

} // namespace kovalt::standin::bounds
