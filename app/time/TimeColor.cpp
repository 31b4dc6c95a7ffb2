// SPDX-License-Identifier: MIT
#include "app/time/TimeColor.h"

#include "app/kit/theme/ColorText.h"
#include "app/kit/theme/Theme.h"

#include <array>

namespace kovalt {

namespace {

// Picks a category's colour by falling through three sources: gray without a category, the
// category's own valid hex text, then this palette indexed by id. The same id therefore gets the
// same palette colour on each call. Reordering or resizing the palette recolours categories that
// have no valid colour of their own.
constexpr std::array<RgbColor, 9> kTimePalette{{
    {0x4F, 0x46, 0xE5},
    {0x0E, 0xA5, 0xE9},
    {0x10, 0xB9, 0x81},
    {0xF5, 0x9E, 0x0B},
    {0xEF, 0x44, 0x44},
    {0xEC, 0x48, 0x99},
    {0x8B, 0x5C, 0xF6},
    {0x14, 0xB8, 0xA6},
    {0xF9, 0x73, 0x16},
}};

} // namespace

QColor timeColor(const std::optional<TimeCategory>& category)
{
    if (!category)
        return DSColor::gray300();
    if (category->color && isValidHex(*category->color))
        return colorFromHex(*category->color);
    // Magnitude in unsigned arithmetic, so the lowest id does not overflow.
    const std::uint64_t id = category->id < 0 ? 0 - static_cast<std::uint64_t>(category->id)
                                              : static_cast<std::uint64_t>(category->id);
    // An id of -10 has magnitude 10, and 10 mod 9 picks index 1, the same colour as id 10.
    return toQColor(kTimePalette[id % kTimePalette.size()]);
}

} // namespace kovalt
