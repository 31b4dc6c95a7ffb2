// SPDX-License-Identifier: MIT
// A tall card paints only the band asked for: that band must look as it does in the whole card.
#include "app/kit/cards/Cards.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

TEST(CardTallPaint, ABandPaintedAloneLooksAsInTheWholeCard)
{
    Card card;
    card.setFixedSize(360, 4000);
    const QImage whole = card.grab().toImage();
    const struct {
        const char* name;
        QRect band;
    } cases[] = {
        {"the top edge and its corners", QRect(0, 0, 360, 40)},
        {"just below the top corners", QRect(0, 20, 360, 30)},
        {"the middle", QRect(0, 1800, 360, 300)},
        {"a thin band", QRect(0, 2500, 360, 1)},
        {"just above the bottom corners", QRect(0, 3940, 360, 30)},
        {"the bottom edge and its shadow", QRect(0, 3950, 360, 50)},
        {"a side only", QRect(0, 1000, 12, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage band = card.grab(c.band).toImage();
        EXPECT_EQ(band, whole.copy(c.band));
    }
}

} // namespace
} // namespace kovalt::test
