// SPDX-License-Identifier: MIT
// The prompt window and the presentation gate: who holds the gate after each claim and release,
// and which of the caller's callbacks each way of closing the window runs, over a scripted server
// with light and dark grabs of the window.
#include "app/time/review/prompt/TimePendingPromptPresentationGate.h"
#include "app/time/review/prompt/TimePendingPromptWindowPresenter.h"
#include "core/appstate/AppState.h"
#include "core/time/TimeStore.h"
#include "tests/app/time/ConfirmCardFixture.h"
#include "tests/app/time/ReviewModelFixtures.h"
#include "tests/support/Wait.h"

#include <QTest>

namespace kovalt::test {
namespace {

// ---- gate --------------------------------------------------------------------------------------

TEST(TimePromptPresentationGate, ClaimsAndReleasesOfTwoPresenters)
{
    // The two ids are random UUIDs, so the gate can tell the presenters apart only by comparing
    // the ids they pass in.
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    enum class Op { Claim, Release };
    struct Step {
        const char* name;
        Op op;
        QUuid who;
        bool result; //!< the claim's answer (ignored for a release)
        bool presenting;
    };
    // The rows share one gate, so each starts from the state the row before it left, and their
    // order matters. A claims twice and then releases once, and the gate is free: repeated claims
    // by the holder are not counted. B's release while A holds the gate leaves it held.
    const Step steps[] = {
        {"A releases a free gate", Op::Release, a, false, false},
        {"A claims first", Op::Claim, a, true, true},
        {"A claims again", Op::Claim, a, true, true},
        {"B is refused", Op::Claim, b, false, true},
        {"B's release changes nothing", Op::Release, b, false, true},
        {"B is still refused", Op::Claim, b, false, true},
        {"A releases", Op::Release, a, false, false},
        {"A releases again", Op::Release, a, false, false},
        {"B claims the free gate", Op::Claim, b, true, true},
        {"A is refused now", Op::Claim, a, false, true},
    };
    TimePendingPromptPresentationGate gate;
    EXPECT_FALSE(gate.isPresenting()) << "nobody claimed yet";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.op == Op::Claim)
            EXPECT_EQ(gate.claim(step.who), step.result);
        else
            gate.release(step.who);
        // The state is checked after refused claims and foreign releases too, since those must
        // leave the holder untouched.
        EXPECT_EQ(gate.isPresenting(), step.presenting);
    }
}

// ---- presenter ---------------------------------------------------------------------------------

constexpr const char* kWindowToday = "2025-03-12";

// The last argument of each segment is its length in minutes and agrees with its times: 10:00 to
// 11:05 is 65, 12:00 to 12:30 is 30.
std::vector<TimeEntry> windowSegments()
{
    return {seg(5, kWindowToday, "10:00", "11:05", "Xcode", 65), seg(7, kWindowToday, "12:00", "12:30", "Notes", 30)};
}

class TimePromptWindowFake : public TimeShellFakeTest {
protected:
    TimePromptWindowFake()
    {
        // With this default reply a confirmation succeeds without any test scripting its own
        // answer.
        server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"ok":true})"); });
    }
    ~TimePromptWindowFake() override
    {
        // Members are destroyed in reverse order, so calls would go before presenter. Resetting
        // the presenter here means that a callback run while it is torn down still finds a live
        // list to write to.
        presenter.reset();
        // Widgets handed to deleteLater are deleted now, while the base fixture's server and app
        // still exist, rather than leaking into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    //! Presents `entries` with callbacks that write "<tag>.<callback>" into `calls`.
    bool present(const QString& tag, std::vector<TimeEntry> entries = windowSegments())
    {
        // The tag is captured by value because the callbacks outlive this call. The name is kept
        // as a bare pointer, which holds because string literals are passed.
        const auto record = [this, tag](const char* what) {
            return [this, tag, what] { calls << tag + QLatin1Char('.') + QLatin1String(what); };
        };
        // The four callbacks go in the order changed, snooze, close, dismiss. They may share a
        // type, so swapping two would still compile and only show up as wrong names in calls.
        return presenter->present(std::move(entries), {cat(1, "工作", "推进")}, app->time(), record("changed"),
                                  record("snooze"), record("close"), record("dismiss"),
                                  TimePromptSheetOptions{&clock, healthFile()});
    }
    // Needs an open window, as window() is dereferenced unchecked. The result is null if no
    // descendant has that object name.
    QWidget* sheetButton(const char* name) const
    {
        return presenter->window()->findChild<QWidget*>(QLatin1String(name));
    }

    std::unique_ptr<TimePendingPromptWindowPresenter> presenter = std::make_unique<TimePendingPromptWindowPresenter>();
    QStringList calls;
};

TEST_F(TimePromptWindowFake, OpensOneCentredWindowAndOnlyFocusesItWhileOnScreen)
{
    EXPECT_FALSE(presenter->focusExistingWindow()) << "no window yet";
    EXPECT_FALSE(presenter->hasWindow());

    ASSERT_TRUE(present(QStringLiteral("A")));
    // A QPointer becomes null when its widget is destroyed, which lets the end of the test tell a
    // deleted window from one that is merely hidden.
    QPointer<QWidget> first = presenter->window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("确认刚捕获的时间"));
    EXPECT_EQ(first->size(), QSize(720, 620));
    EXPECT_TRUE(first->isWindow());
    // Centred within a pixel or two: the two rectangles round their centres apart.
    const QPoint offCentre = first->geometry().center() - first->screen()->availableGeometry().center();
    EXPECT_LE(std::max(std::abs(offCentre.x()), std::abs(offCentre.y())), 2);
    EXPECT_TRUE(presenter->focusExistingWindow());

    // The second call still answers true although it opens nothing. That B's callbacks are not
    // taken over shows further down, where closing the window writes A's names.
    EXPECT_TRUE(present(QStringLiteral("B"), {seg(9, kWindowToday, "13:00", "13:40", "Mail", 40)}));
    EXPECT_EQ(presenter->window(), first.data()) << "a window on screen is kept";
    EXPECT_TRUE(calls.isEmpty());

    // The title bar's close: the registered (first) callbacks, close before dismissal, once each.
    first->close();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("A.close"), QStringLiteral("A.dismiss")}));
    // The presenter lets go of the window at once, while the widget itself is destroyed later
    // through the event loop, hence the wait on the next line.
    EXPECT_FALSE(presenter->hasWindow());
    WAIT_TRUE(!first, 5000);
}

TEST_F(TimePromptWindowFake, AMinimisedWindowIsReplacedAndOnlyDismissed)
{
    ASSERT_TRUE(present(QStringLiteral("A")));
    QPointer<QWidget> first = presenter->window();
    first->showMinimized();
    // The window system may apply the minimised state with a delay, so the checks below wait for
    // it.
    WAIT_TRUE(first->isMinimized(), 5000);
    EXPECT_FALSE(presenter->isWindowOnScreen());
    EXPECT_FALSE(presenter->focusExistingWindow());
    EXPECT_TRUE(first->isMinimized()) << "focusing leaves a minimised window as it was";
    EXPECT_TRUE(calls.isEmpty());

    // Unlike a window on screen, a minimised one does not hold back a new prompt: the presenter
    // drops it and opens B in its place.
    ASSERT_TRUE(present(QStringLiteral("B")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("A.dismiss")}) << "the old dismissal, not its close";
    ASSERT_NE(presenter->window(), nullptr);
    // The old widget may already be deleted here, which makes first null. The assertion above
    // keeps the comparison meaningful by requiring a real new window.
    EXPECT_NE(presenter->window(), first.data());
    EXPECT_EQ(presenter->window()->size(), QSize(720, 620));
    EXPECT_TRUE(presenter->isWindowOnScreen());
    WAIT_TRUE(!first, 5000);

    presenter->window()->close();
    // A's dismissal still appears once: closing B does not run the callbacks of the window it
    // replaced.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("A.dismiss"), QStringLiteral("B.close"), QStringLiteral("B.dismiss")}));
}

TEST_F(TimePromptWindowFake, EachWayOfClosingRunsItsCallbacks)
{
    // closeIt captures the fixture and not a presenter or button, so it looks both up when it
    // runs. That is needed because the loop replaces the presenter for each row.
    struct Case {
        const char* name;
        std::function<void()> closeIt;
        QStringList expected;
    };
    const Case cases[] = {
        {"the sheet's snooze",
         [this] { QTest::mouseClick(sheetButton("promptSnoozeButton"), Qt::LeftButton); },
         {QStringLiteral("A.snooze"), QStringLiteral("A.dismiss")}},
        {"the sheet's close",
         [this] { QTest::mouseClick(sheetButton("promptCloseButton"), Qt::LeftButton); },
         {QStringLiteral("A.close"), QStringLiteral("A.dismiss")}},
        {"the application quits", [this] { presenter->applicationWillTerminate(); },
         {QStringLiteral("A.dismiss")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter = std::make_unique<TimePendingPromptWindowPresenter>();
        // Cleared after the old presenter is gone, so nothing recorded during its destruction
        // counts towards this row.
        calls.clear();
        ASSERT_TRUE(present(QStringLiteral("A")));
        c.closeIt();
        WAIT_TRUE(!presenter->hasWindow(), 5000);
        // One more round of events gives a late or doubled callback the chance to appear, which
        // the exact comparison would then catch.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(TimePromptWindowFake, ConfirmingEverySegmentReportsEachChangeAndClosesWithoutMarks)
{
    // With a single segment, one confirmation empties the prompt, which is what makes the window
    // close by itself.
    ASSERT_TRUE(present(QStringLiteral("A"), {seg(5, kWindowToday, "10:00", "11:05", "Xcode", 65)}));
    QPointer<QWidget> window = presenter->window();
    auto* card = window->findChild<QWidget*>(QStringLiteral("timeConfirmCard"));
    ASSERT_NE(card, nullptr);
    press(*card, QStringLiteral("timeQuickConfirm_工作"));
    WAIT_TRUE(!presenter->hasWindow(), 5000);
    // Neither snooze nor close is recorded: finishing the work reports the change and then the
    // dismissal.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("A.changed"), QStringLiteral("A.dismiss")}));
    // The path ends in the id of the confirmed segment, 5.
    EXPECT_EQ(server.requests().back().path, QByteArray("/time/5"));
}

TEST_F(TimePromptWindowFake, DebugStateNamesTheWindow)
{
    // The text is a list of name=value fields split at single spaces, so a value containing a
    // space would break these counts.
    const QStringList none = presenter->debugState().split(QLatin1Char(' '));
    ASSERT_EQ(none.size(), 3);
    // Only the names of these two fields are checked, as their values depend on the desktop the
    // test runs on.
    EXPECT_TRUE(none[0].startsWith(QStringLiteral("appActive=")));
    EXPECT_TRUE(none[1].startsWith(QStringLiteral("frontmost=")));
    EXPECT_EQ(none[2], QStringLiteral("hasWindow=false"));

    ASSERT_TRUE(present(QStringLiteral("A")));
    const QStringList shown = presenter->debugState().split(QLatin1Char(' '));
    // An assertion rather than an expectation, because the loop below indexes the parts without a
    // bounds check.
    ASSERT_EQ(shown.size(), 9);
    const QStringList names = {"appActive", "frontmost", "hasWindow", "visible", "miniaturized",
                               "key", "main", "screen", "number"};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE(shown[i].startsWith(names[i] + QLatin1Char('='))) << shown[i].toStdString();
    EXPECT_EQ(shown.mid(2, 3), (QStringList{QStringLiteral("hasWindow=true"), QStringLiteral("visible=true"),
                                            QStringLiteral("miniaturized=false")}));
    EXPECT_EQ(shown[7], QStringLiteral("screen=true"));

    presenter->window()->showMinimized();
    WAIT_TRUE(presenter->window()->isMinimized(), 5000);
    // The blanks on both sides match the whole field; they exist because it is neither the first
    // nor the last.
    EXPECT_TRUE(presenter->debugState().contains(QStringLiteral(" miniaturized=true ")));
}

TEST_F(TimePromptWindowFake, PromptWindowLightAndDark)
{
    ASSERT_TRUE(present(QStringLiteral("A")));
    timeShots(*presenter->window(), QStringLiteral("prompt-window"), QSize(720, 620));
}

} // namespace
} // namespace kovalt::test
