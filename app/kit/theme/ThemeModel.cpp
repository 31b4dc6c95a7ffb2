// SPDX-License-Identifier: MIT
#include "app/kit/theme/ThemeModel.h"

namespace kovalt {

Appearance resolveAppearance(std::optional<std::uint32_t> portalColorScheme, int windowLightness)
{
    if (portalColorScheme == 1u)
        return Appearance::Dark;
    if (portalColorScheme == 2u)
        return Appearance::Light;
    return windowLightness < 128 ? Appearance::Dark : Appearance::Light;
}

} // namespace kovalt
