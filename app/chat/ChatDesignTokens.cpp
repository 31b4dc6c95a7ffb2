// SPDX-License-Identifier: MIT
#include "app/chat/ChatDesignTokens.h"

namespace kovalt::ChatDesignTokens {

const DynamicColor& accent() { return DSColor::indigo; }
const DynamicColor& activeRowFill() { return DSColor::indigoSoft; }
const DynamicColor& idle() { return DSColor::gray400; }
const DynamicColor& pinTint() { return DSColor::warning; }

const DynamicColor& running()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it. waiting() and errorTint() work the same way.
    static const DynamicColor color(colorFromHex(u"#16A34A"));
    return color;
}

const DynamicColor& waiting()
{
    static const DynamicColor color(colorFromHex(u"#D97706"));
    return color;
}

const DynamicColor& errorTint()
{
    static const DynamicColor color(colorFromHex(u"#DC2626"));
    return color;
}

} // namespace kovalt::ChatDesignTokens
