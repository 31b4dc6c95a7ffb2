// SPDX-License-Identifier: MIT
#include "app/body/BodyPalette.h"

namespace kovalt {
namespace {
// Gives each body role its colour, either shared with the theme through DSColor or built from a
// fixed hex text. The fixed ones are function-local statics, made on the first call and then
// reused, so the references handed out stay valid while the program runs. of() only routes a role
// to its accessor.
DynamicColor paletteColor(const char* hex)
{
    return DynamicColor(colorFromHex(QString::fromLatin1(hex)));
}
} // namespace

const DynamicColor& BodyPalette::intake() { return DSColor::warning; }
const DynamicColor& BodyPalette::move() { static const DynamicColor c = paletteColor("#FF375F"); return c; }
const DynamicColor& BodyPalette::exercise() { return DSColor::success; }
const DynamicColor& BodyPalette::protein() { static const DynamicColor c = paletteColor("#EF4444"); return c; }
const DynamicColor& BodyPalette::carb() { static const DynamicColor c = paletteColor("#F59E0B"); return c; }
const DynamicColor& BodyPalette::fat() { static const DynamicColor c = paletteColor("#3B82F6"); return c; }
const DynamicColor& BodyPalette::weight() { return DSColor::indigo; }
const DynamicColor& BodyPalette::heart() { static const DynamicColor c = paletteColor("#FF375F"); return c; }
const DynamicColor& BodyPalette::sleep() { static const DynamicColor c = paletteColor("#5E5CE6"); return c; }
const DynamicColor& BodyPalette::steps() { return DSColor::success; }

const DynamicColor& BodyPalette::of(BodyRole role)
{
    // There is no default label, so compilers that warn about unhandled enumerators can point out
    // a new role; the return after the switch covers values outside the enum.
    switch (role) {
    case BodyRole::Intake: return intake();
    case BodyRole::Move: return move();
    case BodyRole::Exercise: return exercise();
    case BodyRole::Protein: return protein();
    case BodyRole::Carb: return carb();
    case BodyRole::Fat: return fat();
    case BodyRole::Weight: return weight();
    case BodyRole::Heart: return heart();
    case BodyRole::Sleep: return sleep();
    case BodyRole::Steps: return steps();
    }
    return intake();
}

} // namespace kovalt
