// SPDX-License-Identifier: MIT
#include "app/kit/theme/Motion.h"
#include "tests/support/FakePortal.h"
#include "tests/support/Wait.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kovalt::test {
namespace {

//! The step response of a spring at rest, as the curve must follow it.
double springValue(double response, double zeta, double t)
{
    const double omega = 2 * std::numbers::pi / response;
    if (zeta >= 1)
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * t) * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
}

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
        EXPECT_NEAR(spring.durationMs, c.settleMs, 6);
        EXPECT_DOUBLE_EQ(spring.curve.valueForProgress(0), 0);
        EXPECT_DOUBLE_EQ(spring.curve.valueForProgress(1), 1);
        double peak = 0;
        for (int i = 0; i <= 200; ++i) {
            const double progress = i / 200.0;
            const double value = spring.curve.valueForProgress(progress);
            EXPECT_NEAR(value, springValue(c.response, c.zeta, progress * spring.durationMs / 1000.0), 0.003)
                << "at " << progress;
            peak = std::max(peak, value);
        }
        const double overshoot = c.zeta >= 1 ? 0 : std::exp(-c.zeta * std::numbers::pi / std::sqrt(1 - c.zeta * c.zeta));
        EXPECT_NEAR(peak, 1 + overshoot, 0.003);
    }
}

TEST(MotionCurveEased, TheToolkitsCurvesAtTheirLengths)
{
    const MotionCurve inOut = MotionCurve::easeInOut(0.18);
    EXPECT_EQ(inOut.durationMs, 180);
    EXPECT_NEAR(inOut.curve.valueForProgress(0.5), 0.5, 1e-6);
    EXPECT_LT(inOut.curve.valueForProgress(0.2), 0.2); // slow at both ends
    EXPECT_GT(inOut.curve.valueForProgress(0.8), 0.8);
    const MotionCurve out = MotionCurve::easeOut(0.4);
    EXPECT_EQ(out.durationMs, 400);
    EXPECT_GT(out.curve.valueForProgress(0.2), 0.25); // fast at the start only
    EXPECT_DOUBLE_EQ(out.curve.valueForProgress(1), 1);
}

TEST(MotionStart, RunsForTheCurvesLengthOrEndsAtOnceWithoutAnimations)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "animations on" : "animations off");
        Motion::shared().setOverride(enabled);
        QVariantAnimation animation;
        animation.setStartValue(0.0);
        animation.setEndValue(10.0);
        double last = -1;
        QObject::connect(&animation, &QVariantAnimation::valueChanged, [&last](const QVariant& v) { last = v.toDouble(); });
        QSignalSpy finished(&animation, &QAbstractAnimation::finished);
        Motion::start(animation, MotionCurve::easeInOut(0.2));
        if (enabled) {
            EXPECT_EQ(animation.state(), QAbstractAnimation::Running);
            EXPECT_EQ(animation.duration(), 200);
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
    QWidget* block = new QWidget;
    Reveal* reveal;

    explicit RevealFixture(bool shown)
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QLabel(QStringLiteral("上")));
        auto* inner = new QVBoxLayout(block);
        inner->addWidget(new QLabel(QStringLiteral("一行\n二行\n三行")));
        column->addWidget(block);
        column->addStretch(1);
        block->setVisible(shown);
        reveal = new Reveal(block);
        window.resize(300, 300);
        window.show();
    }
    bool atRest(bool shown) const
    {
        return !reveal->running() && block->isVisible() == shown && block->maximumHeight() == QWIDGETSIZE_MAX
            && block->graphicsEffect() == nullptr;
    }
};

TEST(RevealAnimated, UnfoldsAndFoldsToTheWidgetsOwnStates)
{
    Motion::shared().setOverride(true);
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show ? "show" : "hide");
        RevealFixture f(!show);
        QSignalSpy finished(f.reveal, &Reveal::finished);
        f.reveal->setShown(show, MotionCurve::easeInOut(0.2));
        EXPECT_TRUE(f.reveal->running());
        EXPECT_EQ(f.reveal->shown(), show);
        EXPECT_TRUE(f.block->isVisible()) << "visible while it unfolds or folds";
        if (show) {
            EXPECT_EQ(f.block->maximumHeight(), 0) << "it starts folded";
        }
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_TRUE(f.atRest(show));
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
        EXPECT_EQ(finished.count(), 1);
        EXPECT_TRUE(f.atRest(show));
        // Asking again for the state it is in changes nothing.
        f.reveal->setShown(show, MotionCurve::easeInOut(0.2));
        EXPECT_EQ(finished.count(), 1);
    }
}

// Needs a process of its own on a private bus (tests/app/with-session-bus.sh); skips elsewhere.
TEST(MotionSessionBus, TheDesktopsAnimationSettingIsReadAndFollowed)
{
    if (qEnvironmentVariable("KOVALT_SESSION_BUS_TEST") != QLatin1String("private"))
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh private";
    const QString group = QStringLiteral("org.gnome.desktop.interface");
    const QString key = QStringLiteral("enable-animations");
    Motion::shared().setOverride(std::nullopt);
    ASSERT_TRUE(Motion::shared().enabled()) << "animations run until the desktop says otherwise";
    FakePortal portal;
    portal.hold(group, key, false);
    QSignalSpy changed(&Motion::shared(), &Motion::changed);
    Motion::shared().install();
    WAIT_TRUE(!Motion::shared().enabled(), 5000);
    EXPECT_EQ(changed.count(), 1);

    portal.change(group, key, true);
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

} // namespace
} // namespace kovalt::test
