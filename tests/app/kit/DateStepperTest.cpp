// SPDX-License-Identifier: MIT
// The date stepper: what its arrows and "今天" emit, the limit of "next" in both looks, and the
// order of its parts.
#include "app/kit/buttons/DateStepper.h"
#include "tests/support/Contrast.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Builds the options the tests start from. With the defaults there is no centre widget and no
// today button, so a test names only what it checks. The two arrow names are fixed here because
// ChipsNameTheNeighbouringPeriods compares them with the accessible names.
DateStepper::Options options(DateStepper::Look look, bool today = false, QWidget* centre = nullptr)
{
    DateStepper::Options o;
    o.look = look;
    o.previousName = QStringLiteral("前一天");
    o.nextName = QStringLiteral("后一天");
    o.centre = centre;
    o.today = today;
    return o;
}

TEST(DateStepper, ArrowsStepAndNextStopsAtTheLimit)
{
    const struct {
        const char* name;
        DateStepper::Look look;
        bool limitDisables; //!< else it hides "next"
    } cases[] = {
        {"icons", DateStepper::Look::Icons, true},
        {"chips", DateStepper::Look::Chips, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DateStepper stepper(options(c.look));
        // isVisible() is false for a child of a window that was never shown, so the visibility
        // checks below depend on this call.
        stepper.show();
        QSignalSpy stepped(&stepper, &DateStepper::stepped);
        QTest::mouseClick(stepper.previousButton(), Qt::LeftButton);
        QTest::mouseClick(stepper.nextButton(), Qt::LeftButton);
        // Fatal on a wrong count, because the next two lines index into the spy. The clicks went
        // previous then next, so entry 0 must carry -1 and entry 1 must carry 1.
        ASSERT_EQ(stepped.size(), 2);
        EXPECT_EQ(stepped[0][0].toInt(), -1);
        EXPECT_EQ(stepped[1][0].toInt(), 1);

        // At the limit exactly one property changes per look: for Icons "next" is disabled but
        // still visible, for Chips it is hidden but still enabled.
        stepper.setCanStepForward(false);
        EXPECT_EQ(stepper.nextButton()->isEnabled(), !c.limitDisables);
        EXPECT_EQ(stepper.nextButton()->isVisible(), c.limitDisables);
        // Only the Icons button is still on screen to be clicked here. The count has to stay at 2
        // for the final check of 3 to hold in both cases.
        if (c.limitDisables) {
            QTest::mouseClick(stepper.nextButton(), Qt::LeftButton);
            EXPECT_EQ(stepped.size(), 2) << "no step past the limit";
        }
        EXPECT_TRUE(stepper.previousButton()->isEnabled());

        stepper.setCanStepForward(true);
        EXPECT_TRUE(stepper.nextButton()->isEnabled());
        EXPECT_TRUE(stepper.nextButton()->isVisible());
        QTest::mouseClick(stepper.nextButton(), Qt::LeftButton);
        EXPECT_EQ(stepped.size(), 3);
    }
}

TEST(DateStepper, AnArrowThatCannotStepLooksDisabledInBothAppearances)
{
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        SCOPED_TRACE(appearance == Appearance::Dark ? "dark" : "light");
        // The theme is shared by the whole process, so the override is set before the stepper is
        // built and put back to Light after the loop.
        Theme::shared().setOverride(appearance);
        DateStepper stepper(options(DateStepper::Look::Icons));
        stepper.show();
        // The baseline is measured per appearance and the later readings are judged against it.
        // With a baseline of 4.0, the arrow at the limit must read below 3.0 and the previous
        // arrow between 3.75 and 4.25.
        const double stepping = symbolInk(*stepper.nextButton());
        EXPECT_NEAR(symbolInk(*stepper.previousButton()), stepping, 0.25) << "both arrows alike while both step";
        stepper.setCanStepForward(false);
        EXPECT_LT(symbolInk(*stepper.nextButton()), stepping * 0.75) << "the arrow at the limit looks like one that steps";
        EXPECT_NEAR(symbolInk(*stepper.previousButton()), stepping, 0.25);
        stepper.setCanStepForward(true);
        // Much tighter than 0.25, since this compares the same button with its own earlier reading
        // and not two different symbols.
        EXPECT_NEAR(symbolInk(*stepper.nextButton()), stepping, 0.01);
    }
    Theme::shared().setOverride(Appearance::Light);
}

TEST(DateStepper, TodayIsOfferedOnlyOffToday)
{
    // Without the today option todayButton() is null, so callers must check it before use.
    DateStepper without(options(DateStepper::Look::Icons));
    EXPECT_EQ(without.todayButton(), nullptr);
    without.setOnToday(false); // no button to show: nothing happens

    DateStepper stepper(options(DateStepper::Look::Icons, true));
    stepper.show();
    QSignalSpy today(&stepper, &DateStepper::todayRequested);
    QSignalSpy stepped(&stepper, &DateStepper::stepped);
    stepper.setOnToday(true);
    EXPECT_FALSE(stepper.todayButton()->isVisible());
    stepper.setOnToday(false);
    // Fatal, because the click below needs a visible button.
    ASSERT_TRUE(stepper.todayButton()->isVisible());
    EXPECT_EQ(stepper.todayButton()->text(), QStringLiteral("今天"));
    QTest::mouseClick(stepper.todayButton(), Qt::LeftButton);
    EXPECT_EQ(today.size(), 1);
    // Going to today has its own signal and must not also arrive as a step.
    EXPECT_EQ(stepped.size(), 0);
}

TEST(DateStepper, ChipsNameTheNeighbouringPeriods)
{
    DateStepper stepper(options(DateStepper::Look::Chips));
    // Has to be read before setStepTexts, as it is the width the longer chip is compared with.
    const int bare = stepper.previousButton()->sizeHint().width();
    stepper.setStepTexts(QStringLiteral("上周"), QStringLiteral("下周"));
    EXPECT_EQ(stepper.previousButton()->text(), QStringLiteral("上周"));
    EXPECT_EQ(stepper.nextButton()->text(), QStringLiteral("下周"));
    // The step text also replaces the accessible name, so 前一天 from the options gives way to 上周.
    // Icons, below, keep the names from the options.
    EXPECT_EQ(stepper.previousButton()->accessibleName(), QStringLiteral("上周"));
    EXPECT_GT(stepper.previousButton()->sizeHint().width(), bare) << "the chip takes its whole text";

    DateStepper icons(options(DateStepper::Look::Icons));
    EXPECT_EQ(icons.previousButton()->accessibleName(), QStringLiteral("前一天"));
    EXPECT_EQ(icons.nextButton()->accessibleName(), QStringLiteral("后一天"));
}

TEST(DateStepper, TheCentreStandsBetweenTheArrowsAndTodayAfterThem)
{
    // Created without a parent. The stepper becomes its parent, as the check below confirms, and
    // so deletes it; deleting it here as well would be wrong.
    auto* day = new QLabel(QStringLiteral("3月12日 周三"));
    DateStepper stepper(options(DateStepper::Look::Icons, true, day));
    stepper.setOnToday(false);
    stepper.show();
    ASSERT_EQ(day->parentWidget(), &stepper);
    // QRect::right() is the last column inside the rectangle, so a strict less-than allows
    // neighbours to touch but not overlap: a button at 0 with width 24 ends at 23, and the label
    // may start at 24.
    EXPECT_LT(stepper.previousButton()->geometry().right(), day->geometry().left());
    EXPECT_LT(day->geometry().right(), stepper.nextButton()->geometry().left());
    EXPECT_LT(stepper.nextButton()->geometry().right(), stepper.todayButton()->geometry().left());
}

} // namespace
} // namespace kovalt::test
