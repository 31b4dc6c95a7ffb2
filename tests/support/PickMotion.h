// SPDX-License-Identifier: MIT
// A pick that moves a look from one widget to another (a tint, a ring): what every such pick is
// checked for, with animations on and off.
#pragma once

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace kovalt::test {

//! Right after `to` was picked instead of `from`: animated, both are on their way between their
//! looks; with animations off, both are there at once. Either way both come to rest there.
//! `look` tells how far a widget has taken its picked look (0..1).
template <class Widget>
void expectPickMoves(Widget* from, Widget* to, double (Widget::*look)() const, bool animated)
{
    if (animated) {
        EXPECT_LT((to->*look)(), 1.0) << "taking the picked look";
        EXPECT_GT((from->*look)(), 0.0) << "giving it up";
    } else {
        EXPECT_DOUBLE_EQ((to->*look)(), 1.0) << "at once";
        EXPECT_DOUBLE_EQ((from->*look)(), 0.0) << "at once";
    }
    WAIT_TRUE((to->*look)() == 1.0 && (from->*look)() == 0.0, 5000);
}

} // namespace kovalt::test
