// SPDX-License-Identifier: MIT
// The day portrait against the stand-in's demo owner (Wednesday 12 March 2025, Melbourne: nothing
// confirmed today yet, a full working day before) and against a scripted server for failures,
// held answers and answers that come late.
#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Motion.h"
#include "app/time/TimeBanners.h"
#include "app/time/TimeCharts.h"
#include "app/time/TimeColor.h"
#include "app/time/portrait/TimeDayPortraitView.h"
#include "app/time/TimeEntryRows.h"
#include "core/time/TimeStore.h"
#include "tests/app/finance/CategorySheetsFixture.h"
#include "tests/app/finance/FinanceScreenFixture.h"
#include "tests/app/time/TimeShellFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>

namespace kovalt::test {
namespace {

// The zone is fixed so that what counts as today follows from the test's clock and not from the
// zone of the machine running it.
const QTimeZone kPortraitZone(QByteArrayLiteral("Australia/Melbourne"));

TimeStatusBanner* portraitStatus(QWidget* root)
{
    return root->findChild<TimeStatusBanner*>(QStringLiteral("timeStatusBanner"));
}

// isVisibleTo looks only at the widgets between this one and the root, so the answer does not
// depend on the root itself being on screen. A widget that was not created and one that is hidden
// both read as not shown.
bool portraitShown(QWidget* root, const char* name)
{
    auto* w = root->findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisibleTo(root);
}

// Returns the value of the first shown tile with that name. The cast is unchecked, so the name
// must belong to a StatCard. Without a match the marker text makes a comparison with an expected
// value fail readably instead of following a null pointer.
QString portraitTile(QWidget* root, const char* name)
{
    for (QWidget* w : shownInOrder(root, name))
        return static_cast<StatCard*>(w)->value();
    return QStringLiteral("<none>");
}

// Collects only the rows that are shown, in their order on screen, so the count tells a collapsed
// list from an expanded one. The unchecked cast requires that nothing but a TimeEntryRow is named
// portraitRow.
std::vector<TimeEntryRow*> portraitRows(QWidget* root)
{
    std::vector<TimeEntryRow*> rows;
    for (QWidget* w : shownInOrder(root, "portraitRow"))
        rows.push_back(static_cast<TimeEntryRow*>(w));
    return rows;
}

QAbstractButton* portraitButton(QWidget* root, const char* name)
{
    return root->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// ---- against the stand-in ------------------------------------------------------------------------

class TimeDayPortraitScreen : public TimeShellStandinTest {
protected:
    // The view receives the app and the address of the fixture's clock. Each test keeps the view
    // in a local variable, so it is destroyed before the fixture that owns both.
    std::unique_ptr<TimeDayPortraitView> makeView()
    {
        auto view = std::make_unique<TimeDayPortraitView>(*app, TimeScreenContext{&clock, nullptr, kPortraitZone});
        view->resize(800, 1300);
        return view;
    }
};

TEST_F(TimeDayPortraitScreen, TheExpandedRowsUnfoldBelowTheFirstSixOrStandAtOnceUnderReducedMotion)
{
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        // Set before the view is created, so that everything it builds and each rebuild after a
        // click runs under the same setting.
        Motion::shared().setOverride(animated);
        auto view = makeView();
        view->show();
        TimeDayPortraitModel& model = view->model();
        WAIT_TRUE(model.data() && !model.isLoading(), 15000);
        QTest::mouseClick(portraitButton(view.get(), "previousDayButton"), Qt::LeftButton);
        // Having data is not enough after a step: the previous day's answer stays in place until
        // the new one arrives, so the wait also checks the date the data is for.
        WAIT_TRUE(model.data() && model.data()->start == QStringLiteral("2025-03-11") && !model.isLoading(), 15000);
        const std::size_t all = model.timeline().size();
        // With six rows or fewer there would be no expand button, and the click below would have
        // nothing to press.
        ASSERT_GT(all, kPortraitCollapsedRows);

        QTest::mouseClick(portraitButton(view.get(), "portraitExpandButton"), Qt::LeftButton);
        QWidget* more = nullptr; // the rebuilt card's, not the one on its way out
        for (QWidget* w : view->findChildren<QWidget*>(QStringLiteral("portraitMoreRows")))
            if (w->isVisible())
                more = w;
        ASSERT_TRUE(more);
        // QWIDGETSIZE_MAX is Qt's value for no height limit. The rows are at rest once the limit
        // is lifted and the graphics effect is gone; either one left behind would keep them cut
        // off or drawn through an effect.
        const auto atRest = [more] { return more->maximumHeight() == QWIDGETSIZE_MAX && more->graphicsEffect() == nullptr; };
        // Read straight after the click, before any waiting: with animation the rows must still be
        // on their way, under reduced motion they must already stand in full.
        EXPECT_EQ(!atRest(), animated) << "unfolding below the rows shown before";
        WAIT_TRUE(atRest(), 5000);
        EXPECT_EQ(portraitRows(view.get()).size(), all);
    }
}

// Walks one view through four days, so each step starts from what the last one left behind: today
// without records, the full day before, the day before that while expanded, and tomorrow, then
// back to today.
TEST_F(TimeDayPortraitScreen, TodayIsEmptyAndTheDayBeforeShowsEveryCard)
{
    auto view = makeView();
    view->show();
    TimeDayPortraitModel& model = view->model();
    WAIT_TRUE(model.data() && !model.isLoading(), 15000);

    EXPECT_TRUE(showsText(view.get(), QStringLiteral("今日画像")));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("3月12日 周三")));
    EXPECT_FALSE(portraitShown(view.get(), "todayButton"));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("今天高效了")));
    EXPECT_EQ(portraitTile(view.get(), "pushTile"), QStringLiteral("0m"));
    EXPECT_EQ(portraitTile(view.get(), "awakeTile"), QStringLiteral("0m"));
    EXPECT_EQ(portraitTile(view.get(), "leisureTile"), QStringLiteral("0m"));
    EXPECT_FALSE(portraitShown(view.get(), "portraitQuality"));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("本日暂无时间记录")));
    EXPECT_FALSE(portraitShown(view.get(), "portraitOffscreenCard"));
    // A day without records still has an answer, so the cards appear with zeros and a line of
    // text. The empty state is for having no answer at all, as after a first load that fails.
    EXPECT_FALSE(portraitShown(view.get(), "portraitEmptyState"));
    EXPECT_EQ(portraitStatus(view.get())->form(), TimeStatusForm::None);
    timeShots(*view, QStringLiteral("portrait-today"), QSize(800, 1300));

    QTest::mouseClick(portraitButton(view.get(), "previousDayButton"), Qt::LeftButton);
    // The date, the heading and the today button change with the click itself. The cards follow
    // only when the day's answer arrives, which is why the wait comes after these three checks.
    EXPECT_EQ(model.ymd(), QStringLiteral("2025-03-11"));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("3月11日 周二")));
    EXPECT_TRUE(portraitShown(view.get(), "todayButton"));
    WAIT_TRUE(model.data() && model.data()->start == QStringLiteral("2025-03-11") && !model.isLoading(), 15000);

    EXPECT_NE(portraitTile(view.get(), "pushTile"), QStringLiteral("0m"));
    EXPECT_NE(portraitTile(view.get(), "awakeTile"), QStringLiteral("0m"));
    EXPECT_NE(portraitTile(view.get(), "leisureTile"), QStringLiteral("0m"));
    ASSERT_TRUE(portraitShown(view.get(), "portraitQuality")) << "the evening's videos are rated";
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("消遣质量")));
    // Exactly one of each, so that neither a missing tile nor one left over from the card being
    // replaced goes unnoticed.
    EXPECT_EQ(shownInOrder(view.get(), "restActiveTile").size(), 1u);
    EXPECT_EQ(shownInOrder(view.get(), "restLostTile").size(), 1u);
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("时间去哪了")));
    std::vector<QString> chips;
    for (QWidget* chip : shownInOrder(view.get(), "dimChip"))
        chips.push_back(chip->property("dim").toString());
    // Walks the fixed order and keeps each name that is among the chips. The two lists match only
    // if the chips are in that order, without repeats and without foreign names: 推进 shown twice
    // would appear once here and fail the comparison.
    std::vector<QString> ordered;
    for (const QString& name : kPortraitDimOrder)
        if (std::find(chips.begin(), chips.end(), name) != chips.end())
            ordered.push_back(name);
    EXPECT_EQ(chips, ordered) << "the fixed order, each once";
    EXPECT_EQ(chips.size(), 4u) << "a working day has all four";
    EXPECT_EQ(chips.front(), QStringLiteral("推进"));
    EXPECT_EQ(chips.back(), QStringLiteral("消遣"));
    // Makes sure that sleep was in the answer to begin with. Without this, four chips could simply
    // mean that the server sent no sleep.
    EXPECT_TRUE(std::any_of(model.data()->by_dim.begin(), model.data()->by_dim.end(),
                            [](const DimSlice& s) { return s.name == QStringLiteral("睡眠"); }))
        << "the night is in the answer but not in the card";

    EXPECT_TRUE(showsText(view.get(), QStringLiteral("今日时间线")));
    const std::vector<TimeEntry> timeline = model.timeline();
    // The day needs more than six entries, otherwise the collapsed list and the expand label
    // checked below would not exist.
    ASSERT_GT(timeline.size(), kPortraitCollapsedRows);
    const std::vector<QWidget*> rings = shownInOrder(view.get(), "portraitRing"); // today's card may not be gone yet
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_FALSE(static_cast<TimeRing*>(rings[0])->arcs().empty());
    EXPECT_EQ(portraitRows(view.get()).size(), kPortraitCollapsedRows);
    // The label is computed from the model's own timeline, so the test holds for any number of
    // demo entries above six.
    const QString expand = QStringLiteral("展开 %1 条").arg(timeline.size() - kPortraitCollapsedRows);
    EXPECT_TRUE(showsText(view.get(), expand));

    ASSERT_TRUE(portraitShown(view.get(), "portraitOffscreenCard"));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("离屏时间")));
    // Collects the place shown on each offscreen row from top to bottom. A row without a place
    // adds an empty text and so still counts in the comparison.
    std::vector<QString> places;
    for (QWidget* row : shownInOrder(view.get(), "portraitOffscreenRow"))
        places.push_back(static_cast<OffscreenTimelineRow*>(row)->texts().placeLabel.value_or(QString()));
    EXPECT_EQ(places, (std::vector<QString>{QStringLiteral("在家"), QStringLiteral("健身房")}));

    // Expanding shows every row, for good: stepping away and back keeps it.
    QTest::mouseClick(portraitButton(view.get(), "portraitExpandButton"), Qt::LeftButton);
    // The expand button rebuilds the card, so the row count is waited for and not read at once.
    WAIT_EQ(portraitRows(view.get()).size(), timeline.size(), 5000);
    EXPECT_FALSE(portraitShown(view.get(), "portraitExpandButton"));
    view->findChild<QScrollArea*>(QStringLiteral("timeDayPortraitScroll"))->verticalScrollBar()->setValue(420);
    timeShots(*view, QStringLiteral("portrait-expanded"), QSize(800, 1300));
    view->findChild<QScrollArea*>(QStringLiteral("timeDayPortraitScroll"))->verticalScrollBar()->setValue(0);
    QTest::mouseClick(portraitButton(view.get(), "previousDayButton"), Qt::LeftButton);
    WAIT_TRUE(model.data() && model.data()->start == QStringLiteral("2025-03-10") && !model.isLoading(), 15000);
    // The expanded state belongs to the view and not to the day, so another day's timeline comes
    // up complete and offers no button.
    EXPECT_EQ(portraitRows(view.get()).size(), model.timeline().size());
    EXPECT_FALSE(portraitShown(view.get(), "portraitExpandButton"));

    // Forward has no limit; "今天" comes back.
    for (int step = 0; step < 3; ++step)
        QTest::mouseClick(portraitButton(view.get(), "nextDayButton"), Qt::LeftButton);
    // Three steps from 10 March pass today and end on the 13th. Stepping does not wait for
    // answers, so the date can be checked at once.
    EXPECT_EQ(model.ymd(), QStringLiteral("2025-03-13"));
    EXPECT_TRUE(portraitShown(view.get(), "todayButton"));
    QTest::mouseClick(portraitButton(view.get(), "todayButton"), Qt::LeftButton);
    EXPECT_EQ(model.ymd(), QStringLiteral("2025-03-12"));
    EXPECT_FALSE(portraitShown(view.get(), "todayButton"));
    WAIT_TRUE(model.data() && model.data()->start == QStringLiteral("2025-03-12") && !model.isLoading(), 15000);
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("本日暂无时间记录")));
}

// Follows one entry from its row through the editor and the delete question to the reloaded
// portrait, and checks at each stage that it is still the same entry.
TEST_F(TimeDayPortraitScreen, ARowOpensTheEditorAndItsDeleteReloadsThePortrait)
{
    auto view = makeView();
    view->show();
    TimeDayPortraitModel& model = view->model();
    model.shiftDay(-1);
    WAIT_TRUE(model.data() && model.data()->start == QStringLiteral("2025-03-11") && !model.isLoading(), 15000);
    // Taken before the deletion, because the reload replaces the model's data and the old count
    // would be gone.
    const std::size_t before = model.data()->entries.size();
    auto* offscreen = static_cast<OffscreenTimelineRow*>(shownInOrder(view.get(), "portraitOffscreenRow").at(0));
    // Each offscreen row carries its entry's id as a property. It is read before the click, to
    // compare with the entry the editor opens.
    const std::int64_t id = offscreen->property("entryId").toLongLong();
    QTest::mouseClick(offscreen, Qt::LeftButton);
    ASSERT_TRUE(view->editor());
    ASSERT_TRUE(view->editor()->model().mode().entry());
    EXPECT_EQ(view->editor()->model().mode().entry()->id, id);
    EXPECT_EQ(view->editor()->model().mode().entry()->activity, QStringLiteral("离屏"));
    // A QPointer becomes null by itself when the editor is destroyed, which a plain pointer would
    // not show once the deletion closes it.
    QPointer<TimeEntryEditor> editor = view->editor();
    QTest::mouseClick(editor->findChild<QAbstractButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
    // The delete button only asks. The entry is removed after the second click, on the question's
    // own confirm button.
    ASSERT_TRUE(editor->deleteQuestion());
    QTest::mouseClick(editor->deleteQuestion()->findChild<QPushButton*>(QStringLiteral("confirmDelete")), Qt::LeftButton);
    // Both conditions are needed: the deletion must have been answered, and the reload it sets off
    // must have finished.
    WAIT_TRUE(app->time().writesInFlight() == 0 && !model.isLoading(), 15000);
    // The editor's reload may have crossed the deletion on its way: one more load settles it.
    await(model.load());
    EXPECT_EQ(model.data()->entries.size(), before - 1);
    EXPECT_FALSE(model.loadError());
    // The day had two offscreen rows, at home and at the gym. Exactly one must be left.
    EXPECT_EQ(shownInOrder(view.get(), "portraitOffscreenRow").size(), 1u);
}

// ---- against a scripted server -------------------------------------------------------------------

QByteArray portraitAnalysisJson(const QByteArray& day, int push)
{
    return R"({"start":")" + day + R"(","end":")" + day + R"(","label":"","total_min":)" + QByteArray::number(push) +
        R"(,"awake_min":)" + QByteArray::number(push) + R"(,"sleep_min":0,"polaris_pct":0,"push_min":)" +
        QByteArray::number(push) + R"(,"by_dim":[{"name":"推进","minutes":)" + QByteArray::number(push) +
        R"(,"pct":100}],"by_cat":[],"daily":[],"entries":[{"id":1,"date":")" + day +
        R"(","start":"09:00","end":"10:00","duration_min":60,"activity":"写代码","category_id":1,"category_name":"工作",)"
        R"("value_dim":"推进","color":"#4F46E5","source":"app"},{"id":2,"date":")" + day +
        R"(","start":"12:00","duration_min":30,"activity":"午饭","category_id":3,"category_name":"吃饭",)"
        R"("value_dim":"维持","color":"#F59E0B","source":"app"}],"count":2})";
}

QByteArray portraitDayOf(const ReceivedRequest& r)
{
    // The value begins six characters after the match, the length of "start=", and an ISO date has
    // ten: start=2025-03-11&… gives 2025-03-11. A query without it gives an empty day.
    const qsizetype at = r.query.indexOf("start=");
    return at < 0 ? QByteArray() : r.query.mid(at + 6, 10);
}

// Runs the same view against answers the test chooses. A test calls serveAnalysis again to change
// what the next requests get, and views already open simply meet the new answers on their next
// load.
class ScriptedTimeDayPortrait : public TimeShellFakeTest {
protected:
    // All routes are set up before refresh(), since that call already asks the server. Category 9
    // is in the list but in no entry of the answer, which the ring colours need.
    ScriptedTimeDayPortrait()
    {
        server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
        server.on("GET", "/time/categories",
                  FakeReply::json(R"([{"id":1,"name":"工作","color":"#4F46E5","value_dim":"推进"},)"
                                  R"({"id":3,"name":"吃饭","color":"#F59E0B","value_dim":"维持"},)"
                                  R"({"id":9,"name":"通勤","color":"#10B981","value_dim":"应付"}])"));
        server.on("GET", "/time/list", FakeReply::json("[]"));
        serveAnalysis([](const QByteArray&) { return std::optional<FakeReply>(); });
        await(app->time().refresh());
    }
    ~ScriptedTimeDayPortrait() override { disconnect(); }

    //! Each day's analysis from `special` when it answers, else one of 60 minutes of push.
    void serveAnalysis(std::function<std::optional<FakeReply>(const QByteArray& day)> special)
    {
        // special is captured by value because the handler outlives this call. An empty result
        // means the default answer, so a test needs to script only the days it cares about.
        server.on("GET", "/analysis/time", [special](const ReceivedRequest& r) {
            const QByteArray day = portraitDayOf(r);
            if (std::optional<FakeReply> reply = special(day))
                return *reply;
            return FakeReply::json(portraitAnalysisJson(day, 60));
        });
    }

    std::unique_ptr<TimeDayPortraitView> makeView()
    {
        auto view = std::make_unique<TimeDayPortraitView>(*app, TimeScreenContext{&clock, nullptr, kPortraitZone});
        view->resize(800, 1300);
        return view;
    }
    // Gives a test a view whose first load is done, showing 60 minutes of push for today. Scripts
    // set afterwards therefore affect only later loads.
    std::unique_ptr<TimeDayPortraitView> shownToday()
    {
        auto view = makeView();
        view->show();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has one to return. A timeout is reported and the view is still handed over.
        EXPECT_TRUE(waitUntil([&] { return view->model().data() && !view->model().isLoading(); }));
        return view;
    }
};

// The two failures look alike on screen. They differ in the callback: the rejected token must be
// reported as an authentication failure exactly once, the server error not at all.
TEST_F(ScriptedTimeDayPortrait, AFirstLoadThatFailsShowsTheEmptyStateWithTheError)
{
    struct Case {
        const char* name;
        FakeReply reply;
        int authFailures;
    };
    const Case cases[] = {
        {"server error", FakeReply::json(R"({"detail":"服务器出错"})", 500), 0},
        {"rejected token", FakeReply::json(R"({"detail":"登录已过期"})", 401), 1},
    };
    for (const Case& c : cases) {
        int authFailures = 0;
        app->time().setOnAuthFailure([&authFailures](const AuthFailure&) { ++authFailures; });
        // The reply is copied into the script, so each request of this case fails until the script
        // is replaced further down.
        serveAnalysis([reply = c.reply](const QByteArray&) { return std::optional<FakeReply>(reply); });
        auto view = makeView();
        view->show();
        TimeDayPortraitModel& model = view->model();
        WAIT_TRUE(model.loadError() && !model.isLoading(), 10000);
        EXPECT_FALSE(model.data()) << c.name;
        EXPECT_TRUE(portraitShown(view.get(), "portraitEmptyState")) << c.name;
        EXPECT_TRUE(showsText(view.get(), QStringLiteral("本日暂无数据"))) << c.name;
        EXPECT_TRUE(showsText(view.get(), QStringLiteral("从「日」子屏录入时间后，画像将在此处呈现。"))) << c.name;
        EXPECT_EQ(portraitStatus(view.get())->form(), TimeStatusForm::Error) << c.name;
        // The text on screen must be the model's own error, which differs between the two cases.
        EXPECT_TRUE(showsText(view.get(), *model.loadError())) << c.name;
        // The banner's buttons are searched by text and visibility, because a hidden one may carry
        // the same text. Finding none is fatal, since the test presses it later.
        QAbstractButton* retry = nullptr;
        for (auto* b : portraitStatus(view.get())->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(view.get()) && b->text() == QStringLiteral("重试"))
                retry = b;
        ASSERT_TRUE(retry) << c.name;
        EXPECT_EQ(authFailures, c.authFailures) << c.name;
        if (c.authFailures == 0)
            timeShots(*view, QStringLiteral("portrait-empty-error"), QSize(800, 1300));

        // "重试" loads again; its success clears the error and shows the cards.
        serveAnalysis([](const QByteArray&) { return std::optional<FakeReply>(); });
        QTest::mouseClick(retry, Qt::LeftButton);
        WAIT_TRUE(model.data() && !model.isLoading(), 10000);
        EXPECT_FALSE(model.loadError()) << c.name;
        EXPECT_EQ(portraitStatus(view.get())->form(), TimeStatusForm::None) << c.name;
        EXPECT_FALSE(portraitShown(view.get(), "portraitEmptyState")) << c.name;
        // The callback refers to authFailures, a local of this loop pass, so it has to be removed
        // before the variable goes out of scope.
        app->time().setOnAuthFailure({});
    }
}

// Two loads of the same day finish in the wrong order: the newer one succeeds while the older is
// held back, and then the older one fails. The newer result must stand, with no error shown.
TEST_F(ScriptedTimeDayPortrait, AnOlderLoadFailingAfterANewerSuccessLeavesNoError)
{
    auto view = shownToday();
    TimeDayPortraitModel& model = view->model();
    Gate gate;
    // The gate keeps this reply back until open() is called, so the test decides when the older
    // load fails.
    const FakeServer::Handler held = gate.hold(FakeReply::json(R"({"detail":"服务器出错"})", 500));
    auto asked = std::make_shared<std::atomic<int>>(0);
    serveAnalysis([held, asked](const QByteArray&) -> std::optional<FakeReply> {
        // fetch_add returns the count before adding, so the first request sees 0 and gets the held
        // failure. Those after it get 90 minutes, a figure the first load's 60 cannot be mistaken
        // for.
        if (asked->fetch_add(1) == 0)
            return held(ReceivedRequest{});
        return FakeReply::json(portraitAnalysisJson("2025-03-12", 90));
    });
    model.startLoad();
    // The first request must have reached the server before the second load starts. Otherwise it
    // would be open which of the two is held.
    WAIT_TRUE(asked->load() == 1, 5000);
    model.startLoad();
    WAIT_TRUE(model.data()->push_min == 90, 10000);
    // Loading lasts until each load has come back, not just the newest. That lets the wait below
    // be sure that the old failure has arrived before the error is checked.
    EXPECT_TRUE(model.isLoading()) << "the older load is still out";
    EXPECT_EQ(portraitStatus(view.get())->form(), TimeStatusForm::None) << "no loading row over shown cards";
    gate.open();
    WAIT_TRUE(!model.isLoading(), 10000);
    EXPECT_FALSE(model.loadError());
    EXPECT_EQ(model.data()->push_min, 90);
    EXPECT_EQ(portraitStatus(view.get())->form(), TimeStatusForm::None);
}

TEST_F(ScriptedTimeDayPortrait, ANewDayKeepsThePreviousCardsUntilItsAnswerAndALateAnswerIsDropped)
{
    auto view = shownToday();
    TimeDayPortraitModel& model = view->model();
    Gate gate;
    // 240 minutes appear in no other answer here, so this one would be recognised at once if it
    // reached the screen.
    const FakeServer::Handler held = gate.hold(FakeReply::json(portraitAnalysisJson("2025-03-11", 240)));
    // Only 11 March is held back. 10 March gets the default answer and can overtake it.
    serveAnalysis([held](const QByteArray& day) -> std::optional<FakeReply> {
        if (day == "2025-03-11")
            return held(ReceivedRequest{});
        return std::nullopt;
    });
    QTest::mouseClick(portraitButton(view.get(), "previousDayButton"), Qt::LeftButton);
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("3月11日 周二")));
    EXPECT_TRUE(model.isLoading());
    // Fatal, because the next line reads through the data. Clearing it on a step would leave the
    // page without cards until the new day answers.
    ASSERT_TRUE(model.data());
    EXPECT_EQ(model.data()->start, QStringLiteral("2025-03-12")) << "the previous cards stay";
    EXPECT_TRUE(portraitShown(view.get(), "portraitHeroCard"));
    EXPECT_EQ(portraitStatus(view.get())->form(), TimeStatusForm::None) << "no loading row";

    // A reload of the held day (not called off by a step, as the day's own load is), then one
    // step further before the held day answers: its answer never shows.
    model.startLoad();
    // Two requests for the 11th are out at this point. The step calls off the first, but the
    // reload keeps running and is the one whose answer comes late.
    QTest::mouseClick(portraitButton(view.get(), "previousDayButton"), Qt::LeftButton);
    WAIT_TRUE(model.data()->start == QStringLiteral("2025-03-10"), 10000);
    EXPECT_TRUE(model.isLoading()) << "the reload of the day left behind is still out";
    gate.open();
    WAIT_TRUE(!model.isLoading(), 10000);
    EXPECT_EQ(model.data()->start, QStringLiteral("2025-03-10"));
    // 60 is the default answer of the 10th. The late answer would have put 240 here, 4h on the
    // tile, and the date of the day left behind.
    EXPECT_EQ(model.data()->push_min, 60);
    EXPECT_EQ(portraitTile(view.get(), "pushTile"), QStringLiteral("1h"));
}

TEST_F(ScriptedTimeDayPortrait, RingColoursComeFromTheDaysEntriesThenTheCategories)
{
    auto view = shownToday();
    const TimeDayPortraitModel& model = view->model();
    struct Case {
        const char* name;
        std::optional<std::int64_t> category;
        QColor expected;
    };
    // The colour is looked up in steps. Categories 1 and 3 are found in the day's entries and take
    // the entry's value dimension. Category 9 is in no entry and falls back to the store's
    // category with its own colour. For 42 neither knows an answer, so it ends up with the same
    // neutral colour as having no category.
    const Case cases[] = {
        {"an entry's value dimension", 1, AnalysisPalette::dim(QStringLiteral("推进"))},
        {"the first entry with the category", 3, AnalysisPalette::dim(QStringLiteral("维持"))},
        {"a category no entry carries", 9, QColor(QStringLiteral("#10B981"))},
        {"an unknown category", 42, timeColor(std::nullopt)},
        {"no category", std::nullopt, timeColor(std::nullopt)},
    };
    for (const Case& c : cases) {
        const PortraitRingColour colour = model.ringColour(c.category);
        // The model returns a dimension or a category, not a finished colour. A dimension takes
        // precedence, and only without one is the category asked.
        const QColor got = colour.dim ? AnalysisPalette::dim(*colour.dim) : timeColor(colour.category);
        // name() gives the #rrggbb text, so the comparison covers the visible colour alone, and a
        // failure prints something readable.
        EXPECT_EQ(got.name(), c.expected.name()) << c.name;
    }
    auto* ring = view->findChild<TimeRing*>(QStringLiteral("portraitRing"));
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->arcs().size(), 1u) << "lunch has no end, so no arc";
}

TEST_F(ScriptedTimeDayPortrait, TheStoresChangeCounterAndTheShellsMutationReload)
{
    auto view = shownToday();
    TimeDayPortraitModel& model = view->model();
    // Counts the analysis requests from here on. The view's first load is already over and is not
    // included.
    auto asked = std::make_shared<std::atomic<int>>(0);
    serveAnalysis([asked](const QByteArray& day) -> std::optional<FakeReply> {
        asked->fetch_add(1);
        return FakeReply::json(portraitAnalysisJson(day, 120));
    });
    app->time().raiseDirectTimeChangeVersion();
    WAIT_TRUE(model.data()->push_min == 120 && !model.isLoading(), 10000);
    // One change of the counter must cause exactly one request. Reacting twice to the same change
    // would show here as 2.
    EXPECT_EQ(asked->load(), 1);
    serveAnalysis([](const QByteArray& day) { return std::optional<FakeReply>(FakeReply::json(portraitAnalysisJson(day, 150))); });
    // The second way to a reload goes through the shell and not through the store's counter. The
    // 150 minutes can only come from a request made after the script was changed, so the first
    // reload cannot pass for this one.
    view->shell()->model().pendingPromptDidChange();
    WAIT_TRUE(model.data()->push_min == 150 && !model.isLoading(), 10000);
}

} // namespace
} // namespace kovalt::test
