// SPDX-License-Identifier: MIT
#include "app/kit/layout/AdaptiveGridModel.h"

#include <algorithm>

namespace kovalt {

// Settles the column count first, then the width that shares out what the gaps leave, and last the
// cap.
AdaptiveColumns adaptiveColumns(int width, int minimum, int spacing, int maximum)
{
    width = std::max(0, width);
    spacing = std::max(0, spacing);
    AdaptiveColumns columns;
    // The last column needs no gap, so one is added: 320 wide, minimum 100, spacing 10 gives 330 /
    // 110 = 3.
    if (minimum > 0)
        columns.count = std::max(1, (width + spacing) / (minimum + spacing));
    columns.width = std::max(0, (width - (columns.count - 1) * spacing) / columns.count);
    if (maximum > 0 && columns.width > std::max(maximum, minimum)) {
        columns.width = std::max(maximum, minimum);
        columns.offset = (width - columns.count * columns.width - (columns.count - 1) * spacing) / 2;
    }
    return columns;
}

} // namespace kovalt
