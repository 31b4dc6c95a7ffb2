// SPDX-License-Identifier: MIT
#include "app/kit/theme/Motion.h"
#include "platform/PortalSettings.h"
#include "tests/support/FakePortal.h"
#include "tests/support/Wait.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kovalt::test {
namespace {

//! The step response of a spring at rest, as the curve must follow it.
double springValue(double response, double zeta, double t)
{
    // `response` is the period of the undamped spring in seconds, so 0.5 gives ω = 2π / 0.5 ≈
    // 12.57 radians a second.
    const double omega = 2 * std::numbers::pi / response;
    // At ζ = 1 the root below is 0 and `wd` would divide by zero, so critical damping needs its
    // own formula. A ζ above 1 takes this branch too and is treated as exactly critical.
    if (zeta >= 1)
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    // The damped frequency, slower than ω: for response 0.3 and ζ = 0.85, ω ≈ 20.94 and `wd` ≈
    // 11.03.
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    // The sine term makes the speed zero at t = 0, as for a spring let go at rest. With the cosine
    // alone the curve would start with a jolt.
    return 1 - std::exp(-zeta * omega * t) * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
}

//! The two ways a change comes at once: animations are off, or its widget is off screen.
struct AtOnce {
    const char* name;
    bool animations;
    bool onScreen;
};
// Each row takes away one condition and keeps the other, so a failing trace tells which of the two
// was not honoured.
constexpr AtOnce kAtOnce[] = {{"animations off", false, true}, {"off screen", true, false}};

// Compares the sampled curve with the closed formula in `springValue`, so the curve's length, its
// shape and its overshoot are checked separately for each pair of response and damping.
TEST(MotionCurveSpring, FollowsTheStepResponseAndEndsWhenItSettles)
{
    struct Case {
        double response;
        double zeta;
        int settleMs; // where it stays within 0.1 % of the target
    };
    // ζ = 1: 1 - e^(-x)(1 + x) = 0.999 at x = 9.2334, t = x / ω.
    // ζ < 1: the last time outside the 0.1 % band, on a grid of microseconds.
    const Case cases[] = {
        {0.5, 1.0, 735},
        {0.3, 0.85, 418},
        {0.3, 0.7, 491},
        {0.25, 0.8, 337},
        {0.32, 0.85, 446},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "response " << c.response << " damping " << c.zeta);
        const MotionCurve spring = MotionCurve::spring(c.response, c.zeta);
        // For the first case 9.2334 / 12.566 ≈ 0.735 s, so lengths from 729 to 741 ms pass.
        EXPECT_NEAR(spring.durationMs, c.settleMs, 6);
        EXPECT_DOUBLE_EQ(spring.curve.valueForProgress(0), 0);
        // The formula is still up to 0.1 % away from the target when the spring counts as settled,
        // yet the curve must end on exactly 1. Otherwise an animation would stop just short of its
        // end value.
        EXPECT_DOUBLE_EQ(spring.curve.valueForProgress(1), 1);
        double peak = 0;
        for (int i = 0; i <= 200; ++i) {
            const double progress = i / 200.0;
            const double value = spring.curve.valueForProgress(progress);
            // Progress is turned into seconds with the curve's own length, not with `settleMs`, so
            // a length that is a few milliseconds off is not counted again as an error of shape.
            // The tolerance of 0.003 also leaves room for the last 0.001 being closed at the end.
            EXPECT_NEAR(value, springValue(c.response, c.zeta, progress * spring.durationMs / 1000.0), 0.003)
                << "at " << progress;
            peak = std::max(peak, value);
        }
        // The first peak of an underdamped step response lies e^(-ζπ / √(1 - ζ²)) above the
        // target: about 0.046 for ζ = 0.7, so the peak is near 1.046, and about 0.006 for ζ =
        // 0.85. At ζ = 1 the spring does not pass its target and the peak is the end value 1.
        const double overshoot = c.zeta >= 1 ? 0 : std::exp(-c.zeta * std::numbers::pi / std::sqrt(1 - c.zeta * c.zeta));
        EXPECT_NEAR(peak, 1 + overshoot, 0.003);
    }
}

TEST(MotionCurveEased, TheToolkitsCurvesAtTheirLengths)
{
    // Lengths go in as seconds and are kept as whole milliseconds. The shape checks compare with a
    // straight line, where the value equals the progress.
    const MotionCurve inOut = MotionCurve::easeInOut(0.18);
    EXPECT_EQ(inOut.durationMs, 180);
    EXPECT_NEAR(inOut.curve.valueForProgress(0.5), 0.5, 1e-6);
    EXPECT_LT(inOut.curve.valueForProgress(0.2), 0.2); // slow at both ends
    EXPECT_GT(inOut.curve.valueForProgress(0.8), 0.8);
    const MotionCurve out = MotionCurve::easeOut(0.4);
    EXPECT_EQ(out.durationMs, 400);
    // A straight line would give 0.2 here, so a value above 0.25 shows a clear head start and not
    // just rounding.
    EXPECT_GT(out.curve.valueForProgress(0.2), 0.25); // fast at the start only
    EXPECT_DOUBLE_EQ(out.curve.valueForProgress(1), 1);
    const MotionCurve in = MotionCurve::easeIn(0.2);
    EXPECT_EQ(in.durationMs, 200);
    // Well under the 0.3 of a straight line, while the next check keeps the curve from lagging so
    // much that nearly everything happens in the last tenth.
    EXPECT_LT(in.curve.valueForProgress(0.3), 0.2); // slow at the start only
    EXPECT_GT(in.curve.valueForProgress(0.9), 0.8);
    EXPECT_DOUBLE_EQ(in.curve.valueForProgress(1), 1);
}

TEST(MotionStart, RunsForTheCurvesLengthOrEndsAtOnceWithoutAnimations)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "animations on" : "animations off");
        // The override sits on the shared `Motion` and outlives a test, so a test that depends on
        // it sets it before anything starts to move.
        Motion::shared().setOverride(enabled);
        QVariantAnimation animation;
        animation.setStartValue(0.0);
        animation.setEndValue(10.0);
        // -1 lies outside the 0 to 10 of the animation, so the last check fails if no value was
        // ever delivered.
        double last = -1;
        QObject::connect(&animation, &QVariantAnimation::valueChanged, [&last](const QVariant& v) { last = v.toDouble(); });
        // The spy and the connection above must exist before `start`, because with animations off
        // the end value and the finish come during that call.
        QSignalSpy finished(&animation, &QAbstractAnimation::finished);
        Motion::start(animation, MotionCurve::easeInOut(0.2));
        if (enabled) {
            EXPECT_EQ(animation.state(), QAbstractAnimation::Running);
            EXPECT_EQ(animation.duration(), 200);
            // Waiting works only for a finish still to come. In the other branch the signal has
            // already been sent when `start` returns, so that one is counted instead.
            EXPECT_TRUE(finished.wait(5000));
        } else {
            EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
            EXPECT_EQ(finished.count(), 1);
        }
        EXPECT_DOUBLE_EQ(last, 10.0);
    }
}

//! A column holding a label of known height and the revealed block under it.
struct RevealFixture {
    QWidget window;
    // Made without a parent; adding it to the column hands it to `window`, which then owns it.
    QWidget* block = new QWidget;
    Reveal* reveal;

    explicit RevealFixture(bool shown)
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QLabel(QStringLiteral("上")));
        auto* inner = new QVBoxLayout(block);
        inner->addWidget(new QLabel(QStringLiteral("一行\n二行\n三行")));
        column->addWidget(block);
        // Takes the spare height of the 300 pixel window, so the block is not stretched to fill
        // it.
        column->addStretch(1);
        // Set before the reveal is made, since the block is the only thing the reveal is given to
        // tell its starting state from. A block hidden explicitly here also stays hidden when the
        // window is shown.
        block->setVisible(shown);
        reveal = new Reveal(block);
        window.resize(300, 300);
        window.show();
    }
    bool atRest(bool shown) const
    {
        // Visibility alone is not enough: a height limit or an effect left over from the animation
        // would keep the block clipped or faded later on. `QWIDGETSIZE_MAX` is Qt's value for no
        // limit.
        return !reveal->running() && block->isVisible() == shown && block->maximumHeight() == QWIDGETSIZE_MAX
            && block->graphicsEffect() == nullptr;
    }
};

TEST(RevealAnimated, UnfoldsAndFoldsToTheWidgetsOwnStates)
{
    Motion::shared().setOverride(true);
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show ? "show" : "hide");
        // The fixture starts in the opposite state, so both passes make a real change.
        RevealFixture f(!show);
        QSignalSpy finished(f.reveal, &Reveal::finished);
        f.reveal->setShown(show, MotionCurve::easeInOut(0.2));
        EXPECT_TRUE(f.reveal->running());
        // `shown` tells the state asked for, not the one on screen: while folding it is already
        // false although the block is still visible.
        EXPECT_EQ(f.reveal->shown(), show);
        EXPECT_TRUE(f.block->isVisible()) << "visible while it unfolds or folds";
        if (show) {
            // Checked only for showing, where the start is known to be 0. A fold starts from the
            // height the layout gave the block.
            EXPECT_EQ(f.block->maximumHeight(), 0) << "it starts folded";
        }
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_TRUE(f.atRest(show));
        // Lifting the height limit only asks for a new layout, which is done when events are
        // handled. Without this the height read below could still be that of the last frame.
        QCoreApplication::processEvents();
        if (show) {
            EXPECT_GE(f.block->height(), f.block->sizeHint().height());
        }
    }
}

TEST(RevealAnimated, AReversalMidWayEndsInTheLastAskedState)
{
    Motion::shared().setOverride(true);
    RevealFixture f(false);
    QSignalSpy finished(f.reveal, &Reveal::finished);
    f.reveal->setShown(true, MotionCurve::easeInOut(0.2));
    // No events are handled between the two calls, so the first run is replaced before it can
    // finish. The count of 1 below shows that a replaced run does not report an end of its own.
    f.reveal->setShown(false, MotionCurve::easeInOut(0.2));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(f.atRest(false));
}

TEST(RevealReducedMotion, ShowsAndHidesAtOnce)
{
    Motion::shared().setOverride(false);
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show ? "show" : "hide");
        RevealFixture f(!show);
        QSignalSpy finished(f.reveal, &Reveal::finished);
        f.reveal->setShown(show, MotionCurve::easeInOut(0.2));
        // The signal is sent inside `setShown`, so it is counted straight away; waiting for
        // another would run into the timeout.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_TRUE(f.atRest(show));
        // Asking again for the state it is in changes nothing.
        f.reveal->setShown(show, MotionCurve::easeInOut(0.2));
        EXPECT_EQ(finished.count(), 1);
    }
}

TEST(RevealScaled, GrowsFromItsShareOfItsSizeAndShrinksBackToIt)
{
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        RevealFixture f(false);
        // A second reveal on the same block, with a start scale of 0.95. The fixture's own reveal
        // is not asked for anything here, so what happens to the block comes from this one.
        auto* popping = new Reveal(f.block, 0.95);
        for (const bool show : {true, false}) {
            SCOPED_TRACE(show ? "show" : "hide");
            popping->setShown(show, MotionCurve::easeIn(0.2));
            if (animated) {
                EXPECT_TRUE(popping->running());
                if (show) {
                    EXPECT_DOUBLE_EQ(popping->scale(), 0.95) << "it starts small";
                }
                const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(f.block->graphicsEffect());
                ASSERT_TRUE(fade);
                // Read before any time has passed, so it is the first frame: transparent when
                // coming in, opaque when going out.
                EXPECT_DOUBLE_EQ(fade->opacity(), show ? 0.0 : 1.0);
            }
            // With reduced motion this holds at once, so the checks below serve both ways.
            WAIT_TRUE(!popping->running(), 5000);
            // The scale returns to 1 after hiding as well, so a hidden block is left without the
            // shrunken size of its last frame.
            EXPECT_DOUBLE_EQ(popping->scale(), 1.0);
            EXPECT_EQ(f.block->isVisible(), show);
            EXPECT_EQ(f.block->graphicsEffect(), nullptr);
            EXPECT_EQ(f.block->maximumHeight(), QWIDGETSIZE_MAX);
        }
    }
}

TEST(FadeNested, AFadeInsideAFadeStillDraws)
{
    // A line fading inside a block that fades (a card dimmed while one of its lines unfolds), with
    // the outer fade whole or part of the way.
    for (const double outer : {1.0, 0.6}) {
        SCOPED_TRACE(testing::Message() << "outer at " << outer);
        QWidget window;
        window.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&window);
        auto* block = new QWidget;
        auto* inner = new QVBoxLayout(block);
        // Solid block characters give the line plenty of painted pixels to count, even when faint.
        auto* line = new QLabel(QStringLiteral("████████"));
        inner->addWidget(line);
        column->addWidget(block);
        column->addStretch(1);
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* blockFade = new Fade(block);
        blockFade->setOpacity(outer);
        // The widget takes ownership of its effect, so neither fade is deleted by hand.
        block->setGraphicsEffect(blockFade);
        auto* lineFade = new Fade(line);
        lineFade->setOpacity(0.5);
        line->setGraphicsEffect(lineFade);

        // A message handler is a plain function pointer, so the lambda can capture nothing and
        // reaches the list only because it is static. It therefore lasts from one pass to the next
        // and has to be cleared.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg)
                warnings << m;
        });
        const QImage shot = window.grab().toImage();
        // The handler belongs to the whole process, so the earlier one is put back right after the
        // grab, before any check can log or leave the function.
        qInstallMessageHandler(before);
        EXPECT_TRUE(warnings.filter(QStringLiteral("QPainter")).isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        // The line sits inside the block, so its corner is mapped to the window to match the
        // coordinates of the grabbed picture.
        const QRect area(line->mapTo(&window, QPoint()), line->size());
        // Two pixels up and left of the line lies the margin of the block's layout, where only the
        // background is painted.
        const QRgb ground = shot.pixel(area.topLeft() - QPoint(2, 2));
        int marked = 0;
        // `bottom` and `right` of a `QRect` are the last row and column inside it, hence `<=`.
        // Each pixel that differs from the background adds 1.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                marked += shot.pixel(x, y) != ground;
        // With the outer fade at 0.6 the line is drawn at 0.6 × 0.5 = 0.3, which still differs
        // from the background. A fade that failed to draw would leave the count near 0.
        EXPECT_GT(marked, 50) << "the line shows, faded";
    }
}

TEST(RevealChange, AChangeAtOnceMakesNoRevealAndOneThatMovesUsesTheWidgetsOwn)
{
    Motion::shared().setOverride(true);
    RevealFixture f(true);
    QWidget* plain = new QLabel(QStringLiteral("行"), &f.window);
    // A default curve asks for no movement, so the change is immediate even though animations are
    // on.
    Reveal::change(plain, false, MotionCurve{});
    EXPECT_TRUE(plain->isHidden());
    EXPECT_EQ(plain->findChild<Reveal*>(), nullptr) << "nothing moved";

    Reveal::change(f.block, false, MotionCurve::easeOut(0.2));
    EXPECT_TRUE(f.reveal->running()) << "the reveal it has";
    // A reveal is a direct child of its widget. The fixture already made one, so a second here
    // would mean `change` did not find it.
    EXPECT_EQ(f.block->findChildren<Reveal*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    WAIT_TRUE(f.atRest(false), 5000);

    Motion::shared().setOverride(false);
    Reveal::change(plain, true, MotionCurve::easeOut(0.2));
    EXPECT_FALSE(plain->isHidden()) << "with animations off, at once";
    EXPECT_EQ(plain->findChild<Reveal*>(), nullptr);
}

//! A window with a line whose text changes under a crossfade.
struct CrossfadeFixture {
    QWidget window;
    QLabel* line = new QLabel(QStringLiteral("已完成「读论文」"));
    // Members are set up in the order they are declared, so `line` must come before `fade`. The
    // line has no parent yet at this point; it gets one when the constructor adds it to the
    // column.
    Crossfade* fade = new Crossfade(line);

    CrossfadeFixture()
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(line);
        column->addStretch(1);
        window.resize(300, 120);
        window.show();
    }
    void changeTo(const QString& text) { fade->change([this, text] { line->setText(text); }, MotionCurve::easeOut(0.15)); }
};

TEST(CrossfadeAnimated, TheOldLookFadesOutOverTheNewOneAndGoes)
{
    Motion::shared().setOverride(true);
    CrossfadeFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // Taken before the change, because afterwards the label itself already shows the new text.
    const QImage before = f.line->grab().toImage();
    QSignalSpy finished(f.fade, &Crossfade::finished);
    f.changeTo(QStringLiteral("已完成「写作业」"));
    EXPECT_EQ(f.line->text(), QStringLiteral("已完成「写作业」")) << "the change is made at once, under the picture";
    EXPECT_TRUE(f.fade->running());
    QWidget* picture = f.fade->picture();
    ASSERT_TRUE(picture);
    // The picture is a sibling of the line, not its child, so the two geometries share the
    // window's coordinates and can be compared directly.
    EXPECT_EQ(picture->parentWidget(), &f.window);
    EXPECT_EQ(picture->geometry(), f.line->geometry()) << "laid over the line";
    // No events have been handled since the change, so the fade has not advanced and the picture
    // must match pixel for pixel.
    EXPECT_EQ(picture->grab().toImage(), before) << "the old look, whole at first";
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(f.fade->running());
    EXPECT_EQ(f.fade->picture(), nullptr);

    // A change while one runs starts from what shows then, and still ends once.
    finished.clear();
    f.changeTo(QStringLiteral("一"));
    f.changeTo(QStringLiteral("二"));
    EXPECT_TRUE(f.fade->running());
    ASSERT_TRUE(finished.wait(5000));
    // The spy was cleared above, so this counts the last two changes alone: the replaced fade
    // sends no finish.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(f.fade->picture(), nullptr);
    EXPECT_EQ(f.line->text(), QStringLiteral("二"));
}

TEST(CrossfadeReducedMotion, ChangesAtOnceWithAnimationsOffOrOffScreen)
{
    for (const AtOnce& c : kAtOnce) {
        SCOPED_TRACE(c.name);
        Motion::shared().setOverride(c.animations);
        CrossfadeFixture f;
        // The fixture shows its window, so the off-screen row hides it again before the text
        // changes.
        f.window.setVisible(c.onScreen);
        f.changeTo(QStringLiteral("已完成「写作业」"));
        EXPECT_EQ(f.line->text(), QStringLiteral("已完成「写作业」"));
        EXPECT_FALSE(f.fade->running());
        EXPECT_EQ(f.fade->picture(), nullptr);
    }
}

TEST(RevealFoldAway, AWidgetGoesDisabledFoldsAndIsDeleted)
{
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        RevealFixture f(true);
        // Becomes null when the widget is deleted, whereas `f.block` would keep the old address.
        // The checks below therefore go through this pointer.
        QPointer<QWidget> block = f.block;
        Reveal::foldAway(block, MotionCurve::easeOut(0.2));
        // Even without animation the widget must outlive the call; its deletion comes later, while
        // the wait at the end runs.
        ASSERT_TRUE(block);
        EXPECT_FALSE(block->isEnabled()) << "nothing on it can be pressed while it goes";
        if (animated) {
            EXPECT_TRUE(block->isVisible()) << "folding";
            EXPECT_TRUE(block->graphicsEffect());
        } else {
            EXPECT_TRUE(block->isHidden()) << "gone at once";
        }
        WAIT_TRUE(block.isNull(), 5000);
    }
}

//! A shown widget with an ease on it.
struct EaseFixture {
    QWidget owner;
    // Starts off, at value 0. `owner` is declared first because the ease is built on it.
    Ease* ease = new Ease(&owner, false);
    EaseFixture() { owner.show(); }
};

TEST(EaseAnimated, MovesToEachEndAndAReversalTurnsBackMidWay)
{
    Motion::shared().setOverride(true);
    EaseFixture f;
    f.ease->setOn(true, MotionCurve::easeOut(0.15));
    EXPECT_TRUE(f.ease->running());
    EXPECT_TRUE(f.ease->on());
    EXPECT_LT(f.ease->value(), 1.0) << "on its way";
    f.ease->setOn(true, MotionCurve::easeOut(0.15));
    EXPECT_TRUE(f.ease->running()) << "asking again for the end it moves to changes nothing";
    WAIT_TRUE(!f.ease->running(), 5000);
    EXPECT_DOUBLE_EQ(f.ease->value(), 1.0);

    f.ease->setOn(false, MotionCurve::easeOut(0.15));
    // Asked before the move to off has had time to run, so the ease must drop that target and
    // settle at 1, not finish the first move.
    f.ease->setOn(true, MotionCurve::easeOut(0.15));
    EXPECT_TRUE(f.ease->on());
    WAIT_TRUE(!f.ease->running(), 5000);
    EXPECT_DOUBLE_EQ(f.ease->value(), 1.0) << "the last asked end";
}

TEST(EaseReducedMotion, TakesItsEndAtOnceWithAnimationsOffOrOffScreen)
{
    for (const AtOnce& c : kAtOnce) {
        SCOPED_TRACE(c.name);
        Motion::shared().setOverride(c.animations);
        EaseFixture f;
        f.owner.setVisible(c.onScreen);
        // On comes first because the ease starts off; that way both passes change something.
        for (const bool on : {true, false}) {
            f.ease->setOn(on, MotionCurve::easeOut(0.15));
            EXPECT_FALSE(f.ease->running());
            EXPECT_DOUBLE_EQ(f.ease->value(), on ? 1.0 : 0.0);
        }
    }
}

//! A window with a widget laid over its bottom or left edge.
struct SlideFixture {
    QWidget window;
    QWidget* overlay = new QWidget(&window);
    Slide* slide;

    explicit SlideFixture(Qt::Edge edge)
    {
        window.resize(400, 300);
        // Hidden explicitly before the window is shown, since otherwise it would appear together
        // with its parent.
        overlay->hide();
        // The slide gets a function and not a rectangle, so the place can be worked out again
        // whenever the window changes size. It captures `this`, so the fixture must stay where it
        // was built.
        slide = new Slide(overlay, edge, [this] { return place(); });
        window.show();
    }
    // 60 is the height of 40 plus a gap of 20: in a window 300 high the overlay starts at y = 240,
    // in one 420 high at y = 360.
    QRect place() const { return QRect(20, window.height() - 60, 200, 40); }
    bool atRest(bool shown) const
    {
        // The place is compared for the hidden state too: after leaving, the overlay is back at
        // its resting place, not outside the window.
        return !slide->running() && overlay->isVisible() == shown && overlay->geometry() == place()
            && overlay->graphicsEffect() == nullptr;
    }
};

TEST(SlideAnimated, ComesInFromItsEdgeAndLeavesTheSameWay)
{
    Motion::shared().setOverride(true);
    for (const Qt::Edge edge : {Qt::BottomEdge, Qt::LeftEdge}) {
        SCOPED_TRACE(edge == Qt::BottomEdge ? "from the bottom" : "from the left");
        SlideFixture f(edge);
        QSignalSpy finished(f.slide, &Slide::finished);
        f.slide->setShown(true, MotionCurve::spring(0.32, 0.85));
        EXPECT_TRUE(f.slide->running());
        EXPECT_TRUE(f.slide->shown());
        EXPECT_TRUE(f.overlay->isVisible());
        EXPECT_TRUE(f.overlay->graphicsEffect()) << "it fades in";
        const QRect start = f.overlay->geometry();
        if (edge == Qt::BottomEdge) {
            // A top of 300 or more puts the whole overlay outside. For the left edge, `right` is
            // the last column inside, so below 0 means none of it shows.
            EXPECT_GE(start.top(), f.window.height()) << "it starts below the window";
        } else {
            EXPECT_LT(start.right(), 0) << "it starts left of the window";
        }
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_TRUE(f.atRest(true));

        f.slide->setShown(false, MotionCurve::spring(0.32, 0.85));
        EXPECT_TRUE(f.overlay->isVisible()) << "leaving";
        EXPECT_FALSE(f.slide->shown());
        // `wait` needs a new signal, so the finish of coming in, already in this spy, does not
        // satisfy it.
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_TRUE(f.atRest(false));
    }
}

TEST(SlideAnimated, AResizedWindowKeepsItInPlace)
{
    Motion::shared().setOverride(true);
    SlideFixture f(Qt::BottomEdge);
    f.slide->setShown(true, MotionCurve{});
    f.window.resize(500, 420);
    // The slide is at rest here, so the move to y = 360 comes from following the window's size and
    // not from a running animation.
    EXPECT_EQ(f.overlay->geometry(), f.place());
    f.slide->setShown(false, MotionCurve::spring(0.32, 0.85));
    f.slide->setShown(true, MotionCurve::spring(0.32, 0.85));
    WAIT_TRUE(!f.slide->running(), 5000);
    EXPECT_TRUE(f.atRest(true)) << "a reversal mid-way ends where it was last sent";
}

TEST(SlideReducedMotion, ComesAndGoesAtOnce)
{
    Motion::shared().setOverride(false);
    SlideFixture f(Qt::BottomEdge);
    QSignalSpy finished(f.slide, &Slide::finished);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "in" : "out");
        f.slide->setShown(shown, MotionCurve::spring(0.35, 0.85));
        EXPECT_TRUE(f.atRest(shown));
    }
    // One finish for each of the two changes, sent without waiting.
    EXPECT_EQ(finished.count(), 2);
}

//! A shown widget with a loop that records the values it is given.
struct LoopFixture {
    QWidget owner;
    // Declared before `loop`, so the list already exists when the loop gets the function that
    // fills it.
    std::vector<double> values;
    Loop* loop;
    explicit LoopFixture(bool reversing)
        : loop(new Loop(&owner, MotionCurve::easeInOut(0.2), reversing, [this](double v) { values.push_back(v); }))
    {
        owner.show();
    }
    // -1 lies outside the loop's range of 0 to 1, so having no value yet cannot pass for the rest
    // value 0.
    double last() const { return values.empty() ? -1 : values.back(); }
};

TEST(LoopAnimated, RunsWhileWantedAndShownAndRestsOtherwise)
{
    Motion::shared().setOverride(true);
    for (const bool reversing : {false, true}) {
        SCOPED_TRACE(reversing ? "there and back" : "one way");
        LoopFixture f(reversing);
        EXPECT_FALSE(f.loop->running()) << "not wanted yet";
        f.loop->setWanted(true);
        EXPECT_TRUE(f.loop->running());
        // High, low, then high again proves more than one pass. The same waits fit both kinds: one
        // way drops from the end to the start, there and back glides down through 0.3.
        WAIT_TRUE(f.last() > 0.5, 5000);
        // It keeps going after a whole pass.
        WAIT_TRUE(f.last() < 0.3, 5000);
        WAIT_TRUE(f.last() > 0.5, 5000);
        EXPECT_TRUE(std::all_of(f.values.begin(), f.values.end(), [](double v) { return v >= 0 && v <= 1; }));

        f.owner.hide();
        EXPECT_FALSE(f.loop->running()) << "a hidden widget does not loop";
        // Emptied while hidden, so that `front` below is the first value after showing. That value
        // must arrive during `show`, since `front` needs a list that is not empty.
        f.values.clear();
        f.owner.show();
        EXPECT_TRUE(f.loop->running());
        EXPECT_DOUBLE_EQ(f.values.front(), 0.0) << "shown again, it starts from rest";

        f.loop->setWanted(false);
        EXPECT_FALSE(f.loop->running());
        EXPECT_DOUBLE_EQ(f.last(), 0.0) << "at rest";
    }
}

TEST(LoopReducedMotion, StopsAtRestWhenTheDesktopTurnsAnimationsOffAndRunsAgainAfter)
{
    Motion::shared().setOverride(true);
    LoopFixture f(true);
    f.loop->setWanted(true);
    // Makes sure the loop has left its rest value, so the 0 below is a real return and not the
    // value it started with.
    WAIT_TRUE(f.last() > 0.2, 5000);
    Motion::shared().setOverride(false);
    EXPECT_FALSE(f.loop->running());
    EXPECT_DOUBLE_EQ(f.last(), 0.0);
    f.owner.hide();
    f.owner.show();
    EXPECT_FALSE(f.loop->running()) << "shown again, still off";
    // `setWanted` is not called again: the loop remembers the wish and resumes by itself once
    // animations are back.
    Motion::shared().setOverride(true);
    EXPECT_TRUE(f.loop->running());
    Motion::shared().setOverride(false);
    EXPECT_FALSE(f.loop->running());
}

TEST(AnimatedChangeScope, TellsTheCurveOfTheChangeBeingMadeAndNoneOutside)
{
    EXPECT_EQ(AnimatedChange::current(), nullptr);
    {
        // Must be a named object: a temporary would end at the semicolon, and the change would be
        // over before anything could ask for its curve.
        const AnimatedChange outer(MotionCurve::easeInOut(0.25));
        ASSERT_TRUE(AnimatedChange::current());
        EXPECT_EQ(AnimatedChange::current()->durationMs, 250);
        {
            const AnimatedChange inner(MotionCurve::easeOut(0.2));
            EXPECT_EQ(AnimatedChange::current()->durationMs, 200);
        }
        // Leaving the inner scope puts back the curve that was current before it. Simply clearing
        // it would lose the outer change while it is still being made.
        EXPECT_EQ(AnimatedChange::current()->durationMs, 250) << "the outer one again";
    }
    EXPECT_EQ(AnimatedChange::current(), nullptr);
}

// Needs a process of its own on a private bus (tests/app/with-session-bus.sh); skips elsewhere.
TEST(MotionSessionBus, TheDesktopsAnimationSettingIsReadAndFollowed)
{
    if (qEnvironmentVariable("KOVALT_SESSION_BUS_TEST") != QLatin1String("private"))
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh private";
    const QString group = QStringLiteral("org.gnome.desktop.interface");
    const QString key = QStringLiteral("enable-animations");
    // Drops an override set by an earlier test, so that the desktop's setting counts.
    Motion::shared().setOverride(std::nullopt);
    ASSERT_TRUE(Motion::shared().enabled()) << "animations run until the desktop says otherwise";
    FakePortal portal;
    // Stored before `install`, so that the first read already finds false and the setting visibly
    // leaves its default of true.
    portal.hold(group, key, false);
    QSignalSpy changed(&Motion::shared(), &Motion::changed);
    Motion::shared().install();
    WAIT_TRUE(!Motion::shared().enabled(), 5000);
    EXPECT_EQ(changed.count(), 1);

    portal.change(group, key, true);
    // The signal travels over the bus, so each change is waited for before the next. That keeps
    // the count at the end exact: off from the first read, then on, then off makes 3.
    WAIT_TRUE(Motion::shared().enabled(), 5000);
    portal.change(group, key, false);
    WAIT_TRUE(!Motion::shared().enabled(), 5000);
    // An animation started now ends at once.
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    Motion::start(animation, MotionCurve::spring(0.3, 0.85));
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(changed.count(), 3);
}

// The desktop changes the setting while its answer to the first question is still on its way:
// that answer is older than the change and leaves it as it is.
TEST(PortalSettingSessionBus, AChangeSignalledBeforeTheFirstAnswerStays)
{
    if (qEnvironmentVariable("KOVALT_SESSION_BUS_TEST") != QLatin1String("private"))
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh private";
    const QString group = QStringLiteral("org.gnome.desktop.interface");
    const QString key = QStringLiteral("enable-animations");
    FakePortal portal;
    portal.hold(group, key, false);
    portal.holdAnswers();
    PortalSetting setting(group, key);
    QSignalSpy values(&setting, &PortalSetting::valueChanged);
    setting.follow();
    // The question must have reached the portal before the setting changes. Otherwise it could be
    // answered with the new value, and the race would not take place.
    WAIT_EQ(portal.heldAnswers(), 1, 5000);
    portal.change(group, key, true);
    WAIT_EQ(values.count(), 1, 5000);
    portal.sendHeldAnswers();

    // Answered after the held answer went out, on the same way back: once this answer is in,
    // the first one has been handled.
    PortalSetting later(group, key);
    QSignalSpy laterValues(&later, &PortalSetting::valueChanged);
    later.follow();
    WAIT_EQ(laterValues.count(), 1, 5000);
    // A second value here would be the older false from the held answer; the count of 1 and the
    // last value true show that it was dropped.
    EXPECT_EQ(values.count(), 1) << "the first answer came after the change and undid it";
    EXPECT_TRUE(values.last().at(0).toBool());
}

} // namespace
} // namespace kovalt::test
