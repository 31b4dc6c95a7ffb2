// SPDX-License-Identifier: MIT
#include "app/kit/theme/ThemeModel.h"

namespace kovalt {

// Takes the portal's answer first and the window's lightness only without one: 127 gives Dark, 128
// gives Light.
Appearance resolveAppearance(std::optional<std::uint32_t> portalColorScheme, int windowLightness)
{
    if (portalColorScheme)
        return *portalColorScheme == 1u ? Appearance::Dark : Appearance::Light;
    return windowLightness < 128 ? Appearance::Dark : Appearance::Light;
}

} // namespace kovalt
