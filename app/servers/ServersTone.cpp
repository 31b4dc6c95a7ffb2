// SPDX-License-Identifier: MIT
#include "app/servers/ServersTone.h"

namespace kovalt::servers {

// Gives a tone its shared theme colour, returned by reference rather than built anew; a value
// outside the listed cases gets the Muted grey.
const DynamicColor& toneColor(Tone tone)
{
    switch (tone) {
    case Tone::Success: return DSColor::success;
    case Tone::Warning: return DSColor::warning;
    case Tone::Expense: return DSColor::expense;
    case Tone::Muted: return DSColor::gray400;
    case Tone::Neutral: return DSColor::gray600;
    case Tone::Accent: return DSColor::indigo;
    }
    return DSColor::gray400;
}

} // namespace kovalt::servers
