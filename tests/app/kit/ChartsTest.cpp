// SPDX-License-Identifier: MIT
#include "app/kit/charts/BarCharts.h"
#include "app/kit/charts/RadialCharts.h"
#include "app/kit/charts/XYCharts.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/support/PaintCount.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kovalt {
namespace {

using namespace charts;

// These checks call the layout helpers directly, with no widget and no fixture, so a failure here
// points at the arithmetic and not at painting. Each helper must also cope with zero, negative or
// non-finite input.
TEST(ChartGeometry, BandsSlicesAndRings)
{
    // Four bands over 400 give slots of 100. The first centre is half a slot, 50, and the band
    // takes 0.5 of the slot, so it is 50 wide and starts at 50 - 25 = 25. The last centre is 3 *
    // 100 + 50 = 350.
    const std::vector<Band> bands = bandLayout(4, 400, 0.5);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_DOUBLE_EQ(bands[0].center, 50);
    EXPECT_DOUBLE_EQ(bands[0].width, 50);
    EXPECT_DOUBLE_EQ(bands[0].start, 25);
    EXPECT_DOUBLE_EQ(bands[3].center, 350);
    // No bands and no length both give an empty list, so a caller can loop over the result without
    // checking either value first.
    EXPECT_TRUE(bandLayout(0, 400).empty());
    EXPECT_TRUE(bandLayout(3, 0).empty());

    const double nan = std::nan("");
    // Only 1 and 3 count towards the total of 4, so they sweep 90 and 270 degrees. The other
    // entries still get a span each, which keeps the result index equal to the input index.
    const std::vector<Span> spans = sliceSpans({1, 0, 3, -2, nan, std::numeric_limits<double>::infinity()});
    ASSERT_EQ(spans.size(), 6u);
    EXPECT_DOUBLE_EQ(spans[0].sweep, 90);
    EXPECT_DOUBLE_EQ(spans[1].sweep, 0);
    EXPECT_DOUBLE_EQ(spans[2].start, 90);
    EXPECT_DOUBLE_EQ(spans[2].sweep, 270);
    for (std::size_t i = 3; i < spans.size(); ++i)
        EXPECT_DOUBLE_EQ(spans[i].sweep, 0) << "negative and non-finite values take no room";
    // With a total of zero, a plain value / total would be NaN, and EXPECT_DOUBLE_EQ fails on NaN.
    // The sweep has to be a real 0.
    for (const Span& s : sliceSpans({0, 0}))
        EXPECT_DOUBLE_EQ(s.sweep, 0);

    // The sweep is 360 times the progress, held between 0 and 720. So 1.25 gives 450, past one
    // full turn, while 5 stops at two turns instead of reaching 1800. Negative and NaN progress
    // both give 0.
    const std::pair<double, double> rings[] = {{0, 0}, {-1, 0}, {0.5, 180}, {1, 360}, {1.25, 450}, {5, 720}, {nan, 0}};
    for (const auto& [progress, sweep] : rings)
        EXPECT_DOUBLE_EQ(RingChart::sweepFor(progress), sweep) << progress;

    // The pair is lowest, then highest. NaN has to be skipped explicitly because every ordered
    // comparison with it is false, and a list with nothing finite falls back to 0 and 0.
    EXPECT_EQ(finiteRange({nan, 3, -1, 7}), (std::pair<double, double>{-1, 7}));
    EXPECT_EQ(finiteRange({nan}), (std::pair<double, double>{0, 0}));
}

class Charts : public test::KitTest {};

TEST_F(Charts, ScalesCoverTheDataWithTheCallersAxisTexts)
{
    BarChart bars;
    // The highest value, 7.25, is rounded up to a scale end of 8. The lowest value is 2, yet the
    // scale starts at 0, and the NaN bar affects neither end.
    bars.setBars({{5.5}, {7.25}, {std::nan("")}, {2}});
    EXPECT_DOUBLE_EQ(bars.scale().min, 0);
    EXPECT_DOUBLE_EQ(bars.scale().max, 8);
    StackedBarChart stacked;
    // Positive and negative parts stack apart from each other. The first category reaches 120 + 90
    // = 210, and the second goes up to 200 and down to -30. Summing the second to 170 would lose
    // the part below zero.
    stacked.setSeries({{QStringLiteral("推进"), Qt::green, {120, 200}}, {QStringLiteral("消遣"), Qt::red, {90, -30}}});
    EXPECT_EQ(stacked.categoryCount(), 2);
    EXPECT_GE(stacked.scale().max, 210);
    EXPECT_LE(stacked.scale().min, -30);

    LineChart weight;
    weight.setIncludeZero(false);
    weight.setSeries({{QStringLiteral("体重"), Qt::blue, {71.2, 70.8, 70.1}, false}});
    EXPECT_GT(weight.scale().min, 60) << "a weight axis need not start at zero";
    EXPECT_LE(weight.scale().min, 70.1);

    ScatterChart scatter;
    scatter.setPoints({{1, 30}, {8, 90}});
    EXPECT_DOUBLE_EQ(scatter.xScale().max, 8);
}

// The test reads the painted pixels back, because the gradient shows nowhere else. Both settings
// go through the same sampling, so the plain bar acts as the control for the gradient one.
TEST_F(Charts, AGradientBarLightensTowardsItsEndAndAPlainOneDoesNot)
{
    for (const bool gradient : {false, true}) {
        BarChart chart;
        chart.resize(160, 200);
        chart.setBars({{10, QColor("#4F46E5")}});
        chart.setGradientFill(gradient);
        const QImage image = chart.grab().toImage();
        // The bar is the only saturated paint: its top and bottom rows, sampled in its middle.
        int top = image.height();
        // The bounds start inverted, so the first saturated pixel sets all four. If no pixel
        // qualifies, top stays at the image height and bottom at -1, and the assertion after the
        // scan fails.
        int bottom = -1;
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).hslSaturation() > 150) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // The 20 rows of minimum height also keep the two samples apart. They are taken 4 rows in
        // from each end, so more than 12 rows still lie between them.
        ASSERT_LT(top + 20, bottom) << "no bar drawn";
        const int x = (left + right) / 2;
        const int nearEnd = image.pixelColor(x, top + 4).lightness();
        const int nearAxis = image.pixelColor(x, bottom - 4).lightness();
        // The two thresholds leave a gap on purpose: a gradient must differ by more than 10 in
        // lightness, a plain fill by 1 at most. Anything between fails whichever setting is
        // tested.
        if (gradient)
            EXPECT_GT(nearEnd, nearAxis + 10);
        else
            EXPECT_NEAR(nearEnd, nearAxis, 1);
    }
}

TEST_F(Charts, ADonutsHoleRatioSetsItsRingWidth)
{
    DonutChart donut;
    donut.resize(220, 220);
    EXPECT_DOUBLE_EQ(donut.thickness(), 216 * 0.16) << "the thin default ring";
    // The outer radius is 216 / 2 = 108 and the width is 108 * (1 - ratio), so 0.5 gives 54. A
    // ratio below 0 counts as 0 and fills the disc with 108. A ratio above 1 still leaves a ring 1
    // wide.
    const std::pair<double, double> cases[] = {{0.5, 54}, {0.0, 108}, {1.5, 1}, {-1, 108}};
    for (const auto& [ratio, width] : cases) {
        donut.setHoleRatio(ratio);
        EXPECT_DOUBLE_EQ(donut.thickness(), width) << ratio;
    }
}

TEST(ChartGeometry, SmoothedLinePassesThroughEveryPointAndStaysStraightWhereItIs)
{
    EXPECT_TRUE(catmullRomSegments({}).empty());
    EXPECT_TRUE(catmullRomSegments({QPointF(1, 1)}).empty());
    // Two points: a straight piece, its handles on the points.
    const std::vector<CubicSegment> two = catmullRomSegments({QPointF(0, 0), QPointF(10, 20)});
    // A segment stores its two handles and its end. Its start is the end of the segment before, or
    // the first point, so n points give n - 1 segments and fewer than two points give none.
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].c1, QPointF(0, 0));
    EXPECT_EQ(two[0].c2, QPointF(10, 20));
    // Points on one line keep every handle on that line; each piece ends on its point.
    const std::vector<QPointF> straight{QPointF(0, 0), QPointF(10, 10), QPointF(20, 20), QPointF(40, 40)};
    const std::vector<CubicSegment> pieces = catmullRomSegments(straight);
    ASSERT_EQ(pieces.size(), 3u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].end, straight[i + 1]);
        // The sample points all have x equal to y, so a handle lies on their line exactly when its
        // own x and y agree. The uneven last gap, 20 to 40, checks that spacing does not push a
        // handle off it.
        EXPECT_NEAR(pieces[i].c1.x(), pieces[i].c1.y(), 1e-9) << i;
        EXPECT_NEAR(pieces[i].c2.x(), pieces[i].c2.y(), 1e-9) << i;
    }
    // A peak: the curve leaves the middle point level (its handles share its height).
    const std::vector<CubicSegment> peak = catmullRomSegments({QPointF(0, 0), QPointF(10, 10), QPointF(20, 0)});
    ASSERT_EQ(peak.size(), 2u);
    // The neighbours of the peak are both at height 0, so the direction through the middle point
    // is level. Both handles there sit at 10, one on each side of x = 10, which makes the two
    // pieces join without a corner.
    EXPECT_NEAR(peak[0].c2.y(), 10, 1e-9);
    EXPECT_NEAR(peak[1].c1.y(), 10, 1e-9);
    EXPECT_LT(peak[0].c2.x(), 10);
    EXPECT_GT(peak[1].c1.x(), 10);
    EXPECT_DOUBLE_EQ(kLineSmoothing, 0.5);
}

// Handles taken from the neighbours alone would overshoot. In the first case the point at (10,
// 100) lies between heights 20 and 100, which gives it a downward slope, and the flat piece after
// it would dip below 100. The handles must be limited to prevent that.
TEST(ChartGeometry, ASmoothedLineNeverSwingsPastItsLowestOrHighestPoint)
{
    // y grows downwards on screen, so 0 is the top here and the largest y the baseline.
    const std::pair<const char*, std::vector<QPointF>> cases[] = {
        {"a fall to a run of zeros", {QPointF(0, 20), QPointF(10, 100), QPointF(20, 100), QPointF(30, 100)}},
        {"a rise from zeros", {QPointF(0, 100), QPointF(10, 100), QPointF(20, 0), QPointF(30, 60)}},
        {"a week with a gap", {QPointF(0, 40), QPointF(10, 0), QPointF(20, 100), QPointF(30, 100), QPointF(40, 30)}},
    };
    for (const auto& [name, points] : cases) {
        SCOPED_TRACE(name);
        const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                     [](QPointF a, QPointF b) { return a.y() < b.y(); });
        // Segments carry no start point, so the loop keeps it here and moves it to the segment's
        // end after sampling.
        QPointF from = points.front();
        for (const CubicSegment& piece : catmullRomSegments(points)) {
            // The 51 samples include t = 0 and t = 1. The sum below is the cubic Bézier formula
            // for y alone, and the 1e-9 allowance in the checks absorbs its rounding.
            for (int step = 0; step <= 50; ++step) {
                const double t = step / 50.0, u = 1 - t;
                const double y = u * u * u * from.y() + 3 * u * u * t * piece.c1.y() + 3 * u * t * t * piece.c2.y() +
                                 t * t * t * piece.end.y();
                EXPECT_GE(y, low->y() - 1e-9) << t;
                EXPECT_LE(y, high->y() + 1e-9) << t;
            }
            from = piece.end;
        }
    }
}

TEST_F(Charts, ADayAxisPutsEachValueInTheMiddleOfItsDay)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // a system that is not Chinese
    LineChart chart;
    chart.resize(400, 160);
    LineChart::Series s{QStringLiteral("推进"), QColor("#4F46E5"), {60, 30, 90}};
    // The days are out of order on purpose: the axis has to sort them, while each value and mark
    // stays paired with its day by index. Here 60 belongs to the 12th, 30 to the 10th and 90 to
    // the 16th.
    s.days = {QDate(2025, 3, 12), QDate(2025, 3, 10), QDate(2025, 3, 16)};
    s.marks = {{80, 1}, {36, 0.45}, {36, 0.45}};
    chart.setDayAxis(true);
    chart.setSeries({s});
    const std::vector<QDate> days = chart.axisDays();
    ASSERT_EQ(days.size(), 7u) << "every calendar day from the first to the last, with or without a value";
    EXPECT_EQ(days.front(), QDate(2025, 3, 10));
    EXPECT_EQ(chart.xLabels(), (QStringList{"周一", "周二", "周三", "周四", "周五", "周六", "周日"}))
        << "Chinese weekday names whatever the system's language";
    // Positions come back in the order the series was given, not in date order, so at[0] is the
    // 12th, at[1] the 10th and at[2] the 16th. The 10th and the 16th are six columns apart.
    const std::vector<QPointF> at = chart.pointPositions(0);
    ASSERT_EQ(at.size(), 3u);
    // Columns of equal width: the 12th is the third column, the 16th the seventh.
    const double column = (at[2].x() - at[1].x()) / 6;
    EXPECT_GT(column, 0);
    EXPECT_NEAR(at[0].x() - at[1].x(), 2 * column, 1e-6);
    EXPECT_GT(at[1].y(), at[0].y()) << "30 sits lower than 60";
    EXPECT_TRUE(chart.scale().ticks.back() >= 90);

    // The weekday labels come from the day axis and no others were set, so switching it off leaves
    // both lists empty even though the series still has its days.
    chart.setDayAxis(false);
    EXPECT_TRUE(chart.axisDays().empty());
    EXPECT_TRUE(chart.xLabels().isEmpty());
}

// The charts are created without a parent. Adding them to the grid hands them to the panel, which
// deletes them when it goes out of scope.
TEST_F(Charts, Screenshot)
{
    QWidget panel;
    auto* grid = new QGridLayout(&panel);
    const QStringList days{"周一", "周二", "周三", "周四", "周五", "周六", "周日"};

    auto* bars = new BarChart;
    bars->setBars({{5.5}, {7.25}, {6}, {8.5}, {4}, {2.5, QColor("#F59E0B")}, {1, QColor("#F59E0B")}});
    bars->setXLabels(days);
    bars->setAxisText(hoursAxisText);
    grid->addWidget(bars, 0, 0);

    auto* stacked = new StackedBarChart;
    stacked->setSeries({{QStringLiteral("推进"), QColor("#34c759"), {120, 200, 90, 240, 60, 0, 30}},
                        {QStringLiteral("应付"), QColor("#ffcc00"), {60, 30, 90, 20, 80, 10, 0}},
                        {QStringLiteral("消遣"), QColor("#ff9500"), {30, 45, 60, 15, 120, 200, 180}}});
    stacked->setXLabels(days);
    stacked->setAxisText(minutesAxisText);
    grid->addWidget(stacked, 0, 1);

    auto* line = new LineChart;
    // The NaN is a day without a value in the middle of the line, while the zeros in the second
    // series are real values.
    line->setSeries({{QStringLiteral("支出"), DSColor::expense(), {320, 410, std::nan(""), 280, 510, 620, 300}, true},
                     {QStringLiteral("收入"), DSColor::income(), {0, 0, 1200, 0, 0, 0, 150}, false}});
    line->setXLabels({"3/9", "3/10", "3/11", "3/12", "3/13", "3/14", "3/15"});
    line->setAxisText([](double v) { return QStringLiteral("¥%1").arg(plainAxisText(v)); });
    grid->addWidget(line, 1, 0);

    auto* scatter = new ScatterChart;
    std::vector<ScatterChart::Point> points;
    // i / 12 is integer division, so the first twelve points sit on whole x values and the next
    // twelve 0.3 further right. Point 13 lands at x = 1.3, y = 40 + 481 % 60 = 41. Every fifth
    // point has its own colour.
    for (int i = 0; i < 24; ++i)
        points.push_back({double(i % 12) + 0.3 * (i / 12), 40.0 + (i * 37) % 60, i % 5 == 0 ? std::optional(QColor("#EC4899")) : std::nullopt});
    scatter->setPoints(points);
    scatter->setXAxisText(hoursAxisText);
    scatter->setAxisText(minutesAxisText);
    grid->addWidget(scatter, 1, 1);

    auto* donut = new DonutChart;
    // The slices add up to the 2,140 written in the centre, and the last one has no value, so it
    // takes no room in the ring.
    donut->setSlices({{QStringLiteral("餐饮"), 1280, QColor("#F59E0B")},
                      {QStringLiteral("交通"), 320, QColor("#0EA5E9")},
                      {QStringLiteral("娱乐"), 540, QColor("#EC4899")},
                      {QStringLiteral("其他"), 0, QColor("#6B7280")}});
    donut->setCenterText(QStringLiteral("¥2,140"), QStringLiteral("本月支出"));
    grid->addWidget(donut, 2, 0);

    auto* rings = new RingChart;
    rings->setRings({{0.82, DSColor::expense()}, {1.3, DSColor::success()}, {0.4, DSColor::indigo()}});
    rings->setCenterText(QStringLiteral("82%"));
    auto* spark = new Sparkline;
    spark->setValues({3, 5, 4, 6, 9, 7, 8}, DSColor::success);
    auto* cell = new QWidget;
    auto* cellLayout = new QVBoxLayout(cell);
    cellLayout->addWidget(rings, 1);
    cellLayout->addWidget(spark);
    grid->addWidget(cell, 2, 1);

    // Calendar days: a smoothed line with a point only where a day has a value, today stressed.
    auto* dayLine = new LineChart;
    LineChart::Series push{QStringLiteral("推进"), DSColor::indigo(), {95, 140, 60, 180}};
    push.smooth = true;
    push.days = {QDate(2025, 3, 10), QDate(2025, 3, 11), QDate(2025, 3, 13), QDate(2025, 3, 16)};
    push.marks = {{36, 0.45}, {36, 0.45}, {80, 1}, {36, 0.45}};
    dayLine->setDayAxis(true);
    // Ticks that are not whole numbers get an empty text, so the axis shows 30m but nothing for
    // 22.5.
    dayLine->setAxisText([](double v) { return v == std::floor(v) ? QString::number(v) + u'm' : QString(); });
    dayLine->setSeries({push});
    grid->addWidget(dayLine, 3, 0, 1, 2);
    for (int r = 0; r < 4; ++r)
        grid->setRowMinimumHeight(r, 200);
    test::kitScreenshots(&panel, QStringLiteral("Charts"), QSize(760, 900));
}

// A page hands every sparkline its values again at each change of any of them: only a line given
// other values or another colour is painted again.
TEST(SparklineRepaint, OnlyOtherValuesOrAnotherColourPaintAgain)
{
    Sparkline spark;
    spark.setValues({3, 5, 4}, DSColor::success);
    spark.resize(120, 40);
    spark.show();
    // Updates are queued, and handling one event can post another, so the event loop is turned
    // several times before paints are counted.
    const auto settlePaints = [] {
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    };
    // The paints caused by showing and resizing must be over before the counter is attached, or
    // they would be counted against the first case.
    settlePaints();
    auto* paints = new test::PaintCount(&spark); // owned by the sparkline
    // The cases build on each other: each is compared with the values and colour the previous one
    // left. Reordering them changes which ones should paint.
    const struct {
        const char* change;
        std::vector<double> values;
        DynamicColor color;
        bool paints;
    } cases[] = {
        {"the same values and colour", {3, 5, 4}, DSColor::success, false},
        {"another value", {3, 5, 6}, DSColor::success, true},
        {"another colour", {3, 5, 6}, DSColor::expense, true},
        {"one value fewer", {3, 5}, DSColor::expense, true},
        {"the same again", {3, 5}, DSColor::expense, false},
    };
    for (const auto& c : cases) {
        const int before = paints->count();
        spark.setValues(c.values, c.color);
        settlePaints();
        EXPECT_EQ(paints->count() > before, c.paints) << c.change;
    }
}

} // namespace
} // namespace kovalt
