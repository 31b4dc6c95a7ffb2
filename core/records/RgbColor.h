// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kovalt {

//! An opaque sRGB colour with 8-bit channels; the app turns it into a QColor.
struct RgbColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    //! The toolkit's neutral gray (#8E8E93), used where a colour text does not parse.
    static constexpr RgbColor standardGray() { return {0x8E, 0x8E, 0x93}; }

    bool operator==(const RgbColor&) const = default;
};

} // namespace kovalt
