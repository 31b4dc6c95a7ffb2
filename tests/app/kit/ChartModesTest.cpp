// SPDX-License-Identifier: MIT
#include "app/kit/charts/BarCharts.h"
#include "app/kit/charts/RadialCharts.h"
#include "app/kit/charts/XYCharts.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/KitFixture.h"

#include <QGridLayout>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt {
namespace {

using namespace charts;

// Checks the drawing modes of the line chart, bar chart and sparkline: fixed value ranges, hidden
// axes, texts above bars and the smooth form. Numeric rules are read from the scale and the point
// positions; the rest is judged from a grabbed image, by counting pixels or probing single ones.
// For that the series get strong colours and the axes are mostly hidden, so that what remains can
// be attributed to the data. The two constants stand for readings that a chart has to leave out
// without upsetting its scale.
constexpr double kChartNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kChartInf = std::numeric_limits<double>::infinity();

// Rows of `image` in [from, to) that hold a strongly coloured pixel (the series' colour, never the
// greys of a frame or the background).
int colouredPixels(const QImage& image, int fromRow, int toRow)
{
    // Counts pixels, not rows: a row with ten matching pixels adds ten. The range is cut to the
    // image, so one lying outside it gives 0.
    int count = 0;
    for (int y = std::max(0, fromRow); y < std::min(image.height(), toRow); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).hslSaturation() > 120 && image.pixelColor(x, y).alpha() > 60)
                ++count;
    return count;
}

// Pixels that differ from the widget's background (its top-left corner is left blank).
int paintedPixels(const QImage& image)
{
    // A chart that painted its top-left corner would turn this count round, so callers need that
    // pixel blank.
    const QColor background = image.pixelColor(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                ++count;
    return count;
}

TEST(LineChartFixedDomain, TheScaleIsTheRangeGivenWithTicksInside)
{
    struct Case {
        const char* name;
        double low, high;
        double min, max;
    };
    // Equal bounds of 5 move half a unit each way, to 4.5 and 5.5. With NaN as one bound the good
    // one, 3, is dropped as well and the scale becomes 0..1.
    const Case cases[] = {
        {"as given, no nice widening", 58.8, 71.2, 58.8, 71.2},
        {"out of order is swapped", 71.2, 58.8, 58.8, 71.2},
        {"equal bounds move apart", 5, 5, 4.5, 5.5},
        {"a bound that is not finite gives 0..1", kChartNaN, 3, 0, 1},
    };
    for (const Case& c : cases) {
        const Scale s = fixedScale(c.low, c.high, 4);
        EXPECT_NEAR(s.min, c.min, 1e-9) << c.name;
        EXPECT_NEAR(s.max, c.max, 1e-9) << c.name;
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(s.ticks.empty()) << c.name;
        for (double t : s.ticks) {
            EXPECT_GE(t, s.min - 1e-9) << c.name;
            EXPECT_LE(t, s.max + 1e-9) << c.name;
        }
        // The 4 passed in is a wish, not an exact count: round steps may give a few more or fewer
        // ticks.
        EXPECT_LE(s.ticks.size(), 6u) << c.name;
    }
    const Scale trend = fixedScale(58.8, 71.2, 4);
    EXPECT_EQ(trend.ticks, (std::vector<double>{60, 65, 70})) << "nice steps inside the range";
    // A range beyond the doubles: ordered, finite, no ticks, no endless loop.
    const double most = std::numeric_limits<double>::max();
    // The span from -max to max overflows to infinity, so no usable step can be derived from it.
    const Scale wide = fixedScale(-most, most, 4);
    EXPECT_LT(wide.min, wide.max);
    EXPECT_TRUE(wide.ticks.empty());
    // Adding a small amount to the largest double rounds back to the same value, so the usual
    // half-unit move would leave the bounds equal.
    const Scale ends = fixedScale(most, most, 4);
    EXPECT_LT(ends.min, ends.max) << "equal bounds at the end of the doubles stay ordered";

    LineChart chart;
    chart.setSeries({{QStringLiteral("体重"), Qt::blue, {70, 71}}});
    // Given high bound first, to show that the widget orders the pair as fixedScale does.
    chart.setValueDomain(std::pair{71.2, 58.8});
    EXPECT_DOUBLE_EQ(chart.scale().min, 58.8);
    EXPECT_DOUBLE_EQ(chart.scale().max, 71.2);
    // Here the widget differs from fixedScale: instead of 0..1 it drops the domain and scales to
    // the data, 70 and 71.
    chart.setValueDomain(std::pair{kChartInf, 1.0});
    EXPECT_LE(chart.scale().min, 0) << "a non-finite domain lets the data decide (from zero by default)";
    EXPECT_GE(chart.scale().max, 71);
}

TEST(LineChartFixedDomain, AValueThatIsNotFiniteIsLeftOutOfTheRangeAndTheLine)
{
    LineChart chart;
    chart.resize(300, 160);
    // Without this the scale would start at zero and the check for at least 60 could not hold.
    chart.setIncludeZero(false);
    chart.setSeries({{QStringLiteral("体重"), Qt::blue, {70, kChartInf, 72, kChartNaN, 71, -kChartInf}}});
    EXPECT_GE(chart.scale().min, 60);
    EXPECT_LE(chart.scale().max, 80);
    // Three of the six values are finite: 70, 72 and 71. The others get no position.
    EXPECT_EQ(chart.pointPositions(0).size(), 3u);
    EXPECT_GT(paintedPixels(chart.grab().toImage()), 0);
}

class LineChartClipping : public test::KitTest {};

// A line far beyond a fixed range is cut at the range's edges: with the axes hidden the plot
// keeps 2 px free on every side, and nothing of the series reaches them.
TEST_F(LineChartClipping, TheLineStopsAtTheEdgesOfAFixedRange)
{
    // A smoothed curve can swing beyond its own points, so both forms have to be cut.
    for (const bool smooth : {false, true}) {
        LineChart chart;
        chart.resize(240, 120);
        chart.setAxesHidden(true);
        // All of these lie outside the range 20..80. The last two are finite, so no filter for NaN
        // or infinity removes them; they give coordinates far outside the widget.
        LineChart::Series s{QStringLiteral("步数"), QColor("#10B981"), {100, 0, 100, 0, 1e300, -1e300}};
        s.smooth = smooth;
        // The filled area has to stop at the same edges as the line.
        s.area = true;
        chart.setSeries({s});
        chart.setValueDomain(std::pair{20.0, 80.0});
        const QImage image = chart.grab().toImage();
        // The image is 120 rows high: rows 2 to 117 belong to the plot, 0 and 1 and 118 and 119
        // are the free margin.
        EXPECT_GT(colouredPixels(image, 2, 118), 100) << "the line is drawn inside, smooth " << smooth;
        EXPECT_EQ(colouredPixels(image, 0, 2), 0) << "nothing above the range, smooth " << smooth;
        EXPECT_EQ(colouredPixels(image, 118, 120), 0) << "nothing below the range, smooth " << smooth;
    }
}

TEST_F(LineChartClipping, HiddenAxesDrawNoGridAndNoTexts)
{
    LineChart chart;
    chart.resize(240, 120);
    chart.setXLabels({"3/1", "3/2"});
    // With no series, whatever is painted comes from the grid and the texts.
    chart.setSeries({});
    EXPECT_GT(paintedPixels(chart.grab().toImage()), 0) << "grid lines and texts by default";
    chart.setAxesHidden(true);
    EXPECT_EQ(paintedPixels(chart.grab().toImage()), 0);
}

class BarChartAnnotations : public test::KitTest {};

// The text sits above its bar and inside the widget, even over the tallest bar.
TEST_F(BarChartAnnotations, TextAboveTheBar)
{
    // The run without a text is the control: it shows that pixels above the bar come from the text
    // alone.
    for (const bool annotated : {false, true}) {
        BarChart chart;
        chart.resize(120, 160);
        chart.setAxesHidden(true);
        chart.setBars({{45, QColor("#10B981"), annotated ? QStringLiteral("45m") : QString()}});
        const QImage image = chart.grab().toImage();
        int top = -1;
        // The first row with strong colour is taken as the bar's top, which works as long as the
        // text above is not strongly coloured itself.
        for (int y = 0; y < image.height() && top < 0; ++y)
            if (colouredPixels(image, y, y + 1) > 0)
                top = y;
        ASSERT_GT(top, 0) << "a bar is drawn";
        int above = 0; // clear of the bar's antialiased edge
        for (int y = 0; y < top - 1; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != image.pixelColor(0, 0))
                    ++above;
        if (annotated) {
            EXPECT_GT(above, 10) << "the text above the bar";
        } else {
            EXPECT_EQ(above, 0);
        }
    }
}

TEST_F(BarChartAnnotations, AFixedRangeCutsTallBars)
{
    BarChart chart;
    chart.resize(120, 160);
    chart.setAxesHidden(true);
    // One bar above the range, one that is NaN and one so large that its height must be cut before
    // drawing.
    chart.setBars({{500, QColor("#10B981"), QStringLiteral("500m")}, {kChartNaN}, {1e300, QColor("#10B981")}});
    chart.setValueDomain(std::pair{0.0, 100.0});
    const QImage image = chart.grab().toImage();
    EXPECT_EQ(colouredPixels(image, 0, 2), 0) << "bars end at the top of the range";
    EXPECT_GT(colouredPixels(image, 2, 158), 0);
}

class SparklineSmooth : public test::KitTest {};

TEST_F(SparklineSmooth, FewerThanTwoValuesDrawAFaintBarAcrossTheMiddle)
{
    // The last list has three entries but a single finite one, so it counts as fewer than two.
    const std::vector<double> few[] = {{}, {72.5}, {kChartNaN, 3, kChartInf}};
    for (const std::vector<double>& values : few) {
        Sparkline spark;
        spark.resize(120, 28);
        spark.setForm(Sparkline::Form::Smooth);
        spark.setValues(values, DSColor::success);
        const QImage image = spark.grab().toImage();
        const QColor background = image.pixelColor(0, 0);
        // The widget is 120 × 28, so (60, 14) is its centre and x = 1 lies almost at the left
        // edge. Rows 4 and 24 must stay bare, which keeps the bar thin.
        EXPECT_NE(image.pixelColor(60, 14), background) << values.size();
        EXPECT_NE(image.pixelColor(1, 14), background) << "across the full width";
        EXPECT_EQ(image.pixelColor(60, 4), background);
        EXPECT_EQ(image.pixelColor(60, 24), background);
        EXPECT_GT(image.pixelColor(60, 14).lightness(), 190) << "faint: a quarter of the colour";
    }
}

// The marked form puts a solid dot on the newest value; the smooth form leaves it bare.
TEST_F(SparklineSmooth, NoDotOnTheLastValue)
{
    // The marked form is the control: it proves that the probed pixel would show a dot if there
    // were one.
    for (const Sparkline::Form form : {Sparkline::Form::Marked, Sparkline::Form::Smooth}) {
        Sparkline spark;
        spark.resize(120, 40);
        spark.setForm(form);
        // A filled area would colour the pixel under the line and hide the difference.
        spark.setFilled(false);
        spark.setValues({3, 3, 3, 3}, DSColor::success); // flat: the line runs along the middle
        const std::vector<QPointF> points = spark.pointPositions();
        ASSERT_EQ(points.size(), 4u);
        const QImage image = spark.grab().toImage();
        // Just under the last point: inside a dot of radius 2.5, outside a line 1.5 wide.
        const QColor below = image.pixelColor(int(points.back().x()) - 1, int(points.back().y()) + 1);
        if (form == Sparkline::Form::Marked) {
            EXPECT_LT(below.lightness(), 170);
        } else {
            EXPECT_GT(below.lightness(), 230);
        }
    }
}

TEST_F(SparklineSmooth, Screenshot)
{
    QWidget panel;
    auto* grid = new QGridLayout(&panel);

    // A trend with a fixed range and quiet grid lines: the body charts' frame.
    auto* trend = new LineChart;
    LineChart::Series weight{QStringLiteral("体重"), DSColor::indigo(), {71.2, 70.8, 70.9, 70.1, 69.8, 70.2}};
    weight.smooth = true;
    weight.area = true;
    weight.lineWidth = 2.5;
    weight.areaOpacity = {0.16, 0};
    // One entry per value, in the same order, so the lists must keep the same length; only the
    // last differs.
    weight.marks = {{0}, {0}, {0}, {0}, {0}, {60}};
    trend->setSeries({weight});
    // The values run from 69.8 to 71.2, so this range leaves 0.48 free above and below them.
    trend->setValueDomain(std::pair{69.32, 71.68});
    trend->setGridColor(DSColor::gray100);
    // The empty labels hold their places, so that the dates stay under the first, third and fifth
    // value.
    trend->setXLabels({"3/1", "", "3/3", "", "3/5", ""});
    grid->addWidget(trend, 0, 0);

    // A smoothed line between high and zero values, cut at the range's edges, axes hidden.
    auto* clipped = new LineChart;
    LineChart::Series steps{QStringLiteral("步数"), DSColor::success(), {9000, 0, 0, 12000, 0, 8000, 7500}};
    steps.smooth = true;
    steps.area = true;
    clipped->setSeries({steps});
    // 12000 lies above this range, so the peak is cut there.
    clipped->setValueDomain(std::pair{0.0, 10000.0});
    clipped->setAxesHidden(true);
    grid->addWidget(clipped, 0, 1);

    // Bars with their values above them.
    auto* bars = new BarChart;
    std::vector<BarChart::Bar> week;
    const double minutes[] = {45, 0, 30, 90, 0, 60, 20};
    // A day of zero minutes gets an empty text, so no "0m" stands over a missing bar.
    for (double m : minutes)
        week.push_back({m, DSColor::success(), m > 0 ? QString::number(m) + u'm' : QString()});
    bars->setBars(week);
    bars->setGradientFill(true);
    bars->setXLabels({"一", "二", "三", "四", "五", "六", "日"});
    bars->setAxisText(minutesAxisText);
    grid->addWidget(bars, 1, 0);

    auto* hiddenBars = new BarChart;
    // The same bars again, for comparison: without axes and without the gradient.
    hiddenBars->setBars(week);
    hiddenBars->setAxesHidden(true);
    grid->addWidget(hiddenBars, 1, 1);

    // The smooth sparkline, and its faint bar for a single value.
    auto* sparks = new QWidget;
    auto* sparkColumn = new QVBoxLayout(sparks);
    auto* smooth = new Sparkline;
    smooth->setForm(Sparkline::Form::Smooth);
    smooth->setValues({70.4, 70.1, 70.6, 69.9, 70.2, 69.5, 69.8}, DSColor::indigo);
    smooth->setFixedHeight(28);
    auto* single = new Sparkline;
    single->setForm(Sparkline::Form::Smooth);
    // A single value has no trend to draw, so this shows the faint bar.
    single->setValues({8200}, DSColor::success);
    single->setFixedHeight(28);
    auto* marked = new Sparkline;
    marked->setValues({3, 5, 4, 6, 9, 7, 8}, DSColor::success);
    sparkColumn->addWidget(smooth);
    sparkColumn->addWidget(single);
    sparkColumn->addWidget(marked);
    grid->addWidget(sparks, 2, 0, 1, 2);
    // Just the two chart rows get a minimum height; the row of sparklines keeps its own.
    for (int r = 0; r < 2; ++r)
        grid->setRowMinimumHeight(r, 180);
    test::kitScreenshots(&panel, QStringLiteral("ChartModes"), QSize(680, 520));
}

} // namespace
} // namespace kovalt
