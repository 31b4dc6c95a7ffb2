// SPDX-License-Identifier: MIT
#include "app/body/BodyComponents.h"
#include "app/body/BodyWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/charts/XYCharts.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/support/PaintCount.h"
#include "tests/support/Wait.h"

#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt {
namespace {

// Checks the body widgets one by one, without a server, for what they show and how they react.
// Widgets are built straight from values, and then either their parts are read through accessors
// or they are painted to an image and compared pixel by pixel with another instance. Much of the
// input is deliberately awkward: not-a-number, infinities, zero targets, texts that are present
// but empty, and words in the wrong case. Where geometry or clicks matter, the widget is first
// sized and shown and pending events are processed, because layouts settle only then.
constexpr double kBadNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kBadInf = std::numeric_limits<double>::infinity();

// Paints a widget into an image without needing it on screen. Polishing first applies style and
// fonts, so two instances set up alike can be compared with ==.
QImage rendered(QWidget& widget)
{
    widget.ensurePolished();
    return widget.grab().toImage();
}

// Tells whether a widget exists and has not been hidden itself. Unlike isVisible(), isHidden()
// does not ask whether the parents are on screen.
bool shown(const QWidget* widget)
{
    return widget && !widget->isHidden();
}

// ---- rings ----------------------------------------------------------------------------------------

class ActivityRingViewDrawing : public test::KitTest {};

// One ring without centre texts, so that two images can differ only by what the progress draws.
// The id is new each time and must not influence the picture.
std::unique_ptr<kovalt::ActivityRingView> ring(double progress)
{
    return std::make_unique<kovalt::ActivityRingView>(std::vector<RingSpec>{{QUuid::createUuid(), progress,
                                                                             DSColor::expense, QStringLiteral("flame.fill")}},
                                                      std::nullopt, std::nullopt, 140, 15, 6);
}

// Above 1 draws the full ring, as 1 does; at or below 0 and not-a-number only the grey track.
TEST_F(ActivityRingViewDrawing, ProgressBeyondTheEndsDrawsAFullRingOrTheTrackOnly)
{
    const QImage full = rendered(*ring(1.0));
    const QImage trackOnly = rendered(*ring(0));
    // These three checks give the comparisons below their meaning. If the widget painted nothing,
    // the images would be equal whatever the progress was.
    EXPECT_NE(full, trackOnly);
    EXPECT_NE(rendered(*ring(0.5)), full);
    EXPECT_NE(rendered(*ring(0.5)), trackOnly);
    // Infinity and 1e300 stand beside 1.4 because the sweep has to be limited before it is turned
    // into an angle.
    for (double over : {1.4, kBadInf, 1e300}) {
        EXPECT_EQ(rendered(*ring(over)), full) << over;
    }
    // Not-a-number compares false with everything, so a plain test for "at or below zero" would
    // let it through.
    for (double none : {-0.2, kBadNaN, -kBadInf}) {
        EXPECT_EQ(rendered(*ring(none)), trackOnly) << none;
    }
    // The track's grey follows the appearance.
    const QColor top = trackOnly.pixelColor(70, 8);
    // The ring is 140 across with a line of 15, so at its top the line covers y from 0 to 15
    // around x = 70, and the pixel at (70, 8) lies in its middle. Comparing rgb() keeps this to
    // eight bits a channel, as the image stores it.
    EXPECT_EQ(top.rgb(), kovalt::ActivityRingView::trackColor(Appearance::Light).rgb());
    EXPECT_EQ(kovalt::ActivityRingView::trackColor(Appearance::Light), QColor::fromRgbF(0.91f, 0.91f, 0.91f));
    EXPECT_EQ(kovalt::ActivityRingView::trackColor(Appearance::Dark), QColor::fromRgbF(0.26f, 0.26f, 0.26f));
}

TEST_F(ActivityRingViewDrawing, RingsPastTheMiddleAreNotDrawn)
{
    // 40 across with lines of 15: the second ring would have a radius of -8.5.
    const auto draw = [](int rings) {
        // The parentheses matter: they ask for that many copies of one spec, where braces could be
        // read as a list of elements.
        std::vector<RingSpec> specs(std::size_t(rings), RingSpec{QUuid::createUuid(), 0.75, DSColor::success, {}});
        kovalt::ActivityRingView view(specs, std::nullopt, std::nullopt, 40, 15, 6);
        return rendered(view);
    };
    // The first radius is (40 - 15) / 2 = 12.5, and the next is smaller by line and gap, 21, which
    // gives -8.5. Three rings must therefore look like one.
    EXPECT_EQ(draw(1), draw(3));
    // Shows that the first ring is really drawn, so the equality above is not one of two empty
    // pictures.
    EXPECT_NE(draw(0), draw(1));
}

TEST_F(ActivityRingViewDrawing, CentreTextsOnlyWhenGiven)
{
    struct Case {
        const char* name;
        std::optional<QString> value, label;
    };
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt},
        {"figure only", QStringLiteral("1,820"), std::nullopt},
        {"caption only", std::nullopt, QStringLiteral("已摄入")},
        {"both", QStringLiteral("1,820"), QStringLiteral("已摄入")},
    };
    for (const Case& c : cases) {
        kovalt::ActivityRingView view({}, c.value, c.label, 140, 15, 6);
        auto* layer = view.findChild<QWidget*>(QStringLiteral("activityRingCenter"));
        // The centre layer exists when at least one text is given; with neither there is no empty
        // widget left lying over the rings.
        EXPECT_EQ(layer != nullptr, c.value || c.label) << c.name;
        EXPECT_EQ(view.centerValueText() != nullptr, c.value.has_value()) << c.name;
        EXPECT_EQ(view.centerLabelText() != nullptr, c.label.has_value()) << c.name;
        if (!layer)
            continue;
        // No rings: the centre of one ring, a square of 104 in the middle of 140.
        EXPECT_EQ(layer->geometry(), QRect(18, 18, 104, 104)) << c.name;
        // The base sizes come from the centre's square and not from the other text, so the figure
        // is 37 and the caption 16 whether they stand alone or together.
        if (view.centerValueText()) {
            EXPECT_EQ(view.centerValueText()->baseFont().pixelSize(), 37) << c.name;
        }
        if (view.centerLabelText()) {
            EXPECT_EQ(view.centerLabelText()->baseFont().pixelSize(), 16) << c.name;
        }
    }
    // A long figure shrinks to 40 % before it is cut; the caption to half.
    kovalt::ActivityRingView narrow({}, QStringLiteral("12,345,678,901"), QStringLiteral("一个很长很长的说明文字"), 140, 15, 6);
    // 40 % of 37 is 14.8, rounded to 15.
    EXPECT_EQ(narrow.centerValueText()->pixelSizeAt(104), 15);
    // Half of 16 is 8, the floor that a width of 20 forces.
    EXPECT_EQ(narrow.centerLabelText()->pixelSizeAt(20), 8);
}

// ---- tile -----------------------------------------------------------------------------------------

class MetricTileBadge : public test::KitTest {};

// Four tiles differ in unit, change and predicate only, so a difference in height, arrow or colour
// can be put down to one of these.
TEST_F(MetricTileBadge, ChangeBadgeAndUnit)
{
    kovalt::MetricTile plain(QStringLiteral("scalemass"), QStringLiteral("体重"), QStringLiteral("70.2"), QString(),
                             DSColor::indigo);
    kovalt::MetricTile rising(QStringLiteral("scalemass"), QStringLiteral("体重"), QStringLiteral("70.2"),
                              QStringLiteral("kg"), DSColor::indigo, 2.34);
    kovalt::MetricTile good(QStringLiteral("scalemass"), QStringLiteral("体重"), QStringLiteral("70.2"),
                            QStringLiteral("kg"), DSColor::indigo, -2.34, [](double d) { return d < 0; });
    // The same fall as in the tile before, but without a predicate. By default a rise is good and
    // a fall is not.
    kovalt::MetricTile bad(QStringLiteral("scalemass"), QStringLiteral("体重"), QStringLiteral("70.2"),
                           QStringLiteral("kg"), DSColor::indigo, -2.34);
    for (QWidget* tile : std::initializer_list<QWidget*>{&plain, &rising, &good, &bad})
        tile->resize(200, tile->sizeHint().height());

    EXPECT_EQ(plain.unitLabel(), nullptr) << "an empty unit leaves no gap";
    EXPECT_EQ(plain.arrow(), nullptr);
    // Tiles stand next to each other in a grid, so one without a change must not be shorter than
    // the rest.
    EXPECT_EQ(plain.sizeHint().height(), rising.sizeHint().height()) << "a tile without a change keeps the badge's height";
    EXPECT_EQ(plain.deltaLine()->sizeHint().height(), rising.deltaLine()->sizeHint().height());

    ASSERT_NE(rising.unitLabel(), nullptr);
    EXPECT_EQ(rising.unitLabel()->text(), QStringLiteral("kg"));
    struct Case {
        kovalt::MetricTile* tile;
        const char* symbol;
        const DynamicColor* tone;
    };
    // The arrow follows the sign of the change and the colour follows the predicate: the same
    // -2.34 points down in both tiles but is success in one and expense in the other.
    const Case cases[] = {{&rising, "arrow.up", &DSColor::success},
                          {&good, "arrow.down", &DSColor::success},
                          {&bad, "arrow.down", &DSColor::expense}};
    for (const Case& c : cases) {
        ASSERT_NE(c.tile->arrow(), nullptr);
        EXPECT_EQ(c.tile->arrow()->symbol(), QString::fromLatin1(c.symbol));
        // The figure has one decimal and no sign, since the arrow carries the direction: both 2.34
        // and -2.34 read 2.3.
        EXPECT_EQ(c.tile->deltaFigure()->text(), QStringLiteral("2.3"));
        EXPECT_EQ(c.tile->deltaFigure()->color().light(), c.tone->light()) << c.symbol;
    }
}

TEST_F(MetricTileBadge, BadInputDrawsWithoutFault)
{
    // The infinities and 1e300 still have a direction, so they keep an arrow. Not-a-number has
    // none and is treated as no change.
    for (double delta : {kBadNaN, kBadInf, -kBadInf, 1e300, -1e300}) {
        kovalt::MetricTile tile(QStringLiteral("heart.fill"), QStringLiteral("心率"), QStringLiteral("—"),
                                QStringLiteral("bpm"), DSColor::expense, delta);
        tile.resize(180, tile.sizeHint().height());
        EXPECT_FALSE(rendered(tile).isNull()) << delta;
        EXPECT_EQ(tile.arrow() != nullptr, !std::isnan(delta)) << delta;
    }
}

// ---- trend ----------------------------------------------------------------------------------------

class TrendChartCardContent : public test::KitTest {};

// Makes one point a day from 2025-03-01 on, and passes bad values through as they are. The day is
// padded to two digits, so 1 becomes "01"; more than 31 values would run past the end of the
// month.
std::vector<SeriesPoint> trendPoints(std::initializer_list<double> values)
{
    std::vector<SeriesPoint> out;
    int day = 1;
    for (double v : values)
        out.push_back({QStringLiteral("2025-03-%1").arg(day++, 2, 10, QLatin1Char('0')), v});
    return out;
}

// The card holds either a chart or an empty state, and the other accessor returns null. Which one
// it is depends on the number of finite values, not on the number of points.
TEST_F(TrendChartCardContent, EmptyStateUntilTwoDays)
{
    struct Case {
        const char* name;
        std::vector<SeriesPoint> points;
        const char* message; // none: the chart
    };
    const Case cases[] = {
        {"no points", {}, "还没有记录"},
        {"one point", trendPoints({70}), "至少需要两天数据"},
        {"one finite point", trendPoints({70, kBadNaN, kBadInf}), "至少需要两天数据"},
        {"two points", trendPoints({70, 71}), nullptr},
    };
    for (const Case& c : cases) {
        kovalt::TrendChartCard card(QStringLiteral("体重趋势"), c.points, DSColor::indigo, QStringLiteral("kg"), nullptr,
                                    160);
        // No message in the table means that the chart is expected.
        if (!c.message) {
            EXPECT_EQ(card.emptyState(), nullptr) << c.name;
            ASSERT_NE(card.chart(), nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(card.chart(), nullptr) << c.name;
        ASSERT_NE(card.emptyState(), nullptr) << c.name;
        // Title and symbol are the same in both empty forms; the message alone tells no record
        // from too few.
        EXPECT_EQ(card.emptyState()->titleLabel()->text(), QStringLiteral("暂无趋势数据")) << c.name;
        EXPECT_EQ(card.emptyState()->messageLabel()->text(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(card.emptyState()->badge()->symbol(), QStringLiteral("chart.xyaxis.line")) << c.name;
        EXPECT_EQ(card.emptyState()->actionButton(), nullptr) << c.name;
    }
}

TEST_F(TrendChartCardContent, TheChartKeepsItsPaddedRangeAndLeavesBadValuesOut)
{
    // Five points go in: one is not a number and one is huge but finite. The huge one is an
    // ordinary value to the card and counts towards the range.
    kovalt::TrendChartCard card(QStringLiteral("体重趋势"), trendPoints({60, kBadNaN, 70, 1e300, 65}), DSColor::indigo,
                                QStringLiteral("kg"), nullptr, 160);
    ASSERT_NE(card.chart(), nullptr);
    card.resize(500, card.sizeHint().height());
    const charts::Scale scale = card.chart()->scale();
    // The expected range is worked out from the same values without the not-a-number one, so a bad
    // value must leave no trace in the scale.
    const TrendDomain expected = trendDomain(trendPoints({60, 70, 1e300, 65}));
    EXPECT_DOUBLE_EQ(scale.min, expected.min);
    EXPECT_DOUBLE_EQ(scale.max, expected.max);
    // Four of the five points are left.
    EXPECT_EQ(card.chart()->pointPositions(0).size(), 4u) << "the NaN day is not on the line";
    EXPECT_EQ(card.chart()->height(), 160);
    EXPECT_FALSE(rendered(card).isNull());

    kovalt::TrendChartCard flat(QStringLiteral("体重趋势"), trendPoints({70, 70}), DSColor::indigo, QStringLiteral("kg"),
                                nullptr, 160);
    // Two equal values have no spread of their own, so the range is opened by 3.5, 5 % of 70, on
    // each side. Without it the scale would have no height to place the line in.
    EXPECT_DOUBLE_EQ(flat.chart()->scale().min, 66.5);
    EXPECT_DOUBLE_EQ(flat.chart()->scale().max, 73.5);
    // The leading zeros go: "03" and "07" become 3 and 7.
    EXPECT_EQ(kovalt::TrendChartCard::shortDate(QStringLiteral("2025-03-07")), QStringLiteral("3/7"));
}

// ---- shell and empty state ------------------------------------------------------------------------

class BodySectionShellBanner : public test::KitTest {};

// Takes one shell through error, loading and idle in turn, so that each state also has to clear
// away what the one before it left in the banner.
TEST_F(BodySectionShellBanner, AnErrorWinsOverLoading)
{
    int retries = 0;
    kovalt::BodySectionShell shell([&] { ++retries; });
    auto* content = new QWidget;
    content->setMinimumHeight(40);
    shell.addContent(content);
    shell.resize(600, 400);
    shell.show();
    TimeStatusBanner* banner = shell.banner();

    // Loading is set as well, so the error form can come only from the error taking precedence.
    shell.setState(true, QStringLiteral("网络错误"));
    EXPECT_EQ(banner->form(), TimeStatusForm::Error);
    EXPECT_TRUE(banner->isVisible());
    auto* retry = banner->findChild<QAbstractButton*>(QStringLiteral("timeStatusRetryButton"));
    // An ASSERT, because the button is dereferenced from here on.
    ASSERT_TRUE(shown(retry));
    EXPECT_EQ(retry->text(), QStringLiteral("重试"));
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(retries, 1);

    shell.setState(true, std::nullopt);
    EXPECT_EQ(banner->form(), TimeStatusForm::Loading);
    EXPECT_TRUE(banner->isVisible());
    // The button found earlier is still valid and merely hidden: the banner changes form without
    // building its button again.
    EXPECT_FALSE(retry->isVisible());

    shell.setState(false, std::nullopt);
    EXPECT_FALSE(banner->isVisible());
    // The layout takes up the room of the hidden banner when events are processed, so the position
    // is read after that.
    QApplication::processEvents();
    // Without a banner the content starts right under the inset.
    EXPECT_EQ(content->geometry().top(), 20);
}

TEST_F(BodySectionShellBanner, TheColumnStaysAt760Centred)
{
    // One width is beyond the 760 of the column and one below it, so both the cap and the
    // shrinking are covered.
    for (const int width : {1000, 500}) {
        kovalt::BodySectionShell shell({});
        auto* content = new QWidget;
        // Expanding makes the content take the width it is offered, so its own width reveals that
        // of the column.
        content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        content->setMinimumHeight(40);
        shell.addContent(content);
        shell.resize(width, 400);
        shell.show();
        QApplication::processEvents();
        // A visible scroll bar would take width from one side and upset the sums below.
        EXPECT_FALSE(shell.scrollArea()->verticalScrollBar()->isVisible()) << width;
        // Measured in the shell's coordinates, because the content lies several widgets deep
        // inside the scroll area.
        const int left = content->mapTo(&shell, QPoint(0, 0)).x();
        const int right = width - left - content->width();
        // One pixel of difference is allowed, as an odd remainder cannot be split evenly. At 1000
        // the remainder is 280, which makes 140 on each side.
        EXPECT_LE(std::abs(left - right), 1) << "centred at " << width;
        if (width > 760) {
            EXPECT_EQ(content->width(), 720) << "760 less the insets";
        } else {
            // In a shell of 500 the insets of 20 on both sides leave at most 460.
            EXPECT_LE(content->width(), width - 40);
            EXPECT_GE(left, 20);
        }
    }
}

// The loading banner comes and goes above the content at every load: the content below it moves
// on screen as it is, not painted again, and the window still shows what a fresh paint would.
TEST_F(BodySectionShellBanner, ComingAndGoingMovesTheContentWithoutPaintingItAgain)
{
    //! Stripes: a block whose pixels show where it was painted.
    class Stripes : public QWidget {
    protected:
        // Bands of 4 pixels repeat every 8, and the hue changes with y. The pattern as a whole
        // repeats only after 360 pixels, so content moved by a smaller wrong amount gives a
        // different picture.
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            for (int y = 0; y < height(); y += 8)
                painter.fillRect(0, y, width(), 4, QColor::fromHsv(y % 360, 160, 200));
        }
    };
    kovalt::BodySectionShell shell({});
    auto* header = new QWidget;
    header->setFixedHeight(50);
    auto* content = new Stripes;
    content->setFixedHeight(900); // taller than the view
    shell.addContent(header);
    shell.addContent(content);
    shell.resize(800, 600);
    // This counter serves to wait for the first paint. The one that matters is created later, so
    // that paints from showing the window are not counted.
    const test::PaintCount firstPaint(content);
    shell.show();
    WAIT_TRUE(firstPaint.count() > 0, 2000);
    QApplication::processEvents();
    // Compares what the window holds on screen with the same widgets painted from scratch. Pixels
    // moved to a wrong place, or an uncovered strip left unpainted, would make the two differ.
    const auto showsAFreshPaint = [&shell] {
        // The loading banner's spinner turns on a timer: a turn that came after the last paint
        // would be in the fresh picture only. Paint what is asked for first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        // Both pictures are brought to one format without alpha, since they come from different
        // sources and == would also see a difference in format.
        const QImage onScreen = shell.screen()->grabWindow(shell.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return onScreen == shell.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    const test::PaintCount paints(content);
    const int top = content->y();
    shell.setState(true, std::nullopt);
    // The layout moves the content some time after setState() returns, so the test waits for the
    // move itself.
    WAIT_TRUE(content->y() > top, 2000);
    QApplication::processEvents();
    // Read before the comparison below, because grab() has the content paint itself and would
    // spoil the count.
    EXPECT_EQ(paints.count(), 0);
    EXPECT_TRUE(showsAFreshPaint()) << "banner shown";

    shell.setState(false, std::nullopt);
    // Back at exactly the old position, so the banner leaves no gap behind. From here on the
    // picture is checked and not the count.
    WAIT_TRUE(content->y() == top, 2000);
    QApplication::processEvents();
    EXPECT_TRUE(showsAFreshPaint()) << "banner gone";
}

class BodyEmptyStateSizes : public test::KitTest {};

// Compares the compact and the full form through their measurements, and an absent message with an
// empty one.
TEST_F(BodyEmptyStateSizes, CompactFullMessageAndAction)
{
    kovalt::BodyEmptyState bare(QStringLiteral("figure.run"), QStringLiteral("本周还没有训练"), std::nullopt,
                                DSColor::indigo, true);
    EXPECT_EQ(bare.badge()->sizeHint(), QSize(44, 44));
    EXPECT_EQ(bare.titleLabel()->font().pixelSize(), 13);
    EXPECT_EQ(bare.messageLabel(), nullptr);
    EXPECT_EQ(bare.actionButton(), nullptr);
    EXPECT_EQ(bare.layout()->contentsMargins(), QMargins(16, 16, 16, 16));
    // From top to bottom: margin 16, badge 44, gap 8, title, margin 16. An empty label or button
    // left in the layout would add to this.
    EXPECT_EQ(bare.sizeHint().height(), 16 + 44 + 8 + bare.titleLabel()->sizeHint().height() + 16)
        << "only the badge and the title";

    // The message is optional, and QString() is a message that is present. It is told apart from
    // std::nullopt and takes up a line, unlike the tile's unit, where empty means none.
    kovalt::BodyEmptyState emptyMessage(QStringLiteral("figure.run"), QStringLiteral("本周还没有训练"), QString(),
                                        DSColor::indigo, true);
    ASSERT_NE(emptyMessage.messageLabel(), nullptr) << "a present but empty message still takes its place";
    EXPECT_GT(emptyMessage.sizeHint().height(), bare.sizeHint().height());

    int runs = 0;
    kovalt::BodyEmptyState full(QStringLiteral("figure.run"), QStringLiteral("本周还没有训练"),
                                QStringLiteral("记录一次训练，开始统计"), DSColor::success, false,
                                kovalt::BodyEmptyState::Action{QStringLiteral("添加训练"), [&] { ++runs; }});
    EXPECT_EQ(full.badge()->sizeHint(), QSize(60, 60));
    EXPECT_EQ(full.titleLabel()->font().pixelSize(), 17);
    EXPECT_EQ(full.layout()->contentsMargins(), QMargins(16, 32, 16, 32));
    ASSERT_NE(full.actionButton(), nullptr);
    EXPECT_EQ(full.actionButton()->text(), QStringLiteral("添加训练"));
    // The click goes to the middle of the button, so the widget needs its size and has to be shown
    // first.
    full.resize(400, full.sizeHint().height());
    full.show();
    QTest::mouseClick(full.actionButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

class BodyStatRowCards : public test::KitTest {};

// The cards keep the order of the items, and the flag at the end of an item selects the primary or
// the standard emphasis.
TEST_F(BodyStatRowCards, OneCardPerItemInOrder)
{
    kovalt::BodyStatRow none({});
    EXPECT_TRUE(none.cards().empty());
    kovalt::BodyStatRow row({{QUuid::createUuid(), QStringLiteral("平均"), QStringLiteral("70.2"), QStringLiteral("kg"),
                              DSColor::indigo, true},
                             {QUuid::createUuid(), QStringLiteral("最高"), QStringLiteral("71.0"), std::nullopt,
                              DSColor::expense, true},
                             {QUuid::createUuid(), QStringLiteral("最低"), QStringLiteral("69.4"), std::nullopt,
                              DSColor::success, false}});
    // An ASSERT, since the checks below index into the cards.
    ASSERT_EQ(row.cards().size(), 3u);
    EXPECT_EQ(row.cards()[0]->value(), QStringLiteral("70.2"));
    EXPECT_EQ(row.cards()[0]->emphasis(), StatCard::Emphasis::Primary);
    EXPECT_EQ(row.cards()[1]->emphasis(), StatCard::Emphasis::Primary);
    EXPECT_EQ(row.cards()[2]->emphasis(), StatCard::Emphasis::Standard);
    EXPECT_EQ(row.cards()[2]->value(), QStringLiteral("69.4"));
}

// ---- macro bars and food row ----------------------------------------------------------------------

class MacroBarFigures : public test::KitTest {};

// Each row of the table gives the text, the colour and the fill for one pair of value and target,
// including the limits at nothing, exactly full and no target.
TEST_F(MacroBarFigures, FiguresColourAndFillWidth)
{
    struct Case {
        const char* name;
        double value, target;
        const char* figures;
        bool warning;
        double width; // of a 200 px track
        double opacity;
    };
    // The fill is value / target of the 200 px track, held between a stub of 4 and the full 200: 0
    // of 120 gives 4, and 150 of 120 gives 200 instead of 250. Equal is not over, so 120 of 120
    // does not warn. A target of 0 gives the stub and no warning, since there is nothing to divide
    // by.
    const Case cases[] = {
        {"nothing", 0, 120, "0 / 120g", false, 4, 0.85},
        {"equal", 120, 120, "120 / 120g", false, 200, 0.85},
        {"over", 150, 120, "150 / 120g", true, 200, 1.0},
        {"no target", 30, 0, "30 / 0g", false, 4, 0.85},
    };
    for (const Case& c : cases) {
        kovalt::MacroBar bar(QStringLiteral("碳水"), c.value, c.target, BodyPalette::carb(), QStringLiteral("g"));
        bar.resize(200, bar.sizeHint().height());
        bar.show();
        QApplication::processEvents();
        // The expected widths are for a track of exactly 200, so this is checked before they are.
        ASSERT_EQ(bar.track()->width(), 200) << c.name;
        EXPECT_EQ(bar.figures()->text(), QString::fromUtf8(c.figures)) << c.name;
        EXPECT_EQ(bar.figures()->color().light(), (c.warning ? DSColor::warning : DSColor::gray400).light()) << c.name;
        EXPECT_DOUBLE_EQ(bar.track()->fill().width, c.width) << c.name;
        EXPECT_DOUBLE_EQ(bar.track()->fill().opacity, c.opacity) << c.name;
    }
    // Bad numbers draw the stub, not a fault.
    const std::pair<double, double> bad[] = {{kBadNaN, 120}, {kBadInf, 120}, {30, kBadNaN}, {1e300, 1e-300}};
    // The last pair has finite numbers, but their quotient is too large for a double and becomes
    // infinite.
    for (const auto& [value, target] : bad) {
        kovalt::MacroBar bar(QStringLiteral("脂肪"), value, target, BodyPalette::fat(), QStringLiteral("g"));
        bar.resize(200, bar.sizeHint().height());
        EXPECT_FALSE(rendered(bar).isNull());
    }
}

// The bars come in a fixed order, and each one is given the total and the target of its own
// nutrient. Three different totals would show up a mix-up.
TEST_F(MacroBarFigures, TheCardHoldsCarbohydrateProteinAndFat)
{
    NutritionTotals totals;
    totals.carb_g = 40;
    totals.protein_g = 150;
    totals.fat_g = 10;
    BodyTargets targets = BodyTargets::defaults();
    // Carbohydrate and fat keep their default targets of 220 and 65. Protein is set to 120 so that
    // 150 is over it and one bar of the three warns.
    targets.protein_target_g = 120;
    MacroBarsCard card(totals, targets);
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("宏量营养"));
    ASSERT_EQ(card.bars().size(), 3u);
    EXPECT_EQ(card.bars()[0]->figures()->text(), QStringLiteral("40 / 220g"));
    EXPECT_EQ(card.bars()[1]->figures()->text(), QStringLiteral("150 / 120g"));
    EXPECT_EQ(card.bars()[1]->figures()->color().light(), DSColor::warning.light());
    EXPECT_EQ(card.bars()[2]->figures()->text(), QStringLiteral("10 / 65g"));
}

class DietFoodRowDetail : public test::KitTest {};

// Three entries, from bare to complete, show that the detail line has a part for each value that
// is present and no label where there is none.
TEST_F(DietFoodRowDetail, DetailLineFromWhatIsPresent)
{
    DietEntry bare;
    bare.food_name = QStringLiteral("牛肉面");
    bare.calories_kcal = 520;
    kovalt::DietFoodRow plain(bare);
    EXPECT_EQ(plain.quantityLabel(), nullptr);
    EXPECT_EQ(plain.macroLabel(), nullptr);
    EXPECT_EQ(plain.caloriesLabel()->text(), QStringLiteral("520 kcal"));
    EXPECT_EQ(plain.caloriesLabel()->color().light(), BodyPalette::intake().light());

    DietEntry emptyQuantity = bare;
    emptyQuantity.quantity_desc = QString();
    // Zero is a recorded figure and is shown as such, while a figure that was never given is left
    // out.
    emptyQuantity.protein_g = 0;
    kovalt::DietFoodRow zero(emptyQuantity);
    EXPECT_EQ(zero.quantityLabel(), nullptr) << "an empty quantity counts as absent";
    ASSERT_NE(zero.macroLabel(), nullptr);
    EXPECT_EQ(zero.macroLabel()->text(), QStringLiteral("蛋0"));

    DietEntry full = bare;
    full.quantity_desc = QStringLiteral("1碗");
    full.protein_g = 25;
    full.carb_g = 40;
    full.fat_g = 10;
    kovalt::DietFoodRow row(full);
    ASSERT_NE(row.quantityLabel(), nullptr);
    EXPECT_EQ(row.quantityLabel()->text(), QStringLiteral("1碗"));
    // The order is protein, carbohydrate, fat, whatever the order in which the fields were set,
    // with a separator between parts and none at the ends.
    EXPECT_EQ(row.macroLabel()->text(), QStringLiteral("蛋25 · 碳40 · 脂10"));
}

// ---- workout row ----------------------------------------------------------------------------------

class WorkoutRowPresses : public test::KitTest {};

// An entry of 45 minutes without distance or energy; a test sets those itself where it needs them.
FitnessEntry workout(const char* type, std::optional<QString> intensity)
{
    FitnessEntry e;
    e.workout_type = QString::fromUtf8(type);
    e.duration_min = 45;
    e.intensity = std::move(intensity);
    return e;
}

TEST_F(WorkoutRowPresses, IntensityOnlyForTheThreeExactValues)
{
    struct Case {
        const char* raw;
        const char* label; // none: nothing shown
        const DynamicColor* dot;
    };
    // The match is exact: a capital letter, a near synonym and an empty text all count as unknown
    // and show neither label nor dot, instead of a guess.
    const Case cases[] = {{"low", "轻松", &DSColor::success},
                          {"medium", "中等", &DSColor::warning},
                          {"high", "高强度", &DSColor::expense},
                          {"Medium", nullptr, nullptr},
                          {"moderate", nullptr, nullptr},
                          {"", nullptr, nullptr}};
    // The accessors agree in both directions: an unknown value gives a null colour and an empty
    // text together.
    for (const Case& c : cases) {
        kovalt::WorkoutRow row(workout("跑步", QString::fromLatin1(c.raw)));
        if (!c.label) {
            EXPECT_EQ(row.intensityColor(), nullptr) << c.raw;
            EXPECT_TRUE(row.intensityText().isEmpty()) << c.raw;
            continue;
        }
        ASSERT_NE(row.intensityColor(), nullptr) << c.raw;
        EXPECT_EQ(row.intensityText(), QString::fromUtf8(c.label));
        EXPECT_EQ(row.intensityColor()->light(), c.dot->light()) << c.raw;
    }
    kovalt::WorkoutRow none(workout("跑步", std::nullopt));
    EXPECT_EQ(none.intensityColor(), nullptr);
    EXPECT_EQ(none.symbol(), QStringLiteral("figure.run"));
    // Parts without a value are dropped from the details, so the duration stands alone.
    EXPECT_EQ(none.details(), (QStringList{"45m"}));
}

// The same text in the type's font and in the figures' font measures differently, whichever
// row measured it first.
TEST_F(WorkoutRowPresses, SizeHintMeasuresEachTextInItsOwnFont)
{
    FitnessEntry figures = workout("x", std::nullopt); // its detail "45m" in the small figures
    FitnessEntry type = workout("45m", std::nullopt);  // the same text as the type, larger
    // Its own duration is changed to 5, so "45m" occurs in this row as the type alone.
    type.duration_min = 5;
    const kovalt::WorkoutRow first(figures);
    const int figuresWidth = first.sizeHint().width();
    const kovalt::WorkoutRow second(type);
    // If widths were remembered by text alone, "45m" would come back here with the width it had in
    // the smaller font of the first row.
    EXPECT_GT(second.sizeHint().width(), figuresWidth);
    EXPECT_EQ(kovalt::WorkoutRow(figures).sizeHint(), first.sizeHint()) << "the same texts, the same size";
    // The hint has to grow with the type, so a longer one asks for more room.
    EXPECT_GT(kovalt::WorkoutRow(workout("跑步跑步跑步跑步", std::nullopt)).sizeHint().width(),
              kovalt::WorkoutRow(workout("跑步", std::nullopt)).sizeHint().width());
}

// With an action every press on the row runs it once, the gaps between its parts included;
// without one there is no chevron and a press does nothing.
TEST_F(WorkoutRowPresses, PressAnywhereRunsTheActionOnce)
{
    int taps = 0;
    kovalt::WorkoutRow tappable(workout("HIIT", QStringLiteral("high")), [&] { ++taps; });
    tappable.resize(480, tappable.sizeHint().height());
    tappable.show();
    QApplication::processEvents();
    ASSERT_TRUE(tappable.hasChevron());
    EXPECT_EQ(tappable.symbol(), QStringLiteral("figure.highintensity.intervaltraining"));
    // The places cover the parts of the row and the gaps between them, since a child widget or an
    // inset could swallow the press.
    const QPoint places[] = {tappable.badgeRect().center(),               // on the badge
                             QPoint(300, tappable.height() / 2),          // the empty middle
                             tappable.chevronRect().center(),             // the chevron
                             QPoint(tappable.width() / 2, 1)};            // the inset above
    for (const QPoint& at : places) {
        // Compared with the count just before, so a press that ran the action twice would fail at
        // its own place.
        const int before = taps;
        QTest::mouseClick(&tappable, Qt::LeftButton, {}, at);
        EXPECT_EQ(taps, before + 1) << at.x() << "," << at.y();
    }

    kovalt::WorkoutRow still(workout("HIIT", QStringLiteral("high")));
    still.resize(480, still.sizeHint().height());
    still.show();
    EXPECT_FALSE(still.hasChevron());
    // The row is a button either way and still emits clicked when it has no action; what is
    // missing is something to run.
    QSignalSpy clicked(&still, &QAbstractButton::clicked);
    QTest::mouseClick(&still, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1) << "the row is pressed";
    // Four presses were made on the first row, one at each place, and the press on this row adds
    // none.
    EXPECT_EQ(taps, 4) << "and nothing else runs";
}

// A row given another workout shows it as a row made for it does, nothing of the one before
// left over, and a press runs the action given with it.
class WorkoutRowRebound : public test::KitTest {};

TEST_F(WorkoutRowRebound, ShowsTheNewWorkoutAsARowMadeForIt)
{
    // This entry has every optional figure and the next one has none, so a change between them has
    // to remove or add all the parts.
    FitnessEntry strength = workout("力量训练力量训练", QStringLiteral("high"));
    strength.id = 1;
    strength.distance_km = 5.5;
    strength.calories_kcal = 320;
    FitnessEntry plain = workout("跑步", std::nullopt);
    plain.id = 2;
    FitnessEntry light = workout("瑜伽", QStringLiteral("low"));
    light.id = 3;
    light.calories_kcal = 90;
    // The steps go from full to bare, from bare to full, from full to partly filled, and from an
    // entry to the same one, where the action alone changes.
    const std::pair<FitnessEntry, FitnessEntry> steps[] = {{strength, plain}, {plain, strength}, {strength, light}, {light, light}};
    for (const auto& [from, to] : steps) {
        int before = 0;
        int after = 0;
        kovalt::WorkoutRow row(from, [&] { ++before; });
        row.setEntry(to, [&] { ++after; });
        // The row to compare with also gets an action, so that both rows are of the tappable kind.
        const kovalt::WorkoutRow made(to, [] {});
        const QString name = from.workout_type + u'→' + to.workout_type;
        // The id is not part of the row's texts, so it is compared on its own.
        EXPECT_EQ(row.entry().id, to.id) << qPrintable(name);
        EXPECT_EQ(row.symbol(), made.symbol()) << qPrintable(name);
        EXPECT_EQ(row.type(), made.type()) << qPrintable(name);
        EXPECT_EQ(row.details(), made.details()) << qPrintable(name);
        EXPECT_EQ(row.intensityText(), made.intensityText()) << qPrintable(name);
        // Pointers are compared here, not colours: equal entries must lead to the same shared
        // colour object, or to null in both rows.
        EXPECT_EQ(row.intensityColor(), made.intensityColor()) << qPrintable(name);
        EXPECT_EQ(row.accessibleName(), made.accessibleName()) << qPrintable(name);
        EXPECT_EQ(row.accessibleDescription(), made.accessibleDescription()) << qPrintable(name);
        // A size remembered from the previous entry would show here, because the texts differ in
        // length.
        EXPECT_EQ(row.sizeHint(), made.sizeHint()) << qPrintable(name);
        EXPECT_EQ(row.minimumSizeHint(), made.minimumSizeHint()) << qPrintable(name);
        row.click();
        // The old action must be replaced, not joined by the new one: one click gives 0 for the
        // first counter and 1 for the second.
        EXPECT_EQ(before, 0) << qPrintable(name);
        EXPECT_EQ(after, 1) << qPrintable(name);
    }
}

} // namespace
} // namespace kovalt
