// SPDX-License-Identifier: MIT
// The property the agent stream reader must keep for any bytes: reading them whole, split into
// chunks of the sizes the input itself picks, or byte by byte gives the same events and the same
// end, and nothing crashes. Shared by the libFuzzer target and the corpus replay in core_tests.
#pragma once

#include "core/chat/SSEEventReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kovalt::fuzz {

struct SSERead {
    std::vector<AgentEvent> events;
    bool done = false;
    bool operator==(const SSERead&) const = default;
};

//! Reads `bytes` in chunks of the sizes in `sizes` (cycled; 0 means the rest at once).
inline SSERead readSSE(std::string_view bytes, const std::vector<std::size_t>& sizes)
{
    SSEEventReader reader;
    SSERead out;
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        const std::size_t size = sizes.empty() || sizes[i % sizes.size()] == 0 ? bytes.size() - at : sizes[i % sizes.size()];
        const std::size_t n = std::min(size, bytes.size() - at);
        reader.feed(bytes.substr(at, n), out.events);
        at += n;
    }
    reader.finish(out.events);
    out.done = reader.done();
    return out;
}

//! The reads that must agree for `data`; the first byte (when there is one) picks the chunk sizes.
inline std::vector<SSERead> readsOf(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::size_t> sizes;
    if (size > 0)
        sizes = {std::size_t(data[0] % 7) + 1, std::size_t(data[0] % 13) + 1, 2, 1};
    std::vector<SSERead> reads{readSSE(bytes, {}), readSSE(bytes, sizes)};
    if (size <= 4096)
        reads.push_back(readSSE(bytes, {1}));
    return reads;
}

} // namespace kovalt::fuzz
