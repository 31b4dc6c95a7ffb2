// SPDX-License-Identifier: MIT
// The cases of a text-valued enumeration, in the order its text table lists them.
#pragma once

#include "core/records/Json.h"

#include <array>
#include <tuple>

namespace kovalt {

template <json::TextEnum E>
constexpr auto allCases()
{
    constexpr auto texts = enumTexts(E{});
    std::array<E, std::tuple_size_v<decltype(texts)>> out{};
    for (std::size_t i = 0; i < texts.size(); ++i)
        out[i] = texts[i].first;
    return out;
}

} // namespace kovalt
