// SPDX-License-Identifier: MIT
// How the desktop's colour scheme becomes the kit's appearance. QtCore only.
#pragma once

#include <cstdint>
#include <optional>

namespace kovalt {

enum class Appearance { Light, Dark };

//! The desktop portal's "color-scheme" answer (org.freedesktop.appearance): 1 prefers dark,
//! 2 prefers light, 0 or anything else states no preference, which is light: the palette Qt
//! holds then may be the one the portal's platform theme made dark from the scheme it read at
//! start. Only without an answer does the window colour's lightness (0..255) of the desktop
//! palette decide: a dark window means dark.
Appearance resolveAppearance(std::optional<std::uint32_t> portalColorScheme, int windowLightness);

} // namespace kovalt
