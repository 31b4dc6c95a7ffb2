// SPDX-License-Identifier: MIT
// libFuzzer target of the agent stream reader; built and run by scripts/fuzz.
#include "fuzz/SSEFuzzCheck.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto reads = kovalt::fuzz::readsOf(data, size);
    for (const auto& read : reads)
        if (!(read == reads.front()))
            std::abort(); // the chunking changed what was read
    return 0;
}
