// SPDX-License-Identifier: MIT
// The chip wrap's line breaking, size and placement on plain geometry, and the layout placing
// real widgets by it.
#include "app/kit/layout/FlowLayout.h"

#include <QWidget>

#include <limits>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

using Rows = std::vector<FlowLayout::Row>;

// Checks the wrap in two stages. The static functions are given bare sizes and return rows, a
// total size or positions, so the arithmetic is tested without widgets; the last test then lets a
// real layout place real widgets by the same rules.
TEST(FlowLayoutArrange, LineBreaking)
{
    struct Case {
        const char* name;
        double width;
        std::vector<QSizeF> sizes;
        Rows rows;
    };
    // The gap is 8, so two children of 100 need 100 + 8 + 100 = 208: they share a line at 208 and
    // break at 207.
    const std::vector<Case> cases{
        {"no children: one empty row", 300, {}, {{{}, 0}}},
        {"two fill the line exactly", 208, {{100, 20}, {100, 20}}, {{{0, 1}, 20}}},
        {"one point short breaks", 207, {{100, 20}, {100, 20}}, {{{0}, 20}, {{1}, 20}}},
        {"wide child after others gets its own line", 150, {{50, 20}, {400, 30}, {50, 20}},
         {{{0}, 20}, {{1}, 30}, {{2}, 20}}},
        {"wide first child stays on the first line", 150, {{400, 30}, {50, 20}}, {{{0}, 30}, {{1}, 20}}},
        {"tallest child sets the line", 300, {{50, 20}, {50, 30}}, {{{0, 1}, 30}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlowLayout::arrange(c.width, c.sizes, 8), c.rows) << c.name;
}

TEST(FlowLayoutArrange, SizeClaimsTheFullWidth)
{
    // Two of these need 150 + 8 + 150 = 308, more than 200, so each has its own line. The 16 below
    // is the two gaps between three lines.
    const std::vector<QSizeF> lines{{150, 30}, {150, 30}, {150, 20}}; // three lines at 200
    EXPECT_EQ(FlowLayout::sizeThatFits(200.0, lines, 8, 8), QSizeF(200, 30 + 30 + 20 + 16));
    EXPECT_EQ(FlowLayout::sizeThatFits(200.0, {}, 8, 8), QSizeF(200, 0));
    // No width, or an infinite one: 320, and the lines break there.
    const std::vector<QSizeF> chips{{156, 10}, {156, 10}, {156, 10}};
    for (const std::optional<double> w : {std::optional<double>(), std::optional<double>(std::numeric_limits<double>::infinity())})
        EXPECT_EQ(FlowLayout::sizeThatFits(w, chips, 8, 8), QSizeF(320, 10 + 8 + 10));
}

TEST(FlowLayoutArrange, PlacementIsFlushLeftAndTopAligned)
{
    const std::vector<QSizeF> sizes{{100, 20}, {100, 30}, {100, 20}};
    // The second child starts at 10 + 100 + 8 = 118. The third would need 316 of the 210
    // available, so it drops below the taller child, to 5 + 30 + 8 = 43.
    const std::vector<QPointF> at = FlowLayout::placements(QRectF(10, 5, 210, 500), sizes, 8, 8);
    EXPECT_EQ(at, (std::vector<QPointF>{{10, 5}, {118, 5}, {10, 5 + 30 + 8}}));
}

TEST(FlowLayoutWidgets, PlacesWidgetsAtTheirIdealSizes)
{
    QWidget host;
    auto* flow = new FlowLayout(8, 8, &host);
    std::vector<QWidget*> chips;
    for (int w : {120, 90, 200}) {
        auto* chip = new QWidget;
        chip->setFixedSize(w, 24);
        flow->addWidget(chip);
        chips.push_back(chip);
    }
    host.resize(260, 200);
    // The host is never shown, so the layout is run by hand instead of waiting for a resize to
    // reach it.
    flow->setGeometry(QRect(0, 0, 260, 200));
    EXPECT_EQ(chips[0]->geometry(), QRect(0, 0, 120, 24));
    EXPECT_EQ(chips[1]->geometry(), QRect(128, 0, 90, 24));
    EXPECT_EQ(chips[2]->geometry(), QRect(0, 32, 200, 24));
    EXPECT_EQ(flow->heightForWidth(260), 24 + 8 + 24);
    // All three need 120 + 8 + 90 + 8 + 200 = 426, which fits in 500 but not in 260.
    EXPECT_EQ(flow->heightForWidth(500), 24);
}

} // namespace
} // namespace kovalt::test
