// SPDX-License-Identifier: MIT
// Reading request targets as the client sends them: the raw path is split on "/" first and each
// segment is percent-decoded exactly once; query values decode "%XX" only and keep "+" as it is.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kovalt::standin::url {

std::string decode(const std::string& text);
//! "/a/b%2Fc/" → {"a", "b/c", ""}.
std::vector<std::string> segments(const std::string& rawPath);
//! "a=1&b=&c" → {a: "1", b: "", c: ""}; the first of repeated keys wins.
std::map<std::string, std::string> query(const std::string& rawQuery);

} // namespace kovalt::standin::url
