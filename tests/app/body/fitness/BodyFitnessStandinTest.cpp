// SPDX-License-Identifier: MIT
// The fitness page over the stand-in started in this process: the demo owner's week (a streak up
// to today), and a workout added, edited and deleted through the page on Wednesday 4 March 2026.
#include "app/body/BodyComponents.h"
#include "app/kit/buttons/Buttons.h"
#include "app/body/fitness/BodyFitnessView.h"
#include "app/body/fitness/FitnessCards.h"
#include "app/body/fitness/FitnessEntryEditor.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/theme/Theme.h"
#include "app/kit/charts/BarCharts.h"
#include "core/body/BodyStore.h"
#include "tests/app/Screenshots.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

namespace kovalt::standin::test {
namespace {

QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

class BodyFitnessStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        // The base comes first: the store below is given the client that it sets up.
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
        store = std::make_unique<BodyStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
    }
    void TearDown() override
    {
        // The page refers to the store, so it has to go before the store does.
        view.reset();
        Theme::shared().setOverride(Appearance::Light);
        // Requests the page started can outlast it, so the store and the client stay until none is
        // in flight.
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return client->requestsInFlight() == 0; }));
        store.reset();
        StandinClientFixture::TearDown();
    }
    bool idle() const { return !view->model().loading() && client->requestsInFlight() == 0; }
    // The clock is set before the page is built, because the week it opens on is worked out from
    // that moment. The reference is valid until `view` is replaced or reset.
    BodyFitnessView& shown(const QDateTime& now)
    {
        clock.set(now);
        view = std::make_unique<BodyFitnessView>(*store, BodyScreenContext{&clock, melbourne()});
        view->resize(1100, 900);
        view->show();
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return idle(); }));
        return *view;
    }

    // Declared before the store and the page, which both hold its address, so that it is destroyed
    // after them.
    kovalt::test::TestClock clock;
    std::unique_ptr<BodyStore> store;
    std::unique_ptr<BodyFitnessView> view;
};

TEST_F(BodyFitnessStandin, TheDemoWeekOpensOnAStreakAndTodaysGroup)
{
    BodyFitnessView& v = shown(pinnedNow());
    EXPECT_EQ(v.header()->subtitleLabel()->text(), QStringLiteral("本周 · 3月10日–3月16日"));
    EXPECT_TRUE(v.shell()->banner()->isHidden());
    // An ASSERT, since `front()` on an empty list is undefined.
    ASSERT_FALSE(v.groupCards().empty());
    EXPECT_EQ(v.groupCards().front()->titleLabel()->text(), QStringLiteral("今天"));
    // A lower bound, because the streak can reach back beyond Monday, while the count of days
    // within the week, checked next, is exactly 3.
    EXPECT_GE(v.model().streakCount(), 3) << "the demo trains on each of the last three days";
    EXPECT_EQ(v.streakCard()->weekDaysLabel()->text(), QStringLiteral("3 天")) << "Monday to Wednesday";
    EXPECT_TRUE(v.volumeCard()->chart()->isVisible());
    EXPECT_NE(v.volumeCard()->figures()[0]->value(), QStringLiteral("—"));
    for (const bool dark : {false, true})
        kovalt::test::screenshot(view.get(), QStringLiteral("body"),
                                 QStringLiteral("BodyFitnessView-demo-") + (dark ? "dark" : "light"),
                                 {dark, 1.0, QSize(1100, 900)});
}

TEST_F(BodyFitnessStandin, AWorkoutAddedEditedAndDeletedThroughThePage)
{
    // The demo's workouts leave the week of 4 March empty, so what the page shows later comes from
    // the steps below.
    BodyFitnessView& v = shown(QDateTime(QDate(2026, 3, 4), QTime(12, 0), melbourne()));
    ASSERT_TRUE(v.emptyList());
    for (const bool dark : {false, true})
        kovalt::test::screenshot(view.get(), QStringLiteral("body"),
                                 QStringLiteral("BodyFitnessView-empty-") + (dark ? "dark" : "light"),
                                 {dark, 1.0, QSize(1100, 900)});
    Theme::shared().setOverride(Appearance::Light);

    QTest::mouseClick(v.addButton(), Qt::LeftButton);
    // The editor is waited for, as it need not be on screen when the click returns.
    WAIT_TRUE(v.editor() && v.editor()->isVisible(), 5000);
    FitnessEntryEditor* editor = v.editor();
    QTest::mouseClick(editor->chips()[2], Qt::LeftButton); // 游泳
    QTest::keyClicks(editor->durationField(), QStringLiteral("40"));
    QTest::keyClicks(editor->caloriesField(), QStringLiteral("300"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    WAIT_TRUE(!v.editor(), 5000);
    // Besides the one row this waits for a positive id, since the steps below edit and delete that
    // row at the server.
    WAIT_TRUE(idle() && v.rows().size() == 1u && store->fitness().front().id > 0, 10000);
    EXPECT_EQ(v.groupCards().front()->titleLabel()->text(), QStringLiteral("今天"));
    EXPECT_EQ(v.streakCard()->countLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(v.streakCard()->captionLabel()->text(), QStringLiteral("连续训练 1 天，好的开始"));
    // The figure comes from the summary, which is a request of its own, so it gets its own wait.
    // Bar 2 is Wednesday, counted from Monday at 0.
    WAIT_TRUE(v.volumeCard()->figures()[0]->value() == QStringLiteral("40m"), 5000);
    EXPECT_EQ(v.volumeCard()->chart()->bars()[2].annotation, QStringLiteral("40m"));

    QTest::mouseClick(v.rows().front(), Qt::LeftButton);
    WAIT_TRUE(v.editor() && v.editor()->isVisible(), 5000);
    EXPECT_EQ(v.editor()->caloriesField()->text(), QStringLiteral("300"));
    // `setText` replaces the 40 already in the field, where typed keys could be added to it.
    v.editor()->durationField()->setText(QStringLiteral("55"));
    QTest::mouseClick(v.editor()->saveButton(), Qt::LeftButton);
    WAIT_TRUE(!v.editor(), 5000);
    // Waits for the new figure as well as for idle, so the checks below read the state after the
    // edit.
    WAIT_TRUE(idle() && v.volumeCard()->figures()[0]->value() == QStringLiteral("55m"), 10000);
    EXPECT_EQ(store->fitness().front().date, QStringLiteral("2026-03-04"));
    EXPECT_EQ(store->fitness().front().calories_kcal, 300) << "an untouched number comes back as it was";

    // The Delete key acts on the row that has the focus.
    v.rows().front()->setFocus();
    QTest::keyClick(v.rows().front(), Qt::Key_Delete);
    WAIT_TRUE(idle() && v.emptyList(), 10000);
    // Asks the server's own data for the week, so the page dropping the row is not enough to pass.
    EXPECT_EQ(count("/body/fitness?from=2026-03-02&to=2026-03-08&limit=500", owner), 0u);
}

} // namespace
} // namespace kovalt::standin::test
