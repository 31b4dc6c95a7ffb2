// SPDX-License-Identifier: MIT
// The body colours: energy, macros and key metrics. A caller uses the member that names what it
// colours, even where two members share a value.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/kit/theme/Theme.h"

namespace kovalt {

struct BodyPalette {
    static const DynamicColor& intake();   //!< food energy eaten
    static const DynamicColor& move();     //!< active energy burned
    static const DynamicColor& exercise(); //!< workouts and training volume
    static const DynamicColor& protein();
    static const DynamicColor& carb();
    static const DynamicColor& fat();
    static const DynamicColor& weight();   //!< follows the appearance
    static const DynamicColor& heart();    //!< resting heart rate
    static const DynamicColor& sleep();
    static const DynamicColor& steps();

    //! The member of a role the models give.
    static const DynamicColor& of(BodyRole role);
};

} // namespace kovalt
