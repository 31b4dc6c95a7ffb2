// SPDX-License-Identifier: MIT
#include "standin/QueryLimit.h"

#include "standin/ApiError.h"

#include <charconv>

namespace kovalt::standin {

// Reads `limit` strictly as a decimal integer: from_chars accepts no leading blank or plus sign,
// and text left after the digits, as in "10x", is refused like an overflow or a number out of
// range.
std::int64_t queryLimit(const Call& call, std::int64_t most, std::int64_t fallback)
{
    const auto text = call.param("limit");
    if (!text && fallback > 0)
        return fallback;
    const std::string value = text ? *text : call.requireParam("limit");
    std::int64_t limit = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), limit);
    if (ec != std::errc() || ptr != value.data() + value.size() || limit < 1 || limit > most)
        badInput("limit 应为 1 到 " + std::to_string(most) + " 的整数");
    return limit;
}

} // namespace kovalt::standin
