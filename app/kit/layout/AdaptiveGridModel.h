// SPDX-License-Identifier: MIT
// The adaptive grid's columns: as many equal columns of at least the minimum width as fit, each
// at most the maximum when one is given. QtCore only, so screen models can ask it too.
#pragma once

namespace kovalt {

struct AdaptiveColumns {
    int count = 1;  //!< columns, one at least
    int width = 0;  //!< width of every column
    int offset = 0; //!< space before the first column: columns held back by the maximum are centred
};

//! The columns of at least `minimum` (and, when `maximum` > 0, at most `maximum`) that fit in
//! `width` with `spacing` between them.
AdaptiveColumns adaptiveColumns(int width, int minimum, int spacing, int maximum = 0);

} // namespace kovalt
