// SPDX-License-Identifier: MIT
#include "app/kit/layout/AdaptiveGridModel.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "tests/app/kit/KitFixture.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Checks the column arithmetic twice: first as a plain function over a table of widths, then in a
// real TimeActionGrid that places buttons. A width is divided into as many columns of the minimum
// width as fit with their spacing; the columns then grow to share the rest, up to an optional
// maximum, and what is left over becomes an offset that centres them.
TEST(TimeActionGridColumns, AsManyAsFitEachAtMostTheMaximum)
{
    struct Case {
        const char* name;
        int width;
        int minimum;
        int maximum;
        // Count, width and offset, in that order. For 473 two columns share 473 - 12 = 461, so 230
        // each after rounding down. With a maximum of 200 they take 2 × 200 + 12 = 412, and half
        // of the remaining 61 gives the offset 30.
        AdaptiveColumns expected;
    };
    // Spacing 12 throughout: three columns of 150 need 3 × 150 + 2 × 12 = 474.
    const Case cases[] = {
        {"no width", 0, 150, 0, {1, 0, 0}},
        {"no width, with a maximum", 0, 150, 260, {1, 0, 0}},
        {"exactly three", 474, 150, 0, {3, 150, 0}},
        {"one pixel less is two", 473, 150, 0, {2, 230, 0}},
        {"exactly three, with a maximum", 474, 150, 260, {3, 150, 0}},
        {"one pixel less, under the maximum", 473, 150, 260, {2, 230, 0}},
        {"one pixel less, held at the maximum and centred", 473, 150, 200, {2, 200, 30}},
        {"one column, centred at the maximum", 300, 150, 260, {1, 260, 20}},
        {"two tiles of the overview", 272, 130, 220, {2, 130, 0}},
        {"one tile of the overview, a pixel short of two", 271, 130, 220, {1, 220, 25}},
        {"a maximum below the minimum keeps the minimum", 474, 150, 100, {3, 150, 0}},
        {"no minimum: one column over the whole width", 500, 0, 0, {1, 500, 0}},
        {"a negative width", -40, 150, 260, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const AdaptiveColumns got = adaptiveColumns(c.width, c.minimum, 12, c.maximum);
        EXPECT_EQ(got.count, c.expected.count) << c.name;
        EXPECT_EQ(got.width, c.expected.width) << c.name;
        EXPECT_EQ(got.offset, c.expected.offset) << c.name;
        // A maximum of 0 means no limit. columnCount takes no maximum, so it is compared in those
        // rows.
        if (c.maximum == 0) { // the grid's own count agrees
            EXPECT_EQ(TimeActionGrid::columnCount(c.width, c.minimum, 12), c.expected.count) << c.name;
        }
    }
}

class TimeActionGridLayout : public test::KitTest {};

// Cells held back by the maximum sit side by side in the middle of the grid.
TEST_F(TimeActionGridLayout, AMaximumCentresTheColumns)
{
    QWidget holder;
    auto* grid = new TimeActionGrid(150, 12, &holder);
    grid->setMaximumColumnWidth(260);
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QStringLiteral("x"));
        // Expanding lets a button take the full column width, so its geometry shows the column's.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(button);
        buttons.push_back(button);
    }
    // The layout is given its rectangle directly, so the holder need not be shown.
    grid->setGeometry(QRect(0, 0, 700, 200));
    // 700 holds four columns of 150, each 166 wide: under the maximum, from the left edge.
    EXPECT_EQ(buttons[0]->geometry().x(), 0);
    // (700 - 3 × 12) / 4 = 166, and the second column starts at 166 + 12 = 178.
    EXPECT_EQ(buttons[0]->width(), 166);
    EXPECT_EQ(buttons[1]->geometry().x(), 178);

    // Two columns would need 2 × 150 + 12 = 312, so 300 leaves one, held at 260 with (300 - 260) /
    // 2 = 20 on either side.
    grid->setGeometry(QRect(0, 0, 300, 200));
    // One column: 260 wide, 20 in from either side; the items stack.
    for (QPushButton* b : buttons) {
        EXPECT_EQ(b->geometry().x(), 20);
        EXPECT_EQ(b->width(), 260);
    }
    EXPECT_GT(buttons[1]->geometry().y(), buttons[0]->geometry().y());
}

} // namespace
} // namespace kovalt
