// SPDX-License-Identifier: MIT
// The segment cards as they move, each change on the curve of the action that made it: a card at
// work fades to 0.6 and back, an armed delete eases to its armed face and back, lines and rows
// unfold and fold (the armed notice, the rest-quality row in place of the actions, the learned
// habit growing from 95 %), and a done card goes blank. With animations off every change is at
// once, in the state the animation ends in.
#include "app/kit/cards/ConfirmationCardFrame.h"
#include "app/kit/theme/Motion.h"
#include "app/time/review/TimeReviewGroupActions.h"
#include "app/time/review/cards/TimeCardButtons.h"
#include "app/time/review/cards/TimeConfirmCard.h"
#include "app/time/review/cards/TimeOffscreenConfirmCard.h"
#include "app/time/review/cards/TimeReviewGroupCard.h"
#include "app/time/review/queue/TimeConfirmQueueModel.h"
#include "tests/app/time/ConfirmCardFixture.h"
#include "tests/app/time/ReviewModelFixtures.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace kovalt::test {
namespace {

// The tests press buttons on real cards, with a scripted server behind them, and compare how the
// widgets look at the instant a state changes with how they look once settled. Each scenario runs
// with animations on and then off: the first must start from the old look and ease to the new one,
// the second must have the new look at once. Where a model's signal marks the change, a handler
// connected to it records the look, since a later check could miss the start. Only then do the
// tests wait for the end state.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

//! How a widget stands at one moment: shown or not, and at rest (no height limit, no effect).
struct Standing {
    bool visible = false;
    bool atRest = false;
};

Standing standingOf(const QWidget* w)
{
    // Qt's isVisible is false while any ancestor is hidden, so this is meaningful only for widgets
    // in a window that is shown.
    return {w->isVisible(), w->maximumHeight() == QWIDGETSIZE_MAX && w->graphicsEffect() == nullptr};
}

// Holds one shown window whose column takes the cards. Tests delete each card at the end of its
// round, so the next one starts without it.
class TimeCardMotion : public TimeShellFakeTest {
protected:
    TimeCardMotion()
    {
        auto* column = new QVBoxLayout(&window);
        m_column = column;
        // The stretch takes the spare height. Cards go in above it and are not pulled taller than
        // they need to be.
        column->addStretch(1);
        window.resize(720, 900);
        // Shown before any card exists, because the visibility checks depend on it.
        window.show();
    }

    //! A card of the kind asked for, in the window's column as a list holds it.
    QWidget* card(bool away, std::int64_t id)
    {
        QWidget* made = nullptr;
        if (away) {
            made = new TimeOffscreenConfirmCard(app->time(), scriptedSegment(id, QStringLiteral("离屏")), std::nullopt);
        } else {
            made = new TimeConfirmCard(app->time(),
                                       TimeConfirmCardInput{scriptedSegment(id, QStringLiteral("YouTube")), QStringLiteral("消遣"),
                                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        }
        // Inserting makes the card a child of the window, which would delete it with itself if a
        // test stopped early.
        m_column->insertWidget(0, made);
        // A child added to a window that is already visible is not shown at once by the layout,
        // and tests press the card straight away.
        made->show();
        return made;
    }
    static TimeCardStateModel& modelOf(QWidget* card)
    {
        if (auto* single = qobject_cast<TimeConfirmCard*>(card))
            return single->model();
        // The cast is unchecked, so the argument must be a card made by card(): whatever is not a
        // TimeConfirmCard is taken to be the offscreen kind.
        return static_cast<TimeOffscreenConfirmCard*>(card)->model();
    }

    QWidget window;

private:
    QVBoxLayout* m_column = nullptr;
};

TEST_F(TimeCardMotion, ACardAtWorkFadesTo60PercentAndBack)
{
    std::int64_t id = 100;
    for (const bool away : {false, true}) {
        for (const bool animated : {true, false}) {
            SCOPED_TRACE(testing::Message() << (away ? "offscreen card" : "segment card") << ", "
                                            << (animated ? "animated" : "reduced motion"));
            // Set before the card is made, so the whole round runs in one mode.
            Motion::shared().setOverride(animated);
            // Holds back the server's answer, which keeps the card at work for as long as the
            // dimming is being checked.
            Gate gate;
            // The id is raised here and used again for the card below. The four rounds use 101 to
            // 104, so no round meets an answer scripted for another.
            server.on("PATCH", "/time/" + QByteArray::number(++id),
                      gate.hold(FakeReply::json(R"({"detail":"暂时无法确认"})", 500)));
            QWidget* c = card(away, id);
            auto* frame = c->findChild<ConfirmationCardFrame*>();
            ASSERT_TRUE(frame);
            press(*c, away ? QStringLiteral("timeOffscreenLabel_吃饭") : QStringLiteral("timeQuickConfirm_工作"));
            ASSERT_TRUE(frame->isDimmed());
            auto* dim = qobject_cast<QGraphicsOpacityEffect*>(frame->graphicsEffect());
            ASSERT_TRUE(dim);
            EXPECT_TRUE(dim->isEnabled());
            // Right after the press an animated fade has its effect in place but is still at full
            // strength; with reduced motion the effect starts at its final 0.6.
            EXPECT_DOUBLE_EQ(dim->opacity(), animated ? 1.0 : 0.6) << (animated ? "on its way" : "at once");
            WAIT_TRUE(near(dim->opacity(), 0.6), 5000);

            // The refusal ends the work: the card comes back to full strength.
            std::optional<bool> dimmingAtAnswer;
            double opacityAtAnswer = 0;
            // Qt calls slots in the order they were connected, so whatever the card connected
            // while being built has already run. With the card as context, deleting it also ends
            // this handler, which refers to locals of the round.
            QObject::connect(&modelOf(c), &TimeCardStateModel::changed, c, [&] {
                if (!dimmingAtAnswer && !modelOf(c).isWorking()) {
                    dimmingAtAnswer = dim->isEnabled();
                    opacityAtAnswer = dim->opacity();
                }
            });
            gate.open();
            WAIT_TRUE(dimmingAtAnswer.has_value(), 5000);
            EXPECT_FALSE(frame->isDimmed());
            // At the answer the way back has only begun: the effect is still on and its opacity
            // still 0.6. With reduced motion the effect is already off.
            if (animated) {
                EXPECT_TRUE(*dimmingAtAnswer) << "on its way back";
                EXPECT_TRUE(near(opacityAtAnswer, 0.6));
            } else {
                EXPECT_FALSE(*dimmingAtAnswer) << "at full strength at once";
            }
            // Full strength is reached by switching the effect off, not by taking it away, so the
            // pointer stays usable.
            WAIT_TRUE(!dim->isEnabled(), 5000);
            delete c;
        }
    }
}

TEST_F(TimeCardMotion, AnArmedDeleteEasesToItsArmedFaceAndBack)
{
    // A group card of the queue, armed through its host as the queue's page arms it.
    TimeConfirmQueueModel queue(&clock);
    // Three offscreen segments, each starting where the one before ends, 95 minutes in all;
    // together they form the run that the group card stands for.
    const std::vector<TimeEntry> run = {seg(31, "2025-03-12", "09:05", "09:40", "离屏", 35),
                                        seg(32, "2025-03-12", "09:40", "10:10", "离屏", 30),
                                        seg(33, "2025-03-12", "10:10", "10:40", "离屏", 30)};
    queue.setPending(run);
    TimeReviewGroupActions actions(queue, app->time());
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        QString button;
        std::function<void(QWidget&)> disarm;
        double idleFill;  //!< the opacity of the fill at rest, not armed
        double armedFill; //!< and armed
    };
    std::int64_t id = 200;
    // The two single cards are disarmed by a tap on the card, the group card by arming another
    // group, since the queue holds one armed group at a time. The single cards' fill goes from
    // opaque to a faint tint, while the group's deepens from 0.10 to 0.16.
    const Case cases[] = {
        {"segment card", [&] { return card(false, ++id); }, QStringLiteral("timeConfirmDeleteButton"), tapCard, 1.0, 0.12},
        {"offscreen card", [&] { return card(true, ++id); }, QStringLiteral("timeOffscreenDeleteButton"), tapCard, 1.0, 0.1},
        {"group card",
         [&] {
             QWidget* group = reviewGroupCard(actions, TimePendingReviewGroupItem{run}, false);
             // Qt hides a widget when its parent changes, and this one joins no layout, so it
             // needs its own size and an explicit show.
             group->setParent(&window);
             group->resize(700, 300);
             group->show();
             return group;
         },
         QStringLiteral("reviewGroupDeleteButton"), [&](QWidget&) { queue.armBatchSkip(QStringLiteral("another")); }, 0.10,
         0.16},
    };
    for (const Case& c : cases) {
        for (const bool animated : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << (animated ? "animated" : "reduced motion"));
            Motion::shared().setOverride(animated);
            // The card also has the window as parent. Deleting it here first removes it from the
            // window, so it is not deleted twice.
            std::unique_ptr<QWidget> owner(c.make());
            auto* button = cardChild<TimeDeleteCapsule>(*owner, c.button);
            ASSERT_TRUE(button);
            press(*owner, c.button);
            EXPECT_TRUE(button->isArmed());
            // Only the first four characters are compared, which leaves the rest of the caption
            // open.
            EXPECT_EQ(button->text().left(4), QStringLiteral("确认删除")) << "the text changes at once";
            // Armed state and look are separate: isArmed turns true with the press, while
            // armedLook runs from 0 to 1 behind it.
            EXPECT_DOUBLE_EQ(button->armedLook(), animated ? 0.0 : 1.0);
            WAIT_TRUE(near(button->armedLook(), 1.0), 5000);
            // QColor stores alpha as an integer, so the opacity read back is not exactly the one
            // set.
            EXPECT_NEAR(button->face().fill.alphaF(), c.armedFill, 0.01);
            EXPECT_EQ(button->face().text.rgb(), DSColor::expense().rgb());

            c.disarm(*owner);
            EXPECT_FALSE(button->isArmed());
            EXPECT_DOUBLE_EQ(button->armedLook(), animated ? 1.0 : 0.0);
            WAIT_TRUE(near(button->armedLook(), 0.0), 5000);
            EXPECT_NEAR(button->face().fill.alphaF(), c.idleFill, 0.01);
        }
    }
}

TEST_F(TimeCardMotion, LinesAndRowsUnfoldAndFoldAndADoneCardGoesBlank)
{
    struct Case {
        const char* name;
        bool away;
        const char* reply; //!< the confirmation's answer; none when nothing is sent
        QString press;
        // Tells when the model has arrived in the state under test. It is a plain function
        // pointer, so the lambdas given for it must capture nothing.
        bool (*reached)(const TimeCardStateModel&);
        std::vector<QString> coming;
        std::vector<QString> going; //!< an empty name is the card itself
    };
    const auto armed = [](const TimeCardStateModel& m) { return m.isDeleteArmed(); };
    const auto resting = [](const TimeCardStateModel& m) { return m.isWaitingRestQuality(); };
    const auto done = [](const TimeCardStateModel& m) { return m.isDone(); };
    // The button pressed decides the path: 娱乐 and 休息 lead on to the question of rest quality, 工作
    // and 吃饭 finish the card. Arming a delete sends nothing, so those rows have no reply.
    const Case cases[] = {
        {"armed notice", false, nullptr, QStringLiteral("timeConfirmDeleteButton"), armed,
         {QStringLiteral("timeConfirmArmedNoticeLabel")}, {}},
        {"armed notice, offscreen", true, nullptr, QStringLiteral("timeOffscreenDeleteButton"), armed,
         {QStringLiteral("timeOffscreenArmedNoticeLabel")}, {}},
        {"rest-quality row", false, R"({"ok":true})", QStringLiteral("timeQuickConfirm_娱乐"), resting,
         {QStringLiteral("restQualityRow")}, {QStringLiteral("timeConfirmActions"), QStringLiteral("timeConfirmCategoryHintLabel")}},
        {"rest-quality row, offscreen", true, R"({"ok":true})", QStringLiteral("timeOffscreenLabel_休息"), resting,
         {QStringLiteral("restQualityRow")}, {QStringLiteral("timeOffscreenActions")}},
        {"learned habit", false, R"({"ok":true,"habit_learned":true})", QStringLiteral("timeQuickConfirm_娱乐"), resting,
         {QStringLiteral("timeConfirmHabitNotice"), QStringLiteral("restQualityRow")}, {QStringLiteral("timeConfirmActions")}},
        {"going blank", false, R"({"ok":true})", QStringLiteral("timeQuickConfirm_工作"), done, {}, {QString()}},
        {"going blank, offscreen", true, R"({"ok":true})", QStringLiteral("timeOffscreenLabel_吃饭"), done, {}, {QString()}},
    };
    std::int64_t id = 300;
    for (const Case& c : cases) {
        for (const bool animated : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << (animated ? "animated" : "reduced motion"));
            Motion::shared().setOverride(animated);
            if (c.reply)
                server.on("PATCH", "/time/" + QByteArray::number(++id), FakeReply::json(c.reply));
            else
                ++id;
            // Turns null if the card is destroyed, which the assertion at the end of the round
            // relies on.
            QPointer<QWidget> owner = card(c.away, id);
            const auto widget = [&](const QString& name) -> QWidget* {
                return name.isEmpty() ? owner.data() : owner->findChild<QWidget*>(name);
            };
            const auto standing = [&](const QString& name) {
                QWidget* w = widget(name);
                EXPECT_TRUE(w) << name.toStdString();
                return w ? standingOf(w) : Standing{};
            };

            // How each stands right when the card takes in the change.
            std::vector<Standing> coming, going;
            // Stays at 1 if no Reveal is found, so in the animated round a missing one fails the
            // check for 0.95.
            double habitScale = 1;
            QObject::connect(&modelOf(owner), &TimeCardStateModel::changed, owner, [&] {
                // Only the first change that reaches the state is recorded; later signals would
                // overwrite the starting look with a half-finished one.
                if (!coming.empty() || !going.empty() || !c.reached(modelOf(owner)))
                    return;
                for (const QString& name : c.coming)
                    coming.push_back(standing(name));
                for (const QString& name : c.going)
                    going.push_back(standing(name));
                if (auto* habit = owner->findChild<QWidget*>(QStringLiteral("timeConfirmHabitNotice")))
                    if (auto* reveal = habit->findChild<Reveal*>(QString(), Qt::FindDirectChildrenOnly))
                        habitScale = reveal->scale();
            });
            press(*owner, c.press);
            WAIT_TRUE(coming.size() + going.size() == c.coming.size() + c.going.size(), 5000);
            for (std::size_t i = 0; i < coming.size(); ++i) {
                SCOPED_TRACE(c.coming[i].toStdString());
                EXPECT_TRUE(coming[i].visible);
                EXPECT_EQ(coming[i].atRest, !animated) << (animated ? "unfolding" : "there at once");
            }
            // A folding widget has to stay visible until its fold ends, so visible is the right
            // answer while animated and the wrong one without animation.
            for (std::size_t i = 0; i < going.size(); ++i) {
                SCOPED_TRACE(c.going[i].toStdString());
                EXPECT_EQ(going[i].visible, animated) << (animated ? "folding" : "gone at once");
                EXPECT_EQ(going[i].atRest, !animated);
            }
            if (c.name == std::string("learned habit")) {
                EXPECT_DOUBLE_EQ(habitScale, animated ? 0.95 : 1.0) << "it grows from 95 % of its size";
            }

            // Settled means more than shown or hidden: the height limit and the effect must be
            // gone too, or the widget would be left clipped or faded for its next use.
            const auto settled = [&](const QString& name, bool shown) {
                const Standing s = standing(name);
                return s.atRest && s.visible == shown;
            };
            WAIT_TRUE(std::all_of(c.coming.begin(), c.coming.end(), [&](const QString& n) { return settled(n, true); }) &&
                          std::all_of(c.going.begin(), c.going.end(), [&](const QString& n) { return settled(n, false); }),
                      5000);
            // Going blank hides a done card but does not delete it; whoever holds the card does
            // that.
            ASSERT_TRUE(owner);
            delete owner.data();
        }
    }
}

} // namespace
} // namespace kovalt::test
