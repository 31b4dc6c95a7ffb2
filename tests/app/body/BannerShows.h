// SPDX-License-Identifier: MIT
// What a body page's status row says, as the user reads it.
#pragma once

#include "app/body/BodySectionShell.h"
#include "app/kit/page/TimeStatusBanner.h"

#include <QLabel>

namespace kovalt::test {

//! Whether the status row of `shell` is shown with a visible text holding `text`.
inline bool bannerShows(const BodySectionShell& shell, const QString& text)
{
    const TimeStatusBanner* banner = shell.banner();
    if (banner->isHidden())
        return false;
    for (const QLabel* label : banner->findChildren<QLabel*>())
        if (label->isVisibleTo(banner) && label->text().contains(text))
            return true;
    return false;
}

} // namespace kovalt::test
