// SPDX-License-Identifier: MIT
// Layout decisions of the page header. QtCore only.
#pragma once

namespace kovalt {

//! The month switcher shows only when its label and both actions are given.
inline bool showsMonthSwitcher(bool hasLabel, bool hasPrevious, bool hasNext)
{
    return hasLabel && hasPrevious && hasNext;
}

//! A desktop window has no size class: the compact arrangement is used when the header is
//! narrower than its regular arrangement needs.
inline bool useCompactLayout(int availableWidth, int regularWidth)
{
    return availableWidth < regularWidth;
}

} // namespace kovalt
