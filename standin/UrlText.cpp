// SPDX-License-Identifier: MIT
#include "standin/UrlText.h"

namespace kovalt::standin::url {

namespace {

// Turns raw request paths and query strings into decoded text. Both segments and query cut the raw
// text at its separators first and only then pass each piece to decode, so an escaped separator
// stays data. The digits come from hexValue, whose -1 marks a character that is not hexadecimal.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string decode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the percent sign; a cut-off or malformed escape is copied as
        // it stands, so "%4" and "%zz" come out unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string> segments(const std::string& rawPath)
{
    std::vector<std::string> out;
    // Only one leading slash is dropped: "" and "/" both give a single empty segment, "//a" gives
    // "" and "a".
    std::size_t start = rawPath.empty() || rawPath[0] != '/' ? 0 : 1;
    for (;;) {
        const auto slash = rawPath.find('/', start);
        out.push_back(decode(rawPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start)));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return out;
}

std::map<std::string, std::string> query(const std::string& rawQuery)
{
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    // After a trailing "&" start equals the size, where substr still yields an empty pair, which
    // is skipped.
    while (start <= rawQuery.size() && !rawQuery.empty()) {
        const auto amp = rawQuery.find('&', start);
        const std::string pair = rawQuery.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            const std::string key = decode(pair.substr(0, eq));
            const std::string value = eq == std::string::npos ? std::string() : decode(pair.substr(eq + 1));
            out.emplace(key, value);
        }
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return out;
}

} // namespace kovalt::standin::url
