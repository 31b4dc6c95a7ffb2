// SPDX-License-Identifier: MIT
// The day page against the stand-in's demo owner (Wednesday 12 March 2025, Melbourne: last
// night's sleep is the only confirmed time of the day, the capture agent's segments wait) and
// against a scripted server for late answers, failures and deletes.
#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Motion.h"
#include "app/time/day/TimeDayTimelineCard.h"
#include "app/time/TimeBanners.h"
#include "app/time/TimeCharts.h"
#include "app/time/day/TimeDayModels.h"
#include "app/time/day/TimeDayPendingCard.h"
#include "app/time/day/TimeDayView.h"
#include "app/time/TimeEntryRows.h"
#include "core/chat/KovaltChatStore.h"
#include "core/time/TimeStore.h"
#include "tests/app/finance/CategorySheetsFixture.h"
#include "tests/app/time/TimeShellFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace kovalt::test {
namespace {

const QTimeZone kDayZone(QByteArrayLiteral("Australia/Melbourne"));

// A missing label reads as an empty string, so a wrong name shows up as a failed comparison and
// not as a crash.
QString dayLabelText(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// Unlike dayLabelText this has no fallback: the name must belong to a StatCard below `root`, or
// the call dereferences null.
QString dayTileValue(QWidget* root, const char* name)
{
    return root->findChild<StatCard*>(QString::fromLatin1(name))->value();
}

// Collects the rows anew at each call, in the order shownInOrder gives. The static_cast holds as
// long as each widget named "timelineRow" is a TimeEntryRow. The pointers belong to the widget
// tree, so fetch them again after anything that may change the rows.
std::vector<TimeEntryRow*> dayRows(QWidget* root)
{
    std::vector<TimeEntryRow*> rows;
    for (QWidget* w : shownInOrder(root, "timelineRow"))
        rows.push_back(static_cast<TimeEntryRow*>(w));
    return rows;
}

// Finds a row by its "entryId" property. Null is an ordinary result here: tests use it to say that
// an entry is not on the page. An absent property reads as 0, so look for real, non-zero ids.
TimeEntryRow* dayRowOf(QWidget* root, std::int64_t id)
{
    for (TimeEntryRow* row : dayRows(root))
        if (row->property("entryId").toLongLong() == id)
            return row;
    return nullptr;
}

// Looks the row's context menu entry up as a child action, so a test can trigger it without
// opening the menu.
QAction* dayRowAction(QWidget* row, const char* name)
{
    return row->findChild<QAction*>(QString::fromLatin1(name));
}

TimeStatusBanner* dayStatus(QWidget* root)
{
    return root->findChild<TimeStatusBanner*>(QStringLiteral("timeStatusBanner"));
}

// Returns the first label that has text and is not hidden inside the banner. Visibility is judged
// relative to the banner, so the result does not depend on whether the window itself is on screen.
QString dayStatusText(QWidget* root)
{
    TimeStatusBanner* row = dayStatus(root);
    for (auto* label : row->findChildren<QLabel*>())
        if (label->isVisibleTo(row) && !label->text().isEmpty())
            return label->text();
    return {};
}

// Clicks a button of the open question by object name, "confirmDelete" or "cancelDelete". The
// function must return void for ASSERT_TRUE to compile, and a failed assertion leaves this helper
// but not the test that called it.
void answerDeleteQuestion(TimeDayView& view, const char* button)
{
    QMessageBox* box = view.deleteQuestion();
    ASSERT_TRUE(box);
    QTest::mouseClick(box->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// ---- against the stand-in ------------------------------------------------------------------------

class TimeDayScreen : public TimeShellStandinTest {
protected:
    // The cache is attached to the store before the view exists, so the view's first load already
    // finds it. The fixture's clock and the fixed zone decide which day is today, whatever the
    // machine's own zone is. The null in the context is the place of the chat store, which these
    // tests do without.
    std::unique_ptr<TimeDayView> makeView()
    {
        app->time().setCache(&cache);
        auto view = std::make_unique<TimeDayView>(*app, TimeScreenContext{&clock, nullptr, kDayZone});
        view->resize(800, 1300);
        return view;
    }
    TimeCache cache{client.get(), &clock};
};

// The model's flag flips within the click, while the body's visibility may lag behind an
// animation, so the two are checked separately. Both passes use the same card, and each ends
// unfolded, which is the state the next one starts from.
TEST_F(TimeDayScreen, TheTimelineHeaderFoldsAndUnfoldsTheRowsOrAtOnceUnderReducedMotion)
{
    auto view = makeView();
    view->show();
    TimeDayViewModel& model = view->model();
    WAIT_TRUE(!model.isLoading() && model.dayEntries().size() == 1, 15000);
    auto* card = view->findChild<TimeDayTimelineCard*>(QStringLiteral("timelineCard"));
    ASSERT_TRUE(card);
    QWidget* body = card->body();
    auto* toggle = card->findChild<QAbstractButton*>(QStringLiteral("timelineToggle"));
    // At rest means that nothing of an animation is left on the body: QWIDGETSIZE_MAX is Qt's
    // value for no height limit, and there is no graphics effect. A body left with either would be
    // clipped or drawn through the effect after it had unfolded.
    const auto atRest = [body] { return body->maximumHeight() == QWIDGETSIZE_MAX && body->graphicsEffect() == nullptr; };
    ASSERT_TRUE(body->isVisible() && atRest());
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_FALSE(model.timelineExpanded());
        EXPECT_EQ(body->isVisible(), animated) << "folding, or gone at once";
        // Waits for the leftovers to be cleared as well as for the body to hide, so that the
        // unfolding below starts from a clean state and its own animation can be told apart.
        WAIT_TRUE(!body->isVisible() && atRest(), 5000);

        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_TRUE(model.timelineExpanded());
        EXPECT_TRUE(body->isVisible());
        // Read straight after the click. With animation the body must already be away from rest,
        // and with reduced motion it must be at rest at once, so one comparison covers both
        // passes.
        EXPECT_EQ(!atRest(), animated) << "unfolding from the header";
        WAIT_TRUE(atRest(), 5000);
        EXPECT_EQ(dayRows(view.get()).size(), 1u);
    }
}

// The one entry on the page is filed under the day before, so every figure here depends on cutting
// it at midnight: total, longest stretch, ring and row duration must agree on the same minutes.
TEST_F(TimeDayScreen, TodayShowsLastNightsSleepTheFiguresAndThePendingSegments)
{
    auto view = makeView();
    view->show();
    TimeDayViewModel& model = view->model();
    // The pending segments are waited for by themselves, since entries and segments are separate
    // lists in the model and the card checked further down needs the second.
    WAIT_TRUE(!model.isLoading() && model.dayEntries().size() == 1 && !model.pendingDayEntries().empty(), 15000);

    EXPECT_EQ(dayLabelText(view.get(), "pageTitle"), QStringLiteral("时间"));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("todaySubtitle"))->isVisibleTo(view.get()));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("todayButton"))->isVisibleTo(view.get()));
    EXPECT_EQ(view->findChild<QAbstractButton*>(QStringLiteral("dateButton"))->text(), QStringLiteral("3月12日 周三"));

    // The entry keeps the date it started on, 11 March, though it is shown on the 12th. Its full
    // length would be wrong for this day.
    const TimeEntry sleep = model.dayEntries().front();
    EXPECT_EQ(sleep.date, QStringLiteral("2025-03-11"));
    EXPECT_EQ(sleep.activity, QStringLiteral("睡觉"));
    // An end time read as minutes since midnight is exactly the part of the sleep that falls on
    // this day: an end at 07:30, for instance, would give 450 minutes, or 7h30m. The entry must
    // have an end, because the optional is dereferenced.
    const int afterMidnight = int(*parseHM(*sleep.end_time));
    // The day's total counts the sleep's minutes after midnight, as its longest stretch and the
    // ring do, in the store's own summary and in the backend's that replaces it.
    WAIT_TRUE(app->time().cache().summary(model.ymd(), model.ymd()), 15000);
    EXPECT_EQ(dayTileValue(view.get(), "totalTile"), timeHM(afterMidnight));
    EXPECT_EQ(dayTileValue(view.get(), "countTile"), QStringLiteral("1"));
    EXPECT_EQ(dayTileValue(view.get(), "longestTile"), timeHM(afterMidnight));
    const char* tiles[][2] = {{"totalTile", "今日总计"}, {"countTile", "记录条数"}, {"longestTile", "最长一段"}};
    for (const auto& tile : tiles)
        EXPECT_EQ(view->findChild<StatCard*>(QString::fromLatin1(tile[0]))->accessibleName(), QString::fromUtf8(tile[1]));
    EXPECT_EQ(dayLabelText(view.get(), "todaySubtitle"), QStringLiteral("今天"));
    auto* ring = view->findChild<TimeRing*>(QStringLiteral("dayRing"));
    EXPECT_EQ(ring->centerLabel(), QStringLiteral("已记录"));
    EXPECT_EQ(ring->centerValue(), timeHM(afterMidnight));
    ASSERT_EQ(ring->arcs().size(), 1u);
    EXPECT_EQ(ring->arcs()[0].from, 0.0) << "the spill-over starts at midnight";
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("今日 24 小时")));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("分类占比")));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("今日时间线")));
    EXPECT_EQ(dayLabelText(view.get(), "timelineCount"), QStringLiteral("1"));
    const std::vector<TimeEntryRow*> rows = dayRows(view.get());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->texts().duration, timeHM(afterMidnight)) << "only its minutes after midnight";
    EXPECT_TRUE(rows[0]->isSpillover()) << "marked 昨";
    EXPECT_TRUE(shownInOrder(view.get(), "rowDivider").empty()) << "the last row has no divider";

    auto* pending = view->findChild<TimeDayPendingCard*>(QStringLiteral("pendingPreviewCard"));
    ASSERT_TRUE(pending->isVisibleTo(view.get()));
    const QString title = dayLabelText(pending, "pendingTitle");
    EXPECT_TRUE(title.startsWith(QStringLiteral("今日待确认 ") + QString::number(model.pendingDayEntries().size()) +
                                 QStringLiteral(" 段 · ")))
        << title.toStdString();
    EXPECT_TRUE(dayLabelText(pending, "pendingSummary").endsWith(QStringLiteral("；正式统计暂未计入")));
    EXPECT_TRUE(dayLabelText(pending, "pendingRecommendationText").startsWith(QStringLiteral("推荐：")));
    EXPECT_TRUE(dayLabelText(pending, "pendingRecommendationText").contains(QStringLiteral("删重复1")))
        << "the Terminal segment sent twice";
    timeShots(*view, QStringLiteral("day-today"), QSize(800, 1300));

    // A way back to the finance page is set first so that the click has something to clear.
    // Without it the check that analysisReturn is empty could pass without the button doing
    // anything.
    app->setAnalysisReturn(AppState::NavIntent{QStringLiteral("finance"), QStringLiteral("overview")});
    QTest::mouseClick(pending->findChild<QAbstractButton*>(QStringLiteral("pendingHandleButton")), Qt::LeftButton);
    EXPECT_EQ(app->navIntent(), (AppState::NavIntent{QStringLiteral("time"), QStringLiteral("confirm")}));
    EXPECT_FALSE(app->analysisReturn());
    EXPECT_FALSE(app->pendingAnalysisRange());
}

// The page shows the summary it builds from the entries it holds until the backend's comes: both
// count the same minutes, so the figures do not change under the user when it comes.
TEST_F(TimeDayScreen, TheBackendsDaySummaryIsTheOneBuiltFromTheDaysEntries)
{
    // Fetches one day's confirmed entries straight through the client, past the store and the
    // cache, so the local summary is built from the same data the backend sums up.
    const auto confirmed = [this](const QString& day) { return await(client->timeList(day, 100, 1)); };
    // The backend also gives the minutes without a category a row of their own, which the page's
    // summary leaves to the total.
    const auto byCategory = [](const TimeSummary& s) {
        // Adds up by category id, so neither the order of the rows nor a category split over two
        // rows matters to the comparison. Rows without an id are skipped. There must be a first
        // day, or at(0) throws; the backend's answer is checked for that before it gets here.
        std::map<std::int64_t, double> out;
        for (const TimeCategoryMinutes& c : s.days.at(0).by_category)
            if (c.category_id)
                out[*c.category_id] += c.minutes;
        return out;
    };
    for (const QString& day : {QStringLiteral("2025-03-09"), QStringLiteral("2025-03-10"), QStringLiteral("2025-03-11"),
                              QStringLiteral("2025-03-12")}) {
        SCOPED_TRACE(day.toStdString());
        // The day before is needed because an entry that crosses midnight is filed under its start
        // date. For 12 March, the sleep dated the 11th is found only in this second list.
        const QString before = QDate::fromString(day, Qt::ISODate).addDays(-1).toString(Qt::ISODate);
        const TimeSummary built = storeDaySummary(confirmed(day), confirmed(before), day);
        const TimeSummary answered = await(client->timeSummary(day, day));
        // Keeps the comparison meaningful: two empty summaries would agree as well.
        EXPECT_GT(answered.total_min, 0);
        EXPECT_DOUBLE_EQ(answered.total_min, built.total_min);
        EXPECT_EQ(answered.entry_count, built.entry_count);
        ASSERT_EQ(answered.days.size(), 1u);
        EXPECT_EQ(byCategory(answered), byCategory(built));
    }
}

// The shell with its banner and a separate day view run on the same app, so both draw on one set
// of pending segments and any difference in their text comes from how each one counts.
TEST_F(TimeDayScreen, TheCardCountsTodaysRepeatWhereTheBannerCountsItApart)
{
    makeTimeShell(parts, *app, clock, healthFile());
    parts.shell->show();
    auto view = makeView();
    view->show();
    auto* banner = parts.shell->findChild<QWidget*>(QStringLiteral("timePendingPromptBanner"));
    WAIT_TRUE(banner->isVisibleTo(parts.shell.get()) && !view->model().pendingDayEntries().empty(), 15000);

    // The Terminal segment sent twice: the card lists every segment of the day, the banner
    // today's without the repeat and the repeat on its own.
    auto* card = view->findChild<TimeDayPendingCard*>(QStringLiteral("pendingPreviewCard"));
    EXPECT_EQ(dayLabelText(card, "pendingTitle"), QStringLiteral("今日待确认 9 段 · 3h47m"));
    // The two texts add up: 8 segments and 1 repeat make the card's 9, and 3h47m less 3h19m leaves
    // 28 minutes, the length of the repeat.
    EXPECT_EQ(dayLabelText(banner, "timePendingPromptTitle"), QStringLiteral("今日 8 段 · 3h19m · 重复 1 · 待确认"));
}

// Follows one past day from display to deletion. The spill-over row, the running entry and the
// delete path are checked on a single view, so the later steps rely on the day the first click
// opened.
TEST_F(TimeDayScreen, SteppingBackShowsTheStoresDayAtOnceWithTheRunningEntry)
{
    auto view = makeView();
    view->show();
    TimeDayViewModel& model = view->model();
    // Today has to settle before the step back, so that the click finds a store already filled and
    // not one still loading.
    WAIT_TRUE(!model.isLoading() && model.dayEntries().size() == 1, 15000);

    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("previousDayButton")), Qt::LeftButton);
    EXPECT_EQ(model.ymd(), QStringLiteral("2025-03-11"));
    // There is no wait between the click and these checks, so a day that needed a round trip first
    // would fail here.
    EXPECT_FALSE(model.isLoading()) << "the store holds the day: shown at once";
    EXPECT_EQ(dayStatus(view.get())->form(), TimeStatusForm::None);
    ASSERT_FALSE(model.dayEntries().empty());
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("todaySubtitle"))->isVisibleTo(view.get()));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("todayButton"))->isVisibleTo(view.get()));
    const std::vector<TimeEntry> sorted = model.sortedEntries();
    EXPECT_EQ(sorted.front().date, QStringLiteral("2025-03-10")) << "the night before comes first";
    EXPECT_EQ(sorted.front().activity, QStringLiteral("睡觉"));
    EXPECT_TRUE(dayRows(view.get()).front()->isSpillover());
    // Only the first row may carry the mark. The other entries begin on the day itself, and one
    // marked by mistake would suggest that it started the night before.
    for (std::size_t i = 1; i < dayRows(view.get()).size(); ++i)
        EXPECT_FALSE(dayRows(view.get())[i]->isSpillover()) << i;
    // The running entry is found by its title because its id is not known in advance. It has no
    // end yet, so its range says it is in progress and it counts zero minutes.
    TimeEntryRow* open = nullptr;
    for (TimeEntryRow* row : dayRows(view.get()))
        if (row->texts().title == QStringLiteral("读论文"))
            open = row;
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->texts().range.contains(QStringLiteral("进行中")));
    EXPECT_EQ(open->texts().duration, QStringLiteral("0m"));
    timeShots(*view, QStringLiteral("day-past"), QSize(800, 1300));

    // The row's context menu asks, then the row leaves and the stand-in deletes it.
    const std::int64_t openId = open->property("entryId").toLongLong();
    QAction* remove = dayRowAction(open, "deleteAction");
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("删除"));
    EXPECT_EQ(dayRowAction(open, "editAction")->text(), QStringLiteral("编辑"));
    remove->trigger();
    ASSERT_TRUE(view->deleteQuestion());
    EXPECT_EQ(view->deleteQuestion()->text(), QStringLiteral("删除这条时间记录？"));
    answerDeleteQuestion(*view, "confirmDelete");
    // Checked before any wait: the row goes on confirmation, not on the backend's answer.
    EXPECT_FALSE(dayRowOf(view.get(), openId));
    // The write has to finish before the reload, or the forced fetch could still find the entry on
    // the backend. Forcing matters too, since an unforced reload may be served from what the store
    // holds.
    WAIT_TRUE(app->time().writesInFlight() == 0, 10000);
    await(model.reload(true));
    EXPECT_FALSE(dayRowOf(view.get(), openId)) << "gone on the backend too";
    EXPECT_FALSE(model.statusError());

    // "今天" goes back to today.
    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("todayButton")), Qt::LeftButton);
    EXPECT_TRUE(model.isToday());
}

// Compares a pick that changes nothing with one that does. The calendar closes in both cases, but
// the model may only react to a different day.
TEST_F(TimeDayScreen, PickingTheShownDayOnlyClosesTheCalendar)
{
    auto view = makeView();
    view->show();
    TimeDayViewModel& model = view->model();
    WAIT_TRUE(!model.isLoading() && model.dayEntries().size() == 1, 15000);
    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("dateButton")), Qt::LeftButton);
    ASSERT_TRUE(view->datePopup()->isVisible());
    EXPECT_EQ(view->calendar()->selectedDate(), QDate(2025, 3, 12));
    int changes = 0;
    // Connected after the page has settled, so signals from the first load are not counted. The
    // counter is compared with zero before the second pick, which is meant to change the model.
    QObject::connect(&model, &TimeDayViewModel::changed, [&changes] { ++changes; });
    // The calendar's own signal is emitted directly, which picks an exact date without working out
    // where its cell lies.
    emit view->calendar()->clicked(QDate(2025, 3, 12));
    EXPECT_FALSE(view->datePopup()->isVisible());
    EXPECT_EQ(changes, 0) << "no reload";

    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("dateButton")), Qt::LeftButton);
    emit view->calendar()->clicked(QDate(2025, 3, 9));
    EXPECT_FALSE(view->datePopup()->isVisible());
    EXPECT_EQ(model.ymd(), QStringLiteral("2025-03-09"));
}

// ---- against a scripted server --------------------------------------------------------------------

const QByteArray kDayCategories = R"([{"id":1,"name":"工作","color":"#4F46E5","value_dim":"推进"},)"
                                  R"({"id":10,"name":"睡眠","color":"#6366F1","value_dim":"睡眠"}])";

// Builds one confirmed entry by joining text, with no escaping, so the arguments must not contain
// quotes or backslashes. No duration is sent: an entry's length has to come from its times, as 60
// minutes from 09:00 to 10:00.
QByteArray dayEntryJson(std::int64_t id, const char* date, const char* start, const char* end, const char* activity,
                        int category)
{
    return QByteArray("{\"id\":") + QByteArray::number(id) + ",\"date\":\"" + date + "\",\"start_time\":\"" + start +
        "\",\"end_time\":\"" + end + "\",\"activity\":\"" + activity + "\",\"category_id\":" + QByteArray::number(category) +
        ",\"source\":\"app\",\"confirmed\":1}";
}

// Puts the whole total into category 1 and reports one entry, whatever the list route serves for
// that day. Tests that read the count tile should keep that in mind.
QByteArray daySummaryJson(const char* day, int total)
{
    return QByteArray("{\"from\":\"") + day + "\",\"to\":\"" + day + "\",\"days\":[{\"date\":\"" + day +
        "\",\"total_min\":" + QByteArray::number(total) + ",\"by_category\":[{\"category_id\":1,\"minutes\":" +
        QByteArray::number(total) + "}]}],\"category_totals\":[],\"total_min\":" + QByteArray::number(total) +
        ",\"entry_count\":1}";
}

// Counts the list requests that name the day, which shows how often a fetch was tried. The
// confirmed filter is not looked at, so a request for waiting entries with the same date would
// count too.
int dayListRequests(const FakeServer& server, const char* day)
{
    int count = 0;
    for (const ReceivedRequest& r : server.requests())
        if (r.path == "/time/list" && r.query.contains(QByteArray("date=") + day))
            ++count;
    return count;
}

// Sets up a backend with nothing running, two categories and an hour for each day. Tests change
// single answers by registering a route again or by calling serveDays, usually before the view is
// made, or later when the first load should see the defaults.
class ScriptedTimeDayScreen : public TimeShellFakeTest {
protected:
    ScriptedTimeDayScreen()
    {
        server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
        server.on("GET", "/time/categories", FakeReply::json(kDayCategories));
        server.on("GET", "/time/summary", [](const ReceivedRequest& r) {
            // Cuts the ten characters after "from=", so "from=2025-03-12&to=…" gives "2025-03-12".
            // The parameter must be there: a failed search would cut from a wrong place.
            const QByteArray day = r.query.mid(r.query.indexOf("from=") + 5, 10);
            return FakeReply::json(daySummaryJson(day.constData(), 60));
        });
        // An empty optional means no special answer, which leaves each day to the defaults in
        // serveDays.
        serveDays([](const QByteArray&) { return std::optional<FakeReply>(); });
    }
    // The state goes before this fixture's day cache: a held answer may still land while it goes.
    ~ScriptedTimeDayScreen() override { disconnect(); }

    //! Confirmed days from `special` when it answers, else 12 March's two entries (the store's
    //! full list too) or one hour of class on any other day; `unconfirmed` waits. A held
    //! answer goes through a handler copied into the route, never through the test's Gate itself.
    void serveDays(std::function<std::optional<FakeReply>(const QByteArray& day)> special,
                   QByteArray unconfirmed = "[]")
    {
        // The order of the checks decides the answer. Waiting entries are handled first, so a
        // request for them never gets confirmed ones even when it names a day. A request without a
        // date is the store's full list. Only then is `special` asked, so it sees nothing but
        // dated requests that do not ask for waiting entries. Both captures are copies, since the
        // route outlives this call.
        server.on("GET", "/time/list", [special, unconfirmed](const ReceivedRequest& r) {
            const QByteArray twelfth = "[" + dayEntryJson(1, "2025-03-12", "09:00", "10:00", "写代码", 1) + "," +
                dayEntryJson(2, "2025-03-12", "10:00", "11:00", "评审", 1) + "]";
            if (r.query.contains("confirmed=0"))
                return FakeReply::json(unconfirmed);
            const qsizetype at = r.query.indexOf("date=");
            if (at < 0)
                return FakeReply::json(twelfth);
            const QByteArray day = r.query.mid(at + 5, 10);
            if (std::optional<FakeReply> reply = special(day))
                return *reply;
            if (day == "2025-03-12")
                return FakeReply::json(twelfth);
            // The id is 100 plus the day of the month, so 2025-02-10 gets 110. The month plays no
            // part: the same day of two months shares an id, so tests also compare the date or
            // stay with one day.
            return FakeReply::json("[" + dayEntryJson(100 + day.right(2).toInt(), day.constData(), "14:00", "15:00", "上课", 1) + "]");
        });
    }

    std::unique_ptr<TimeDayView> makeView()
    {
        app->time().setCache(&cache);
        auto view = std::make_unique<TimeDayView>(*app, TimeScreenContext{&clock, nullptr, kDayZone});
        view->resize(800, 1300);
        return view;
    }
    //! Shows today and waits for its backend answer.
    std::unique_ptr<TimeDayView> shownToday()
    {
        auto view = makeView();
        view->show();
        // Two separate loads have to finish: the page's own day here, and the store's full list
        // below. A test that adds to the store's entries after this cannot have them overwritten
        // by a first list still on its way. These are EXPECT and not ASSERT because the function
        // returns a value, so a timeout is reported but the test goes on.
        EXPECT_TRUE(waitUntil([&] { return !view->model().isLoading() && view->model().dayEntries().size() == 2; }));
        EXPECT_TRUE(waitUntil([&] { return app->time().entries().size() == 2; }));
        return view;
    }
    TimeCache cache{client.get(), &clock};
};

// The day picked is 2 February, but the reply held back is that for the 1st. A day needs the one
// before it for entries that cross midnight, so holding the neighbour alone must keep the new
// content from showing.
TEST_F(ScriptedTimeDayScreen, ADayNeitherHeldKeepsThePreviousContentWithoutALoadingRow)
{
    Gate gate;
    const FakeServer::Handler held = gate.hold(FakeReply::json("[]"));
    serveDays([held](const QByteArray& day) -> std::optional<FakeReply> {
        if (day == "2025-02-01")
            return held(ReceivedRequest{});
        return std::nullopt;
    });
    auto view = shownToday();
    TimeDayViewModel& model = view->model();
    ASSERT_TRUE(model.pickDate(QDate(2025, 2, 2)));
    EXPECT_EQ(model.dayEntries().size(), 2u) << "12 March's rows stay until the answer";
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(dayStatus(view.get())->form(), TimeStatusForm::None);
    // The held reply is an empty list, so once it lands just the default entry of 2 February
    // remains and the size drops from two to one.
    gate.open();
    WAIT_TRUE(model.dayEntries().size() == 1 && model.dayEntries()[0].date == QStringLiteral("2025-02-02"), 10000);
    EXPECT_FALSE(model.isLoading());
}

// A day the store or the day cache holds shows at once, without a loading row, and the backend's
// answer replaces it when it comes.
TEST_F(ScriptedTimeDayScreen, AHeldDayShowsAtOnceThenTheBackendsAnswer)
{
    // An entry of 90 minutes on 10 February. The id passed in tells later which holder the page
    // took it from.
    const auto held = [](std::int64_t id) {
        return TimeEntry{id, QStringLiteral("2025-02-10"), QStringLiteral("08:00"), QStringLiteral("09:30"), 90.0,
                         QStringLiteral("早读"), 1, QStringLiteral("app"), 1, {}, {}, {}};
    };
    // `hold` fills one of the two holders, and `shownId` and `total` say what must appear from it
    // before the backend answers with entry 110.
    struct Case {
        const char* name;
        std::function<void()> hold;
        std::int64_t shownId;
        const char* total;
    };
    const Case cases[] = {
        {"the store holds it",
         [&] {
             // setEntries replaces the whole list, so today's entries are read first and the new
             // one is added to them.
             std::vector<TimeEntry> entries = app->time().entries();
             entries.push_back(held(77));
             app->time().setEntries(entries);
         },
         77, "1h30m"},
        {"the day cache holds it",
         [&] {
             cache.storeEntries({held(78)}, QStringLiteral("2025-02-10"));
             // The day before is stored as an empty list, which says that it is known to have no
             // entries. Without it the cache would hold just half of what the page needs.
             cache.storeEntries({}, QStringLiteral("2025-02-09"));
             // The stored summary says 45 minutes although its entry lasts 90. A tile showing 45m
             // therefore proves that the cached summary was used, where the store's case sums the
             // entry to 1h30m.
             TimeSummary summary;
             summary.from = summary.to = QStringLiteral("2025-02-10");
             summary.total_min = 45;
             summary.entry_count = 1;
             cache.storeSummary(summary, QStringLiteral("2025-02-10"), QStringLiteral("2025-02-10"));
         },
         78, "45m"},
    };
    for (const Case& c : cases) {
        Gate gate;
        const FakeServer::Handler answer = gate.hold(FakeReply::json("[" + dayEntryJson(110, "2025-02-10", "14:00", "15:00", "上课", 1) + "]"));
        serveDays([answer](const QByteArray& day) -> std::optional<FakeReply> {
            if (day == "2025-02-10")
                return answer(ReceivedRequest{});
            return std::nullopt;
        });
        auto view = shownToday();
        TimeDayViewModel& model = view->model();
        // A copy taken before `hold` adds anything, used at the end of the pass to put the store
        // back. Otherwise entry 77 would still be there in the second case and hide what the cache
        // does.
        const std::vector<TimeEntry> listed = app->time().entries();
        c.hold();
        ASSERT_TRUE(model.pickDate(QDate(2025, 2, 10))) << c.name;
        ASSERT_EQ(model.dayEntries().size(), 1u) << c.name;
        EXPECT_EQ(model.dayEntries()[0].id, c.shownId) << c.name;
        EXPECT_FALSE(model.isLoading()) << c.name;
        EXPECT_EQ(dayStatus(view.get())->form(), TimeStatusForm::None) << c.name;
        EXPECT_EQ(dayTileValue(view.get(), "totalTile"), QString::fromUtf8(c.total)) << c.name;
        gate.open();
        // The list and the summary are separate requests, so the tile is waited for by itself. Its
        // 1h is the 60 minutes the summary route gives for any day.
        WAIT_TRUE(model.dayEntries().size() == 1 && model.dayEntries()[0].id == 110, 10000);
        WAIT_EQ(dayTileValue(view.get(), "totalTile"), QStringLiteral("1h"), 10000);
        EXPECT_FALSE(model.isLoading()) << c.name;
        // The view goes first, so it does not react while the cache is emptied and the store's
        // list is restored for the next case.
        view.reset();
        cache.invalidateAll();
        app->time().setEntries(listed);
    }
}

// The preview's recommendation offers to delete leisure captured while away only on today, with a
// fresh reading of a long enough absence.
TEST_F(ScriptedTimeDayScreen, TheRecommendationDeletesAwayCapturesOnlyTodayWithAFreshReading)
{
    server.on("GET", "/time/categories",
              FakeReply::json(R"([{"id":1,"name":"工作","color":"#4F46E5","value_dim":"推进"},)"
                              R"({"id":7,"name":"娱乐","color":"#F59E0B","value_dim":"消遣"}])"));
    const auto pending = [](std::int64_t id, const char* date, const char* start, const char* end) {
        // Each segment carries its own ten minutes, so the three of a day add up to the 30m in the
        // card's title.
        return QByteArray("{\"id\":") + QByteArray::number(id) + ",\"date\":\"" + date + "\",\"start_time\":\"" + start +
            "\",\"end_time\":\"" + end + "\",\"duration_min\":10,\"activity\":\"抖音\",\"category_id\":7,"
            "\"source\":\"tarnix\",\"confirmed\":0}";
    };
    // Both days go into one reply: ids 71 to 73 on 11 March, then 61 to 63 on the 12th. The model
    // gets all six whichever day it shows and has to pick out that day's three itself. The
    // trailing comma is added only after the first day, which keeps the array valid.
    QByteArray unconfirmed = "[";
    for (const char* day : {"2025-03-11", "2025-03-12"}) {
        const std::int64_t base = QByteArray(day) == "2025-03-11" ? 70 : 60;
        unconfirmed += pending(base + 1, day, "09:00", "09:10") + "," + pending(base + 2, day, "09:20", "09:30") + "," +
            pending(base + 3, day, "09:40", "09:50") + (base == 70 ? "," : "");
    }
    unconfirmed += "]";
    serveDays([](const QByteArray&) { return std::optional<FakeReply>(); }, unconfirmed);
    // 抖音 in front, written `age` seconds ago, the user away for `idle` seconds.
    const auto reading = [&](int age, int idle) {
        // The time of writing is counted back from the fixture's clock, not from the machine's, so
        // a reading is just as old on each run.
        return R"({"updated_at":")" + clock.now().addSecs(-age).toUTC().toString(Qt::ISODate).toUtf8() +
            R"(","bundle_id":"com.ss.douyin","app_name":"抖音","window_title_available":true,)"
            R"("accessibility_trusted":true,"idle_sec":)" + QByteArray::number(idle) + "}";
    };
    struct Case {
        const char* name;
        QByteArray health;
        QDate day;
        std::int64_t firstId;
        const char* title;
        std::optional<const char*> recommended;
    };
    // The first case meets every condition and the others break one each. 2700 seconds away are 45
    // minutes and lead to the recommendation, while 1500 seconds, 25 minutes, do not. A reading
    // written 600 seconds ago is too old, where 5 seconds is fresh enough.
    const Case cases[] = {
        {"today, away 45 minutes", reading(5, 2700), QDate(2025, 3, 12), 61, "今日待确认 3 段 · 30m", "删误采3"},
        {"today, a stale reading", reading(600, 2700), QDate(2025, 3, 12), 61, "今日待确认 3 段 · 30m", std::nullopt},
        {"today, away too briefly", reading(5, 1500), QDate(2025, 3, 12), 61, "今日待确认 3 段 · 30m", std::nullopt},
        {"another day", reading(5, 2700), QDate(2025, 3, 11), 71, "这天待确认 3 段 · 30m", std::nullopt},
    };
    for (const Case& c : cases) {
        // Written before the view is made, so its first look at the file finds this case's reading
        // and not the one before.
        writeTimeHealth(healthFile(), c.health);
        auto view = shownToday();
        TimeDayViewModel& model = view->model();
        model.pickDate(c.day);
        // Waiting for the first id, not just for a filled list, makes sure the segments belong to
        // the picked day: when the 11th is opened, those of the 12th may still be there.
        WAIT_TRUE(!model.pendingDayEntries().empty() && model.pendingDayEntries()[0].id == c.firstId, 10000);
        // Three of the cases expect no recommendation, and that would also be true before any
        // reading had come in. The wait rules out such an early pass.
        WAIT_TRUE(model.agentHealth().has_value(), 10000);
        auto* card = view->findChild<TimeDayPendingCard*>(QStringLiteral("pendingPreviewCard"));
        EXPECT_EQ(dayLabelText(card, "pendingTitle"), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(dayLabelText(card, "pendingSummary"), QStringLiteral("抖音 30m；正式统计暂未计入")) << c.name;
        EXPECT_EQ(model.pendingDayRecommendedActionTitle(),
                  c.recommended ? std::optional<QString>(QString::fromUtf8(*c.recommended)) : std::nullopt)
            << c.name;
        EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("pendingRecommendation"))->isVisibleTo(card),
                  c.recommended.has_value())
            << c.name;
        if (c.recommended) {
            EXPECT_EQ(dayLabelText(card, "pendingRecommendationText"),
                      QStringLiteral("推荐：") + QString::fromUtf8(*c.recommended))
                << c.name;
        }
    }
}

// The page moves on to another day while the reply for 1 February is held. A good answer is still
// worth keeping for a later visit, but neither it nor a failure may touch the day now on screen.
TEST_F(ScriptedTimeDayScreen, AnAnswerForADayLeftBehindIsCachedNotShownAndItsFailureSaysNothing)
{
    struct Case {
        const char* name;
        FakeReply reply;
        bool cached;
    };
    const Case cases[] = {
        {"a late answer", FakeReply::json("[" + dayEntryJson(50, "2025-02-01", "08:00", "09:00", "晚到", 1) + "]"), true},
        {"a late failure", FakeReply::json(R"({"detail":"服务器出错"})", 500), false},
    };
    for (const Case& c : cases) {
        Gate gate;
        const FakeServer::Handler held = gate.hold(c.reply);
        serveDays([held](const QByteArray& day) -> std::optional<FakeReply> {
            if (day == "2025-02-01")
                return held(ReceivedRequest{});
            return std::nullopt;
        });
        // Starts each pass with an empty cache and no counted requests. Otherwise the first pass's
        // entry for 1 February would still be cached in the second, which expects none, and its
        // requests would add to the count waited for.
        cache.invalidateAll();
        server.clearRequests();
        auto view = shownToday();
        TimeDayViewModel& model = view->model();
        // The second pick follows at once, with no wait for the first, so the model is left with
        // an unanswered request for a day it no longer shows. 5 February and the day before it are
        // not held, so that page can complete.
        model.pickDate(QDate(2025, 2, 1));
        model.pickDate(QDate(2025, 2, 5));
        WAIT_TRUE(model.dayEntries().size() == 1 && model.dayEntries()[0].date == QStringLiteral("2025-02-05"), 10000);
        gate.open();
        // The answer for the day left behind lands in the cache; a failure is asked every time it may
        // be, then one more round trip lets the last answer arrive.
        if (c.cached)
            WAIT_TRUE(cache.entries(QStringLiteral("2025-02-01")).has_value(), 10000);
        else
            WAIT_TRUE(dayListRequests(server, "2025-02-01") >= 3, 10000);
        await(model.fetchAndApply(QStringLiteral("2025-02-05"), QStringLiteral("2025-02-04")));
        await(model.fetchAndApply(QStringLiteral("2025-02-05"), QStringLiteral("2025-02-04")));
        EXPECT_EQ(cache.entries(QStringLiteral("2025-02-01")).has_value(), c.cached) << c.name;
        EXPECT_EQ(model.ymd(), QStringLiteral("2025-02-05")) << c.name;
        ASSERT_EQ(model.dayEntries().size(), 1u) << c.name;
        EXPECT_EQ(model.dayEntries()[0].date, QStringLiteral("2025-02-05")) << c.name;
        EXPECT_FALSE(model.errorText()) << c.name;
        EXPECT_EQ(dayStatus(view.get())->form(), TimeStatusForm::None) << c.name;
    }
}

// A rejected reload has two effects: the message goes to the page, and the failure goes to the
// store's handler. The entries already on screen survive both.
TEST_F(ScriptedTimeDayScreen, ARejectedDayFetchShowsTheMessageAndReportsTheAuthFailure)
{
    auto view = shownToday();
    int authFailures = 0;
    // Set after today has loaded. From the next line on every dated request for confirmed entries
    // is rejected, and the failure must still be reported exactly once.
    app->time().setOnAuthFailure([&authFailures](const AuthFailure&) { ++authFailures; });
    serveDays([](const QByteArray&) { return std::optional<FakeReply>(FakeReply::json(R"({"detail":"登录已过期"})", 401)); });
    TimeDayViewModel& model = view->model();
    await(model.reload(true));
    EXPECT_EQ(authFailures, 1);
    ASSERT_TRUE(model.errorText());
    EXPECT_EQ(dayStatus(view.get())->form(), TimeStatusForm::Error);
    EXPECT_EQ(dayStatusText(view.get()), *model.errorText());
    EXPECT_EQ(model.dayEntries().size(), 2u) << "what was shown stays";
    timeShots(*view, QStringLiteral("day-error"), QSize(800, 1300));
}

// The backend is held back through all the checks, so the rows and figures can only have come from
// the store's entries.
TEST_F(ScriptedTimeDayScreen, TheStoresChangeCounterReloadsWithoutForcing)
{
    auto view = shownToday();
    TimeDayViewModel& model = view->model();
    // A held day shows at once from the store: no loading row even with a slow backend.
    Gate gate;
    const FakeServer::Handler held = gate.hold(FakeReply::json("[]"));
    serveDays([held](const QByteArray&) { return std::optional<FakeReply>(held(ReceivedRequest{})); });
    std::vector<TimeEntry> entries = app->time().entries();
    entries.push_back(TimeEntry{3, QStringLiteral("2025-03-12"), QStringLiteral("15:00"), QStringLiteral("16:30"), 90.0,
                                QStringLiteral("新加的"), 1, QStringLiteral("app"), 1, {}, {}, {}});
    app->time().setEntries(entries);
    // The entries must be in the store before the counter goes up, because the page reads them as
    // soon as it hears of the change.
    app->time().raiseDirectTimeChangeVersion();
    EXPECT_EQ(model.dayEntries().size(), 3u) << "shown at once from the store";
    // Two hours from the entries already there and the new 90 minutes make 210, or 3h30m. The
    // scripted summary would have said 1h, so the tile tells the two sources apart.
    EXPECT_EQ(dayTileValue(view.get(), "totalTile"), QStringLiteral("3h30m")) << "summed locally";
    EXPECT_EQ(dayTileValue(view.get(), "longestTile"), QStringLiteral("1h30m"));
    EXPECT_FALSE(model.isLoading());
    gate.open();
}

// Confirming a time item in the chat changes the backend behind the store's back. The store still
// holds the old day, so only a forced fetch can bring in the new entry.
TEST_F(ScriptedTimeDayScreen, TheChatsTimeActivityForcesAFetch)
{
    const QByteArray item = R"({"id":"t-1","domain":"time","payload":{"date":"2025-03-12","activity":"读书"},)"
                            R"("status":"pending","created_at":"2025-03-12T09:30:00+11:00"})";
    server.on("GET", "/pending", FakeReply::json("[" + item + "]"));
    KovaltChatStore chat(std::nullopt, false, ChatStoreOptions{client.get(), nullptr, &clock});
    await(chat.refreshAggregated());
    ASSERT_EQ(chat.aggregatedPending().size(), 1u);

    // The view is built by hand because makeView passes no chat store. `chat` is declared earlier
    // and so outlives the view that points to it.
    app->time().setCache(&cache);
    TimeDayView view(*app, TimeScreenContext{&clock, &chat, kDayZone});
    view.resize(800, 1300);
    view.show();
    WAIT_TRUE(!view.model().isLoading() && view.model().dayEntries().size() == 2, 10000);
    WAIT_TRUE(app->time().entries().size() == 2, 10000);
    // Held by the store now: a reload that is not forced would not wait for the backend.
    Gate gate;
    const FakeServer::Handler held =
        gate.hold(FakeReply::json("[" + dayEntryJson(5, "2025-03-12", "07:00", "08:00", "读书", 1) + "]"));
    serveDays([held](const QByteArray& day) -> std::optional<FakeReply> {
        if (day == "2025-03-12")
            return held(ReceivedRequest{});
        return std::nullopt;
    });
    // The commit's answer is the same item with its status changed. The text to replace must match
    // `item` exactly; if it did not, the reply would still say pending.
    QByteArray committed = item;
    committed.replace(R"("status":"pending")", R"("status":"committed","committed_ref":"te-4")");
    server.on("POST", "/pending/t-1/commit", FakeReply::json(committed));
    // The item is gone from the waiting list as well, so a refresh after the commit does not bring
    // it back.
    server.on("GET", "/pending", FakeReply::json("[]"));
    // Read before confirm, so the wait below looks for a rise and does not depend on where the
    // counter started.
    const std::int64_t before = chat.timeActivityChanged();
    chat.confirm(QStringLiteral("t-1"));
    WAIT_TRUE(chat.timeActivityChanged() > before, 5000);
    EXPECT_EQ(view.model().dayEntries().size(), 2u) << "the forced reload waits for the backend";
    gate.open();
    // The backend's answer replaces the day and is not merged into it: the two old entries give
    // way to the single entry 5.
    WAIT_TRUE(view.model().dayEntries().size() == 1 && view.model().dayEntries()[0].id == 5, 10000);
}

// The refusal is held at the gate, which gives the test time to see the row gone before it comes
// back. The banner is then compared with the store's own message, so page and store must agree on
// what went wrong.
TEST_F(ScriptedTimeDayScreen, ARefusedDeleteBringsTheRowBackWithTheStoresMessage)
{
    Gate gate;
    server.on("DELETE", "/time/2", gate.hold(FakeReply::json(R"({"detail":"记录已锁定"})", 500)));
    auto view = shownToday();
    TimeDayViewModel& model = view->model();
    dayRowAction(dayRowOf(view.get(), 2), "deleteAction")->trigger();
    answerDeleteQuestion(*view, "confirmDelete");
    EXPECT_FALSE(dayRowOf(view.get(), 2)) << "gone at once";
    gate.open();
    WAIT_TRUE(dayRowOf(view.get(), 2), 10000);
    WAIT_EQ(dayStatus(view.get())->form(), TimeStatusForm::Error, 5000);
    EXPECT_EQ(dayStatusText(view.get()), app->time().state().errorMessage.value_or(QString()));
    EXPECT_EQ(model.statusError(), app->time().state().errorMessage);
}

// Walks through selection, a cancelled question and a confirmed one, then lets one of two
// deletions fail. Each id has a request of its own, so one result must not undo or hide the other.
TEST_F(ScriptedTimeDayScreen, ABatchDeleteSendsOnePerIdAndAFailureRestoresOnlyItsRow)
{
    server.on("DELETE", "/time/1", FakeReply::json(R"({"detail":"记录已锁定"})", 500));
    server.on("DELETE", "/time/2", FakeReply::json(R"({"ok":true})"));
    auto view = shownToday();
    TimeDayViewModel& model = view->model();
    // A marker far from the batch's day. If it is still cached at the end, the deletion dropped
    // nearby days and did not empty the whole cache.
    cache.storeEntries({}, QStringLiteral("2025-01-01"));
    // What the backend holds of the day once it has taken one deletion and refused the other.
    serveDays([](const QByteArray& day) -> std::optional<FakeReply> {
        // Registered after today was shown with both entries, so a later fetch of the day finds
        // entry 1 alone.
        if (day == "2025-03-12")
            return FakeReply::json("[" + dayEntryJson(1, "2025-03-12", "09:00", "10:00", "写代码", 1) + "]");
        return std::nullopt;
    });

    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("selectButton")), Qt::LeftButton);
    auto* batch = view->findChild<QAbstractButton*>(QStringLiteral("batchDeleteButton"));
    EXPECT_EQ(batch->text(), QStringLiteral("删除"));
    EXPECT_FALSE(batch->isEnabled());
    QTest::mouseClick(dayRowOf(view.get(), 1), Qt::LeftButton);
    QTest::mouseClick(dayRowOf(view.get(), 2), Qt::LeftButton);
    EXPECT_FALSE(view->editor()) << "a click in selection mode only ticks";
    // Looked up again and not reused, so the check holds even if the page made a new button when
    // the selection changed.
    batch = view->findChild<QAbstractButton*>(QStringLiteral("batchDeleteButton"));
    EXPECT_EQ(batch->text(), QStringLiteral("删除 2"));
    ASSERT_TRUE(batch->isEnabled());
    timeShots(*view, QStringLiteral("day-selecting"), QSize(800, 1300));

    // Cancelling the question keeps the selection.
    QTest::mouseClick(batch, Qt::LeftButton);
    ASSERT_TRUE(view->deleteQuestion());
    EXPECT_EQ(view->deleteQuestion()->text(), QStringLiteral("删除 2 条记录？"));
    EXPECT_TRUE(view->deleteQuestion()->findChild<QPushButton*>(QStringLiteral("confirmDelete"))->text() ==
                QStringLiteral("删除 2 条"));
    answerDeleteQuestion(*view, "cancelDelete");
    EXPECT_TRUE(model.isSelecting());
    EXPECT_EQ(model.selectedIds().size(), 2u);

    // The cancelled box has to be gone first, or the next answer could go to it and not to the new
    // question.
    WAIT_TRUE(!view->deleteQuestion(), 5000);
    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("batchDeleteButton")), Qt::LeftButton);
    answerDeleteQuestion(*view, "confirmDelete");
    EXPECT_FALSE(model.isSelecting());
    // The cached day still lists both entries here, so an empty page shows that the model leaves
    // out ids whose deletion is under way.
    ASSERT_TRUE(cache.entries(QStringLiteral("2025-03-12"))) << "the day stays cached until the last answer";
    EXPECT_TRUE(model.dayEntries().empty()) << "but its rows on their way out do not come back from it";
    WAIT_TRUE(app->time().writesInFlight() == 0, 10000);
    // Dropped after the last answer; a fetch may have put back what the backend holds since.
    const std::optional<std::vector<TimeEntry>> cached = cache.entries(QStringLiteral("2025-03-12"));
    EXPECT_TRUE(!cached || std::none_of(cached->begin(), cached->end(), [](const TimeEntry& e) { return e.id == 2; }))
        << "the deleted row is not kept in the cache";
    EXPECT_TRUE(cache.entries(QStringLiteral("2025-01-01"))) << "only the days around the batch's day were dropped";
    WAIT_TRUE(dayRowOf(view.get(), 1), 10000);
    EXPECT_FALSE(dayRowOf(view.get(), 2)) << "the other deletion went through and stays";
    // One request each, even for the refused one: a failed deletion is not repeated, whereas a
    // failed fetch of a day is tried several times.
    EXPECT_EQ(requestCount(server, "DELETE", "/time/1"), 1);
    EXPECT_EQ(requestCount(server, "DELETE", "/time/2"), 1);
    WAIT_EQ(dayStatus(view.get())->form(), TimeStatusForm::Error, 5000);
}

// Entry 1 is selected on today's page, then the next day is opened. A selection that survived
// would let the batch button delete an entry the user can no longer see.
TEST_F(ScriptedTimeDayScreen, AChangeOfDayClearsTheSelection)
{
    auto view = shownToday();
    TimeDayViewModel& model = view->model();
    model.beginSelecting();
    model.toggleSelection(1);
    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("nextDayButton")), Qt::LeftButton);
    EXPECT_FALSE(model.isSelecting());
    EXPECT_TRUE(model.selectedIds().empty()) << "no row out of sight can be deleted";
    // Today has two entries and 13 March has the default one, so a size of one shows that the new
    // day has arrived. The check for no DELETE is made after that.
    WAIT_TRUE(model.dayEntries().size() == 1, 10000);
    EXPECT_EQ(requestCount(server, "DELETE", "/time/1"), 0);
}

// Covers the page with nothing to count: the tiles show zeros and not blanks, the timeline says so
// in words, and the select button and the pending card are hidden since there is nothing to select
// or confirm.
TEST_F(ScriptedTimeDayScreen, AnEmptyDayShowsZerosAndTheEmptyTimeline)
{
    serveDays([](const QByteArray& day) -> std::optional<FakeReply> {
        // The day before is emptied too, so nothing can spill over midnight into the day being
        // shown.
        if (day == "2025-03-01" || day == "2025-02-28")
            return FakeReply::json("[]");
        return std::nullopt;
    });
    // This answer has no day rows at all, so the page must get its zeros without a first day to
    // read from.
    server.on("GET", "/time/summary", FakeReply::json(R"({"from":"2025-03-01","to":"2025-03-01","days":[],"category_totals":[],"total_min":0,"entry_count":0})"));
    auto view = shownToday();
    TimeDayViewModel& model = view->model();
    model.pickDate(QDate(2025, 3, 1));
    WAIT_TRUE(model.dayEntries().empty(), 10000);
    EXPECT_EQ(dayTileValue(view.get(), "totalTile"), QStringLiteral("0m"));
    EXPECT_EQ(dayTileValue(view.get(), "countTile"), QStringLiteral("0"));
    EXPECT_EQ(dayTileValue(view.get(), "longestTile"), QStringLiteral("0m"));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("暂无记录")));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("这天还没有时间记录")));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("selectButton"))->isVisibleTo(view.get()));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("pendingPreviewCard"))->isVisibleTo(view.get()));
    timeShots(*view, QStringLiteral("day-empty"), QSize(800, 1300));
}

} // namespace
} // namespace kovalt::test
